// The main dialog's timer and what hangs on it: the banners over the top bar with the warning
// sound, the measurement error box once the instrument is idle, the clock, the corner gestures,
// and the ways the main dialog ends the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/ratio/AppTRIds.h"
#include "foundation/BoardServices.h"
#include "foundation/LangText.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/TimerGrid.h"
#include "foundation/ui/WindowMessages.h"
#include "main/MainDlg.h"
#include "main/MainDlgIds.h"
#include "platform/base/Clock.h"
#include "platform/ui/base/Message.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "resources/dialogs/ServiceIds.h"
#include "shell/StartupWarnIds.h"
#include "shell/service/DbgIds.h"
#include "testkit/MeasSystemProbe.h"
#include "testrecord/DataGlobals.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/MessageProbe.h"

namespace {

using program_test::kTopButtons;
using program_test::MainDlgTest;
using program_test::MessageProbe;

constexpr ui::Point kBannerPoint{110, 10};
constexpr ui::Colorref kGrey = ui::Rgb(189, 192, 197);
constexpr ui::Colorref kTemperatureBlue = ui::Rgb(100, 100, 130);
// Presses in the top-left and the top-right corner, in the top bar's free parts.
constexpr ui::Point kTopLeft{20, 3};
constexpr ui::Point kTopRight{790, 48};

class MainDlgTimer : public MainDlgTest {
protected:
    [[nodiscard]] bool TopButtonsShown() {
        for (const int id : kTopButtons) {
            if (!d.Visible(Ctl(id))) {
                return false;
            }
        }
        return true;
    }
    [[nodiscard]] bool TopButtonsHidden() {
        for (const int id : kTopButtons) {
            if (d.Visible(Ctl(id))) {
                return false;
            }
        }
        return true;
    }
    [[nodiscard]] std::vector<plat::SoundEvent> Sounds() { return m_program.Sound().Events(); }
    [[nodiscard]] static bool IsWarningLoop(const plat::SoundEvent& e) {
        return e.kind == plat::SoundEvent::Kind::Play && e.file.filename() == "Testing.wav" &&
               e.loop == plat::Loop::Yes && e.noStop == plat::NoStop::Yes;
    }
    // The instrument busy with no application to take the run: no application runs a
    // measurement of its own yet, and the active one would end busy at once by refusing it.
    void HoldBusy() {
        d.Do([] {
            g_nActiveApp = -1;
            theMeasStatus->SetBusy(true);
        });
    }
    void ReleaseBusy() {
        d.Do([] { theMeasStatus->SetBusy(false); });
    }
    void Repaint() {
        d.Do([] {
            g_pMainDlg->Invalidate();
            g_pMainDlg->Update();
        });
    }
};

// The banner blinks red and grey with the poll's phase and covers the top buttons; the warning
// loops and is asked for again at each blink without restarting; off gives the buttons back
// and silence.
TEST_F(MainDlgTimer, TheCurrentFlowingBannerBlinksWithTheWarningSoundAndEndsWithIt) {
    m_program.Sound().ClearEvents();
    const std::vector<std::pair<intptr_t, ui::Colorref>> blinks = {
        {1, ui::kRed}, {0, kGrey}, {1, ui::kRed}, {0, kGrey}};
    for (const auto& [phase, colour] : blinks) {
        SCOPED_TRACE(phase);
        d.Broadcast(WM_CURRENT_FLOWING, 1, phase);
        EXPECT_TRUE(TopButtonsHidden());
        EXPECT_EQ(d.Pixel(kBannerPoint), colour);
        // Painted with the dialog: a repaint keeps it.
        Repaint();
        EXPECT_EQ(d.Pixel(kBannerPoint), colour);
    }
    std::vector<plat::SoundEvent> sounds = Sounds();
    ASSERT_EQ(sounds.size(), 4u);
    EXPECT_TRUE(IsWarningLoop(sounds[0]));
    EXPECT_EQ(sounds[0].outcome, plat::SoundEvent::Outcome::Started);
    EXPECT_EQ(sounds[3].outcome, plat::SoundEvent::Outcome::LeftPlaying);

    d.Broadcast(WM_CURRENT_FLOWING, 0, 0);
    EXPECT_TRUE(TopButtonsShown());
    EXPECT_FALSE(m_program.Sound().IsPlaying());
    EXPECT_EQ(Sounds().back().kind, plat::SoundEvent::Kind::Stop);
}

TEST_F(MainDlgTimer, WithTheSoundOffTheBannerShowsSilently) {
    d.Do([] { theUserSettings->SetSound(false); });
    m_program.Sound().ClearEvents();
    d.Broadcast(WM_CURRENT_FLOWING, 1, 1);
    EXPECT_EQ(d.Pixel(kBannerPoint), ui::kRed);
    EXPECT_FALSE(m_program.Sound().IsPlaying());
    for (const plat::SoundEvent& e : Sounds()) {
        EXPECT_NE(e.kind, plat::SoundEvent::Kind::Play);
    }
}

// A run whose last word never comes: the banner and the warning end when busy drops.
TEST_F(MainDlgTimer, TheBannerAndTheSoundEndWhenBusyDrops) {
    HoldBusy();
    d.Broadcast(WM_CURRENT_FLOWING, 1, 1);
    EXPECT_TRUE(m_program.Sound().IsPlaying());
    ReleaseBusy();
    EXPECT_FALSE(m_program.Sound().IsPlaying());
    EXPECT_TRUE(TopButtonsShown());
    EXPECT_EQ(d.Pixel(kBannerPoint), kGrey) << "the winding button's face again";
}

TEST_F(MainDlgTimer, TheTemperatureBannerIsBlueAndSilent) {
    m_program.Sound().ClearEvents();
    d.Broadcast(WM_TEMP_MEAS_RUNNING, 1, 1);
    EXPECT_TRUE(TopButtonsHidden());
    EXPECT_EQ(d.Pixel(kBannerPoint), kTemperatureBlue);
    d.Broadcast(WM_TEMP_MEAS_RUNNING, 1, 0);
    EXPECT_EQ(d.Pixel(kBannerPoint), kGrey);
    d.Broadcast(WM_TEMP_MEAS_RUNNING, 0, 0);
    EXPECT_TRUE(TopButtonsShown());
    EXPECT_TRUE(Sounds().empty());
}

// An error reported during a run waits until the instrument is idle, then shows once.
TEST_F(MainDlgTimer, AMeasurementErrorShowsOnceAfterBusyDrops) {
    HoldBusy();
    d.Do([] { MeasSystemProbe::MeasError(*theMeasSystem) = 4; });
    d.Broadcast(WM_MEAS_ERROR, 1, 0);
    d.Advance(2000);
    EXPECT_EQ(BoxText(), L"") << "not while busy";
    ReleaseBusy();
    d.Advance(100);
    EXPECT_EQ(BoxText(), L"Measurement Error !\r\n\r\nOVER-VOLTAGE");
    d.Answer(msg_dlg_ids::kButton1);
    d.Advance(2000);
    EXPECT_EQ(BoxText(), L"") << "once";
}

struct ErrorText {
    int code;
    int app;
    std::wstring text;
};

TEST_F(MainDlgTimer, TheErrorBoxNamesTheCauseOfEachCode) {
    const int subCode = d.Read<int>([] { return theMeasSystem->GetErrorSubCode(); });
    const std::vector<ErrorText> cases = {
        {1, APP_RES,
         L"Measurement Error !\r\n\r\nPOLARITY REVERSE\r\n\r\nCheck the polarity of "
         L"the measuring cables."},
        {3, APP_DEM, L"Measurement Error !\r\n\r\nOVER-VOLTAGE PROTECTION"},
        {6, APP_RES,
         L"Measurement Error !\r\n\r\nADC Initialization (Code: " + std::to_wstring(subCode) +
             L")"},
        {7, APP_RES, L"System Locked: Interlock / Emergency Button"},
        {11, APP_TR, L"Measurement Error !\r\n\r\n" + d.Read<std::wstring>([] {
             return LoadLangString(tr_ids::kTextCurrentHigh);
         })},
        {11, APP_DEM, L"Measurement Error !\r\n\r\nCURRENT IS TOO HIGH"},
        {12, APP_RES, L"Measurement Error !\r\n\r\nAC SUPPLY OFFSET"},
        {0, APP_RES, L"Measurement Error !\r\n\r\n"},
        {13, APP_RES,
         L"Measurement Error !\r\n\r\nDEFINITION DOES NOT FIT THE WIRING\r\n\r\nCheck the vector "
         L"group of the definition\r\nagainst the nameplate and the cables."},
        {14, APP_RES, L"Measurement Error !\r\n\r\n"},
    };
    for (const ErrorText& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " application " << c.app);
        d.Do([&] {
            g_pMainDlg->SelectApp(c.app);
            MeasSystemProbe::MeasError(*theMeasSystem) = c.code;
        });
        d.Broadcast(WM_SHOW_MEAS_ERROR);
        EXPECT_EQ(BoxText(), c.text);
        d.Answer(msg_dlg_ids::kButton1);
    }
}

