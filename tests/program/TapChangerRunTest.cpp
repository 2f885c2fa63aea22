// The tap changer test in the whole program on the simulator: the YNd11 preset's on-load tap
// changer switched by the instrument from its first tap to its last, every change captured and
// analysed, a diverter that interrupts the current found out, the curves kept in the test file,
// and the run driven over the remote control.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "apps/resistance/AppTC.h"
#include "apps/resistance/AppTCIds.h"
#include "editors/files/DeviceFiles.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "main/MainDlg.h"
#include "resources/dialogs/AppFrames.h"
#include "shell/ProgramState.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"
#include "testrecord/TestData.h"
#include "tests/program/RemoteRunClient.h"
#include "tests/program/ResistanceProgram.h"
#include "tests/program/SavedTest.h"
#include "tests/program/TapChangerProgram.h"

namespace program_test {
namespace {

constexpr int kTcLastTap = 16;
// Taps 1 to 4: three changes tell as much of a faulty diverter.
constexpr int kTcShortRange = 3;

constexpr std::string_view kHealthyScenario = "preset=ynd11_oltc\noltc.position=1\n";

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
        ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_TC));
        PrepareRange();
    }
    // Taps 1 to `lastTap` + 1 upwards.
    void PrepareRange(int lastTap = kTcLastTap) { PrepareTapRange(d, 0, lastTap); }
    std::vector<TcTransition> Transitions() {
        return d.Read<std::vector<TcTransition>>([] { return TransitionsOf(*theMeasDataTC); });
    }
    std::vector<TcTransition> SavedTransitions() {
        return ReadAutoSavedTest<std::vector<TcTransition>>(
            d, [](CTestData& held) { return TransitionsOf(held.GetMeasData<APP_TC>()); });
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
    ASSERT_NO_FATAL_FAILURE(ExpectEveryTransitionUp(Transitions(), 0, kTcLastTap, false));
    EXPECT_EQ(d.Read<int>([] { return theMeasStatus->GetTap(0); }), kTcLastTap);
    EXPECT_TRUE(OutputsOff());
    ASSERT_NO_FATAL_FAILURE(ExpectEveryTransitionUp(SavedTransitions(), 0, kTcLastTap, false));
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
        d.Click(Ctl(tc_ids::kZoom));
        d.Click(Ctl(tc_ids::TC_ZOOM_X_IN));
        d.Click(Ctl(tc_ids::TC_ZOOM_X_IN));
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
    ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(later, APP_TC));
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

// The instrument reads its sockets anew every second or so: this long, a probe's new
// temperature has reached the instrument's table.
constexpr int kProbeScanMs = 5'000;

// A transition as the run stored it, and what the instrument's probe read at that moment.
struct KeptTemperature {
    float stored = 0.0f;
    float probe = 0.0f;
};

// The oil probe in the first socket is the only sensor the mean takes, and no manual
// temperature: the stored temperature is that probe's.
void UseTheOilProbeAlone(ui::TestDriver& d) {
    d.Do([] {
        CSetupData& setup = *theSetupData;
        for (int g = 0; g < PROBE_GROUPS; ++g) {
            for (int c = 0; c < PROBE_CHANNELS; ++c) {
                SensorEntry entry = setup.GetSensor(g, c);
                entry.Act = g == 0 && c == 0 ? 1 : 0;
                setup.SetSensor(g, c, entry);
            }
        }
        setup.SetTempManInput(0);
        setup.SetTempCorrection(1);
    });
    d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
}

