#pragma once

// The UI rig with what the program registers: its standard controls, dialog templates and
// bitmaps.

#include <gtest/gtest.h>

#include "platform/ui/controls/StandardControls.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "resources/Bitmaps.h"
#include "resources/Dialogs.h"
#include "tests/foundation/ui/UiRig.h"

namespace shell_test {

// The registration of the program's own resources; the shared bitmap store keeps them from an
// earlier test of the process, and registering again replaces them alike.
inline void RegisterProgramResources(ui::WindowSystem& system) {
    EXPECT_TRUE(resources::RegisterBitmaps(ui::BitmapStore::Shared()).ok());
    ui::RegisterStandardControls(system.Controls());
    EXPECT_TRUE(resources::RegisterDialogs(system.Resources()).ok());
}

class ShellUiTest : public ui_rig::UiRig {
protected:
    ShellUiTest() : UiRig(RegisterProgramResources) {}
};

}  // namespace shell_test
