// The application dialogs as one family: their frames, how the active one follows a run of the
// instrument, the banner, the error report, the lock, the stop and the start.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "instrument/CoreCodes.h"
#include "main/AppDialogs.h"
#include "platform/ui/controls/ListView.h"

#include "testkit/MeasSystemProbe.h"
#include "tests/apps/AppRig.h"

namespace apps_test {
namespace {

using ::testing::TestWithParam;
using ::testing::ValuesIn;

const std::wstring kStandby = L"Standby ...";

// An application whose starts the instrument takes: it counts what the family asks of it.
class ProbeApp final : public CAppDialog {
public:
    ProbeApp(ui::WindowSystem& system, int app) : CAppDialog(system, AppFamilyMember(app)) {}

    bool storeAccepts = true;
    int sequenceSteps = 0;
    int starts = 0;
    int stores = 0;
    int refreshes = 0;
    int liveRefreshes = 0;
    int liveClears = 0;

protected:
    // A placed run shows the state it waits for the instrument in, as the heat run's start does.
    bool StartRun() override {
        ++starts;
        SetUiState(GetMember().uiStates.nWaiting);
        return true;
    }
    bool StoreResult() override {
        ++stores;
        return storeAccepts;
    }
    void RefreshValues() override { ++refreshes; }
    void RefreshLiveValues() override { ++liveRefreshes; }
    void ClearLiveValues() override { ++liveClears; }
    bool PrepareStart(StartStep step) override {
        if (step == StartStep::First) {
            return true;
        }
        if (sequenceSteps == 0) {
            return false;
        }
        --sequenceSteps;
        return true;
    }
};

// What each member shows, as its screen is laid out.
struct FrameCase {
    int app;
    int dialog;
    std::wstring_view title;
    int safePicture;
    int state;
    int alarm;
};

const FrameCase kFrames[] = {
    {APP_RES, 11000, L"Resistance Measurement", 11007, 11011, 11043},
    {APP_RIS, 17000, L"Temperature Rise", 17001, 17005, 17006},
    {APP_HR, 15000, L"Cooling Curve", 15007, 15011, 15035},
    {APP_DEM, 14000, L"Demagnetisation", 14001, 14003, 14024},
    {APP_VGD, 16000, L"Vector Group Detection", 16001, 16005, 16008},
    {APP_TR, 13000, L"Turns Ratio Measurement", 13047, 13015, 13057},
    {APP_MB, 18000, L"Magnetic Balance", 18001, 18005, 18006},
    {APP_TC, 12000, L"Tap Changer Test", 12001, 12005, 12006},
    {APP_SCI, 19000, L"Short Circuit Impedance Measurement", 19001, 19005, 19009},
};

class Frames : public AppRig, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(Frames, TheActiveDialogShowsItsFrameBelowTheTopBar) {
    const FrameCase& c = GetParam();
    MakeDialogs();
    Select(c.app);
    const CAppDialog& dialog = dialogs->ByApp(c.app);
    EXPECT_EQ(dialog.TemplateId(), c.dialog);
    EXPECT_EQ(driver.Text(dialog.Id()), c.title);
    EXPECT_TRUE(driver.Visible(dialog.Id()));
    EXPECT_EQ(driver.ScreenRect(dialog.Id()), (ui::Rect{0, 50, 679, 430}));
    EXPECT_EQ(driver.ScreenRect(driver.Ctl(dialog.Id(), c.safePicture)), (ui::Rect{5, 52, 45, 90}));
    EXPECT_TRUE(driver.Visible(driver.Ctl(dialog.Id(), c.safePicture)));
    EXPECT_EQ(Text(dialog, c.state), kStandby);
    EXPECT_FALSE(driver.Visible(driver.Ctl(dialog.Id(), c.alarm)));
    for (const CAppDialog* other : dialogs->InRegistrationOrder()) {
        EXPECT_EQ(driver.Visible(other->Id()), other == &dialog) << other->TemplateId();
    }
}

INSTANTIATE_TEST_SUITE_P(AppFamily, Frames, ValuesIn(kFrames));

// Only the active application's dialog polls: the run state shows in it alone.
TEST_F(AppRig, SwitchingTheApplicationMovesThePollToTheNewOne) {
    MakeDialogs();
    Select(APP_RES);
    SetStatus(CCoreCodes::STATUS_INITIALIZING);
    driver.Advance(50);
    EXPECT_EQ(Text(dialogs->ByApp(APP_RES), 11011), L"Initialize ...");

    Select(APP_TR);
    SetStatus(CCoreCodes::STATUS_CHARGING);
    driver.Advance(50);
    EXPECT_EQ(Text(dialogs->ByApp(APP_TR), 13015), L"Charging ...");
    driver.Advance(1000);
    EXPECT_EQ(Text(dialogs->ByApp(APP_RES), 11011), L"Initialize ...");
    for (const FrameCase& c : kFrames) {
        if (c.app != APP_RES && c.app != APP_TR) {
            EXPECT_EQ(Text(dialogs->ByApp(c.app), c.state), kStandby) << c.dialog;
        }
    }
}

// --- A run of an application whose start the instrument took.

class FamilyRun : public AppRig {
protected:
    // The application active, its start accepted.
    ProbeApp& Start(int app) {
        ProbeApp& probe = MakeProbe<ProbeApp>(app);
        driver.Do([&probe, this] { probe.SetAutoSave([this] { return ++saves > 0; }); });
        Select(app);
        SetBusy(true);
        EXPECT_TRUE(IsBusy());
        return probe;
    }
    template <class T>
    T Read(const std::function<T()>& fn) {
        return driver.Read<T>(fn);
    }

