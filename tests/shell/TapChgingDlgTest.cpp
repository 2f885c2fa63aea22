#include "shell/popups/TapChgingDlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "InstrumentUiTest.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/base/DataRoot.h"
#include "shell/popups/TapChgingIds.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"
#include "testkit/TempFolder.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace shell_test {
namespace {

constexpr int kTapChgingDlgPopup = CTapChgingDlg::kDialogId;

using Step = CTapChgingDlg::Step;

// The on-load tap changer of the YNd11 preset, 17 positions, on its lowest: its motor takes
// 4.5 s for a step, the feedback contact closes 350 ms later, and a pulse towards a position
// below the first is ignored.
constexpr std::string_view kOnItsLowest = "preset=ynd11_oltc\noltc.position=1\n";

// The pop-up over the instrument on the simulated hardware, both on the virtual clock, with the
// live test whose definition and settings it reads: winding 0 has 17 taps named "1" to "17".
class TapChgingDlgTest : public AnsweringPopupTest {
protected:
    TapChgingDlgTest() : AnsweringPopupTest(kOnItsLowest) {
        theDutData->SetTapChanger(0, true);
        for (int tap = 0; tap < 17; ++tap) {
            theDutData->SetTap(0, tap, {std::to_wstring(tap + 1), 0, 0.0f});
        }
    }

