// The demagnetisation run over a scripted instrument core: how the dialog follows the display
// states of both phases and the cycles, the decision before each cycle, the states a poll
// catches up with, the flux bar, and what the end of a run stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/resistance/AppDem.h"
#include "apps/resistance/AppDemIds.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/NoValue.h"
#include "instrument/CoreCodes.h"
#include "instrument/meas/MeasSystem.h"
#include "resources/dialogs/AppFrames.h"
#include "testrecord/SetupData.h"
#include "tests/apps/AppRig.h"

namespace apps_test {
namespace {

using C = CCoreCodes;

class DemRun : public AppRig {
protected:
    void SetUp() override {
        MakeDialogs();
        Select(APP_DEM);
        driver.Do([this] {
            theDutData->SetConnection(0, CONNECTION_YN);
            theDutData->SetConnection(1, CONNECTION_D);
            CSetupData& setup = *theSetupData;
            setup.SetDemagWinding(0);
            setup.SetDemagPhase(0);
            setup.SetDemagCurrent(5.0f);
            setup.SetMaxCycles(20);
            App().SetAutoSave([this] { return ++saves > 0; });
        });
        driver.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    }
    CAppDem& App() { return static_cast<CAppDem&>(dialogs->ByApp(APP_DEM)); }
    int Ui() {
        return driver.Read<int>([this] { return App().GetUiState(); });
    }
    int Cycles() {
        return driver.Read<int>([this] { return App().GetCycles(); });
    }
    // The core shows `status` and the next poll takes it.
    int Show(int status) {
        SetStatus(status);
        driver.Advance(100);
        return Ui();
    }
    // The run started on the busy flag, through the first phase and the reference flux up to
    // the first decision.
    void StartToFirstDecision() {
        // The core took the last run's step.
        driver.Do([this] { globals.core.pendingStep = 0; });
        SetBusy(true);
        ASSERT_TRUE(IsBusy());
        for (const int status :
             {C::STATUS_INITIALIZING, C::STATUS_CHARGING, C::STATUS_MEASURING,
              C::STATUS_DISCHARGING, C::STATUS_DEMAG_ANALYZING, C::STATUS_INITIALIZING,
              C::STATUS_CHARGING, C::STATUS_DISCHARGING, C::STATUS_DEMAG_ANALYZING}) {
            (void)Show(status);
        }
        ASSERT_EQ(Show(C::STATUS_DEMAG_CYCLE_INIT), CAppDem::DEM_CYCLE_DECISION);
    }
    // One cycle the instrument runs, up to its next decision.
    void RunCycle() {
        for (const int status :
             {C::STATUS_INITIALIZING, C::STATUS_CHARGING, C::STATUS_DISCHARGING}) {
            (void)Show(status);
        }
        (void)Show(C::STATUS_DEMAG_CYCLE_INIT);
    }
    static int Count(const std::vector<std::string>& calls, const std::string& call) {
        int n = 0;
        for (const std::string& c : calls) {
            n += c == call ? 1 : 0;
        }
        return n;
    }
    int RecordCount() {
        return driver.Read<int>([] { return theMeasDataDem->GetCount(); });
    }

