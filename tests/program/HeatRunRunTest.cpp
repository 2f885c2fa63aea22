// The heat run in the whole program on the simulator's thermal model: a transformer whose
// windings were heated above its oil, the timer started and then the measurement, as an engineer
// records the cooling curve after the heating is switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "apps/family/AppKeys.h"
#include "apps/family/ChgDelIds.h"
#include "apps/resistance/AppHRIds.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "resources/dialogs/AppFrames.h"
#include "shell/ProgramState.h"
#include "shell/graph/QMGraph.h"
#include "shell/popups/KeyboardIds.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/TestData.h"
#include "tests/program/HeatRunProgram.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/MessageProbe.h"
#include "tests/program/RemoteRunClient.h"
#include "tests/program/SavedTest.h"
#include "tests/program/VectorGroupProgram.h"

namespace program_test {
namespace {

constexpr int kStartTimerKey = 1;
constexpr int kStartMeasKey = 2;
constexpr int kStopKey = 3;
constexpr int kNominalTap = 8;
constexpr uint16_t kInterval = 10;
constexpr uint16_t kPoints = 24;
constexpr int kSettledSeconds = 150;

// Winding 70 °C over oil at 60 °C in a 20 °C room: the heating has just been switched off. The
// instrument's smoothing makes its reading lag the winding by some seconds; at this gradient the
// lag stays well inside the tolerance.
constexpr double kWindingCelsius = 70.0;
constexpr double kOilCelsius = 60.0;
constexpr double kAmbientCelsius = 20.0;
constexpr std::string_view kHeatedScenario =
    "preset=ynd11_oltc\nsim.noise=ideal\nthermal.winding_c=70\nthermal.oil_c=60\n"
    "thermal.ambient_c=20\n";

// The HV winding's temperature as the simulator's thermal model steps it (every 100 ms, the
// winding a lag towards the oil, the oil towards the room; the test current's own heat is a
// few watts against hundreds of kilowatts rated and is left out), `seconds` after it started.
double ModelWindingCelsius(double seconds) {
    constexpr double kStep = 0.1;
    constexpr double kWindingTau = 8 * 60.0;
    constexpr double kOilTau = 150 * 60.0;
    double oil = kOilCelsius;
    double winding = kWindingCelsius;
    for (double t = kStep; t <= seconds + kStep / 2; t += kStep) {
        oil = kAmbientCelsius + (oil - kAmbientCelsius) * std::exp(-kStep / kOilTau);
        winding = oil + (winding - oil) * std::exp(-kStep / kWindingTau);
    }
    return winding;
}

// The HV phase resistance at the nominal tap: 0.600 Ω at 20 °C, copper.
double ModelOhms(double seconds) {
    constexpr double kCopper = 235.0;
    return 0.600 * (kCopper + ModelWindingCelsius(seconds)) / (kCopper + 20.0);
}

struct Sample {
    int elapsed = 0;
    int number = 0;
    float resistance = 0.0f;
};
struct Series {
    int winding = -1;
    int tap = -1;
    int phase = -1;
    uint16_t interval = 0;
    std::vector<Sample> samples;
};

std::vector<Series> SeriesOf(const CMeasDataHR& store) {
    std::vector<Series> out;
    for (int i = 0; i < store.GetCount(); ++i) {
        const CHRSeries& s = store.GetRecord(i);
        Series series{s.nWinding, s.nTap, s.nPhase, s.nInterval, {}};
        for (int j = 0; j < store.GetSampleCount(i); ++j) {
            const CHRSample& sample = store.GetSample(i, j);
            series.samples.push_back({sample.nElapsed, sample.nNumber, sample.fResistance});
        }
        out.push_back(std::move(series));
    }
    return out;
}

class HeatRun : public MainDlgTest {
protected:
    explicit HeatRun(std::string_view scenario = kHeatedScenario, bool remote = false)
        : MainDlgTest(TestProgram::Options{.scenario = scenario, .remote = remote}) {}