    int saves = 0;
};

TEST_F(FamilyRun, TheStatesFollowTheRunAndItsEndStoresTheResult) {
    ProbeApp& probe = Start(APP_RES);
    const struct {
        int status;
        std::wstring_view text;
    } steps[] = {
        {CCoreCodes::STATUS_INITIALIZING, L"Initialize ..."},
        {CCoreCodes::STATUS_CHARGING, L"Charging ..."},
        {CCoreCodes::STATUS_MEASURING, L"Measuring ..."},
        {CCoreCodes::STATUS_DISCHARGING, L"Discharging ..."},
    };
    for (const auto& step : steps) {
        SetStatus(step.status);
        driver.Advance(50);
        EXPECT_EQ(Text(probe, 11011), step.text);
        EXPECT_FALSE(Shown(probe, 11007));
        EXPECT_FALSE(Shown(probe, 11010));
    }
    SetStatus(CCoreCodes::STATUS_STANDBY);
    driver.Advance(50);
    EXPECT_EQ(Text(probe, 11011), kStandby);
    EXPECT_TRUE(Shown(probe, 11007));
    EXPECT_TRUE(Shown(probe, 11010));
    EXPECT_EQ(Read<int>([&] { return probe.stores; }), 1);
    EXPECT_EQ(Read<int>([this] { return saves; }), 1);
    EXPECT_FALSE(IsBusy());
    EXPECT_FALSE(Read<bool>([&] { return probe.IsRunActive(); }));
}

// The run state the measurement system kept from before the start may be stale (nobody polled
// while a pop-up was open): the standby the first poll then finds is the one the run starts in,
// not its end, and the run goes on until the instrument has run it.
TEST_F(FamilyRun, AStandbyBeforeTheInstrumentTookTheStartDoesNotEndTheRun) {
    driver.Do([] { MeasSystemProbe::RunState(*theMeasSystem) = RUN_LOCKED; });
    ProbeApp& probe = Start(APP_RES);
    driver.Advance(500);
    EXPECT_TRUE(IsBusy());
    EXPECT_EQ(Read<int>([&] { return probe.stores; }), 0);
    for (const int status : {CCoreCodes::STATUS_INITIALIZING, CCoreCodes::STATUS_MEASURING,
                             CCoreCodes::STATUS_STANDBY}) {
        SetStatus(status);
        driver.Advance(50);
    }
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(Read<int>([&] { return probe.stores; }), 1);
}

TEST_F(FamilyRun, TheElapsedTimeCountsFromInitialize) {
    ProbeApp& probe = Start(APP_TR);
    driver.Advance(3000);
    SetStatus(CCoreCodes::STATUS_INITIALIZING);
    driver.Advance(50);
    EXPECT_EQ(Text(probe, 13049), L"00:00:00");
    driver.Advance(62'000);
    EXPECT_EQ(Text(probe, 13049), L"00:01:02");
}

TEST_F(FamilyRun, ATapSequenceGoesOnWithItsNextStepAndKeepsTheBusyFlag) {
    ProbeApp& probe = Start(APP_TR);
    driver.Do([&] { probe.sequenceSteps = 1; });
    for (int round = 0; round < 2; ++round) {
        SetStatus(CCoreCodes::STATUS_MEASURING);
        driver.Advance(50);
        SetStatus(CCoreCodes::STATUS_STANDBY);
        driver.Advance(50);
        EXPECT_EQ(IsBusy(), round == 0);
    }
    EXPECT_EQ(Read<int>([&] { return probe.stores; }), 2);
}

TEST_F(FamilyRun, AResultTheStoreRefusesIsNotSaved) {
    ProbeApp& probe = Start(APP_MB);
    driver.Do([&] { probe.storeAccepts = false; });
    SetStatus(CCoreCodes::STATUS_MEASURING);
    driver.Advance(50);
    SetStatus(CCoreCodes::STATUS_STANDBY);
    driver.Advance(50);
    EXPECT_EQ(Read<int>([&] { return probe.stores; }), 1);
    EXPECT_EQ(Read<int>([this] { return saves; }), 0);
    EXPECT_FALSE(IsBusy());
}

// The resistance and heat-run dialogs pass through the states a run skipped between two polls;
// the others show the state they find.
struct CatchUpCase {
    int app;
    int safePicture;
    bool catchesUp;
};

class CatchUp : public FamilyRun, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUp, OfSkippedStatesByMember) {
    const CatchUpCase& c = GetParam();
    ProbeApp& probe = Start(c.app);
    SetStatus(CCoreCodes::STATUS_MEASURING);
    driver.Advance(50);
    // Initialize hides the "SAFE" sign.
    EXPECT_EQ(Shown(probe, c.safePicture), !c.catchesUp);
    EXPECT_TRUE(Read<bool>([&] { return probe.IsMeasuring(); }));
    const size_t before = Broadcasts(WM_APP_STATE_CHANGED).size();
    SetStatus(CCoreCodes::STATUS_STANDBY);
    driver.Advance(50);
    // Discharging tells the main dialog.
    EXPECT_EQ(Broadcasts(WM_APP_STATE_CHANGED).size() - before, c.catchesUp ? 1u : 0u);
    EXPECT_EQ(Read<int>([&] { return probe.stores; }), 1);
}

INSTANTIATE_TEST_SUITE_P(AppFamily, CatchUp,
                         ValuesIn(std::vector<CatchUpCase>{
                             {APP_RES, 11007, true},
                             {APP_HR, 15007, true},
                             {APP_TR, 13047, false},
                             {APP_SCI, 19001, false},
                         }));

// The heat run, the tap changer test and the demagnetisation number their UI states otherwise:
// each follows a run through the family's states under its own numbers, refreshes its live
// values while measuring, and stores the result at the end.
struct StateStep {
    int status;
    int uiState;
    bool measuring;
};

struct StateMapCase {
    const char* name;
    int app;
    std::vector<StateStep> steps;
};

class StateMap : public FamilyRun, public ::testing::WithParamInterface<StateMapCase> {};

TEST_P(StateMap, FollowsARunUnderTheApplicationsNumbers) {
    const StateMapCase& c = GetParam();
    ProbeApp& probe = Start(c.app);
    for (const StateStep& step : c.steps) {
        SCOPED_TRACE(step.status);
        SetStatus(step.status);
        driver.Advance(50);
        EXPECT_EQ(Read<int>([&] { return probe.GetUiState(); }), step.uiState);
        EXPECT_EQ(Read<bool>([&] { return probe.IsMeasuring(); }), step.measuring);
        if (step.measuring) {
            EXPECT_GT(Read<int>([&] { return probe.liveRefreshes; }), 0);
        }
    }
    EXPECT_EQ(Read<int>([&] { return probe.stores; }), 1);
    EXPECT_FALSE(IsBusy());
}

INSTANTIATE_TEST_SUITE_P(
    AppFamily, StateMap,
    ValuesIn(std::vector<StateMapCase>{
        {"resistance",
         APP_RES,
         {{CCoreCodes::STATUS_INITIALIZING, 2, false},
          {CCoreCodes::STATUS_CHARGING, 3, false},
          {CCoreCodes::STATUS_MEASURING, 4, true},
          {CCoreCodes::STATUS_DISCHARGING, 6, false},
          {CCoreCodes::STATUS_STANDBY, 0, false}}},
        {"tap_changer",
         APP_TC,
         {{CCoreCodes::STATUS_INITIALIZING, 2, false},
          {CCoreCodes::STATUS_CHARGING, 3, false},
          {CCoreCodes::STATUS_MEASURING, 4, true},
          {CCoreCodes::STATUS_DISCHARGING, 9, false},
          {CCoreCodes::STATUS_STANDBY, 0, false}}},
        {"demagnetisation",
         APP_DEM,
         {{CCoreCodes::STATUS_INITIALIZING, 2, false},
          {CCoreCodes::STATUS_CHARGING, 3, false},
          {CCoreCodes::STATUS_MEASURING, 4, true},
          {CCoreCodes::STATUS_DISCHARGING, 5, false},
          {CCoreCodes::STATUS_STANDBY, 0, false}}},
        // From its waiting state the display catches up through its initialize and charging.
        {"heat_run",
         APP_HR,
         {{CCoreCodes::STATUS_MEASURING, 5, true}, {CCoreCodes::STATUS_STANDBY, 0, false}}},
    }),
    [](const auto& row) { return std::string(row.param.name); });

// The heat run waits in its own state while the instrument has not taken the run, and its
// display passes through its initialize from there: the "SAFE" sign goes.
TEST_F(FamilyRun, TheHeatRunCatchesUpFromItsWaitingState) {
    ProbeApp& probe = Start(APP_HR);
    EXPECT_EQ(Read<int>([&] { return probe.GetUiState(); }), 2);
    SetStatus(CCoreCodes::STATUS_CHARGING);
    driver.Advance(50);
    EXPECT_EQ(Read<int>([&] { return probe.GetUiState(); }), 4);
    EXPECT_FALSE(Shown(probe, 15007));
    EXPECT_EQ(Text(probe, 15011), L"Charging ...");
}

TEST_F(FamilyRun, TheBannerAlternatesEveryHalfSecondAndEndsOff) {
    Start(APP_SCI);
    SetStatus(CCoreCodes::STATUS_INITIALIZING);
    driver.Advance(50);
    SetStatus(CCoreCodes::STATUS_MEASURING);
    driver.Advance(2000);
    SetStatus(CCoreCodes::STATUS_STANDBY);
    driver.Advance(50);
    const std::vector<Seen> banner = Broadcasts(WM_CURRENT_FLOWING);
    ASSERT_GE(banner.size(), 6u);
    for (size_t i = 0; i + 1 < banner.size(); ++i) {
        EXPECT_EQ(banner[i].w, 1u) << i;
        EXPECT_EQ(banner[i].l, static_cast<intptr_t>(i % 2)) << i;
        if (i > 0) {
            EXPECT_EQ(banner[i].atMs - banner[i - 1].atMs, 500) << i;
        }
    }
    EXPECT_EQ(banner.back().w, 0u);
    EXPECT_EQ(banner.back().l, 0);
    driver.Advance(2000);
    EXPECT_EQ(Broadcasts(WM_CURRENT_FLOWING).size(), banner.size());
}

// A measurement error is latched and reported once; the resistance applications tell whether it
// ends the run, which in a tap sequence only the supply and emergency errors do.
struct ErrorCase {
    int app;
    int errorLabel;
    uintptr_t flag;
};

class MeasError : public FamilyRun, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(MeasError, IsReportedOnceAndTheRunStoresNothing) {
    const ErrorCase& c = GetParam();
    ProbeApp& probe = Start(c.app);
    driver.Do([this] {
        theMeasStatus->SetSequenceMode(true);
        globals.core.errorBits = CCoreCodes::ERR_CURRENT_HIGH;
    });
    SetStatus(CCoreCodes::STATUS_MEASURING);
    driver.Advance(2000);
    const std::vector<Seen> errors = Broadcasts(WM_MEAS_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].w, c.flag);
    EXPECT_EQ(errors[0].l, 0);
    if (c.errorLabel != 0) {
        EXPECT_FALSE(Text(probe, c.errorLabel).empty());
    }
    SetStatus(CCoreCodes::STATUS_STANDBY);
    driver.Advance(1000);
    EXPECT_EQ(Broadcasts(WM_MEAS_ERROR).size(), 1u);
    EXPECT_EQ(Read<int>([&] { return probe.stores; }), 0);
    EXPECT_FALSE(IsBusy());
}

INSTANTIATE_TEST_SUITE_P(AppFamily, MeasError,
                         ValuesIn(std::vector<ErrorCase>{
                             {APP_RES, 11050, 0},
                             {APP_HR, 15036, 0},
                             {APP_TR, 0, 1},
                             {APP_DEM, 0, 1},
                         }));

// The live values of a resistance measurement (the test current above all) follow the run from
// the charge to the end of the discharge and go back to no value when its measurement ends; a
// ratio measurement shows its live values while it measures.
struct LiveCase {
    int app;
    bool wholeRun;
};

class LiveValues : public FamilyRun, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(LiveValues, FollowTheRunAndEndWithIt) {
    const LiveCase& c = GetParam();
    ProbeApp& probe = Start(c.app);
    const struct {
        int status;
        bool shown;
    } steps[] = {
        {CCoreCodes::STATUS_INITIALIZING, false},
        {CCoreCodes::STATUS_CHARGING, c.wholeRun},
        {CCoreCodes::STATUS_MEASURING, true},
        {CCoreCodes::STATUS_DISCHARGING, c.wholeRun},
    };
    for (const auto& step : steps) {
        SetStatus(step.status);
        driver.Advance(50);
        const int before = Read<int>([&] { return probe.liveRefreshes; });
        driver.Advance(500);
        EXPECT_EQ(Read<int>([&] { return probe.liveRefreshes; }) > before, step.shown)
            << step.status;
    }
    EXPECT_EQ(Read<int>([&] { return probe.liveClears; }), 0);
    SetStatus(CCoreCodes::STATUS_STANDBY);
    driver.Advance(50);
    EXPECT_EQ(Read<int>([&] { return probe.liveClears; }), 1);
}

INSTANTIATE_TEST_SUITE_P(AppFamily, LiveValues,
                         ValuesIn(std::vector<LiveCase>{
                             {APP_RES, true},
                             {APP_HR, true},
                             {APP_TR, false},
                         }));

// After a measurement error the run goes on with its next step (the resistance's next queued
// measurement, the heat run's next phase) when the error does not end it: in the resistance
// applications an error after values were recorded; the others end on every error. The
// measurement with the error stores nothing.
struct ErrorStepCase {
    int app;
    bool recorded;
    bool goesOn;
};

class ErrorStep : public FamilyRun, public ::testing::WithParamInterface<ErrorStepCase> {};

TEST_P(ErrorStep, GoesOnUnlessTheErrorEndsTheRun) {
    const ErrorStepCase& c = GetParam();
    ProbeApp& probe = Start(c.app);
    driver.Do([&probe, &c, this] {
        probe.sequenceSteps = 1;
        theMeasStatus->SetSequenceMode(c.recorded);
        globals.core.errorBits = CCoreCodes::ERR_CURRENT_HIGH;
    });
    SetStatus(CCoreCodes::STATUS_MEASURING);
    driver.Advance(1000);
    driver.Do([this] { globals.core.errorBits = 0; });
    SetStatus(CCoreCodes::STATUS_STANDBY);
    driver.Advance(1000);
    EXPECT_EQ(IsBusy(), c.goesOn);
    EXPECT_EQ(Read<int>([&] { return probe.starts; }), c.goesOn ? 2 : 1);
    EXPECT_EQ(Read<int>([&] { return probe.stores; }), 0);
}

INSTANTIATE_TEST_SUITE_P(AppFamily, ErrorStep,
                         ValuesIn(std::vector<ErrorStepCase>{
                             {APP_RES, true, true},
                             {APP_RES, false, false},
                             {APP_HR, true, true},
                             {APP_HR, false, false},
                             {APP_TR, true, false},
                         }));

// The lock shows in every dialog, but only the active one ends its run; it leaves every one
// with the lock.
TEST_F(FamilyRun, TheLockShowsEverywhereAndEndsTheActiveRunOnly) {
    ProbeApp& resistance = MakeProbe<ProbeApp>(APP_RES);
    ProbeApp& vectorGroup = MakeProbe<ProbeApp>(APP_VGD);
    ProbeApp& active = Start(APP_TR);
    SetStatus(CCoreCodes::STATUS_MEASURING);
    driver.Advance(100);
    const int refreshes = Read<int>([&] { return resistance.refreshes; });

    SetStatus(CCoreCodes::STATUS_INTERLOCK);
    driver.Advance(100);
    const std::wstring locked = Text(active, 13057);
    EXPECT_EQ(locked.rfind(L"System Locked: ", 0), 0u) << locked;
    EXPECT_TRUE(Shown(active, 13057));
    EXPECT_TRUE(Shown(resistance, 11043));
    EXPECT_TRUE(Shown(vectorGroup, 16008));
    EXPECT_EQ(Text(resistance, 11043), locked);
    EXPECT_EQ(Text(vectorGroup, 16005), kStandby);
    EXPECT_EQ(Broadcasts(WM_ALARM_STATE_CHANGED).size(), 1u);
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(Read<int>([&] { return active.stores; }), 0);
    // The others only follow the display.
    EXPECT_EQ(Read<int>([&] { return resistance.refreshes; }), refreshes);
    const std::vector<Seen> banner = Broadcasts(WM_CURRENT_FLOWING);
    ASSERT_FALSE(banner.empty());
    EXPECT_EQ(banner.back().w, 0u);
    size_t offs = 0;
    for (const Seen& s : banner) {
        offs += s.w == 0 ? 1 : 0;
    }
    EXPECT_EQ(offs, 1u);

    // The instrument leaves the lock through its discharge.
    SetStatus(CCoreCodes::STATUS_DISCHARGING);
    driver.Advance(100);
    SetStatus(CCoreCodes::STATUS_STANDBY);
    driver.Advance(100);
    EXPECT_EQ(Broadcasts(WM_ALARM_STATE_CHANGED).size(), 2u);
    EXPECT_FALSE(Shown(active, 13057));
    EXPECT_FALSE(Shown(resistance, 11043));
    EXPECT_FALSE(Shown(vectorGroup, 16008));
}

// The core may drop a start it finds the instrument locked for: the run never began, and the
// dialog leaves its busy state showing the lock.
TEST_F(FamilyRun, AStartTheCoreDroppedEndsTheRunWithTheLock) {
    ProbeApp& probe = Start(APP_VGD);
    driver.Do([this] {
        globals.core.status = CCoreCodes::STATUS_INTERLOCK;
        ++globals.core.droppedStarts;
    });
    driver.Advance(50);
    EXPECT_FALSE(IsBusy());
    EXPECT_TRUE(Shown(probe, 16008));
    EXPECT_EQ(Read<int>([&] { return probe.stores; }), 0);
}

// --- Stop.

int CountStops(const std::vector<std::string>& calls) {
    int stops = 0;
    for (const std::string& call : calls) {
        stops += call == "RequestStop" ? 1 : 0;
    }
    return stops;
}

TEST_F(FamilyRun, AStopBeforeInitializeIsCarriedOutThere) {
    Start(APP_RES);
    driver.Broadcast(WM_STOP_REQUEST);
    driver.Advance(1000);
    EXPECT_EQ(CountStops(CoreCalls()), 0);
    SetStatus(CCoreCodes::STATUS_INITIALIZING);
    driver.Advance(1000);
    EXPECT_EQ(CountStops(CoreCalls()), 1);
}

// A stop that waits when the busy flag drops must not stop the next run.
TEST_F(FamilyRun, AWaitingStopEndsWithTheBusyFlag) {
    Start(APP_TR);
    driver.Broadcast(WM_STOP_REQUEST);
    driver.Advance(300);
    SetBusy(false);
    SetBusy(true);
    SetStatus(CCoreCodes::STATUS_INITIALIZING);
    driver.Advance(1000);
    EXPECT_EQ(CountStops(CoreCalls()), 0);
}

TEST_F(FamilyRun, AStopWithoutARunWaitsForNone) {
    MakeProbe<ProbeApp>(APP_TR);
    Select(APP_TR);
    driver.Broadcast(WM_STOP_REQUEST);
    SetBusy(true);
    SetStatus(CCoreCodes::STATUS_INITIALIZING);
    driver.Advance(1000);
    EXPECT_EQ(CountStops(CoreCalls()), 0);
}

// --- Requests while a start is being prepared.

// An application whose start asks a question: while its pop-up is open (its own message loop),
// a request to the run comes, from a key or from the remote control. The application notes how
// many starts it had placed when the request reached it.
class QuestioningApp final : public CAppDialog {
public:
    QuestioningApp(ui::WindowSystem& system, int app, uint32_t request)
        : CAppDialog(system, AppFamilyMember(app)), m_nRequest(request) {}

