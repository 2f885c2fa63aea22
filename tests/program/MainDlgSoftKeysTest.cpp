// The soft keys of the main dialog: one table per application with the faces and enabling of its
// keys, what they post and what the remote requests do through them; the states a run reaches;
// the measurement requests with the system-locked check, and the tap keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "apps/family/AppDialog.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/WindowMessages.h"
#include "main/MainDlg.h"
#include "main/MainDlgIds.h"
#include "shell/ProgramState.h"
#include "testrecord/DataGlobals.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/MessageProbe.h"

namespace {

using program_test::KeyLook;
using program_test::MainDlgTapKeys;
using program_test::MainDlgTest;
using program_test::MessageProbe;

const KeyLook kSetup{L"Setup", 2204, true};
const KeyLook kFile{L"File", 2219, true};
const KeyLook kTapDown{L"Tap\r\nDown", 2208, false};
const KeyLook kTapUp{L"Tap\r\nUp", 2207, false};
const KeyLook kStart{L"Start", 2201, true};
const KeyLook kStop{L"Stop", 2202, false};
const KeyLook kList{L"List", 2236, true};
const KeyLook kGraphic{L"Gra-\r\nphic", 2235, true};
const KeyLook kNone{L"", 0, false};

// A press of an enabled key: what it posts, then how keys look.
struct Press {
    int key;
    uint32_t posts;
    std::vector<std::pair<int, KeyLook>> then;
};

// A remote request and what it posts, in order.
struct Remote {
    uint32_t request;
    std::vector<uint32_t> posts;
};

// One application's keys on the default definition.
struct AppKeysCase {
    const char* name;
    int app;
    // Idle in standby: the faces its keys take and which of them take a press. Start waits for
    // what the application's start check asks; Stop, Resume and the tap keys for a run or a tap.
    std::vector<KeyLook> standby;
    // Then, in order (a Start refused at once where the application runs no measurement of its
    // own yet).
    std::vector<Press> presses;
    // Then, in order: a key counts only when it is enabled and shows the function asked for.
    std::vector<Remote> remote;
};

// What a client's start does where key 1 shows Start.
const std::vector<uint32_t> kRemoteStarts = {WM_REMOTE_MODE_CHANGED, WM_START_REQUEST};

// Neither MEAS:Continue nor MEAS:Stop finds a key in standby; MEAS:Start last, as it may start a
// run.
std::vector<Remote> InStandby(std::vector<uint32_t> start) {
    return {
        {WM_REMOTE_MEAS_CONTINUE, {}}, {WM_REMOTE_MEAS_STOP, {}}, {WM_REMOTE_MEAS_START, start}};
}

const AppKeysCase kResistance{
    "Resistance",
    APP_RES,
    {kStart, kStop, {L"None", 2287, true}, kTapDown, kTapUp, kList, kSetup, kFile},
    {
        // None, then All again.
        {3, WM_RES_TOGGLE_SELECT_ALL, {{3, {L"All", 2209, true}}}},
        {3, WM_RES_TOGGLE_SELECT_ALL, {{3, {L"None", 2287, true}}}},
        {6, WM_VIEW_MODE_CHANGED, {{3, {L"Wind.\r\nCalc.", 2279, true}}, {6, kGraphic}}},
        {3, WM_RES_OPEN_CALC, {}},
    },
    InStandby(kRemoteStarts),
};

const AppKeysCase kTemperatureRise{
    "TemperatureRise",
    APP_RIS,
    {kStart,
     {L"Res-\r\nume", 2329, false},
     {L"Stop", 2202, false},
     {L"", 2254, false},
     {L"", 2255, true},
     kList,
     kSetup,
     kFile},
    {
        {1, WM_START_REQUEST, {}},
        {5, WM_RIS_NEXT_DATASET, {{4, {L"", 2254, true}}, {5, {L"", 2255, true}}}},
        {4, WM_RIS_PREV_DATASET, {{4, {L"", 2254, false}}}},
        {6, WM_VIEW_MODE_CHANGED, {{6, kGraphic}}},
    },
    InStandby(kRemoteStarts),
};

const AppKeysCase kHeatRun{
    "HeatRun",
    APP_HR,
    {{L"Start\r\nTimer", 2244, true},
     {L"Start\r\nMeas", 2201, false},
     {L"Stop", 2202, false},
     kTapDown,
     kTapUp,
     {L"Curve", 2326, true},
     kSetup,
     kFile},
    {
        // The timer opens the run, which waits for Start Meas.
        {1,
         WM_START_REQUEST,
         {{1, {L"Start\r\nTimer", 2244, false}},
          {2, {L"Start\r\nMeas", 2201, true}},
          {3, {L"Stop", 2202, true}}}},
        {6, WM_VIEW_MODE_CHANGED, {{6, kList}}},
    },
    // A client starts the measurement of the open run and stops it; the timer runs already.
    {{WM_REMOTE_MEAS_CONTINUE, {WM_NEXT_STEP}},
     {WM_REMOTE_MEAS_STOP, {WM_STOP_REQUEST}},
     {WM_REMOTE_MEAS_START, {}}},
};

// The keys of an application with nothing on key 3, idle in standby; a Start refused at once,
// then the view key to the list.
const std::vector<KeyLook> kPlainStandby = {kStart, kStop, kNone,  kTapDown,
                                            kTapUp, kList, kSetup, kFile};
const std::vector<Press> kStartThenList = {{1, WM_START_REQUEST, {}},
                                           {6, WM_VIEW_MODE_CHANGED, {{6, kGraphic}}}};

const AppKeysCase kDemagnetisation{"Demagnetisation",
                                   APP_DEM,
                                   kPlainStandby,
                                   {{6, WM_VIEW_MODE_CHANGED, {{6, kGraphic}}}},
                                   InStandby(kRemoteStarts)};

// Its start runs a measurement too: the table leaves Start to the client.
const AppKeysCase kVectorGroup{"VectorGroup",
                               APP_VGD,
                               {kStart, kStop, kNone, kTapDown, kTapUp, kNone, kSetup, kFile},
                               {},
                               InStandby(kRemoteStarts)};

// Its start runs a measurement: the table leaves Start to the client, last.
const AppKeysCase kTurnsRatio{"TurnsRatio",
                              APP_TR,
                              kPlainStandby,
                              {{6, WM_VIEW_MODE_CHANGED, {{6, kGraphic}}}},
                              InStandby(kRemoteStarts)};

// Its start runs a measurement, so the table presses only the view key; a client cannot
// start it.
const AppKeysCase kMagneticBalance{"MagneticBalance",
                                   APP_MB,
                                   kPlainStandby,
                                   {{6, WM_VIEW_MODE_CHANGED, {{6, kGraphic}}}},
                                   InStandby({})};

// Its Start runs a measurement: only the view key is pressed.
const AppKeysCase kShortCircuitImpedance{"ShortCircuitImpedance",
                                         APP_SCI,
                                         kPlainStandby,
                                         {{6, WM_VIEW_MODE_CHANGED, {{6, kGraphic}}}},
                                         InStandby({})};

// Start and Clean Taps wait for a tap range of an instrument-operated tap changer.
const AppKeysCase kTapChanger{
    "TapChanger",
    APP_TC,
    {{L"Start", 2201, false},
     kStop,
     {L"Clean\r\nTaps", 2362, false},
     kTapDown,
     kTapUp,
     {L"All", 2326, true},
     kSetup,
     kFile},
    {{6, WM_VIEW_MODE_CHANGED, {{6, kList}}}},
    InStandby({}),
};

// The messages a key or a remote request may post.
constexpr std::initializer_list<uint32_t> kWatched = {
    WM_REMOTE_MODE_CHANGED,   WM_START_REQUEST,      WM_NEXT_STEP,
    WM_STOP_REQUEST,          WM_RESUME_MEASUREMENT, WM_CONTINUE_SEQUENCE,
    WM_RES_TOGGLE_SELECT_ALL, WM_RES_OPEN_CALC,      WM_TC_CLEAN_TAPS,
    WM_RIS_PREV_DATASET,      WM_RIS_NEXT_DATASET,   WM_VIEW_MODE_CHANGED};

std::vector<uint32_t> Sorted(std::vector<uint32_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

class KeysTest : public MainDlgTest {
protected:
    // The watched messages `act` posts, by message id.
    std::vector<uint32_t> PostedBy(const std::function<void()>& act) {
        MessageProbe probe(d, m_program.Root().Windows(), kWatched);
        act();
        std::vector<uint32_t> posted;
        for (const uint32_t id : kWatched) {
            posted.insert(posted.end(), static_cast<size_t>(probe.Count(id)), id);
        }
        return Sorted(posted);
    }
};

class SoftKeys : public KeysTest, public testing::WithParamInterface<AppKeysCase> {};

TEST_P(SoftKeys, FollowTheActiveApplication) {
    const AppKeysCase& c = GetParam();
    d.Do([&] { g_pMainDlg->SelectApp(c.app); });
    for (int key = 1; key <= 8; ++key) {
        EXPECT_EQ(Look(key), c.standby[static_cast<size_t>(key - 1)]) << "key " << key;
    }
    for (const Press& press : c.presses) {
        SCOPED_TRACE("key " + std::to_string(press.key));
        EXPECT_EQ(PostedBy([&] { d.Click(Key(press.key)); }), std::vector<uint32_t>{press.posts});
        // The temperature rise's start asks its check list first, which is declined.
        if (c.app == APP_RIS && press.posts == WM_START_REQUEST) {
            d.Answer(msg_dlg_ids::kButton2);
        }
        for (const auto& [key, look] : press.then) {
            EXPECT_EQ(Look(key), look) << "then key " << key;
        }
    }
    for (const Remote& remote : c.remote) {
        EXPECT_EQ(PostedBy([&] { d.Broadcast(remote.request); }), Sorted(remote.posts))
            << "request " << remote.request;
    }
}

INSTANTIATE_TEST_SUITE_P(MainDlg, SoftKeys,
                         testing::Values(kResistance, kTemperatureRise, kHeatRun, kDemagnetisation,
                                         kVectorGroup, kTurnsRatio, kMagneticBalance, kTapChanger,
                                         kShortCircuitImpedance),
                         [](const auto& row) { return std::string(row.param.name); });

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

// The turns ratio recording by hand, while it measures: Start records the phase (Record; so does
// a client's MEAS:Continue) and rests until the next phase measures, Stop ends the run, and a
// client's MEAS:Start finds no start; the tap keys, Setup and File wait for the end.
TEST_F(KeysTest, TheTurnsRatioMeasuringByHandRecordsThroughKey1) {
    d.Do([] {
        theSetupData->SetAutoRecordingTR(0);
        g_pMainDlg->SelectApp(APP_TR);
    });
    d.Click(Key(1));
    ASSERT_TRUE(m_program.RunUntil([] { return g_pMainDlg->GetAppDialog(APP_TR)->IsMeasuring(); },
                                   300'000));
    const std::vector<KeyLook> measuring = {
        KeyLook{L"Record", 2237, true},
        KeyLook{L"Stop", 2202, true},
        kNone,
        kTapDown,
        kTapUp,
        kList,
        KeyLook{L"Setup", 2204, false},
        KeyLook{L"File", 2219, false},
    };
    for (int key = 1; key <= 8; ++key) {
        EXPECT_EQ(Look(key), measuring[static_cast<size_t>(key - 1)]) << "key " << key;
    }
    EXPECT_EQ(PostedBy([&] { d.Broadcast(WM_REMOTE_MEAS_START); }), std::vector<uint32_t>{});
    EXPECT_EQ(PostedBy([&] { d.Broadcast(WM_REMOTE_MEAS_CONTINUE); }),
              std::vector<uint32_t>{WM_NEXT_STEP});
    EXPECT_FALSE(Look(1).enabled) << "the phase is being recorded";
    EXPECT_EQ(PostedBy([&] { d.Broadcast(WM_REMOTE_MEAS_STOP); }),
              std::vector<uint32_t>{WM_STOP_REQUEST});
    EXPECT_FALSE(Look(1).enabled);
    EXPECT_FALSE(Look(2).enabled) << "stopped";
    ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 60'000));
    EXPECT_EQ(Look(1), kStart);
}

// Start asks the main dialog first: while the instrument is locked it refuses with the reason,
// and busy stays clear; the temperature rise, which watches its own temperatures, offers its
// Start and is not refused.
TEST_F(MainDlgTest, StartIsRefusedWithTheReasonWhileTheInstrumentIsLocked) {
    MessageProbe probe(d, m_program.Root().Windows(), {WM_BUSY_CHANGED});
    m_program.Switch("interlock=open");
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_LOCKED; }, 20'000));
    d.Click(Ctl(main_ids::kAppButtons[APP_TR]));
    EXPECT_FALSE(Look(1).enabled) << "no Start while locked";

    d.Broadcast(WM_START_REQUEST);
    EXPECT_EQ(BoxText(), L"System Locked: Interlock / Emergency Button");
    d.Answer(msg_dlg_ids::kButton1);
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(probe.Count(WM_BUSY_CHANGED), 0);

    d.Do([] { g_pMainDlg->SelectApp(APP_RIS); });
    EXPECT_TRUE(Look(1).enabled);
    d.Broadcast(WM_START_REQUEST);
    EXPECT_EQ(BoxText().find(L"System Locked"), std::wstring::npos);
    EXPECT_NE(BoxText().find(L"Make sure"), std::wstring::npos) << "its own check list asks";
    EXPECT_GE(probe.Count(WM_BUSY_CHANGED), 1) << "busy was set for the temperature rise";
    d.Answer(msg_dlg_ids::kButton2);
}

// The Start key never starts anything itself: its request goes round the main dialog, which sets
// busy, to the active application, whose start ends here (the operator aborts the temperature
// rise's check list), which clears busy again.
TEST_F(MainDlgTest, TheStartKeysRequestReachesTheActiveApplication) {
    d.Do([] { g_pMainDlg->SelectApp(APP_RIS); });
    MessageProbe probe(d, m_program.Root().Windows(), {WM_START_REQUEST, WM_BUSY_CHANGED});
    ASSERT_TRUE(Look(1).enabled);
    d.Click(Key(1));
    d.Answer(msg_dlg_ids::kButton2);
    EXPECT_EQ(probe.Count(WM_START_REQUEST), 1);
    EXPECT_EQ(probe.Count(WM_BUSY_CHANGED), 2) << "set by the main dialog, cleared by the refusal";
    EXPECT_FALSE(IsBusy());
    EXPECT_TRUE(Look(1).enabled) << "ready for the next start";
}

// The data set a remote hand-over chose comes with the temperature rise's message alone: the keys
// follow it as they follow the data set keys.
TEST_F(MainDlgTest, TheDataSetMessageRefreshesTheKeys) {
    d.Do([] { g_pMainDlg->SelectApp(APP_RIS); });
    ASSERT_FALSE(Look(4).enabled) << "the first data set";
    d.Do([] { theMeasDataRis->m_nDataSet = 3; });
    d.Broadcast(WM_RIS_DATASET_CHANGED);
    EXPECT_TRUE(Look(4).enabled);
    EXPECT_TRUE(Look(5).enabled);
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
