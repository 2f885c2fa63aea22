#pragma once

#include <functional>
#include <string>

#include "editors/dut/VectGrpDlg.h"
#include "platform/base/Installed.h"

namespace ui {
class Window;
}

// Whether the setup dialog lets the operator change anything.
enum class SetupAccess { Full, ReadOnly };

// The editors that the main dialog's top bar and Setup key open: the vector group picker, the
// definition dialog and the setup dialog. The composition root installs the way to them, so that
// the main dialog's own part (when a button may be used, what it is told, how the definition
// follows a choice) stands and is tested apart from theirs; a way that is not installed leaves
// its button without effect.
struct CMainDlgEditors {
    // Runs the picker below `anchor` for winding 1 or 2; true when a clock or the winding's
    // arbitrary-phase flag was written into theDutData.
    std::function<bool(const ui::Window& anchor, int winding, const CVectGrpOptions& options)>
        runVectorGroup;
    // Runs the definition dialog on its first page.
    std::function<void()> runDefinition;
    // Runs the setup dialog on its first page under `caption`.
    std::function<void(const std::wstring& caption, SetupAccess access)> runSetup;
};
using MainDlgEditorsScope = plat::InstalledScope<const CMainDlgEditors>;
