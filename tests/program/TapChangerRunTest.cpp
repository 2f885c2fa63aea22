// The tap changer test in the whole program on the simulator: the YNd11 preset's on-load tap
// changer switched by the instrument from its first tap to its last, every change captured and
// analysed, a diverter that interrupts the current found out, the curves kept in the test file,
// and the run driven over the remote control.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "apps/resistance/AppTC.h"
#include "editors/files/DeviceFiles.h"
#include "instrument/MeasStatus.h"
#include "instrument/MeasSystem.h"
#include "main/MainDlg.h"
#include "shell/ProgramState.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"
#include "testrecord/TestData.h"
#include "tests/program/RemoteRunClient.h"
#include "tests/program/ResistanceProgram.h"
#include "tests/program/SavedTest.h"

namespace program_test {
namespace {

constexpr int kTcStartKey = 1;
constexpr int kTcZoomMode = 12027;
constexpr int kTcZoomIn = 12031;
constexpr int kTcLastTap = 16;
// Taps 1 to 4: three changes tell as much of a faulty diverter.
constexpr int kTcShortRange = 3;
// From the old main contact parting to the new one making: the transition resistors carry the
// current for 10 + 20 + 10 ms.
constexpr float kDiverterSeconds = 0.040f;
constexpr float kTcSample = 1.0f / TC_SAMPLE_RATE;
// The analysis sees the dip once the current has left its band of 2 % around the level before,
// a few samples after the main contact parted.
constexpr float kTcOnsetSamples = 4.0f;

constexpr std::string_view kHealthyScenario = "preset=ynd11_oltc\noltc.position=1\n";

// What the tests compare of a stored transition.
struct TcTransition {
    int from = -1;
    int to = -1;
    bool captured = false;
    bool complete = false;
    float fall = 0.0f;
    bool interrupted = false;
    int points = 0;
};

std::vector<TcTransition> TransitionsOf(const CMeasDataTC& store) {
    std::vector<TcTransition> out;
    for (int i = 0; i < store.GetCount(); ++i) {
        const CTCRecord& r = store.GetRecord(i);
        out.push_back({r.fromTap, r.toTap, r.curveValid[0] != 0,
                       r.beforeValid[0] != 0 && r.afterValid[0] != 0, r.tFall[0],
                       CAppTC::IsInterrupted(r, 0), static_cast<int>(r.curve[0].Held())});
    }
    return out;
}

// Phase A's recorded curve of every transition, voltage and current of each point.
using TcCurves = std::vector<std::vector<std::pair<float, float>>>;

TcCurves CurvesOf(const CMeasDataTC& store) {
    TcCurves out;
    for (int i = 0; i < store.GetCount(); ++i) {
        const TcCurve& curve = store.GetRecord(i).curve[0];
        std::vector<std::pair<float, float>>& points = out.emplace_back();
        for (size_t j = 0; j < curve.Held(); ++j) {
            points.emplace_back(curve[j].voltage, curve[j].current);
        }
    }
    return out;
}

class TapChangerRun : public ResistanceRun {
protected:
    explicit TapChangerRun(std::string_view scenario, bool remote = false)
        : ResistanceRun(scenario, remote) {}