    int starts = 0;
    std::vector<int> nextSteps;
    std::vector<int> stops;

protected:
    bool PrepareStart(StartStep step) override {
        (void)System()->Broadcast(m_nRequest);
        System()->PumpPending();
        return step == StartStep::First;
    }
    bool StartRun() override {
        ++starts;
        return true;
    }
    void NextStep() override { nextSteps.push_back(starts); }
    void CarryOutStop() override {
        stops.push_back(starts);
        CAppDialog::CarryOutStop();
    }

private:
    uint32_t m_nRequest;
};

struct RequestCase {
    const char* name;
    uint32_t request;
    std::vector<int> QuestioningApp::*seen;
};

void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.name;
}

const RequestCase kRequestsWhilePreparing[] = {
    {"Continue", WM_NEXT_STEP, &QuestioningApp::nextSteps},
    {"Stop", WM_STOP_REQUEST, &QuestioningApp::stops},
};

class RequestWhilePreparing : public AppRig, public ::testing::WithParamInterface<RequestCase> {};

// The request is neither lost nor acted on before the run is there: it reaches the application
// once, after its start was placed.
TEST_P(RequestWhilePreparing, WaitsUntilTheRunIsPlaced) {
    const RequestCase& c = GetParam();
    QuestioningApp& app = MakeProbe<QuestioningApp>(APP_HR, c.request);
    Select(APP_HR);
    SetBusy(true);
    EXPECT_EQ(driver.Read<int>([&] { return app.starts; }), 1);
    SetStatus(CCoreCodes::STATUS_INITIALIZING);
    driver.Advance(1000);
    EXPECT_EQ(driver.Read<std::vector<int>>([&] { return app.*c.seen; }), std::vector<int>{1});
    EXPECT_TRUE(IsBusy());
}