struct Choice {
    int code;
    int app;
    int rowButton;  // the Apply button of the row chosen
    float current;  // every winding's test current before
    float expectedCurrent;
    int expectedShort;
    int expectedComp;
    bool posted;
};

// The error box's advice can be taken at once: the settings change and say so.
TEST_F(MainDlgTimer, AnErrorChoiceChangesTheSettingsItNames) {
    const std::vector<Choice> cases = {
        {11, APP_RES, 22811, 2.0f, 1.5f, 0, 1, true},
        {11, APP_RES, 22815, 0.06f, 0.05f, 0, 1, true},
        {3, APP_RES, 22810, 2.0f, 2.0f, 0, 1, false},  // a heading: no Apply button
        {3, APP_RES, 22811, 2.0f, 2.0f, 0, 1, false},  // off-load advice without a tap changer
        {3, APP_TR, 22810, 2.0f, 2.0f, 0, 0, true},
    };
    for (const Choice& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " row " << c.rowButton);
        d.Do([&] {
            g_pMainDlg->SelectApp(c.app);
            MeasSystemProbe::MeasError(*theMeasSystem) = c.code;
            theSetupData->SetMeasComp(1);
            theSetupData->SetShortUnusedWinding(0);
            for (int w = 0; w < 3; ++w) {
                theSetupData->SetCurrent(w, c.current);
            }
        });
        MessageProbe probe(d, m_program.Root().Windows(), {WM_DATA_CHANGED});
        d.Broadcast(WM_SHOW_MEAS_ERROR);
        const ui::WindowId button = d.FindCtl(d.Top(msg_dlg_ids::kDialog), c.rowButton);
        if (button && d.Visible(button)) {
            d.Click(button);
        } else {
            d.Answer(22802);
        }
        EXPECT_EQ(BoxText(), L"");
        for (int w = 0; w < 3; ++w) {
            EXPECT_FLOAT_EQ(d.Read<float>([w] { return theSetupData->GetCurrent(w); }),
                            c.expectedCurrent);
        }
        EXPECT_EQ(d.Read<int>([] { return theSetupData->GetShortUnusedWinding(); }),
                  c.expectedShort);
        EXPECT_EQ(d.Read<int>([] { return theSetupData->GetMeasComp(); }), c.expectedComp);
        EXPECT_EQ(probe.Count(WM_DATA_CHANGED), c.posted ? 1 : 0);
    }
}