    void SetUp() override {
        ResistanceRun::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadPreset(L"ynd11_oltc"));
        ASSERT_NO_FATAL_FAILURE(OpenTapChanger(d));
        PrepareRange();
    }
    // Its button lies at the end of the application column.
    static void OpenTapChanger(ui::TestDriver& driver) {
        const ui::WindowId main = driver.Top(kMainDialog);
        driver.Click(driver.Ctl(main, kScrollDown));
        driver.Click(driver.Ctl(main, kScrollDown));
        driver.Click(driver.Ctl(main, kAppButtons[APP_TC]));
        ASSERT_EQ(driver.Read<int>([] { return g_nActiveApp; }), APP_TC);
    }
    // Taps 1 to 17 upwards on phase A of the HV winding, the tap changer at its first tap and
    // switched by the instrument.
    void PrepareRange(int lastTap = kTcLastTap) {
        SetTap(0);
        d.Do([lastTap] {
            CSetupData& setup = *theSetupData;
            setup.SetTapControlWinding(0);
            setup.SetRemoteControlled(1);
            setup.SetAllTapsFrom(0);
            setup.SetAllTapsTo(lastTap);
            setup.SetTcTapsUp(1);
            setup.SetTcTapsDown(0);
            setup.SetTcPhase(1, 0);
            setup.SetTcPhase(0, 1);
            setup.SetTcPhase(0, 2);
        });
        d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    }
    std::vector<TcTransition> Transitions() {
        return d.Read<std::vector<TcTransition>>([] { return TransitionsOf(*theMeasDataTC); });
    }
    std::vector<TcTransition> SavedTransitions() {
        return ReadAutoSavedTest<std::vector<TcTransition>>(
            d, [](CTestData& held) { return TransitionsOf(held.GetMeasDataTC()); });
    }
    void ExpectEveryTransitionUp(const std::vector<TcTransition>& stored, int lastTap,
                                 bool interrupted) {
        ASSERT_EQ(stored.size(), static_cast<size_t>(lastTap));
        for (int i = 0; i < lastTap; ++i) {
            const TcTransition& t = stored[static_cast<size_t>(i)];
            SCOPED_TRACE(testing::Message() << "transition " << i + 1 << " -> " << i + 2);
            EXPECT_EQ(t.from, i);
            EXPECT_EQ(t.to, i + 1);
            EXPECT_TRUE(t.captured);
            EXPECT_TRUE(t.complete);
            EXPECT_EQ(t.points, TC_POINTS);
            EXPECT_EQ(t.interrupted, interrupted);
            if (!interrupted) {
                EXPECT_LE(t.fall, kDiverterSeconds + kTcSample);
                EXPECT_GE(t.fall, kDiverterSeconds - kTcOnsetSamples * kTcSample);
            }
        }
    }
};

class HealthyTapChanger : public TapChangerRun {
protected:
    HealthyTapChanger() : TapChangerRun(kHealthyScenario) {}
};

// Every change from tap 1 to tap 17 is captured: the current dips for as long as the transition
// resistors carry it and never stops; the test file keeps the curves.
TEST_F(HealthyTapChanger, CapturesEveryTransitionFromTheFirstTapToTheLast) {
    d.Click(Key(kTcStartKey));
    ASSERT_NO_FATAL_FAILURE(ConfirmSequenceStart());
    ASSERT_TRUE(RunToTheEnd(3'600'000));
    ASSERT_NO_FATAL_FAILURE(ExpectEveryTransitionUp(Transitions(), kTcLastTap, false));
    EXPECT_EQ(d.Read<int>([] { return theMeasStatus->GetTap(0); }), kTcLastTap);
    EXPECT_TRUE(OutputsOff());
    ASSERT_NO_FATAL_FAILURE(ExpectEveryTransitionUp(SavedTransitions(), kTcLastTap, false));
    // The three views after the run, to look at.
    for (const auto& [mode, name] :
         {std::pair{VIEW_DEFAULT, "tap-changer-single"}, std::pair{VIEW_CURVE, "tap-changer-all"},
          std::pair{VIEW_LIST, "tap-changer-list"}}) {
        d.Do([mode = mode] { g_nViewMode = mode; });
        d.Broadcast(WM_VIEW_MODE_CHANGED, 0, 0);
        Shoot(name);
    }
    // Both graph views zoomed in twice on their X axis.
    for (const auto& [mode, name] : {std::pair{VIEW_CURVE, "tap-changer-all-zoomed"},
                                     std::pair{VIEW_DEFAULT, "tap-changer-single-zoomed"}}) {
        d.Do([mode = mode] { g_nViewMode = mode; });
        d.Broadcast(WM_VIEW_MODE_CHANGED, 0, 0);
        d.Click(Ctl(kTcZoomMode));
        d.Click(Ctl(kTcZoomIn));
        d.Click(Ctl(kTcZoomIn));
        Shoot(name);
    }
}

// The curves come back with the test after the instrument was switched off and on: its start
// keeps the last automatic save in the History folder with its curve files, and the graph of the
// test loaded from there draws them.
TEST_F(HealthyTapChanger, TheCurvesComeBackAfterARestart) {
    PrepareRange(kTcShortRange);
    d.Click(Key(kTcStartKey));
    ASSERT_NO_FATAL_FAILURE(ConfirmSequenceStart());
    ASSERT_TRUE(RunToTheEnd(3'600'000));
    const TcCurves taken = d.Read<TcCurves>([] { return CurvesOf(*theMeasDataTC); });
    ASSERT_EQ(taken.size(), static_cast<size_t>(kTcShortRange));

    const std::filesystem::path before = m_program.DataRoot().Root();
    m_program.End();
    TestProgram again(StartedAgainOn(kHealthyScenario, before));
    ASSERT_TRUE(again.IsRunning());
    again.CloseStartupWarning();
    ui::TestDriver& later = again.Driver();
    const std::vector<std::wstring> kept = HistoryFiles(later);
    const auto test = std::find_if(kept.begin(), kept.end(), [](const std::wstring& name) {
        return name.ends_with(kDatExtension);
    });
    ASSERT_NE(test, kept.end());
    const std::wstring stem = test->substr(0, test->size() - kDatExtension.size());
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(),
                            [&](const std::wstring& name) { return IsCurveFileOf(name, stem); }),
              kTcShortRange);
    ASSERT_TRUE(LoadFromHistory(later, *test));
    EXPECT_EQ(later.Read<TcCurves>([] { return CurvesOf(*theMeasDataTC); }), taken);

    // The single view draws the first transition's test current as it was taken.
    ASSERT_NO_FATAL_FAILURE(OpenTapChanger(later));
    const std::vector<float> drawn = later.Read<std::vector<float>>([] {
        const CGraphCurve& curve =
            static_cast<CAppTC*>(g_pMainDlg->GetAppDialog(APP_TC))->Graph().Curve(0);
        std::vector<float> y;
        for (int i = 0; i < curve.GetCount(); ++i) {
            y.push_back(curve.GetY(i));
        }
        return y;
    });
    std::vector<float> current;
    for (const auto& point : taken[0]) {
        current.push_back(point.second);
    }
    EXPECT_EQ(drawn, current);
    EXPECT_TRUE(later
                    .Screenshot(std::filesystem::current_path() / "artefacts" /
                                "tap-changer-after-restart.png")
                    .ok());
}