// The oil warms while the tap changer is switched: every transition keeps the temperature its
// probe read when the transition was stored, not the one it read at the start, and the actual
// temperature follows the probe.
TEST_F(HealthyTapChanger, KeepsTheTemperatureOfTheProbeAsItChanges) {
    constexpr std::array<float, kTcShortRange> kOil{45.0f, 53.5f, 62.0f};
    PrepareRange(kTcShortRange);
    UseTheOilProbeAlone(d);
    m_program.Switch("probe.int.0=45");
    d.Advance(kProbeScanMs);
    d.Click(Key(kTcStartKey));
    ASSERT_NO_FATAL_FAILURE(ConfirmSequenceStart());
    std::vector<KeptTemperature> kept;
    for (size_t k = 0; k < kOil.size(); ++k) {
        if (k > 0) {
            m_program.Switch("probe.int.0=" + std::to_string(kOil[k]));
        }
        // Each poll looks whether transition k is complete, and if so what the probe reads.
        ASSERT_TRUE(m_program.RunUntil(
            [&kept, k] {
                const CMeasDataTC& store = *theMeasDataTC;
                if (store.GetCount() <= static_cast<int>(k) ||
                    store.GetRecord(static_cast<int>(k)).afterValid[0] == 0) {
                    return false;
                }
                ProbeLive now;
                theMeasSystem->SnapshotProbes(now);
                kept.push_back({store.GetRecord(static_cast<int>(k)).temperature[0],
                                CProbeTable::GetValue(now, 0, 0)});
                return true;
            },
            600'000, 50))
            << "transition " << k + 1;
    }
    ASSERT_TRUE(RunToTheEnd(600'000));
    for (size_t k = 0; k < kept.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "transition " << k + 1);
        EXPECT_NEAR(kept[k].probe, kOil[k], 0.5f) << "the probe had reached its temperature";
        EXPECT_NEAR(kept[k].stored, kept[k].probe, 0.5f);
    }
    d.Advance(kProbeScanMs);
    const std::wstring actual =
        d.Text(d.Ctl(d.Ctl(Main(), resources::kTCFrame.nDialog), tc_ids::kActTemp));
    EXPECT_NE(actual.find(L"62.0"), std::wstring::npos) << actual;
}

// A stop while the instrument waits for the operator's next change ends the run with the changes
// taken: the single view shows the last of them, its taps and its captured current, not the
// change that was never made.
TEST_F(HealthyTapChanger, AStopWhileWaitingShowsTheLastChangeTaken) {
    constexpr int kTcStopKey = 2;
    d.Do([] { theSetupData->SetRemoteControlled(0); });
    d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    const auto waiting = [] {
        return static_cast<CAppTC*>(g_pMainDlg->GetAppDialog(APP_TC))->IsWaitingForTapChange();
    };
    d.Click(Key(kTcStartKey));
    ASSERT_NO_FATAL_FAILURE(ConfirmSequenceStart());
    ASSERT_TRUE(m_program.RunUntil(waiting, 600'000));
    m_program.Switch("tap=up");
    ASSERT_TRUE(
        m_program.RunUntil([&] { return theMeasDataTC->GetCount() == 1 && waiting(); }, 600'000));
    d.Click(Key(kTcStopKey));
    ASSERT_TRUE(RunToTheEnd(120'000));
    const TcCurves taken = d.Read<TcCurves>([] { return CurvesOf(*theMeasDataTC); });
    ASSERT_EQ(taken.size(), 1u);
    ASSERT_FALSE(taken[0].empty());

    const std::vector<float> drawn = d.Read<std::vector<float>>([] {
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
    const ui::WindowId dialog = Ctl(kAppDialogs[APP_TC]);
    EXPECT_EQ(d.Text(d.Ctl(dialog, tc_ids::kLowerTap)),
              d.Read<std::wstring>([] { return theDutData->GetTapLabel(0, 0); }));
    EXPECT_EQ(d.Text(d.Ctl(dialog, tc_ids::kUpperTap)),
              d.Read<std::wstring>([] { return theDutData->GetTapLabel(0, 1); }));
    Shoot("tap-changer-single-after-stop");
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
    ASSERT_NO_FATAL_FAILURE(ExpectEveryTransitionUp(Transitions(), 0, kTcShortRange, true));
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
    // The hand-over's definition has no tap changer, and the test says so with its remedy.
    EXPECT_EQ(d.Text(d.Ctl(Ctl(kAppDialogs[APP_TC]), resources::kTCFrame.nAlarm)),
              L"No tap changer defined ! Define it under Definition or load the test again.");
    m_client.Set("MEAS:Start");
    d.Advance(2000);
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "0\r\n");
    EXPECT_EQ(Transitions().size(), stored);
}

}  // namespace
}  // namespace program_test