// Sets the local time on the user-interface thread, on a fixed day.
void SetTimeOfDay(ui::TestDriver& d, int hour, int minute, int second) {
    d.Do([=] {
        plat::DateTime t;
        t.year = 2026;
        t.month = 12;
        t.day = 12;
        t.hour = hour;
        t.minute = minute;
        t.second = second;
        ASSERT_TRUE(plat::TheClock().SetLocalTime(t));
    });
}

TEST_F(MainDlgTimer, TheClockShowsTheTimeOfDay) {
    SetTimeOfDay(d, 10, 15, 30);
    d.Advance(100);
    EXPECT_EQ(d.Text(Ctl(main_ids::kClockLabel)), L"10:15:30");
    d.Advance(1000);
    EXPECT_EQ(d.Text(Ctl(main_ids::kClockLabel)), L"10:15:31");
    // A new time of the same second shows at once when the date and time dialog says so.
    d.Do([] {
        plat::DateTime t;
        t.year = 2026;
        t.month = 12;
        t.day = 12;
        t.hour = 8;
        t.minute = 0;
        t.second = 31;
        ASSERT_TRUE(plat::TheClock().SetLocalTime(t));
    });
    EXPECT_EQ(d.Text(Ctl(main_ids::kClockLabel)), L"10:15:31");
    d.Broadcast(WM_DATE_TIME_CHANGED);
    EXPECT_EQ(d.Text(Ctl(main_ids::kClockLabel)), L"08:00:31");
}

