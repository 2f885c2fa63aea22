// What each application answers the main dialog before a start: the start-condition code, with
// its hint in the alarm label, and the state queries of the soft keys.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "apps/ratio/AppTR.h"
#include "apps/resistance/AppRis.h"
#include "apps/resistance/AppTC.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/FoundationGlobals.h"
#include "resources/dialogs/AppFrames.h"
#include "tests/apps/AppRig.h"

namespace apps_test {
namespace {

// Taps are indexed from 0 to 4 here, so a case that names an actual tap must stay below this
// count.
constexpr int kDefinedTaps = 5;

// Winding w with a tap changer of five defined taps.
void GiveDefinedTaps(int w) {
    theDutData->SetTapChanger(w, true);
    // The index counts from zero and the tap's name from one, so index 2 is the tap named "3". No
    // actual tap is chosen here; a case that wants one calls SetTap on theMeasStatus as well.
    for (int t = 0; t < kDefinedTaps; ++t) {
        theDutData->SetTap(w, t, CDutTap{std::to_wstring(t + 1), 0, 0.0f});
    }
}

// No phase of any winding selected.
void SelectNoPhase(CPhaseStates& states) {
    for (int w = 0; w < 3; ++w) {
        for (int p = 0; p < 3; ++p) {
            // All nine pairs of winding and phase are cleared one by one, and the callback answers
            // false whatever pair it is asked about.
            states.SetPhaseSelected(w, p, false, [](int, int) { return false; });
        }
    }
}

// The tap-control winding 0 with its taps, its range over all of them.
void TapControlOnWinding0() {
    // The taps and the winding are put in place before InitTapRange, so that the range is set up
    // over a tap changer that already exists.
    GiveDefinedTaps(0);
    theSetupData->SetTapControlWinding(0);
    theSetupData->InitTapRange();
}

// One row of the table: the state to prepare, then the code and hint the check must give for it.
// An empty prepare leaves the state as the rig set it up, an empty hint means that the alarm label
// must be hidden, and an empty after means that there is nothing more to check.
struct StartCase {
    const char* name;
    int app;
    std::function<void()> prepare;
    int code;
    std::wstring hint;
    // Checked on the user-interface thread after the check.
    std::function<bool()> after;
};

// Both hint texts must stay above kCases: the table copies them while the namespace's objects are
// initialised, which happens in the order of their definition.
const std::wstring kNoTap = L"No actual tap defined !";
const std::wstring kNoTapChanger =
    L"No tap changer defined ! Define it under Definition or load the test again.";

// The preparations capture nothing and write to the global stores, so they may run only once the
// rig has built these. Each name becomes part of a test name and therefore has to be unique and
// made of letters, digits or underscores.
const std::vector<StartCase> kCases = {
    {"VectorGroupNeedsNoActualTap", APP_VGD, [] { GiveDefinedTaps(0); }, START_READY, L""},
    {"VectorGroupRefusesASinglePhaseDut", APP_VGD,
     [] {
         theDutData->SetConnection(0, CONNECTION_SINGLE);
         theDutData->SetConnection(1, CONNECTION_SINGLE);
     },
     START_NOT_AVAILABLE, L"Not available with this DUT type"},
    {"VectorGroupRefusesACtPt", APP_VGD,
     [] {
         theDutData->SetConnection(0, CONNECTION_CT_PT);
         theDutData->SetConnection(1, CONNECTION_CT_PT);
     },
     START_NOT_AVAILABLE, L"Not available with this DUT type"},
    {"VectorGroupRefusesASinglePhaseSecondSideShown", APP_VGD,
     [] {
         // Winding 2 counts only while g_nSecondWinding is 1. The next case prepares the same
         // connection, leaves the global at 0 and expects a ready start.
         theDutData->SetConnection(2, CONNECTION_SINGLE);
         g_nSecondWinding = 1;
     },
     START_NOT_AVAILABLE, L"Not available with this DUT type"},
    {"VectorGroupLeavesASinglePhaseWindingNotShown", APP_VGD,
     [] { theDutData->SetConnection(2, CONNECTION_SINGLE); }, START_READY, L""},
    {"TemperatureRiseIsReady", APP_RIS, {}, START_READY, L""},
    {"DemagnetisationRefusesAnArbitraryPhaseDut", APP_DEM,
     [] { theDutData->SetConnection(0, CONNECTION_ARBITRARY); }, START_NOT_AVAILABLE,
     L"Not available with this DUT type"},
    {"DemagnetisationRefusesAnArbitraryPhaseSecondWinding", APP_DEM,
     [] { theDutData->SetArbitraryPhase(1, true); }, START_NOT_AVAILABLE,
     L"Not available with this DUT type"},
    {"DemagnetisationIsReady", APP_DEM, {}, START_READY, L""},
    {"MagneticBalanceRefusesASinglePhaseWinding", APP_MB,
     [] { theDutData->SetConnection(0, CONNECTION_SINGLE); }, START_NOT_AVAILABLE,
     L"Not available with this DUT type"},
    {"MagneticBalanceWantsTheActualTap", APP_MB, [] { GiveDefinedTaps(0); }, START_NO_TAP, kNoTap},
    {"TurnsRatioWantsTheActualTap", APP_TR, [] { GiveDefinedTaps(0); }, START_NO_TAP, kNoTap},
    {"TurnsRatioIsReadyWithTheActualTap", APP_TR,
     [] {
         GiveDefinedTaps(0);
         // Index 2 lies within the five taps just defined. The case above differs only in lacking
         // this line, and is refused.
         theMeasStatus->SetTap(0, 2);
     },
     START_READY, L""},
    {"TurnsRatioWantsTheTapOfTheSecondSideShown", APP_TR,
     [] {
         // Winding 2 has taps but no actual one, which blocks the start only because the global
         // below brings that winding into view.
         GiveDefinedTaps(2);
         theDutData->SetConnection(2, 1);
         g_nSecondWinding = 1;
     },
     START_NO_TAP, kNoTap},
    {"TurnsRatioLeavesAWindingNotShown", APP_TR,
     [] {
         GiveDefinedTaps(2);
         theDutData->SetConnection(2, 1);
     },
     START_READY, L""},
    {"ShortCircuitWantsTheTapOfTheSecondSide", APP_SCI, [] { GiveDefinedTaps(1); }, START_NO_TAP,
     kNoTap},
    {"ResistanceWantsAPhase", APP_RES, [] { SelectNoPhase(theMeasDataRes->GetPhaseStates()); },
     START_NO_WINDING, L"No winding selected !"},
    {"ResistanceWantsTheTapOfASelectedWinding", APP_RES,
     [] {
         GiveDefinedTaps(0);
         // With the phase states initialised the check gets past the missing selection and reaches
         // the missing tap, which has a different code and hint.
         theMeasDataRes->GetPhaseStates().InitPhaseStates();
     },
     START_NO_TAP, kNoTap},
    {"ResistanceInClassicModeNeedsNoSelection", APP_RES, [] { theSetupData->SetAutoMode(0); },
     START_READY, L""},
    {"HeatRunWantsAPhase", APP_HR, [] { SelectNoPhase(theMeasDataHR->m_phaseStates); },
     START_NO_WINDING, L"No winding selected !"},
    {"HeatRunWarnsOfTheCurrentLimit", APP_HR,
     [] {
         theMeasDataHR->m_phaseStates.InitPhaseStates();
         // 20 A lies above the 16 A named in the hint. The answer is a code of its own, neither
         // ready nor one of the refusals.
         theSetupData->SetCurrent(1, 20.0f);
     },
     START_CURRENT_LIMITED,
     L"Current is limited to 16 A, test can be started with reduced current !"},
    {"TapChangerWantsTwoTaps", APP_TC, {}, START_NO_TAP, kNoTapChanger},
    // As after a remote hand-over: the tap control winding is kept, its tap changer is gone.
    {"TapChangerWantsATapChangerOnItsWinding", APP_TC,
     [] {
         TapControlOnWinding0();
         // The changer is removed last, because TapControlOnWinding0 would define it again.
         theDutData->SetTapChanger(0, false);
     },
     START_NO_TAP, kNoTapChanger},
    {"TapChangerWantsADirection", APP_TC,
     [] {
         // A complete tap control comes first, so that the missing direction is the only cause
         // left and the hint is not the one for a missing tap changer.
         TapControlOnWinding0();
         theSetupData->SetTcTapsUp(0);
         theSetupData->SetTcTapsDown(0);
     },
     START_NO_TAP, L"Tap switching direction not defined"},
    {"TapChangerWantsAPhaseOfAThreePhaseDut", APP_TC,
     [] {
         TapControlOnWinding0();
         for (int p = 0; p < 3; ++p) {
             // The value comes first and the phase second, unlike in the setters of theDutData, so
             // this clears phase p.
             theSetupData->SetTcPhase(0, p);
         }
     },
     START_NO_TAP, L"Test phase not defined"},
    {"TapChangerTakesPhaseAOfASinglePhaseDut", APP_TC,
     [] {
         TapControlOnWinding0();
         theDutData->SetConnection(0, CONNECTION_SINGLE);
         for (int p = 0; p < 3; ++p) {
             // The phases are cleared as in the case before, yet the start is ready: for a
             // single-phase DUT the check itself sets phase 0 to 1, which the last function of
             // this row confirms.
             theSetupData->SetTcPhase(0, p);
         }
     },
     START_READY, L"", [] { return theSetupData->GetTcPhase(0) == 1; }},
    {"TapChangerWantsARangeOfTwoTaps", APP_TC,
     [] {
         TapControlOnWinding0();
         // The end of the range is set to its start, which leaves a single tap although five are
         // defined.
         theSetupData->SetAllTapsTo(theSetupData->GetAllTapsFrom());
     },
     START_NO_TAP, L"Tap control sequence cannot be a single tap"},
    {"TapChangerIsReady", APP_TC, [] { TapControlOnWinding0(); }, START_READY, L""},
};

class StartConditions : public AppRig, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartConditions, CodeAndHint) {
    const StartCase& c = GetParam();
    MakeDialogs();
    Select(c.app);
    CAppDialog& dialog = dialogs->ByApp(c.app);
    // Preparation and check share one call on the user-interface thread, so nothing else on that
    // thread can change the state between them.
    const int code = driver.Read<int>([&] {
        // Calling an empty std::function throws, and some rows have no preparation.
        if (c.prepare) {
            c.prepare();
        }
        return dialog.CheckStartConditions();
    });
    EXPECT_EQ(code, c.code);
    // The label's id comes from the dialog's own frame, so one test body serves every application
    // in the table.
    const ui::WindowId alarm = driver.Ctl(dialog.Id(), dialog.GetMember().pFrame->nAlarm);
    EXPECT_EQ(driver.Visible(alarm), !c.hint.empty());
    if (!c.hint.empty()) {
        EXPECT_EQ(driver.Text(alarm), c.hint);
    }
    if (c.after) {
        EXPECT_TRUE(driver.Read<bool>(c.after));
    }
    // The global would otherwise carry over into the next case. The checks above are EXPECTs, so a
    // failed one still gets this far.
    driver.Do([] { g_nSecondWinding = 0; });
}

INSTANTIATE_TEST_SUITE_P(AppFamily, StartConditions, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A hint goes when its cause has gone.
TEST_F(AppRig, TheHintHidesWhenTheStartIsReady) {
    MakeDialogs();
    Select(APP_TR);
    CAppTR& tr = dynamic_cast<CAppTR&>(dialogs->ByApp(APP_TR));
    EXPECT_EQ(driver.Read<int>([&] {
        GiveDefinedTaps(0);
        return tr.CheckStartConditions();
    }),
              START_NO_TAP);
    EXPECT_TRUE(Shown(tr, resources::kTRFrame.nAlarm));
    EXPECT_EQ(driver.Read<int>([&] {
        // Index 0 is a valid actual tap, not a mark for none: setting it is enough to turn the
        // refusal into a ready start.
        theMeasStatus->SetTap(0, 0);
        return tr.CheckStartConditions();
    }),
              START_READY);
    EXPECT_FALSE(Shown(tr, resources::kTRFrame.nAlarm));
}

// The temperature rise's keys follow its step state and its data sets, kept in its store.
TEST_F(AppRig, TheTemperatureRiseAnswersFromItsStore) {
    MakeDialogs();
    CAppRis& ris = dynamic_cast<CAppRis&>(dialogs->ByApp(APP_RIS));
    struct Step {
        int state;
        bool running;
        bool heating;
        bool waiting;
    };
    // A step runs exactly when it heats or waits: states 3, 4 and 6 heat, 5 and 7 wait, and the
    // remaining rows do neither.
    const Step steps[] = {
        {0, false, false, false}, {1, false, false, false}, {3, true, true, false},
        {4, true, true, false},   {5, true, false, true},   {6, true, true, false},
        {7, true, false, true},   {9, false, false, false}, {10, false, false, false},
    };
    for (const Step& step : steps) {
        driver.Do([&] { theMeasDataRis->m_nStepState = step.state; });
        EXPECT_EQ(driver.Read<bool>([&] { return ris.IsStepRunning(); }), step.running)
            << step.state;
        EXPECT_EQ(driver.Read<bool>([&] { return ris.IsHeatingStep(); }), step.heating)
            << step.state;
        EXPECT_EQ(driver.Read<bool>([&] { return ris.IsWaitingStep(); }), step.waiting)
            << step.state;
    }
    EXPECT_EQ(driver.Read<int>([&] { return ris.CheckDataSetNotEmpty(); }), 5);
    driver.Do([&] {
        // Two steps must end at index 2, so the count has to start from 0.
        ris.NextDataSet();
        ris.NextDataSet();
    });
    EXPECT_EQ(driver.Read<int>([&] { return ris.GetDataSetIndex(); }), 2);
    driver.Do([&] {
        // Ten more steps go on from index 2 and must stop at the last data set instead of running
        // past it.
        for (int i = 0; i < 10; ++i) {
            ris.NextDataSet();
        }
    });
    EXPECT_EQ(driver.Read<int>([&] { return ris.GetDataSetIndex(); }),
              CAppRis::GetLastDataSetIndex());
    driver.Do([&] {
        // Going back must likewise stop at 0 and never turn negative.
        for (int i = 0; i < 10; ++i) {
            ris.PrevDataSet();
        }
    });
    EXPECT_EQ(driver.Read<int>([&] { return ris.GetDataSetIndex(); }), 0);
    driver.Do([&] { ris.SetStepFlag(true); });
    EXPECT_EQ(driver.Read<int>([] { return theMeasDataRis->m_bResume; }), 1);
}

TEST_F(AppRig, TheTapChangerOffersCleaningOnlyForAnInstrumentOperatedTapChanger) {
    MakeDialogs();
    CAppTC& tc = dynamic_cast<CAppTC&>(dialogs->ByApp(APP_TC));
    EXPECT_FALSE(driver.Read<bool>([&] { return tc.IsTapChangerAvailable(); }));
    driver.Do([] { TapControlOnWinding0(); });
    // Taps and a control winding are not enough; the answer changes only with the remote-control
    // setting below.
    EXPECT_FALSE(driver.Read<bool>([&] { return tc.IsTapChangerAvailable(); }));
    driver.Do([] { theSetupData->SetRemoteControlled(1); });
    EXPECT_TRUE(driver.Read<bool>([&] { return tc.IsTapChangerAvailable(); }));
    // The stop flag is kept in the measurement store as its resume flag, so it is read back from
    // there and not from the dialog.
    driver.Do([&] { tc.SetSequenceStopFlag(true); });
    EXPECT_EQ(driver.Read<int>([] { return theMeasDataTC->GetResumeFlag(); }), 1);
}

}  // namespace
}  // namespace apps_test