class InterruptingTapChanger : public TapChangerRun {
protected:
    InterruptingTapChanger()
        : TapChangerRun("preset=ynd11_oltc\noltc.position=1\noltc.interruption_ms=15\n") {}
};

// A diverter that opens the winding instead of bridging the taps: every change shows the
// current stopped.
TEST_F(InterruptingTapChanger, FindsTheCurrentInterruptedAtEveryChange) {
    PrepareRange(kTcShortRange);
    d.Click(Key(kTcStartKey));
    ASSERT_NO_FATAL_FAILURE(ConfirmSequenceStart());
    ASSERT_TRUE(RunToTheEnd(3'600'000));
    ASSERT_NO_FATAL_FAILURE(ExpectEveryTransitionUp(Transitions(), kTcShortRange, true));
}

class RemoteTapChanger : public TapChangerRun {
protected:
    RemoteTapChanger() : TapChangerRun("preset=ynd11_oltc\noltc.position=1\n", true) {}
    RemoteRunClient m_client{d};
};

// A client may stop the walk over the taps that the operator started at the instrument, but its
// MEAS:Start starts none: the tap changer test starts only from its own Start key.
TEST_F(RemoteTapChanger, MeasStopEndsTheWalkAndMeasStartStartsNone) {
    ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    d.Click(Key(kTcStartKey));
    ASSERT_NO_FATAL_FAILURE(ConfirmSequenceStart());
    ASSERT_TRUE(m_program.RunUntil([] { return theMeasDataTC->GetCount() >= 1; }, 600'000));
    m_client.Set("REN");
    m_client.Set("MEAS:Stop");
    ASSERT_TRUE(RunToTheEnd(120'000));
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "0\r\n");
    EXPECT_TRUE(OutputsOff());
    const size_t stored = Transitions().size();
    EXPECT_LT(stored, static_cast<size_t>(kTcLastTap)) << "the walk ended early";

    m_client.Set("MEAS:App TCT");
    m_client.Set("RemoteToLocal");
    EXPECT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_TC);
    m_client.Set("MEAS:Start");
    d.Advance(2000);
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "0\r\n");
    EXPECT_EQ(Transitions().size(), stored);
}

}  // namespace
}  // namespace program_test