INSTANTIATE_TEST_SUITE_P(AppFamily, RequestWhilePreparing, ValuesIn(kRequestsWhilePreparing),
                         [](const auto& param) { return std::string(param.param.name); });

// --- Taps on the result list.

// An application with a result list of three rows in two columns.
class ListProbe final : public CAppDialog {
public:
    ListProbe(ui::WindowSystem& system, int app) : CAppDialog(system, AppFamilyMember(app)) {}

    ui::ListView list;
    std::vector<std::pair<int, int>> clicks;

protected:
    bool OnInitDialog() override {
        const bool focus = CAppDialog::OnInitDialog();
        EXPECT_TRUE(list.Create(*System(), {.parent = this,
                                            .rect = {0, 65, 679, 380},
                                            .style = ui::style::kChild | ui::style::kVisible |
                                                     ui::ListViewStyle::kReport}));
        list.InsertColumn(0, L"Time", 200);
        list.InsertColumn(1, L"Value", 200);
        for (int i = 0; i < 3; ++i) {
            list.InsertItem(i, std::to_wstring(i));
        }
        return focus;
    }
    void OnListClick(int item, int column) override { clicks.emplace_back(item, column); }
    ui::ListView* GetResultList() override { return &list; }
};

TEST_F(AppRig, ATapOnTheResultListGoesToTheApplicationNotTheList) {
    ListProbe& probe = MakeProbe<ListProbe>(APP_TR);
    Select(APP_TR);
    const auto pointOf = [&](int item, int x) {
        return driver.Read<ui::Point>([&] {
            const ui::Rect row = *probe.list.LabelRect(item);
            return probe.list.ClientToScreen(ui::Point{x, (row.top + row.bottom) / 2});
        });
    };
    driver.ClickAt(pointOf(1, 20));
    driver.ClickAt(pointOf(2, 250));
    using Clicks = std::vector<std::pair<int, int>>;
    EXPECT_EQ(driver.Read<Clicks>([&] { return probe.clicks; }), (Clicks{{1, 0}, {2, 1}}));
    EXPECT_EQ(driver.Read<int>([&] { return probe.list.NextSelected(); }), -1);
}

}  // namespace
}  // namespace apps_test