    // Runs the pop-up as a caller does, on the user-interface thread, and returns with it open.
    void Open(const std::function<bool(CTapChgingDlg&)>& run) {
        driver.Do([this, run] {
            CTapChgingDlg popup(ui.System());
            answer = run(popup);
        });
        ASSERT_TRUE(driver.FindTop(kTapChgingDlgPopup)) << "the pop-up opened";
    }
    ui::WindowId Ctl(int id) { return driver.Ctl(driver.Top(kTapChgingDlgPopup), id); }
};

TEST_F(TapChgingDlgTest, TheReportedEndOfTheStepConfirmsTheMove) {
    Open([](CTapChgingDlg& p) { return p.Run(Step::Manual, 0, 0, 1); });
    const std::optional<int64_t> closed = WaitForClose(10'000);
    ASSERT_TRUE(closed) << "still waiting at the time-out";
    EXPECT_EQ(Answer(), true);
    EXPECT_GE(*closed, 4'500) << "it waited for the tap changer's motor";
    EXPECT_LT(*closed, 10'000) << "before the time-out";
    EXPECT_FALSE(SignalOutput());
}

// The tap changer stands on its lowest position, where it ignores a move down: only the move
// up reaches the end of a step.
TEST_F(TapChgingDlgTest, TheBlinkPatternTellsTheTapChangerTheDirection) {
    driver.Do([] { theSetupData->SetTapChangeTimeOut(6); });
    struct Case {
        const char* name;
        int from;
        int to;
        bool moved;
    };
    const Case cases[] = {
        {"5 to 4 goes down", 4, 3, false},
        {"to the same tap goes down", 3, 3, false},
        {"4 to 5 goes up", 3, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([&] { answer.reset(); });
        Open([&](CTapChgingDlg& p) { return p.Run(Step::Sequence, 0, c.from, c.to); });
        ASSERT_TRUE(WaitForClose(6'000));
        EXPECT_EQ(Answer(), c.moved);
        EXPECT_FALSE(SignalOutput());
    }
}

// The tap changer takes longer than the time-out allows: the pop-up gives up after it, one
// tick of the bar for each 50 ms, and does not take the move for done.
TEST_F(TapChgingDlgTest, ATimeOutLeavesTheMoveUnconfirmed) {
    driver.Do([] { theSetupData->SetTapChangeTimeOut(3); });
    Open([](CTapChgingDlg& p) { return p.Run(Step::Manual, 0, 0, 1); });
    EXPECT_EQ(driver.Describe(Ctl(tap_chging_ids::kProgress)).at("upper"), L"60");
    driver.Advance(2'950);
    ASSERT_FALSE(Answer());
    EXPECT_EQ(driver.Describe(Ctl(tap_chging_ids::kProgress)).at("position"), L"59");
    driver.Advance(50);
    EXPECT_EQ(Answer(), false);
    EXPECT_FALSE(SignalOutput());
}

TEST_F(TapChgingDlgTest, TheOperatorConfirmsOrAbortsAndARemoteSwitchAborts) {
    struct Case {
        const char* name;
        std::function<void(ui::TestDriver&)> end;
        bool confirmed;
    };
    const Case cases[] = {
        {"Done",
         [](ui::TestDriver& d) {
             d.Click(d.Ctl(d.Top(kTapChgingDlgPopup), tap_chging_ids::kDone));
         },
         true},
        {"Abort",
         [](ui::TestDriver& d) {
             d.Click(d.Ctl(d.Top(kTapChgingDlgPopup), tap_chging_ids::kAbort));
         },
         false},
        {"remote mode", [](ui::TestDriver& d) { d.Broadcast(WM_REMOTE_MODE_CHANGED, 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([&] { answer.reset(); });
        Open([](CTapChgingDlg& p) { return p.Run(Step::Manual, 0, 5, 6); });
        // Half a second in, the signalling output is on again.
        driver.Advance(600);
        ASSERT_TRUE(SignalOutput());
        c.end(driver);
        EXPECT_EQ(Answer(), c.confirmed);
        EXPECT_FALSE(driver.FindTop(kTapChgingDlgPopup));
        EXPECT_FALSE(SignalOutput());
    }
}

TEST_F(TapChgingDlgTest, TheSignallingOutputAndThePictureChangeEveryHalfSecond) {
    Open([](CTapChgingDlg& p) { return p.Run(Step::Manual, 0, 5, 6); });
    // On as the pop-up opens, off at the first tick, then a change every 500 ms, the picture
    // with it.
    ExpectBlinking(Ctl(tap_chging_ids::kPicture), {{0, true, L"2271"},
                                                   {50, false, L"2272"},
                                                   {500, false, L"2272"},
                                                   {550, true, L"2271"},
                                                   {1'000, true, L"2271"},
                                                   {1'050, false, L"2272"},
                                                   {1'550, true, L"2271"}});
    driver.Click(Ctl(tap_chging_ids::kAbort));
}

TEST_F(TapChgingDlgTest, ShowsTheWindingTheTapsAndTheCleaningCycleOfACleaningRun) {
    struct Case {
        const char* name;
        std::function<bool(CTapChgingDlg&)> run;
        std::wstring button;
        std::wstring bitmap;
        bool cleaning;
    };
    const Case cases[] = {
        {"manual step", [](CTapChgingDlg& p) { return p.Run(Step::Manual, 0, 4, 3); }, L"Done",
         L"2205", false},
        {"cleaning run", [](CTapChgingDlg& p) { return p.RunEx(Step::Sequence, 0, 4, 3, 2, 3); },
         L"Continue", L"2201", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.run);
        const ui::WindowId popup = driver.Top(kTapChgingDlgPopup);
        EXPECT_EQ(driver.Text(popup), L"Changing Tap Position (HV)");
        EXPECT_EQ(driver.ScreenRect(popup), (ui::Rect{40, 90, 639, 440}));
        EXPECT_EQ(driver.Text(Ctl(tap_chging_ids::kFromTap)), L"5");
        EXPECT_EQ(driver.Text(Ctl(tap_chging_ids::kToTap)), L"4");
        EXPECT_EQ(driver.Text(Ctl(tap_chging_ids::kDone)), c.button);
        EXPECT_EQ(driver.Describe(Ctl(tap_chging_ids::kDone)).at("bitmap"), c.bitmap);
        EXPECT_EQ(driver.Describe(Ctl(tap_chging_ids::kAbort)).at("bitmap"), L"2206");
        EXPECT_EQ(driver.Visible(Ctl(tap_chging_ids::kCleaning)), c.cleaning);
        if (c.cleaning) {
            EXPECT_EQ(driver.Text(Ctl(tap_chging_ids::kCleaning)), L"Cleaning Cycle 2/3");
            driver.Advance(300);
            const std::filesystem::path shot =
                std::filesystem::current_path() / "artefacts" / "tap-change-22100.png";
            std::filesystem::create_directories(shot.parent_path());
            EXPECT_TRUE(driver.Screenshot(shot).ok());
        }
        driver.Click(Ctl(tap_chging_ids::kAbort));
    }
}

}  // namespace
}  // namespace shell_test