    int saves = 0;
};

// Each display state shows under its own number with its status text; the title tells the
// phase of the run, and the cycle label counts the cycles asked for.
TEST_F(DemRun, FollowsBothPhasesAndTheCyclesUnderTheirNumbers) {
    SetBusy(true);
    ASSERT_TRUE(IsBusy());
    struct Expected {
        int status;
        int ui;
        const wchar_t* text;
        const wchar_t* title;
    };
    const Expected steps[] = {
        {C::STATUS_INITIALIZING, 2, L"Initialize ...", L"Analysing ..."},
        {C::STATUS_CHARGING, 3, L"Charging ...", L"Analysing ..."},
        {C::STATUS_MEASURING, 4, nullptr, L"Analysing ..."},
        {C::STATUS_DISCHARGING, 5, L"Discharging ...", L"Analysing ..."},
        {C::STATUS_DEMAG_ANALYZING, 6, L"Analysing ...", L"Analysing ..."},
        {C::STATUS_INITIALIZING, 7, L"Initialize ...", L"Analysing ..."},
        {C::STATUS_CHARGING, 8, L"Charging ...", L"Analysing ..."},
        {C::STATUS_DISCHARGING, 9, L"Discharging ...", L"Analysing ..."},
        {C::STATUS_DEMAG_ANALYZING, 10, L"Analysing ...", L"Analysing ..."},
        {C::STATUS_DEMAG_CYCLE_INIT, 11, L"Waiting for next cycle ...", L"Demagnetising ..."},
        {C::STATUS_INITIALIZING, 12, L"Initialize ...", L"Demagnetising ..."},
        {C::STATUS_CHARGING, 13, L"Charging ...", L"Demagnetising ..."},
        {C::STATUS_DISCHARGING, 14, L"Discharging ...", L"Demagnetising ..."},
        {C::STATUS_DEMAG_CYCLE_INIT, 11, L"Waiting for next cycle ...", L"Demagnetising ..."},
    };
    for (const Expected& e : steps) {
        SCOPED_TRACE(e.ui);
        EXPECT_EQ(Show(e.status), e.ui);
        if (e.text != nullptr) {
            EXPECT_EQ(Text(App(), dem_ids::kStatus), e.text);
        }
        EXPECT_EQ(Text(App(), resources::kDemFrame.nState), e.title);
        EXPECT_TRUE(Shown(App(), dem_ids::kStatus));
    }
    EXPECT_EQ(Cycles(), 2);
    EXPECT_EQ(Text(App(), dem_ids::kCycle), L"Cycle  2");

    driver.Do([this] { globals.core.demagDone = true; });
    RunCycle();
    EXPECT_EQ(Count(CoreCalls(), "RequestStop"), 1);
    EXPECT_EQ(Show(C::STATUS_STANDBY), UI_STANDBY);
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(Text(App(), resources::kDemFrame.nState), L"Standby ...");
    EXPECT_FALSE(Shown(App(), dem_ids::kStatus));
    ASSERT_EQ(RecordCount(), 1);
    EXPECT_EQ(driver.Read<int>([] { return theMeasDataDem->GetRecord(0).m_nCycles; }), 2);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Text(App(), dem_ids::kCurrentValue).rfind(L'0', 0), 0u)
        << "the current is shown as 0";
}

struct DecisionCase {
    const char* name;
    int maxCycles;
    // The decision (1 = the first) from which the instrument reports the flux low; 0: never.
    int doneFrom;
    int cycles;
};

class DemDecision : public DemRun, public ::testing::WithParamInterface<DecisionCase> {};

// The first decision always starts a cycle; later ones stop at the most cycles or once the
// instrument reports the residual flux below the limits.
TEST_P(DemDecision, CyclesRunUntilTheLimitOrTheInstrumentsVerdict) {
    const DecisionCase& c = GetParam();
    driver.Do([&c, this] {
        theSetupData->SetMaxCycles(c.maxCycles);
        globals.core.demagDone = c.doneFrom == 1;
    });
    ASSERT_NO_FATAL_FAILURE(StartToFirstDecision());
    int nexts = Count(CoreCalls(), "RequestNext");
    int stops = 0;
    for (int decision = 2; decision <= 30 && stops == 0; ++decision) {
        driver.Do([&c, this, decision] {
            globals.core.demagDone = c.doneFrom != 0 && decision >= c.doneFrom;
        });
        RunCycle();
        const std::vector<std::string> calls = CoreCalls();
        nexts += Count(calls, "RequestNext");
        stops += Count(calls, "RequestStop");
    }
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(nexts, c.cycles);
    EXPECT_EQ(Cycles(), c.cycles);
}

INSTANTIATE_TEST_SUITE_P(Limits, DemDecision,
                         ::testing::Values(DecisionCase{"twenty_without_verdict", 20, 0, 20},
                                           DecisionCase{"none_allowed_runs_one", 0, 0, 1},
                                           DecisionCase{"verdict_at_first_is_ignored", 20, 1, 1},
                                           DecisionCase{"verdict_at_fourth", 20, 4, 3}),
                         [](const auto& row) { return std::string(row.param.name); });

// Between two polls the core may pass states: the display passes them too, with their entry
// actions (the title, the "SAFE" sign) and the discharge that ends a measurement.
TEST_F(DemRun, StatesSkippedBetweenPollsArePassedThrough) {
    SetBusy(true);
    EXPECT_EQ(Show(C::STATUS_MEASURING), UI_MEASURING);
    EXPECT_EQ(Text(App(), resources::kDemFrame.nState), L"Analysing ...");
    EXPECT_FALSE(Shown(App(), resources::kDemFrame.nSafeLabel)) << "SAFE hidden";
    EXPECT_EQ(Text(App(), dem_ids::kStatus).rfind(L"Measuring", 0), 0u);

    const size_t before = Broadcasts(WM_APP_STATE_CHANGED).size();
    EXPECT_EQ(Show(C::STATUS_DEMAG_ANALYZING), CAppDem::DEM_ANALYSING);
    EXPECT_EQ(Broadcasts(WM_APP_STATE_CHANGED).size(), before + 1) << "passed the discharge";

    EXPECT_EQ(Show(C::STATUS_CHARGING), CAppDem::DEM_REF_CHARGING);
    EXPECT_EQ(Show(C::STATUS_DEMAG_CYCLE_INIT), CAppDem::DEM_CYCLE_DECISION);
    EXPECT_EQ(Show(C::STATUS_CHARGING), CAppDem::DEM_CYCLE_CHARGING);
    EXPECT_EQ(Show(C::STATUS_STANDBY), UI_STANDBY);
    EXPECT_FALSE(IsBusy());
    EXPECT_TRUE(Shown(App(), resources::kDemFrame.nSafeLabel));
}

// A measurement that ends in standby at once passes "Discharging ..." before the end.
TEST_F(DemRun, AMeasurementEndingAtOncePassesTheDischarge) {
    SetBusy(true);
    ASSERT_EQ(Show(C::STATUS_MEASURING), UI_MEASURING);
    const size_t before = Broadcasts(WM_APP_STATE_CHANGED).size();
    EXPECT_EQ(Show(C::STATUS_STANDBY), UI_STANDBY);
    EXPECT_GT(Broadcasts(WM_APP_STATE_CHANGED).size(), before);
    EXPECT_EQ(Text(App(), dem_ids::kStatus), L"Discharging ...");
}

// The relative flux -1 .. +1 fills the bar around "0": each half shows at most its range, and a
// flux without a value shows no bar.
TEST(DemFluxBar, HalvesFollowTheRelativeFlux) {
    struct Case {
        float relative;
        int negative;
        int positive;
    };
    const Case cases[] = {
        {0.5f, 0, 130},  {-0.25f, 65, 0}, {1.0f, 0, 260}, {3.0f, 0, 260},
        {-7.0f, 260, 0}, {0.001f, 0, 0},  {0.0f, 0, 0},   {NO_VALUE_FLOAT, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        const CAppDem::BarHalves halves = CAppDem::FluxBar(c.relative);
        EXPECT_EQ(halves.negative, c.negative);
        EXPECT_EQ(halves.positive, c.positive);
    }
}

// A reference flux of 0 counts as relative flux 1: the whole positive half.
TEST(DemFluxBar, ANoughtReferenceFillsThePositiveHalf) {
    CMeasDataDem store;
    CSetupData setup;
    setup.SetDemagWinding(0);
    store.TakeLiveValues({.Flux = 0.3f, .RefFlux = 0.0f}, setup, false, true, true);
    EXPECT_EQ(CAppDem::FluxBar(store.GetRelativeFlux()).positive, CAppDem::kBarRange);
}

// With the store full the run goes on, but its record is not kept and nothing is saved; a run
// the operator stopped keeps nothing either and shows no values.
TEST_F(DemRun, AFullStoreOrAStopKeepsNoRecord) {
    driver.Do([] {
        CMeasDataDem& store = *theMeasDataDem;
        for (int i = 0; i < DEM_CAPACITY; ++i) {
            store.StampTime();
            int index = 0;
            ASSERT_TRUE(store.AddRecord(*theSetupData, 1, index));
        }
    });
    EXPECT_EQ(driver.Read<int>([this] { return App().CheckStartConditions(); }), START_NO_SPACE);
    ASSERT_NO_FATAL_FAILURE(StartToFirstDecision());
    RunCycle();
    driver.Do([this] { globals.core.demagDone = true; });
    RunCycle();
    EXPECT_EQ(Show(C::STATUS_STANDBY), UI_STANDBY);
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(RecordCount(), DEM_CAPACITY);
    EXPECT_EQ(saves, 0);

    driver.Do([] { theMeasDataDem->Reset(); });
    ASSERT_NO_FATAL_FAILURE(StartToFirstDecision());
    (void)Show(C::STATUS_CHARGING);
    (void)CoreCalls();
    driver.Do([] { theMeasStatus->SetAborted(true); });
    driver.Broadcast(WM_STOP_REQUEST, 0, 0);
    driver.Advance(200);
    EXPECT_EQ(Count(CoreCalls(), "RequestStop"), 1);
    EXPECT_EQ(Show(C::STATUS_STANDBY), UI_STANDBY);
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(RecordCount(), 0);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(driver.Read<float>([] { return theMeasDataDem->GetLiveValue(CMeasDataDem::LIVE_I); }),
              NO_VALUE_FLOAT);
}

// The injection and its current take no change while a run is busy or the remote control
// works the instrument.
TEST_F(DemRun, TheParametersCloseWhileBusyOrInRemoteMode) {
    const auto open = [this] {
        return driver.Read<bool>([this] {
            return App().FindDescendant(dem_ids::kInjection)->IsEnabled() &&
                   App().FindDescendant(dem_ids::kCurrent)->IsEnabled();
        });
    };
    EXPECT_TRUE(open());
    EXPECT_EQ(Text(App(), dem_ids::kCurrent),
              driver.Read<std::wstring>([] { return theSetupData->FormatDemagCurrent(); }));
    EXPECT_EQ(Text(App(), dem_ids::kInjection), driver.Read<std::wstring>([] {
        return theDutData->FormatTerminalPair(0, 0, false, false);
    }));
    SetBusy(true);
    EXPECT_FALSE(open());
    (void)Show(C::STATUS_INITIALIZING);
    driver.Do([] { theMeasStatus->SetAborted(true); });
    EXPECT_EQ(Show(C::STATUS_STANDBY), UI_STANDBY);
    EXPECT_TRUE(open());

    remote = true;
    driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1, 0);
    EXPECT_FALSE(open());
    remote = false;
    driver.Broadcast(WM_REMOTE_MODE_CHANGED, 0, 0);
    EXPECT_TRUE(open());
}

}  // namespace
}  // namespace apps_test
