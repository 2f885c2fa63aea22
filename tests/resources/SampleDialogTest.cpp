/*
 * Opens one dialog that holds the standard controls on a screen in memory, fills them with sample
 * content, checks that each is there, and saves a picture. Pictures, control classes and templates
 * are registered first, since the dialog is built from them. Work on windows is handed to the
 * user-interface thread through ui.Run and driver.Do, while the test thread asks the driver for
 * ids, descriptions and pixels. The dialog is filled before the screenshot, so that the picture
 * shows controls with content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/VirtualClock.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/ProgressBar.h"
#include "platform/ui/controls/StandardControls.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "platform/ui/testing/TestDriver.h"
#include "platform/ui/testing/UiThread.h"
#include "resources/Bitmaps.h"
#include "resources/Dialogs.h"

namespace resources {

// Beside the test, not among the program's templates.
extern const ui::DialogTemplate kSampleDialog;

namespace {

constexpr int kSample = 900;

// Opens the sample dialog headless with the standard controls and keeps a screenshot of it beside
// the test program for a person to look at.
TEST(SampleDialog, OpensWithEveryControlAndLeavesAScreenshot) {
    plat::VirtualClock clock;
    // Puts the virtual clock in place before the screen, thread and driver are made; being
    // declared earlier, it also outlives them.
    plat::ClockScope clockScope{clock};
    ui::HeadlessScreen screen;
    ui::UiThread ui{screen};
    ui::TestDriver driver{ui.System(), &clock};
    // Control 902 names its picture by the text 2250, so the pictures have to be in the store
    // before the dialog shows it.
    ASSERT_TRUE(RegisterBitmaps(ui::BitmapStore::Shared()).ok());
    ui.Run([&] {
        ui::RegisterStandardControls(ui.System().Controls());
        ASSERT_TRUE(RegisterDialogs(ui.System().Resources()).ok());
        // Added by hand, because RegisterDialogs brings only the program's own templates.
        ASSERT_TRUE(ui.System().Resources().Add(kSampleDialog).ok());
    });
    ui::Dialog& dialog = ui.Make<ui::Dialog>(ui.System(), kSample);
    driver.Do([&] { ui.System().RunMain(dialog); });
    driver.Do([&] {
        // The casts are to references, so a control built as another class throws here instead of
        // being filled wrongly.
        auto& tabs = dynamic_cast<ui::TabControl&>(*dialog.FindDescendant(914));
        tabs.InsertItem(0, L"First");
        tabs.InsertItem(1, L"Second");
        dynamic_cast<ui::ProgressBar&>(*dialog.FindDescendant(909)).SetPos(60);
        auto& list = dynamic_cast<ui::ListBox&>(*dialog.FindDescendant(912));
        auto& combo = dynamic_cast<ui::ComboBox&>(*dialog.FindDescendant(916));
        for (const wchar_t* text : {L"Copper", L"Aluminium"}) {
            list.AddString(text);
            combo.AddString(text);
        }
        // The two selections differ: Copper in the list, Aluminium in the combo box.
        list.SetCurSel(0);
        combo.SetCurSel(1);
        auto& view = dynamic_cast<ui::ListView&>(*dialog.FindDescendant(913));
        view.SetExtendedStyle(0x21);
        view.InsertColumn(0, L"Tap", 80);
        view.InsertColumn(1, L"R / Ohm", 150, ui::ColumnFormat::Center);
        for (int tap = 0; tap < 3; ++tap) {
            // The item's own text fills column 0 and SetItemText fills column 1; the last row, tap
            // 2, reads "3" and "616 m".
            view.InsertItem(tap, std::to_wstring(tap + 1));
            view.SetItemText(tap, 1, std::to_wstring(600 + 8 * tap) + L" m");
        }
    });

    const ui::WindowId top = driver.Top(kSample);
    ASSERT_TRUE(top);
    const ui::DialogTemplate* sample = ui.System().Resources().Find(kSample);
    ASSERT_NE(sample, nullptr);
    // Walks the registered template rather than a list of ids, so a control added to the sample is
    // checked without a change here.
    for (const ui::ControlTemplate& control : sample->controls) {
        SCOPED_TRACE(control.id);
        const ui::WindowId id = driver.FindCtl(top, control.id);
        ASSERT_TRUE(id);
        EXPECT_TRUE(driver.Visible(id));
        // Widened character by character, which is enough for class names in plain ASCII.
        const std::wstring className(control.className.begin(), control.className.end());
        EXPECT_EQ(driver.Describe(id).at("class"), className);
    }
    // The warning picture shows its yellow triangle.
    const ui::Rect picture = driver.ScreenRect(driver.Ctl(top, 902));
    // The offsets count from the picture's corner on the screen, so the check follows the control
    // if the template moves it.
    EXPECT_EQ(driver.Pixel({picture.left + 24, picture.top + 40}), ui::Rgb(250, 200, 0));

    const std::filesystem::path shot =
        std::filesystem::current_path() / "artefacts" / "sample-dialog-900.png";
    // Does nothing when the folder is already there, so repeated runs work.
    std::filesystem::create_directories(shot.parent_path());
    ASSERT_TRUE(driver.Screenshot(shot).ok());
    EXPECT_GT(std::filesystem::file_size(shot), 0u);
}

}  // namespace
}  // namespace resources
