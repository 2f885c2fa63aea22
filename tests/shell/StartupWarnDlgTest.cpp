/*
 * Checks the full-screen start-up warning: the place of its controls, its return above a window
 * opened over it, and what hides it. The fixture creates the warning on the user-interface thread,
 * and the tests act on it through the driver, moving time on with Advance. Which window is on top
 * is judged by the colour at (5, 5), a point that both the warning's red strip and the intruding
 * window cover. A window has to be opened over the warning before that colour can tell the two
 * apart.
 */
#include "shell/StartupWarnDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ShellUiTest.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/Styles.h"
#include "shell/StartupWarnIds.h"

namespace shell_test {
namespace {

constexpr int kWarning = CStartupWarnDlg::kDialogId;
constexpr ui::Colorref kStartupWarnDlgRed = ui::Rgb(255, 0, 0);

// A window that opens over the warning's top-left corner, title strip and all.
constexpr int kIntruder = 790;
// Created visible, so Create alone puts it on the screen. Its area has to include (5, 5), or the
// checks of what is on top would prove nothing.
constexpr ui::DialogTemplate kIntruderTemplate{
    kIntruder, ui::style::kPopup | ui::style::kVisible, 0, {0, 0, 200, 100}, L"Intruder", {}};

// The warning as the main dialog makes it: modeless, without a parent.
class StartupWarnDlgTest : public ShellUiTest {
protected:
    StartupWarnDlgTest() {
        // ASSERT_TRUE inside the lambda leaves only the lambda: a failed Create is recorded, but
        // the fixture goes on.
        warning = &ui.Make<CStartupWarnDlg>(ui.System());
        driver.Do([&] { ASSERT_TRUE(warning->Create(nullptr).ok()); });
    }

    bool Visible() {
        return driver.Read<bool>([&] { return warning->IsVisible(); });
    }
    // Opens another top-level window above everything.
    void OpenIntruder() {
        // The template has to be registered before the dialog of that number is created from it.
        ui.Run([&] { ASSERT_TRUE(ui.System().Resources().Add(kIntruderTemplate).ok()); });
        ui::Dialog& intruder = ui.Make<ui::Dialog>(ui.System(), kIntruder);
        driver.Do([&] { ASSERT_TRUE(intruder.Create(nullptr).ok()); });
    }

    CStartupWarnDlg* warning = nullptr;
};

TEST_F(StartupWarnDlgTest, FillsTheScreenWithTheRedTitleThreeWarningsAndOk) {
    const ui::WindowId top = driver.Top(kWarning);
    EXPECT_EQ(driver.ScreenRect(top), (ui::Rect{0, 0, 800, 480}));
    struct Control {
        int id;
        ui::Rect rect;
    };
    // Left, top, right and bottom on the 800 by 480 screen. Each 49-pixel square shares its top
    // with the field to its right, as 23304 and 23305 both start at 153.
    const Control controls[] = {
        {startup_warn_ids::kTitle, {0, 0, 800, 34}},
        {23302, {60, 60, 109, 109}},
        {23304, {60, 153, 109, 202}},
        {23306, {60, 277, 109, 326}},
        {23303, {129, 60, 749, 153}},
        {23305, {129, 153, 749, 277}},
        {23307, {129, 277, 749, 401}},
        {startup_warn_ids::kOk, {320, 395, 480, 445}},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(driver.ScreenRect(driver.Ctl(top, c.id)), c.rect);
    }
    EXPECT_EQ(driver.Text(driver.Ctl(top, startup_warn_ids::kTitle)), L"WARNING");
    EXPECT_EQ(driver.Describe(driver.Ctl(top, 23304)).at("bitmap"), L"2250");
    EXPECT_EQ(driver.Describe(driver.Ctl(top, startup_warn_ids::kOk)).at("bitmap"), L"2205");
    // Yellow letters on the red strip.
    EXPECT_EQ(Pixel(5, 5), kStartupWarnDlgRed);
    // One pixel of pure yellow in the middle of the strip is enough, so the check does not depend
    // on the exact place of the letters.
    bool yellow = false;
    for (int x = 300; x < 500 && !yellow; ++x) {
        for (int y = 0; y < 34 && !yellow; ++y) {
            yellow = Pixel(x, y) == ui::Rgb(255, 255, 0);
        }
    }
    EXPECT_TRUE(yellow);

    const std::filesystem::path shot =
        std::filesystem::current_path() / "artefacts" / "startup-warning-23300.png";
    std::filesystem::create_directories(shot.parent_path());
    EXPECT_TRUE(driver.Screenshot(shot).ok());
}

TEST_F(StartupWarnDlgTest, NoWindowStaysAboveTheWarningLongerThanOneTick) {
    OpenIntruder();
    EXPECT_NE(Pixel(5, 5), kStartupWarnDlgRed) << "the other window opened on top";
    // The check above ran before any Advance; one tick of 50 ms now has to bring the warning back.
    driver.Advance(50);
    EXPECT_EQ(Pixel(5, 5), kStartupWarnDlgRed);
    EXPECT_TRUE(Visible());
}

TEST_F(StartupWarnDlgTest, OkOrARemoteClientHidesTheWarningForGood) {
    struct Case {
        const char* name;
        std::function<void(ui::TestDriver&)> dismiss;
    };
    const Case cases[] = {
        {"OK", [](ui::TestDriver& d) { d.Click(d.Ctl(d.Top(kWarning), startup_warn_ids::kOk)); }},
        {"remote mode", [](ui::TestDriver& d) { d.Broadcast(WM_REMOTE_MODE_CHANGED, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same window, so the second one has to show it again after the first
        // has hidden it.
        driver.Do([&] { warning->SetVisible(true); });
        c.dismiss(driver);
        EXPECT_FALSE(Visible());
        EXPECT_TRUE(driver.Read<bool>([&] { return warning->IsCreated(); }))
            << "hidden, not destroyed";
    }
    // Nothing brings it back on top any more.
    OpenIntruder();
    // Four ticks, where one was enough to raise a warning still in use.
    driver.Advance(200);
    EXPECT_FALSE(Visible());
    EXPECT_NE(Pixel(5, 5), kStartupWarnDlgRed);
}

TEST_F(StartupWarnDlgTest, APressOfAnotherButtonLeavesTheWarning) {
    driver.Post(driver.Top(kWarning), WM_BUTTON_PRESSED, 23302);
    driver.Advance(100);
    EXPECT_TRUE(Visible());
}

}  // namespace
}  // namespace shell_test
