// The tap changer test run over a scripted instrument core: the walk over the transitions of a
// tap range in each direction, the recording rule, the capture of each change, a stop after a
// capture, the resume, and a store that fills up during a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "apps/family/StartHints.h"
#include "apps/resistance/AppTC.h"
#include "apps/resistance/AppTCIds.h"
#include "foundation/ConnectionCodes.h"
#include "instrument/CoreCodes.h"
#include "instrument/meas/MeasSystem.h"
#include "resources/dialogs/AppFrames.h"
#include "shell/popups/ResSeqStartIds.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "tests/apps/TCRig.h"

namespace apps_test {
namespace {

using C = CCoreCodes;

using Transition = std::pair<int, int>;

class TCRun : public TCRig {
protected:
    int Ui() {
        return driver.Read<int>([this] { return App().GetUiState(); });
    }
    void SetRange(int from, int to, bool up, bool down) {
        driver.Do([=] {
            CSetupData& setup = *theSetupData;
            setup.SetAllTapsFrom(from);
            setup.SetAllTapsTo(to);
            setup.SetTcTapsUp(up ? 1 : 0);
            setup.SetTcTapsDown(down ? 1 : 0);
        });
    }
    // The core shows `status` and the next poll takes it.
    int Show(int status) {
        SetStatus(status);
        driver.Advance(100);
        return Ui();
    }
    // The busy flag starts the run; the operator confirms the tap changer's position, and the
    // instrument is asked to bring it to the first tap.
    void Start() {
        driver.Do([this] { globals.core.pendingStep = 0; });
        SetBusy(true);
        driver.Advance(50);
        ASSERT_TRUE(driver.FindTop(res_seq_start_ids::kDialog)) << "the position is confirmed";
        driver.Click(
            driver.Ctl(driver.Top(res_seq_start_ids::kDialog), res_seq_start_ids::kContinue));
        // The tap changer stands at the first tap already.
        driver.Advance(100);
        ASSERT_FALSE(driver.FindTop(res_seq_start_ids::kDialog));
        ASSERT_EQ(Show(C::STATUS_INITIALIZING), UI_INITIALIZE);
        ASSERT_EQ(Show(C::STATUS_CHARGING), UI_CHARGING);
    }
    // The scope of the core captures a change (or forgets the last one).
    void Capture(bool finished) {
        driver.Do([this, finished] {
            CAdcEngine& adc = globals.core.adc;
            adc.ScopeReset();
            adc.ScopeClearFinished();
            if (finished) {
                (void)adc.ScopeArm(CAdcEngine::ScopeInputs::Both);
                (void)adc.ScopeForceTrigger();
                for (int i = 0; i < 2 * CScopeCapture::kPoints && !adc.GetScope().IsFinished();
                     ++i) {
                    adc.ScopeStep();
                }
            }
        });
    }
    // One transition: waiting for the change, its capture, and the static values after it.
    void ChangeTap() {
        Capture(false);
        ASSERT_EQ(Show(C::STATUS_TAP_CHANGING), CAppTC::TC_WAITING_FOR_TAP_CHANGE);
        Capture(true);
        driver.Advance(100);
        ASSERT_EQ(Ui(), CAppTC::TC_TAP_CHANGE_CAPTURED);
        ASSERT_EQ(Show(C::STATUS_MEASURING), CAppTC::TC_MEASURING_STABLE);
    }
    [[nodiscard]] bool StopRequested() {
        const std::vector<std::string> calls = CoreCalls();
        return std::find(calls.begin(), calls.end(), "RequestStop") != calls.end();
    }
    // Transitions until the run asks to stop; at most `limit`.
    void RunSequence(int limit) {
        ASSERT_EQ(Show(C::STATUS_MEASURING), CAppTC::TC_MEASURING_STABLE);
        for (int i = 0; i < limit; ++i) {
            ASSERT_NO_FATAL_FAILURE(ChangeTap());
            if (StopRequested()) {
                return;
            }
        }
        FAIL() << "the sequence did not end";
    }
    void EndRun() {
        (void)Show(C::STATUS_DISCHARGING);
        (void)Show(C::STATUS_STANDBY);
    }
    std::vector<Transition> Stored() {
        return driver.Read<std::vector<Transition>>([] {
            std::vector<Transition> out;
            for (int i = 0; i < theMeasDataTC->GetCount(); ++i) {
                const CTCRecord& r = theMeasDataTC->GetRecord(i);
                out.emplace_back(r.fromTap, r.toTap);
            }
            return out;
        });
    }
};

// The points the graph holds, of all its curves.
int GraphPoints(const CAppTC& app) {
    int points = 0;
    for (int k = 0; k < CQMGraph::kCurves; ++k) {
        points += app.Graph().Curve(k).GetCount();
    }
    return points;
}

struct WalkCase {
    const char* name;
    int from;
    int to;
    bool up;
    bool down;
    // A tap the tap changer passes over; -1 none.
    int passedOver;
    std::vector<Transition> expected;
};

class TCWalk : public TCRun, public testing::WithParamInterface<WalkCase> {};

// Every transition of the range in running order, each stored with its capture and the static
// values on both sides, and the run stopped after the last.
TEST_P(TCWalk, StoresEveryTransitionOfTheRangeInOrder) {
    const WalkCase& c = GetParam();
    SetRange(c.from, c.to, c.up, c.down);
    if (c.passedOver >= 0) {
        driver.Do([&] {
            theDutData->SetTap(0, c.passedOver,
                               CDutTap{std::to_wstring(c.passedOver + 1), kTcPassedOver, 10000.0f});
        });
    }
    driver.Do([&] { theMeasStatus->SetTap(0, c.down && !c.up ? c.to : c.from); });
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunSequence(static_cast<int>(c.expected.size())));
    EndRun();
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(Stored(), c.expected);
    driver.Do([] {
        for (int i = 0; i < theMeasDataTC->GetCount(); ++i) {
            const CTCRecord& r = theMeasDataTC->GetRecord(i);
            SCOPED_TRACE(i);
            EXPECT_EQ(r.curveValid[0], 1);
            EXPECT_EQ(r.beforeValid[0], 1);
            EXPECT_EQ(r.afterValid[0], 1);
            EXPECT_EQ(r.curveValid[1], 0) << "only phase 0 runs";
        }
    });
    EXPECT_FALSE(driver.Read<bool>([this] { return App().IsResumable(); }));
    EXPECT_GE(saves, static_cast<int>(c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Walks, TCWalk,
    testing::Values(
        WalkCase{"Up", 2, 5, true, false, -1, {{2, 3}, {3, 4}, {4, 5}}},
        WalkCase{
            "UpAndDown", 2, 5, true, true, -1, {{2, 3}, {3, 4}, {4, 5}, {5, 4}, {4, 3}, {3, 2}}},
        WalkCase{"Down", 2, 5, false, true, -1, {{5, 4}, {4, 3}, {3, 2}}},
        WalkCase{"PassingOver", 2, 5, true, false, 3, {{2, 4}, {4, 5}}}),
    [](const testing::TestParamInfo<WalkCase>& walk) { return std::string(walk.param.name); });

// A run started again over the transitions of the last one shows none of that run's curves
// until it has captured its own first change.
TEST_F(TCRun, ARepeatedRunStartsWithAnEmptyGraph) {
    SetRange(2, 5, true, false);
    driver.Do([] { theMeasStatus->SetTap(0, 2); });
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunSequence(3));
    EndRun();
    ASSERT_FALSE(IsBusy());
    driver.Do([] { theMeasStatus->SetTap(0, 2); });
    ASSERT_GT(driver.Read<int>([this] { return GraphPoints(App()); }), 0)
        << "the last transition's curves are shown";
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(driver.Read<int>([this] { return GraphPoints(App()); }), 0);
    ASSERT_EQ(Show(C::STATUS_MEASURING), CAppTC::TC_MEASURING_STABLE);
    EXPECT_EQ(driver.Read<int>([this] { return GraphPoints(App()); }), 0);
    ASSERT_NO_FATAL_FAILURE(ChangeTap());
    EXPECT_GT(driver.Read<int>([this] { return GraphPoints(App()); }), 0) << "its own capture";
}

// A run of one phase, stopped before its first capture, leaves that phase the shown one: the
// all-transitions view entered after it names the phase beside its buttons, in its colour, and
// the graph names no phase of its own, as its labels belong to the single transition.
class TCShownPhase : public TCRun, public testing::WithParamInterface<int> {};

TEST_P(TCShownPhase, EnteringTheAllTransitionsViewNamesTheShownPhaseBesideItsButtonsOnly) {
    const int phase = GetParam();
    ShowView(VIEW_DEFAULT);
    driver.Do([phase] {
        for (int p = 0; p < 3; ++p) {
            theSetupData->SetTcPhase(p == phase ? 1 : 0, p);
        }
        theMeasStatus->SetTap(0, 2);
    });
    driver.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    SetRange(2, 3, true, false);
    ASSERT_NO_FATAL_FAILURE(Start());
    driver.Do([] { theMeasStatus->SetAborted(true); });
    EndRun();
    ASSERT_FALSE(IsBusy());

    ShowView(VIEW_CURVE);
    const std::array<std::wstring, 3> names{L"A-N", L"B-N", L"C-N"};
    EXPECT_EQ(driver.Text(driver.Ctl(App().Id(), tc_ids::kPhaseText)),
              names.at(static_cast<size_t>(phase)));
    const std::vector<int> graphLabels = driver.Read<std::vector<int>>([this] {
        CQMGraph& graph = const_cast<CQMGraph&>(App().Graph());
        std::vector<int> shown;
        for (int k = 0; k < CQMGraph::kLabels; ++k) {
            if (graph.Label(k)->IsVisible()) {
                shown.push_back(k);
            }
        }
        return shown;
    });
    EXPECT_EQ(graphLabels, std::vector<int>{});
    ShowView(VIEW_DEFAULT);
}

INSTANTIATE_TEST_SUITE_P(Phases, TCShownPhase, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& p) {
                             return std::string(1, static_cast<char>('A' + p.param));
                         });

// The instrument is asked to switch the tap changer the way the sequence runs, and told to go
// on after each capture.
TEST_F(TCRun, AsksTheInstrumentToSwitchTheWayTheSequenceRuns) {
    SetRange(0, 2, true, true);
    ASSERT_NO_FATAL_FAILURE(Start());
    (void)CoreCalls();
    std::vector<std::string> requests;
    const auto note = [&] {
        for (const std::string& call : CoreCalls()) {
            if (call.rfind("RequestNextWithValue", 0) == 0 || call == "RequestStop") {
                requests.push_back(call);
            }
        }
    };
    ASSERT_EQ(Show(C::STATUS_MEASURING), CAppTC::TC_MEASURING_STABLE);
    note();
    for (int i = 0; i < 4; ++i) {
        ASSERT_NO_FATAL_FAILURE(ChangeTap());
        note();
    }
    const std::vector<std::string> expected{
        "RequestNextWithValue 10", "RequestNextWithValue 0",  "RequestNextWithValue 10",
        "RequestNextWithValue 0",  "RequestNextWithValue 11", "RequestNextWithValue 0",
        "RequestNextWithValue 11", "RequestNextWithValue 0",  "RequestStop"};
    EXPECT_EQ(requests, expected);
}

// With the static values recorded together with the motion, the run waits for a stable reading
// or the operator's Start before it asks for the change.
TEST_F(TCRun, WaitsInMeasuringUntilTheOperatorRecords) {
    SetRange(0, 2, true, false);
    driver.Do([] { theSetupData->SetTcRecordStaticSimultaneous(1); });
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Show(C::STATUS_MEASURING), UI_MEASURING);
    EXPECT_TRUE(driver.Read<bool>([this] { return App().IsMeasuring(); }));
    (void)CoreCalls();
    driver.Broadcast(WM_NEXT_STEP, 0, 0);
    driver.Advance(100);
    EXPECT_EQ(Ui(), CAppTC::TC_MEASURING_STABLE);
    const std::vector<std::string> calls = CoreCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "RequestNextWithValue 10"), calls.end());
}