    // Its button lies below the column's first four, where the column would have to scroll.
    void ChooseHeatRun() {
        d.Broadcast(WM_SELECT_APP, APP_HR, 0);
        ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_HR);
    }
    // Phase A of the HV winding alone, at the nominal tap, recorded at the test's interval.
    void PrepareHvPhase() {
        SetTap(kNominalTap);
        PrepareHeatRunHvPhase(d, kInterval, kPoints);
    }
    int UiState() {
        return d.Read<int>([] { return theMeasDataHR->m_nUiState; });
    }
    std::vector<Series> Stored() {
        return d.Read<std::vector<Series>>([] { return SeriesOf(*theMeasDataHR); });
    }
    // The series of the test file the automatic save wrote.
    std::vector<Series> Saved() {
        return ReadAutoSavedTest<std::vector<Series>>(
            d, [](CTestData& held) { return SeriesOf(held.GetMeasData<APP_HR>()); });
    }
    double SecondsNow() { return static_cast<double>(m_program.Clock().Tick32()) / 1000.0; }
    // The run opened and measured until its series holds `samples`, then broken: it waits
    // for Start Meas again.
    void MeasureAndBreak(int samples) {
        d.Click(Key(kStartTimerKey));
        d.Click(Key(kStartMeasKey));
        ASSERT_TRUE(m_program.RunUntil(
            [samples] {
                return theMeasDataHR->GetCount() == 1 &&
                       theMeasDataHR->GetSampleCount(0) >= samples;
            },
            300'000));
        EXPECT_EQ(Bitmap(Key(kStartMeasKey)), kKeyBmpBreak) << "the measurement shows Break Meas";
        d.Click(Key(kStartMeasKey));
        ASSERT_TRUE(m_program.RunUntil([] { return theMeasDataHR->m_nUiState == 2; }, 120'000));
    }
};

TEST_F(HeatRun, SamplesFollowTheCoolingWindingAtTheIntervalAndAreSavedAsTaken) {
    const double modelStart = SecondsNow();
    ChooseHeatRun();
    const ui::WindowId dialog = Ctl(kAppDialogs[APP_HR]);
    EXPECT_EQ(d.Text(d.Ctl(dialog, hr_ids::kTemperature)).find(L"%s"), std::wstring::npos)
        << "the temperature is shown from the start, not the label's format";
    PrepareHvPhase();
    d.Click(Key(kStartTimerKey));
    ASSERT_TRUE(IsBusy());
    EXPECT_EQ(UiState(), 2) << "the run waits for Start Meas";
    const double timerStart = SecondsNow();
    // The engineer disconnects the heating supply and connects the test set.
    d.Advance(20'000);
    EXPECT_EQ(UiState(), 2);
    // The timer counts from the start while the run waits.
    EXPECT_EQ(d.Text(d.Ctl(dialog, resources::kHRFrame.nElapsed)), L"00:00:20");
    EXPECT_EQ(Stored().size(), 1u) << "the series exists from the timer start";
    d.Click(Key(kStartMeasKey));
    ASSERT_TRUE(m_program.RunUntil([] { return theMeasDataHR->m_nUiState == 5; }, 120'000));
    // The first sample is taken once the charge has settled, and saved at once.
    ASSERT_TRUE(m_program.RunUntil(
        [] { return theMeasDataHR->GetCount() == 1 && theMeasDataHR->GetSampleCount(0) > 0; },
        130'000, 50));
    ASSERT_EQ(Stored().at(0).samples.size(), 1u);
    EXPECT_EQ(Saved().at(0).samples.size(), 1u);
    ASSERT_TRUE(RunToTheEnd(600'000));
    d.Settle();
    EXPECT_EQ(Bitmap(Key(kStartMeasKey)), kKeyBmpStart) << "no Break Meas left after the run";

    const std::vector<Series> series = Stored();
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0].winding, 0);
    EXPECT_EQ(series[0].tap, kNominalTap);
    EXPECT_EQ(series[0].phase, 0);
    EXPECT_EQ(series[0].interval, kInterval);
    const std::vector<Sample>& samples = series[0].samples;
    ASSERT_EQ(samples.size(), kPoints);
    for (size_t j = 0; j < samples.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(samples[j].number, static_cast<int>(j + 1));
        // Whole seconds since the timer start, truncated: the interval, or a second more where
        // the truncation falls the other way.
        if (j > 0) {
            EXPECT_GE(samples[j].elapsed - samples[j - 1].elapsed, kInterval);
            EXPECT_LE(samples[j].elapsed - samples[j - 1].elapsed, kInterval + 1);
        }
        // The current settles into the winding's inductance and the core for two minutes or more
        // after the measuring state begins; from then on each sample is the winding's.
        if (samples[j].elapsed - samples[0].elapsed >= kSettledSeconds) {
            const double ohms = ModelOhms(timerStart - modelStart + samples[j].elapsed);
            EXPECT_NEAR(samples[j].resistance, ohms, ohms * 0.001);
            // The winding cools: every sample lower than the one before.
            EXPECT_LT(samples[j].resistance, samples[j - 1].resistance);
        }
    }
    EXPECT_GE(samples[0].elapsed, 20);

    const std::vector<Series> saved = Saved();
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].samples.size(), samples.size());
    EXPECT_EQ(saved[0].samples.back().resistance, samples.back().resistance);
}

// Break Meas ends the measurement but not the run: Start Meas goes on in the same series, the
// sample numbers go on, and the due times count again from the new measuring state.
TEST_F(HeatRun, ABreakKeepsTheRunAndTheSeriesGoesOn) {
    ChooseHeatRun();
    PrepareHvPhase();
    ASSERT_NO_FATAL_FAILURE(MeasureAndBreak(3));
    EXPECT_TRUE(IsBusy()) << "the run waits for the next Start Meas";
    EXPECT_EQ(Bitmap(Key(kStartMeasKey)), kKeyBmpStart);
    EXPECT_EQ(Stored().at(0).samples.size(), 3u);
    d.Click(Key(kStartMeasKey));
    ASSERT_TRUE(RunToTheEnd(600'000));
    const std::vector<Series> series = Stored();
    ASSERT_EQ(series.size(), 1u);
    const std::vector<Sample>& samples = series[0].samples;
    ASSERT_EQ(samples.size(), kPoints);
    for (size_t j = 0; j < samples.size(); ++j) {
        EXPECT_EQ(samples[j].number, static_cast<int>(j + 1)) << j;
    }
    EXPECT_GT(samples[3].elapsed - samples[2].elapsed, kInterval);
}

// The lock that comes while a broken run waits for Start Meas keeps it waiting: the reason shows,
// and once the lock has gone Start Meas goes on in the same series.
TEST_F(HeatRun, ALockDuringABreakKeepsTheRunWaiting) {
    ChooseHeatRun();
    PrepareHvPhase();
    ASSERT_NO_FATAL_FAILURE(MeasureAndBreak(2));
    m_program.Switch("interlock=open");
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_LOCKED; }, 10'000));
    d.Advance(1000);
    EXPECT_TRUE(IsBusy());
    EXPECT_EQ(UiState(), 2);
    const ui::WindowId alarm = d.Ctl(Ctl(kAppDialogs[APP_HR]), resources::kHRFrame.nAlarm);
    EXPECT_TRUE(d.Describe(alarm)["visible"] == L"1") << "the lock's reason shows";
    // A Start Meas under the lock (the key is off; the remote control's continue comes as the
    // same message) starts nothing and ends nothing.
    EXPECT_FALSE(Look(kStartMeasKey).enabled);
    d.Broadcast(WM_NEXT_STEP, 0, 0);
    d.Advance(1000);
    EXPECT_TRUE(IsBusy());
    m_program.Switch("interlock=closed");
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_STANDBY; }, 60'000));
    d.Advance(1000);
    EXPECT_TRUE(IsBusy());
    EXPECT_EQ(UiState(), 2);
    EXPECT_FALSE(d.Describe(alarm)["visible"] == L"1");
    d.Click(Key(kStartMeasKey));
    ASSERT_TRUE(m_program.RunUntil([] { return theMeasDataHR->GetSampleCount(0) >= 3; }, 300'000));
    d.Click(Key(kStopKey));
    ASSERT_TRUE(RunToTheEnd(120'000));
    const std::vector<Series> series = Stored();
    ASSERT_EQ(series.size(), 1u);
    ASSERT_GE(series[0].samples.size(), 3u);
    EXPECT_EQ(series[0].samples[2].number, 3) << "the numbering goes on after the break";
}

// A stop that comes while a break still discharges ends the run, where the break alone would
// wait for Start Meas: the break's pause goes with the stop, and the series keeps its samples.
TEST_F(HeatRun, AStopDuringABreakEndsTheRunAndClearsThePause) {
    ChooseHeatRun();
    PrepareHvPhase();
    d.Click(Key(kStartTimerKey));
    d.Click(Key(kStartMeasKey));
    ASSERT_TRUE(m_program.RunUntil(
        [] { return theMeasDataHR->GetCount() == 1 && theMeasDataHR->GetSampleCount(0) >= 2; },
        300'000));
    d.Click(Key(kStartMeasKey));
    d.Click(Key(kStopKey));
    ASSERT_TRUE(RunToTheEnd(120'000));
    EXPECT_EQ(UiState(), 0);
    EXPECT_FALSE(d.Read<bool>([] { return theMeasStatus->IsPaused(); }));
    const std::vector<Series> series = Stored();
    ASSERT_EQ(series.size(), 1u);
    EXPECT_GE(series[0].samples.size(), 2u);
}

// The heat run follows what the rest of the program announces: a changed definition pairs the
// second winding's phase with the first's and says so, and the classic resistors show the
// values of the store when they are announced.
TEST_F(HeatRun, FollowsTheDefinitionAndTheResistorsAnnounced) {
    ChooseHeatRun();
    const int paired = d.Read<int>([] {
        return CMeasSystem::GetPairedPhase(CMeasSystem::MapConnectionKind(CONNECTION_YN),
                                           CMeasSystem::MapConnectionKind(CONNECTION_D), 11, 0);
    });
    ASSERT_GE(paired, 0);
    d.Do([paired] {
        CPhaseStates& states = theMeasDataHR->m_phaseStates;
        const PhaseHasData none = [](int, int) { return false; };
        states.SetPhaseSelected(0, 0, true, none);
        states.SetPhaseSelected(1, (paired + 1) % 3, true, none);
    });
    MessageProbe probe{d, m_program.Root().Windows(), {WM_DATA_CHANGED}};
    d.Broadcast(WM_DUT_CHANGED, 1, 0);
    EXPECT_EQ(
        d.Read<int>([] { return theMeasDataHR->m_phaseStates.FirstSelectedPhase(*theDutData, 1); }),
        paired);
    const std::vector<uintptr_t> changes = probe.WParams(WM_DATA_CHANGED);
    EXPECT_NE(std::find(changes.begin(), changes.end(), DATA_HR_RESULTS), changes.end())
        << "the new pair is announced";

    d.Do([] {
        theSetupData->SetAutoMode(0);
        theSetupData->SetClsMode(3);
    });
    d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    d.Do([] { theMeasDataHR->TakeLiveSourceValues({{1.5f, 2.5f, 3.5f}, {1.0f, 0.0f}}, 3); });
    d.Broadcast(WM_DATA_CHANGED, DATA_RESISTORS, -1);
    const ui::WindowId dialog = Ctl(kAppDialogs[APP_HR]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.Text(d.Ctl(dialog, hr_ids::kTable.resistorValue + i))
                      .rfind(std::to_wstring(i + 1) + L".5", 0),
                  0u)
            << i << ": "
            << ::testing::PrintToString(d.Text(d.Ctl(dialog, hr_ids::kTable.resistorValue + i)));
    }
}

// A series described anew on the list page is the test's: File > New or Open asks before it
// drops the change.
TEST_F(HeatRun, ANewDescriptionMarksTheTestUnsaved) {
    ChooseHeatRun();
    SetTap(kNominalTap);
    PrepareHeatRunHvPhase(d, kInterval, 2);
    d.Click(Key(kStartTimerKey));
    d.Click(Key(kStartMeasKey));
    ASSERT_TRUE(RunToTheEnd(300'000));
    d.Do([] { theMeasStatus->SetUnsavedData(false); });
    d.Do([] { g_nViewMode = 1; });
    d.Broadcast(WM_VIEW_MODE_CHANGED, 0, 0);
    d.Click(d.Ctl(Ctl(kAppDialogs[APP_HR]), hr_ids::kCounter));
    ASSERT_TRUE(d.FindTop(chg_del_ids::kDialog));
    d.ClickAt(*d.ClickPoint(d.Ctl(d.Top(chg_del_ids::kDialog), chg_del_ids::kChange)));
    const ui::WindowId entry = d.Ctl(d.Top(keyboard_ids::kDialog), keyboard_ids::kEntry);
    d.Do([&] { m_program.Root().Windows().Find(entry)->SetText(L"HV A after the heating"); });
    d.Click(d.Ctl(d.Top(keyboard_ids::kDialog), keyboard_ids::kOk));
    EXPECT_EQ(d.Read<std::wstring>([] { return theMeasDataHR->GetRecord(0).strName; }),
              L"HV A after the heating");
    EXPECT_TRUE(d.Read<bool>([] { return theMeasStatus->HasUnsavedData(); }));
}

// A stop while the run waits ends it at once, and the series that holds no sample goes.
TEST_F(HeatRun, AStopWhileWaitingEndsTheRunAndLeavesNoEmptySeries) {
    ChooseHeatRun();
    PrepareHvPhase();
    d.Click(Key(kStartTimerKey));
    ASSERT_EQ(Stored().size(), 1u);
    // The open run drives no current until Start Meas: no banner says it does.
    for (int t = 0; t < 8; ++t) {
        d.Advance(250);
        EXPECT_NE(d.Pixel({110, 10}), ui::Rgb(255, 0, 0)) << t;
    }
    d.Click(Key(kStopKey));
    d.Advance(500);
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(UiState(), 0);
    EXPECT_TRUE(Stored().empty());
}

// The series the automatic save holds when the program ends comes back as the program starts
// again on the same data: kept in the History folder, opened with every sample as taken.
TEST_F(HeatRun, TheSeriesComesBackAfterARestart) {
    ChooseHeatRun();
    PrepareHvPhase();
    d.Click(Key(kStartTimerKey));
    d.Click(Key(kStartMeasKey));
    ASSERT_TRUE(RunToTheEnd(600'000));
    d.Settle();
    const std::vector<Series> taken = Stored();
    ASSERT_EQ(taken.size(), 1u);
    ASSERT_EQ(taken[0].samples.size(), kPoints);

    const std::filesystem::path before = m_program.DataRoot().Root();
    m_program.End();
    TestProgram again(StartedAgainOn(kHeatedScenario, before));
    ASSERT_TRUE(again.IsRunning());
    again.CloseStartupWarning();
    ui::TestDriver& later = again.Driver();
    const std::vector<std::wstring> kept = HistoryFiles(later);
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_TRUE(LoadFromHistory(later, kept[0]));
    const std::vector<Series> read =
        later.Read<std::vector<Series>>([] { return SeriesOf(*theMeasDataHR); });
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].winding, taken[0].winding);
    EXPECT_EQ(read[0].tap, taken[0].tap);
    EXPECT_EQ(read[0].phase, taken[0].phase);
    EXPECT_EQ(read[0].interval, taken[0].interval);
    ASSERT_EQ(read[0].samples.size(), taken[0].samples.size());
    for (size_t j = 0; j < read[0].samples.size(); ++j) {
        EXPECT_EQ(read[0].samples[j].elapsed, taken[0].samples[j].elapsed) << j;
        EXPECT_EQ(read[0].samples[j].number, taken[0].samples[j].number) << j;
        EXPECT_EQ(read[0].samples[j].resistance, taken[0].samples[j].resistance) << j;
    }
}

// A transformer of a scenario, with the definition that describes it.
struct Transformer {
    std::string (*scenario)();
    void (*define)();
};

const Transformer kYNd11{[] { return std::string("preset=ynd11_oltc\nsim.noise=ideal\n"); }, [] {}};
const Transformer kDd0{[] { return ScenarioFile("dd0_dist"); },
                       [] {
                           CDutData& dut = *theDutData;
                           dut.SetConnection(0, CONNECTION_D);
                           dut.SetConnection(1, CONNECTION_D);
                           dut.SetVectorGroup(1, 0);
                           dut.SetTapChanger(0, false);
                           dut.SetTapChanger(1, false);
                       }};

// Phase A of one winding of a transformer at its room temperature, in the three-phase
// measuring mode.
struct WindingCase {
    const char* name;
    const Transformer* transformer;
    int winding;
    // What its terminals read at room temperature: a delta's phase in parallel with the other
    // two, 2/3 of it.
    double ohms = 0.0;
};

void PrintTo(const WindingCase& c, std::ostream* out) {
    *out << c.name;
}

// The scenario text of a case, kept for the program that reads it.
std::string_view KeptScenario(const WindingCase& c) {
    static std::string kept;
    kept = c.transformer->scenario();
    return kept;
}

class HeatRunOnWinding : public HeatRun, public ::testing::WithParamInterface<WindingCase> {
protected:
    HeatRunOnWinding() : HeatRun(KeptScenario(GetParam())) {}

    // The run opened on the timer and its measurement started, the cycle's phases at their
    // least number of points, then `points` at the test's interval.
    void StartCycle(uint16_t points) {
        ChooseHeatRun();
        d.Do(GetParam().transformer->define);
        d.Broadcast(WM_DUT_CHANGED, 1, 0);
        SetTap(kNominalTap);
        SelectHeatRunPhase(d, GetParam().winding, 0);
        SetHeatRunRecording(d, kInterval, points, 0.1f);
        d.Click(Key(kStartTimerKey));
        ASSERT_TRUE(IsBusy());
        d.Click(Key(kStartMeasKey));
    }
};

// With a phase chosen on the second winding alone the measurement system leaves the first side
// out, and every phase of the cycle still starts, each into its own series, before the first
// phase goes on at the set interval.
class HeatRunSecondSide : public HeatRunOnWinding {};

TEST_P(HeatRunSecondSide, TheCycleWalksEveryPhaseOfTheSecondWinding) {
    constexpr uint16_t kFewPoints = 3;
    constexpr uint16_t kCyclePoints = 10;
    ASSERT_NO_FATAL_FAILURE(StartCycle(kFewPoints));
    ASSERT_TRUE(RunToTheEnd(1'200'000));
    EXPECT_EQ(d.Read<int>([] { return theMeasDataHR->m_nPhaseStep; }), 3) << "the cycle has ended";
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), 0);
    const std::vector<Series> series = Stored();
    ASSERT_EQ(series.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const Series& s = series.at(static_cast<size_t>(p));
        EXPECT_EQ(s.winding, GetParam().winding);
        EXPECT_EQ(s.phase, p);
        EXPECT_EQ(s.samples.size(), p == 0 ? kCyclePoints + kFewPoints : kCyclePoints);
    }
}

INSTANTIATE_TEST_SUITE_P(HeatRun, HeatRunSecondSide,
                         ::testing::Values(WindingCase{"YNd11", &kYNd11, 1},
                                           WindingCase{"Dd0", &kDd0, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

// The first sample of every recording step (sample number 1: each phase of the cycle, and the
// regular recording after it) is the winding's: the first reading of the measurement, not the
// last one of the charge before it, which reads the voltage that drives the rising current into
// the winding's inductance, nor one while the core still takes its charge.
class HeatRunFirstSample : public HeatRunOnWinding {};

TEST_P(HeatRunFirstSample, IsTheWindingsFromTheFirstStepOn) {
    constexpr uint16_t kSettlingPoints = 16;
    ASSERT_NO_FATAL_FAILURE(StartCycle(kSettlingPoints));
    ASSERT_TRUE(RunToTheEnd(1'200'000));
    const std::vector<Series> series = Stored();
    ASSERT_EQ(series.size(), 3u);
    const double ohms = GetParam().ohms;
    int firsts = 0;
    for (const Series& s : series) {
        for (const Sample& sample : s.samples) {
            if (sample.number == 1) {
                ++firsts;
                EXPECT_NEAR(sample.resistance, ohms, ohms * 0.01)
                    << "phase " << s.phase << " at " << sample.elapsed << " s";
            }
        }
    }
    EXPECT_EQ(firsts, 4) << "three phases of the cycle and the recording after it";
}

INSTANTIATE_TEST_SUITE_P(HeatRun, HeatRunFirstSample,
                         ::testing::Values(WindingCase{"YNd11_HV", &kYNd11, 0, 0.600},
                                           WindingCase{"YNd11_LV", &kYNd11, 1, 0.070 * 2 / 3},
                                           WindingCase{"Dd0_HV", &kDd0, 0, 3.10 * 2 / 3},
                                           WindingCase{"Dd0_LV", &kDd0, 1, 0.280 * 2 / 3}),
                         [](const auto& param) { return std::string(param.param.name); });

// Over the remote control on a fresh data root with the program's own scenario: the timer
// started as the Start key starts it, the measurement as Start Meas does, followed to its end,
// and a second run stopped.
class RemoteHeatRun : public HeatRun {
protected:
    RemoteHeatRun() : HeatRun("ynd11_oltc", true) {}
    RemoteRunClient m_client{d};
};

TEST_F(RemoteHeatRun, MeasStartOpensTheRunAndMeasStopEndsIt) {
    ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    PrepareHvPhase();
    m_client.Set("REN");
    m_client.Set("MEAS:App HR");
    m_client.Set("RemoteToLocal");
    ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_HR);
    m_client.Set("MEAS:Start");
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "1\r\n");
    EXPECT_EQ(UiState(), 2);
    d.Advance(20'000);
    const ui::WindowId dialog = Ctl(kAppDialogs[APP_HR]);
    EXPECT_EQ(d.Text(d.Ctl(dialog, resources::kHRFrame.nElapsed)), L"00:00:20");
    EXPECT_EQ(d.Text(d.Ctl(dialog, hr_ids::kTemperature)).find(L"%s"), std::wstring::npos);
    m_client.Set("MEAS:Continue");
    m_client.FollowThroughMeasuring();
    // The instrument nulls its offsets after the run before it stands by.
    for (int t = 0; t < 20 && m_client.Ask("MEAS:State?\r\n") != "Standby\r\n"; ++t) {
        d.Advance(500);
    }
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:State?;MEAS:Error?\r\n", 3),
              "0\r\nStandby\r\nNoError\r\n");
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0].samples.size(), kPoints);

    // The next phase, so that no question about the stored series stops the start.
    SelectHeatRunHvPhase(d, 1);
    m_client.Set("MEAS:Start");
    m_client.Set("MEAS:Continue");
    ASSERT_TRUE(m_program.RunUntil([] { return theMeasDataHR->m_nUiState == 5; }, 120'000));
    m_client.Set("MEAS:Stop");
    ASSERT_TRUE(RunToTheEnd(60'000));
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:State?\r\n", 2), "0\r\nStandby\r\n");
    EXPECT_EQ(UiState(), 0);
}

// MEAS:Continue sent by a script with the start, in the same line, the moment Testing? says the
// run is open, or a second later: the measurement starts in the open run and takes every sample;
// none is taken before, none is left out, and the current stops after the last.
struct ContinueCase {
    const char* name;
    int64_t waitMs;
    bool withTheStart = false;
};

void PrintTo(const ContinueCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr ContinueCase kContinueCases[] = {
    {"WithTheStart", 0, true}, {"AtOnce", 0}, {"ASecondLater", 1000}};

class RemoteHeatRunContinue : public RemoteHeatRun,
                              public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(RemoteHeatRunContinue, TheMeasurementTakesEverySampleAndEnds) {
    constexpr uint16_t kFewPoints = 18;
    ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    SetTap(kNominalTap);
    PrepareHeatRunHvPhase(d, kInterval, kFewPoints);
    m_client.Set("REN");
    m_client.Set("MEAS:App HR");
    m_client.Set("RemoteToLocal");
    if (GetParam().withTheStart) {
        // Both requests wait for the user interface together, as when it is behind the remote
        // control: the Continue comes before anything the start set going.
        d.Do([this] {
            ui::WindowSystem& windows = m_program.Root().Windows();
            (void)windows.Broadcast(WM_REMOTE_MEAS_START);
            (void)windows.Broadcast(WM_REMOTE_MEAS_CONTINUE);
        });
    } else {
        ASSERT_TRUE(m_client.Send("MEAS:Start\r\n"));
    }
    int asked = 0;
    while (m_client.Ask("Testing?\r\n") != "1\r\n") {
        ASSERT_LT(++asked, 1000) << "the run opened";
    }
    if (GetParam().waitMs > 0) {
        d.Advance(GetParam().waitMs);
    }
    if (!GetParam().withTheStart) {
        ASSERT_TRUE(m_client.Send("MEAS:Continue\r\n"));
    }
    m_client.FollowThroughMeasuring();
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:Error?\r\n", 2), "0\r\nNoError\r\n");
    EXPECT_TRUE(d.Read<bool>([this] { return m_program.Root().Instrument().AreOutputsOff(); }));
    const std::string count = std::to_string(kFewPoints) + ",";
    double first = -1.0;
    for (int j = 1; j <= kFewPoints; ++j) {
        SCOPED_TRACE(j);
        const std::string answer = m_client.Ask("HR:DATA? HV,1," + std::to_string(j) + "\r\n");
        ASSERT_EQ(answer.rfind(count, 0), 0u) << answer;
        // count,elapsed,R,U,I,T; the temperature is "-" without a probe.
        std::vector<double> values;
        const std::string line = answer.substr(0, answer.find('\r'));
        for (size_t at = count.size(); at <= line.size() && values.size() < 4;) {
            const size_t end = std::min(line.find(',', at), line.size());
            const std::string field = line.substr(at, end - at);
            char* parsed = nullptr;
            values.push_back(std::strtod(field.c_str(), &parsed));
            ASSERT_NE(parsed, field.c_str()) << answer;
            at = end + 1;
        }
        ASSERT_EQ(values.size(), 4u) << answer;
        first = first < 0.0 ? values[0] : first;
        EXPECT_NEAR(values[3], 10.0, 0.05) << "the test current";
        // The current settles into the inductance for two minutes and more; from then on each
        // sample is the winding's, at the room's 20 °C.
        if (values[0] - first >= kSettledSeconds) {
            EXPECT_NEAR(values[1], 0.600, 0.600 * 0.002) << answer;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HeatRun, RemoteHeatRunContinue, ::testing::ValuesIn(kContinueCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A cooling curve of HV A-N stored at the nominal tap, and what the curve view makes of it: after
// a hand-over, whose definition has no tap changer, the series is drawn under its name; with the
// tap changer at another tap the view draws it not and names it below the graph.
struct StoredCurveCase {
    const char* name;
    bool handOver = false;
    int actualTap = kNominalTap;
    std::wstring legend;
    std::wstring notDrawn;
};

void PrintTo(const StoredCurveCase& c, std::ostream* out) {
    *out << c.name;
}

const StoredCurveCase kStoredCurveCases[] = {
    {"AtTheActualTap", false, kNominalTap, L"A-N", L""},
    {"AfterAHandOver", true, kNominalTap, L"HV/9/A-N", L""},
    {"AtAnotherTap", false, kNominalTap - 1, L"",
     L"Not drawn (the actual tap only, three a winding): HV/9/A-N"},
};

class HeatRunStoredCurve : public RemoteHeatRun,
                           public ::testing::WithParamInterface<StoredCurveCase> {};

TEST_P(HeatRunStoredCurve, IsDrawnOrNamed) {
    constexpr int kSamples = 6;
    // The graph's line below its title.
    constexpr int kNotDrawnLabel = 13;
    const StoredCurveCase& c = GetParam();
    ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    ChooseHeatRun();
    d.Do([] {
        CMeasDataHR& store = *theMeasDataHR;
        store.Reset();
        CHRSeries& series = store.GetRecord(0);
        series.nTime = 1709287200;
        series.nWinding = 0;
        series.nTap = kNominalTap;
        series.nPhase = 0;
        series.strName = L"HV/9/A-N";
        series.nInterval = kInterval;
        for (int j = 0; j < kSamples; ++j) {
            CHRSample& sample = series.aSamples.at(static_cast<size_t>(j));
            sample.nElapsed = kInterval * j;
            sample.nNumber = j + 1;
            sample.fCurrent = 10.0f;
            sample.fResistance = 0.6f - 0.001f * static_cast<float>(j);
        }
    });
    d.Broadcast(WM_NEW_TEST, 0);
    // A new test knows no actual tap.
    SetTap(c.actualTap);
    if (c.handOver) {
        m_client.Set("REN");
        m_client.Set("MEAS:App HR");
        m_client.Set("RemoteToLocal");
        m_client.Set("GTL");
        ASSERT_FALSE(d.Read<bool>([] { return theDutData->HasTapChanger(0); }));
    }
    d.Do([] { g_nViewMode = VIEW_CURVE; });
    d.Broadcast(WM_VIEW_MODE_CHANGED, 0, 0);
    const ui::WindowId graph = d.Ctl(Ctl(kAppDialogs[APP_HR]), hr_ids::kGraph);
    ASSERT_TRUE(d.Visible(graph));

    Shoot(std::string("heat-run-stored-curve-") + c.name);
    struct Seen {
        int points = 0;
        std::wstring legend;
        std::wstring notDrawn;
    };
    const Seen seen = d.Read<Seen>([&] {
        auto& g = static_cast<CQMGraph&>(*m_program.Root().Windows().Find(graph));
        return Seen{g.Curve(0).GetCount(), g.Label(0)->GetText(),
                    g.Label(kNotDrawnLabel)->GetText()};
    });
    EXPECT_EQ(seen.points, c.legend.empty() ? 0 : kSamples);
    EXPECT_EQ(seen.legend, c.legend);
    EXPECT_EQ(seen.notDrawn, c.notDrawn);
}

INSTANTIATE_TEST_SUITE_P(HeatRun, HeatRunStoredCurve, ::testing::ValuesIn(kStoredCurveCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace program_test
