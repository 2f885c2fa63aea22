// The soft keys of the main dialog: their faces and enabling for each application, what they
// post, the measurement requests with the system-locked check, the remote requests by the
// keys' pictures, and the tap keys.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ui/WindowMessages.h"
#include "main/MainDlg.h"
#include "shell/ProgramState.h"
#include "testrecord/DataGlobals.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/MessageProbe.h"

namespace {

using program_test::kAppButtons;
using program_test::KeyLook;
using program_test::MainDlgTapKeys;
using program_test::MainDlgTest;
using program_test::MessageProbe;

struct AppKeys {
    int app;
    std::vector<KeyLook> keys;
};

// Each application idle in standby on the default definition: the faces its keys take and which
// of them take a press. Start waits for what the application's start check asks (the tap
// changer test for a tap range); Stop, Resume and the tap keys wait for a run or a tap.
TEST_F(MainDlgTest, TheSoftKeysFollowTheActiveApplication) {
    const KeyLook setup{L"Setup", 2204, true};
    const KeyLook file{L"File", 2219, true};
    const KeyLook tapDown{L"Tap\r\nDown", 2208, false};
    const KeyLook tapUp{L"Tap\r\nUp", 2207, false};
    const KeyLook start{L"Start", 2201, true};
    const KeyLook stop{L"Stop", 2202, false};
    const KeyLook list{L"List", 2236, true};
    const KeyLook none{L"", 0, false};
    const std::vector<AppKeys> table = {
        {APP_RES, {start, stop, {L"None", 2287, true}, tapDown, tapUp, list, setup, file}},
        {APP_RIS,
         {start,
          {L"Res-\r\nume", 2329, false},
          {L"Stop", 2202, false},
          {L"", 2254, false},
          {L"", 2255, true},
          list,
          setup,
          file}},
        {APP_HR,
         {{L"Start\r\nTimer", 2244, true},
          {L"Start\r\nMeas", 2201, false},
          {L"Stop", 2202, false},
          tapDown,
          tapUp,
          {L"Curve", 2326, true},
          setup,
          file}},
        {APP_DEM, {start, stop, none, tapDown, tapUp, list, setup, file}},
        {APP_VGD, {start, stop, none, tapDown, tapUp, none, setup, file}},
        {APP_TR, {start, stop, none, tapDown, tapUp, list, setup, file}},
        {APP_MB, {start, stop, none, tapDown, tapUp, list, setup, file}},
        {APP_TC,
         {{L"Start", 2201, false},
          stop,
          {L"Clean\r\nTaps", 2362, false},
          tapDown,
          tapUp,
          {L"All", 2326, true},
          setup,
          file}},
        {APP_SCI, {start, stop, none, tapDown, tapUp, list, setup, file}},
    };
    for (const AppKeys& row : table) {
        SCOPED_TRACE("application " + std::to_string(row.app));
        d.Do([&] { g_pMainDlg->SelectApp(row.app); });
        for (int key = 1; key <= 8; ++key) {
            SCOPED_TRACE("key " + std::to_string(key));
            EXPECT_EQ(Look(key), row.keys[static_cast<size_t>(key - 1)]);
        }
    }
}

struct ViewCycle {
    int app;
    std::vector<uint32_t> modes;
    std::vector<std::wstring> captions;
};

TEST_F(MainDlgTest, TheViewKeyCyclesTheViewsOfTheApplication) {
    const std::vector<ViewCycle> cycles = {
        {APP_HR, {2, 1, 0}, {L"List", L"Gra-\r\nphic", L"Curve"}},
        {APP_TC, {2, 1, 0}, {L"List", L"Single", L"All"}},
        {APP_TR, {1, 0, 1}, {L"Gra-\r\nphic", L"List", L"Gra-\r\nphic"}},
    };
    for (const ViewCycle& cycle : cycles) {
        SCOPED_TRACE("application " + std::to_string(cycle.app));
        d.Do([&] {
            g_nViewMode = VIEW_DEFAULT;
            g_pMainDlg->SelectApp(cycle.app);
            g_pMainDlg->UpdateSoftKeyCaptions();
        });
        for (size_t i = 0; i < cycle.modes.size(); ++i) {
            d.Click(Key(6));
            EXPECT_EQ(d.Read<uint32_t>([] { return g_nViewMode; }), cycle.modes[i]);
            EXPECT_EQ(Look(6).text, cycle.captions[i]);
        }
    }
}

// Start asks the main dialog first: while the instrument is locked it refuses with the reason,
// and busy stays clear; the temperature rise, which watches its own temperatures, is not
// refused.
TEST_F(MainDlgTest, StartIsRefusedWithTheReasonWhileTheInstrumentIsLocked) {
    MessageProbe probe(d, m_program.Root().Windows(), {WM_BUSY_CHANGED});
    m_program.Switch("interlock=open");
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->m_nRunState == RUN_LOCKED; }, 20'000));
    d.Click(Ctl(kAppButtons[APP_TR]));
    EXPECT_FALSE(Look(1).enabled) << "no Start while locked";

