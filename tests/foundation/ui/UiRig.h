#pragma once

// The user interface headless on the virtual clock, as every test of a dialog drives it: a UI
// thread on a headless screen with its driver, a recording sound output, an empty language table
// (the built-in texts where a test installs them), the program's fonts and pictures, and a UI host
// whose remote flag the test sets. What a layer's tests need registered besides (controls, dialog
// templates, bitmaps) the rig's maker hands in; it runs on the UI thread before the fonts and the
// winding pictures are taken, since those come from the bitmap store.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/LangTable.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/UiHost.h"
#include "platform/base/Clock.h"
#include "platform/base/VirtualClock.h"
#include "platform/devices/RecordingSound.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "platform/ui/testing/TestDriver.h"
#include "platform/ui/testing/UiThread.h"

namespace ui_rig {

// What a layer registers with the window system before the UI globals are made.
using Registration = std::function<void(ui::WindowSystem&)>;

class UiRig : public ::testing::Test {
protected:
    explicit UiRig(const Registration& registration) {
        ui.Run([this, &registration] {
            registration(ui.System());
            CreateUiGlobals(L"EN");
        });
    }
    ~UiRig() override {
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

}  // namespace ui_rig