// The timers the idle program keeps (the active application's poll, the main dialog's timer,
// the instrument watch) fall due together on one grid, wherever the clock stood when they were
// set, so that the user-interface thread wakes once for all of them.
TEST_F(MainDlgTimer, TheIdleTimersFallDueTogetherWhereverTheApplicationWasChosen) {
    ui::WindowSystem& windows = m_program.Root().Windows();
    for (const int app : {APP_TR, APP_RES}) {
        SCOPED_TRACE(app);
        d.Advance(37);
        d.Broadcast(WM_SELECT_APP, static_cast<uintptr_t>(app));
        for (int step = 0; step < 60; ++step) {
            const int64_t due =
                d.Read<int64_t>([&] { return windows.Timers().NextDueMs().value_or(0); });
            ASSERT_EQ(due % kTimerGridMs, 0) << "a timer due at " << due << " ms wakes on its own";
            d.Advance(7);
        }
    }
}

// One press top left toggles the memory indicator once the gesture has timed out; two quick
// presses then nothing change nothing.
TEST_F(MainDlgTimer, ASinglePressTopLeftTogglesTheMemoryIndicator) {
    d.ClickAt(kTopLeft);
    d.Advance(200);
    EXPECT_TRUE(d.Visible(Ctl(main_ids::kDefinitionLabel)))
        << "not before the gesture has timed out";
    d.Advance(500);
    EXPECT_FALSE(d.Visible(Ctl(main_ids::kDefinitionLabel)));
    EXPECT_TRUE(d.Visible(Ctl(main_ids::kRamLabel)));
    EXPECT_TRUE(d.Visible(Ctl(main_ids::kStorageLabel)));
    EXPECT_EQ(d.Text(Ctl(main_ids::kRamLabel)).rfind(L" ram: ", 0), 0u);
    EXPECT_EQ(d.Text(Ctl(main_ids::kStorageLabel)).rfind(L" sto.: ", 0), 0u);

    d.ClickAt(kTopLeft);
    d.ClickAt(kTopLeft);
    d.Advance(1000);
    EXPECT_FALSE(d.Visible(Ctl(main_ids::kDefinitionLabel))) << "two presses do not toggle";
    d.ClickAt(kTopLeft);
    d.Advance(1000);
    EXPECT_TRUE(d.Visible(Ctl(main_ids::kDefinitionLabel)));
    EXPECT_FALSE(d.Visible(Ctl(main_ids::kRamLabel)));
}

// Ending the program while current flows would leave the instrument unwatched: the exit
// gesture waits for the end of the run. When idle, three quick presses top right end the
// program in order, silent and with the outputs off.
TEST_F(MainDlgTimer, TheExitGestureIsIgnoredWhileBusyAndEndsTheProgramWhenIdle) {
    HoldBusy();
    d.Broadcast(WM_CURRENT_FLOWING, 1, 1);
    for (int i = 0; i < 3; ++i) {
        d.ClickAt(kTopRight);
    }
    d.Advance(1000);
    EXPECT_TRUE(d.Visible(Main()));
    ReleaseBusy();

    d.Broadcast(WM_CURRENT_FLOWING, 1, 1);
    ASSERT_TRUE(m_program.Sound().IsPlaying());
    d.ClickAt(kTopRight);
    d.ClickAt(kTopRight);
    m_program.TapWithoutWaiting(kTopRight);
    ASSERT_TRUE(m_program.WaitUntilEnded());
    EXPECT_EQ(m_program.Root().ExitStatus(), 0);
    EXPECT_FALSE(m_program.Sound().IsPlaying());
    m_program.End();
    EXPECT_EQ(m_program.Said().back(), "instrument: stopped, outputs off");
}

// A person's quick presses are quick in real time, however fast the program's clock runs: on a
// clock fifty times real time (--time-scale 50), three presses top left 300 ms of real time
// apart open the service window, and a single press toggles the memory indicator only once the
// gesture's 500 ms of real time have passed.
class MainDlgTimerScaled : public MainDlgTest {
protected:
    static constexpr int64_t kScale = 50;
    MainDlgTimerScaled()
        : MainDlgTest(program_test::TestProgram::Options{
              .prepare = program_test::PutFactoryTemplate, .timeScale = double{kScale}}) {}

    void AdvanceRealMs(int64_t ms) { d.Advance(ms * kScale); }
};

TEST_F(MainDlgTimerScaled, TheCornerGesturesFollowRealTime) {
    const ui::WindowId service = d.Top(dbg_ids::kDialog);
    ASSERT_FALSE(d.Visible(service));
    d.ClickAt(kTopLeft);
    AdvanceRealMs(300);
    d.ClickAt(kTopLeft);
    AdvanceRealMs(300);
    d.ClickAt(kTopLeft);
    EXPECT_TRUE(d.Visible(service));
    d.Click(d.Ctl(service, resources::service::kHide));

    d.ClickAt(kTopLeft);
    AdvanceRealMs(400);
    EXPECT_TRUE(d.Visible(Ctl(main_ids::kDefinitionLabel))) << "the gesture still goes on";
    AdvanceRealMs(200);
    EXPECT_FALSE(d.Visible(Ctl(main_ids::kDefinitionLabel)));
    EXPECT_TRUE(d.Visible(Ctl(main_ids::kRamLabel)));
}