    d.Broadcast(WM_START_REQUEST);
    EXPECT_EQ(BoxText(), L"System Locked: Interlock / Emergency Button");
    d.Answer(program_test::kMsgOk);
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(probe.Count(WM_BUSY_CHANGED), 0);

    d.Do([] { g_pMainDlg->SelectApp(APP_RIS); });
    d.Broadcast(WM_START_REQUEST);
    EXPECT_EQ(BoxText(), L"");
    EXPECT_GE(probe.Count(WM_BUSY_CHANGED), 1) << "busy was set for the temperature rise";
}

// The Start key never starts anything itself: its request goes round the main dialog, which sets
// busy, to the active application, whose start the instrument refuses here (no application
// runs a measurement of its own yet), which clears busy again.
TEST_F(MainDlgTest, TheStartKeysRequestReachesTheActiveApplication) {
    MessageProbe probe(d, m_program.Root().Windows(), {WM_START_REQUEST, WM_BUSY_CHANGED});
    ASSERT_TRUE(Look(1).enabled);
    d.Click(Key(1));
    EXPECT_EQ(probe.Count(WM_START_REQUEST), 1);
    EXPECT_EQ(probe.Count(WM_BUSY_CHANGED), 2) << "set by the main dialog, cleared by the refusal";
    EXPECT_FALSE(IsBusy());
    EXPECT_TRUE(Look(1).enabled) << "ready for the next start";
}

struct RemoteCase {
    int app;
    uint32_t request;
    std::vector<uint32_t> posted;
};

// A remote request acts only through a key that is enabled and shows the function asked for.
TEST_F(MainDlgTest, RemoteRequestsActOnlyThroughTheKeyThatShowsThem) {
    const std::vector<RemoteCase> cases = {
        {APP_HR, WM_REMOTE_MEAS_START, {WM_REMOTE_MODE_CHANGED, WM_START_REQUEST}},
        {APP_MB, WM_REMOTE_MEAS_START, {}},
        {APP_TC, WM_REMOTE_MEAS_START, {}},
        {APP_RES, WM_REMOTE_MEAS_CONTINUE, {}},
        {APP_RES, WM_REMOTE_MEAS_STOP, {}},
        {APP_MB, WM_REMOTE_MEAS_STOP, {}},
        // Last: its start runs a measurement, which keeps the application chosen.
        {APP_TR, WM_REMOTE_MEAS_START, {WM_REMOTE_MODE_CHANGED, WM_START_REQUEST}},
    };
    const std::vector<uint32_t> watched = {WM_REMOTE_MODE_CHANGED, WM_START_REQUEST,
                                           WM_NEXT_STEP,           WM_STOP_REQUEST,
                                           WM_RESUME_MEASUREMENT,  WM_CONTINUE_SEQUENCE};
    for (const RemoteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "application " << c.app << " request " << c.request);
        d.Do([&] { g_pMainDlg->SelectApp(c.app); });
        MessageProbe probe(d, m_program.Root().Windows(),
                           {WM_REMOTE_MODE_CHANGED, WM_START_REQUEST, WM_NEXT_STEP, WM_STOP_REQUEST,
                            WM_RESUME_MEASUREMENT, WM_CONTINUE_SEQUENCE});
        d.Broadcast(c.request);
        for (const uint32_t message : watched) {
            const bool expected =
                std::find(c.posted.begin(), c.posted.end(), message) != c.posted.end();
            EXPECT_EQ(probe.Count(message), expected ? 1 : 0) << message;
        }
    }
}

TEST_F(MainDlgTapKeys, StepTheTapAndStopAtTheEnds) {
    MessageProbe probe(d, m_program.Root().Windows(), {WM_TAP_CHANGED});
    ASSERT_TRUE(Look(4).enabled);
    ASSERT_TRUE(Look(5).enabled);
    d.Click(Key(5));
    d.Click(Key(5));
    EXPECT_EQ(Tap(), 4);
    EXPECT_EQ(probe.Count(WM_TAP_CHANGED), 2);
    EXPECT_FALSE(Look(5).enabled) << "the last tap";
    for (int i = 0; i < 4; ++i) {
        d.Click(Key(4));
    }
    EXPECT_EQ(Tap(), 0);
    EXPECT_FALSE(Look(4).enabled) << "the first tap";
    EXPECT_TRUE(Look(5).enabled);
}

// With the instrument operating the tap changer the move waits in the tap change pop-up: the
// new tap counts only when the move is confirmed.
TEST_F(MainDlgTapKeys, AnInstrumentOperatedTapChangerMovesOnlyWhenConfirmed) {
    d.Do([] { theSetupData->SetRemoteControlled(1); });
    d.Click(Key(5));
    const ui::WindowId popup = d.Top(22100);
    ASSERT_TRUE(popup);
    d.Click(d.Ctl(popup, 22102));  // Abort
    EXPECT_EQ(Tap(), 2);
    d.Click(Key(5));
    d.Click(d.Ctl(d.Top(22100), 22107));  // Done
    EXPECT_EQ(Tap(), 3);
}

}  // namespace