// A stop after the capture completes that transition with the values at the stop; the run is
// resumable and goes on with the stored pair after a new confirmation of the position.
TEST_F(TCRun, AStoppedRunKeepsItsCaptureAndResumesAtItsPair) {
    SetRange(0, 4, true, false);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Show(C::STATUS_MEASURING), CAppTC::TC_MEASURING_STABLE);
    ASSERT_NO_FATAL_FAILURE(ChangeTap());
    // The second change is captured, and the operator stops.
    Capture(true);
    ASSERT_EQ(Show(C::STATUS_TAP_CHANGING), CAppTC::TC_TAP_CHANGE_CAPTURED);
    driver.Do([] { theMeasStatus->SetAborted(true); });
    EndRun();
    EXPECT_FALSE(IsBusy());
    EXPECT_TRUE(driver.Read<bool>([this] { return App().IsResumable(); }));
    EXPECT_EQ(Stored(), (std::vector<Transition>{{0, 1}, {1, 2}}));
    EXPECT_TRUE(driver.Read<bool>([] { return theMeasDataTC->GetRecord(1).afterValid[0] != 0; }));

    // The pair it stopped at, measured again; the tap changer stands at its first tap.
    driver.Do([] {
        theMeasStatus->SetAborted(false);
        theMeasDataTC->SetResumeFlag(1);
        theMeasStatus->SetTap(0, 1);
    });
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(driver.Read<int>([this] { return App().GetLowerTap(); }), 1);
    EXPECT_FALSE(driver.Read<bool>([this] { return App().IsResumable(); }));
    ASSERT_NO_FATAL_FAILURE(RunSequence(3));
    EndRun();
    EXPECT_EQ(Stored(), (std::vector<Transition>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
}

// A store that fills up during the run stops it: the capture that found no room is not kept,
// the run is resumable, and the store-full text is shown.
TEST_F(TCRun, AFullStoreStopsTheRunResumably) {
    SetRange(0, 8, true, false);
    driver.Do([] {
        // Transitions of another winding fill all but two records.
        for (int i = 0; i < CMeasDataTC::GetCapacity() - 2; ++i) {
            theMeasDataTC->StartPending(1, i, i + 1, 0, L"", L"", L"", 1.0f);
            theMeasDataTC->StampTime();
            ASSERT_TRUE(theMeasDataTC->Evaluate(nullptr, false));
        }
    });
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Show(C::STATUS_MEASURING), CAppTC::TC_MEASURING_STABLE);
    ASSERT_NO_FATAL_FAILURE(ChangeTap());
    ASSERT_NO_FATAL_FAILURE(ChangeTap());
    (void)CoreCalls();
    Capture(false);
    (void)Show(C::STATUS_TAP_CHANGING);
    Capture(true);
    driver.Advance(100);
    EXPECT_TRUE(StopRequested());
    EndRun();
    EXPECT_FALSE(IsBusy());
    EXPECT_TRUE(driver.Read<bool>([this] { return App().IsResumable(); }));
    EXPECT_EQ(driver.Read<int>([] { return theMeasDataTC->GetCount(); }),
              CMeasDataTC::GetCapacity());
    EXPECT_TRUE(Shown(App(), resources::kTCFrame.nAlarm));
    EXPECT_EQ(Text(App(), resources::kTCFrame.nAlarm), StartHintText(START_NO_SPACE));
}

}  // namespace
}  // namespace apps_test