// Behind the start-up warning, which covers the whole screen, the clock is not drawn second by
// second; it shows the time of day as the warning goes, before the main dialog's next tick.
TEST(MainDlgBehindTheWarning, TheClockShowsTheTimeAsTheWarningGoes) {
    program_test::TestProgram program;
    ASSERT_TRUE(program.IsRunning());
    ui::TestDriver& d = program.Driver();
    const ui::WindowId clock = d.Ctl(d.Top(main_ids::kDialog), main_ids::kClockLabel);
    SetTimeOfDay(d, 10, 15, 30);
    d.Advance(2000);
    const std::wstring behind = d.Text(clock);
    d.Advance(1000);
    EXPECT_EQ(d.Text(clock), behind) << "redrawn behind the warning";
    // The press lands between two of the main dialog's ticks.
    d.Advance(20);
    d.Click(d.Ctl(d.Top(startup_warn_ids::kDialog), startup_warn_ids::kOk));
    EXPECT_EQ(d.Text(clock), L"10:15:33");
    program.End();
}

// A shortage of storage keeps the memory indicator up once seen, also one that came and went
// behind the warning: the operator finds it up as the warning goes.
TEST(MainDlgBehindTheWarning, AStorageShortageThatPassedBehindItKeepsTheMemoryIndicatorUp) {
    program_test::TestProgram program;
    ASSERT_TRUE(program.IsRunning());
    ui::TestDriver& d = program.Driver();
    const ui::WindowId main = d.Top(main_ids::kDialog);
    d.Advance(1500);
    int board = 0;
    // A board without a storage card has no free storage.
    d.Do([&] { std::swap(board, g_nBoardType); });
    d.Advance(1500);
    d.Do([&] { std::swap(board, g_nBoardType); });
    d.Advance(1500);
    d.Click(d.Ctl(d.Top(startup_warn_ids::kDialog), startup_warn_ids::kOk));
    d.Advance(100);
    EXPECT_FALSE(d.Visible(d.Ctl(main, main_ids::kDefinitionLabel)));
    EXPECT_TRUE(d.Visible(d.Ctl(main, main_ids::kStorageLabel)));
    program.End();
}

struct Ending {
    uint32_t message;
    std::string said;
};

// A reboot or the firmware update's exit end the program in order; the host is never restarted.
TEST(MainDlgEnd, RebootAndExitRequestsEndTheProgramInOrder) {
    const std::vector<Ending> endings = {
        {WM_REBOOT_REQUEST,
         "restart requested: the program ends as for a restart of the instrument"},
        {WM_EXIT_PROGRAM, "exit requested: the program ends"},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.said);
        program_test::TestProgram program;
        ASSERT_TRUE(program.IsRunning());
        program.CloseStartupWarning();
        program.BroadcastWithoutWaiting(ending.message);
        ASSERT_TRUE(program.WaitUntilEnded());
        EXPECT_EQ(program.Root().ExitStatus(), 0);
        program.End();
        const std::vector<std::string> said = program.Said();
        EXPECT_NE(std::find(said.begin(), said.end(), ending.said), said.end());
        EXPECT_EQ(said.back(), "instrument: stopped, outputs off");
    }
}

// The end a signal gives (the root stopped from outside) in the middle of a measurement: the
// main dialog's loop ends, and the instrument's outputs are off before the program goes.
TEST_F(MainDlgTimer, StoppedFromOutsideDuringAMeasurementTheOutputsEndOff) {
    ASSERT_EQ(d.Read<int>([] {
        theMeasSystem->SetCoreOption(0.003f);
        return theMeasSystem->StartResistance(1, 5.0f, false);
    }),
              1);
    ASSERT_TRUE(m_program.RunUntil(
        [] {
            theMeasSystem->UpdateRunStateRes();
            return theMeasSystem->GetRunState() == RUN_MEASURING;
        },
        60'000));
    m_program.End();
    EXPECT_EQ(m_program.Said().back(), "instrument: stopped, outputs off");
}

}  // namespace
