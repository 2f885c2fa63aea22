#pragma once

#include <functional>
#include <string>

#include "platform/base/Installed.h"

namespace ui {
class Window;
}

// What the vector group picker is told about the winding it offers clocks for, in its order.
struct CVectGrpOptions {
    bool single = false;
    bool ctpt = false;
    // Of the connection family of winding 0 ({D, Z, Zn} or {Y, Yn}).
    bool sameFamily = false;
    // The same star connection as winding 0 (both Y, both Yn or both Single).
    bool sameStar = false;
    // D to Zn.
    bool threePhase = false;
};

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
