#pragma once

// The shell's controls and dialogs headless on the virtual clock: a user-interface thread with
// the program's standard controls, dialog templates, bitmaps and fonts, an empty language
// table, a recording sound output and a UI host whose remote flag the test sets.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "foundation/LangTable.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/UiHost.h"
#include "platform/base/Clock.h"
#include "platform/base/VirtualClock.h"
#include "platform/devices/RecordingSound.h"
#include "platform/ui/controls/StandardControls.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "platform/ui/testing/TestDriver.h"
#include "platform/ui/testing/UiThread.h"
#include "resources/Bitmaps.h"
#include "resources/Dialogs.h"

namespace shell_test {

class ShellUiTest : public ::testing::Test {
protected:
    ShellUiTest() {
        EXPECT_TRUE(resources::RegisterBitmaps(ui::BitmapStore::Shared()).ok());
        ui.Run([this] {
            ui::RegisterStandardControls(ui.System().Controls());
            EXPECT_TRUE(resources::RegisterDialogs(ui.System().Resources()).ok());
            CreateUiGlobals(L"EN");
        });
    }
    ~ShellUiTest() override {
        ui.Run([] { ReleaseUiGlobals(); });
    }

    // The screen's pixels count for what the operator sees.
    ui::Colorref Pixel(int x, int y) { return driver.Pixel({x, y}); }
    // The screen as "artefacts/<name>.png" below the working folder, to look at.
    void Shoot(const std::string& name) {
        const std::filesystem::path shot =
            std::filesystem::current_path() / "artefacts" / (name + ".png");
        std::filesystem::create_directories(shot.parent_path());
        EXPECT_TRUE(driver.Screenshot(shot).ok());
    }

    plat::VirtualClock clock;
    plat::ClockScope clockScope{clock};
    plat::RecordingSound sound;
    plat::SoundScope soundScope{sound};
    CLangTable langTable;
    LangTableScope langScope{langTable};
    ui::HeadlessScreen screen;
    ui::UiThread ui{screen};
    ui::TestDriver driver{ui.System(), &clock};
    std::atomic<bool> remote{false};
    CUiHost host{&ui.System(), [this] { return remote.load(); }};
    UiHostScope hostScope{host};
};

}  // namespace shell_test
