// The temperature rise in the whole program on the simulator's thermal model: a transformer
// heated by its supply, its probes placed on the oil and the winding, recorded from the Start key
// until its temperatures have stayed stable for the stable time, and handed over to the heat run;
// and the same run over the remote control; and a cold transformer heated until stable, its
// heating switched off at the hand-over and its cooling curve recorded by the heat run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "apps/resistance/AppRis.h"
#include "apps/resistance/AppRisIds.h"
#include "foundation/NoValue.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/CoreCodes.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/TextCodec.h"
#include "resources/dialogs/AppFrames.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/MeasDataRis.h"
#include "testrecord/SetupData.h"
#include "testrecord/TestData.h"
#include "tests/program/HeatRunProgram.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/RemoteRunClient.h"
#include "tests/program/SavedTest.h"

namespace program_test {
namespace {

constexpr int kViewKey = 6;
// The heat run's second key.
constexpr int kStartMeasKey = 2;

// The heated transformer of the simulator's ynd11_oltc preset in its steady state: 204 kW of
// heating, 85 % of it into the windings, against its rated losses (the windings' I^2 R at rated
// power and 0.1 % of it in the core). The mean oil rises 45 K at the rated loss, the top oil
// 1.2 times the mean; the winding lies 20 K over the mean oil at its rated copper loss.
struct Steady {
    double ambient = 20.0;
    double meanOil = 0.0;
    double topOil = 0.0;
    double winding = 0.0;
};

Steady SteadyState() {
    constexpr double kRatedVa = 40e6;
    constexpr double kHeatingWatts = 204e3;
    const double hvAmps = kRatedVa / 3.0 / (110e3 / std::sqrt(3.0));
    const double lvAmps = kRatedVa / 3.0 / 21e3;
    const double copper = 3.0 * hvAmps * hvAmps * 0.600 + 3.0 * lvAmps * lvAmps * 0.070;
    const double iron = 0.001 * kRatedVa;
    Steady s;
    s.meanOil = s.ambient + kHeatingWatts / (copper + iron) * 45.0;
    s.topOil = s.ambient + 1.2 * (s.meanOil - s.ambient);
    s.winding = s.meanOil + 0.85 * kHeatingWatts / copper * 20.0;
    return s;
}

// The transformer has been heated for long: it starts in its steady state, the heating on.
const std::string& HeatedScenario() {
    static const std::string text = [] {
        const Steady s = SteadyState();
        return "preset=ynd11_oltc\nsim.noise=ideal\nthermal.heating_kw=204\nthermal.oil_c=" +
               std::to_string(s.meanOil) + "\nthermal.winding_c=" + std::to_string(s.winding) +
               "\nprobe.int.0=ambient\nprobe.int.1=oil\nprobe.int.2=winding\n";
    }();
    return text;
}

// The scenario ynd11_temp_rise: the same transformer and heating from cold, its oil settling
// with 15 minutes and its windings following the oil with 5.
constexpr double kOilTau = 900.0;
constexpr double kWindingTau = 300.0;

struct ModelTemperatures {
    double topOil = 0.0;
    double winding = 0.0;
};

// The model `seconds` after the heating came on: the mean oil a first-order lag towards its
// steady state, the winding one towards the oil plus its gradient.
ModelTemperatures ModelFromCold(double seconds) {
    const Steady s = SteadyState();
    const double oilRise = s.meanOil - s.ambient;
    const double gradient = s.winding - s.meanOil;
    const double oilTerm = -oilRise * kOilTau / (kOilTau - kWindingTau);
    const double windingTerm = -(oilRise + gradient) - oilTerm;
    const double meanOil = s.ambient + oilRise * (1.0 - std::exp(-seconds / kOilTau));
    return {s.ambient + 1.2 * (meanOil - s.ambient),
            s.winding + oilTerm * std::exp(-seconds / kOilTau) +
                windingTerm * std::exp(-seconds / kWindingTau)};
}

// The winding's temperature from the HV phase resistance at the nominal tap: 0.600 ohm at 20 °C,
// copper, as measured cold before the heating.
double WindingCelsius(double ohms) {
    constexpr double kCopper = 235.0;
    return ohms / 0.600 * (kCopper + 20.0) - kCopper;
}

// The winding and its oil cool into the room as two bodies in a row: the winding's rise over
// the room is the sum of two exponentials, its own and the oil's. Least squares over both time
// constants, searched on a logarithmic grid that narrows round the best pair, with the two
// amplitudes solved for each pair; the curve's rise at t = 0, the switch-off.
double ExtrapolatedRise(const std::vector<std::pair<double, double>>& rises) {
    struct Fit {
        double residual = std::numeric_limits<double>::infinity();
        double fast = 0.0;
        double slow = 0.0;
        double atZero = 0.0;
    };
    const auto fit = [&rises](double fast, double slow) {
        double s11 = 0.0, s12 = 0.0, s22 = 0.0, b1 = 0.0, b2 = 0.0;
        for (const auto& [t, rise] : rises) {
            const double e1 = std::exp(-t / fast);
            const double e2 = std::exp(-t / slow);
            s11 += e1 * e1;
            s12 += e1 * e2;
            s22 += e2 * e2;
            b1 += e1 * rise;
            b2 += e2 * rise;
        }
        Fit out{.fast = fast, .slow = slow};
        const double det = s11 * s22 - s12 * s12;
        if (!(det > 1e-12 * s11 * s22)) {
            return out;
        }
        const double a = (b1 * s22 - b2 * s12) / det;
        const double b = (s11 * b2 - s12 * b1) / det;
        out.residual = 0.0;
        for (const auto& [t, rise] : rises) {
            const double miss = rise - a * std::exp(-t / fast) - b * std::exp(-t / slow);
            out.residual += miss * miss;
        }
        out.atZero = a + b;
        return out;
    };
    constexpr int kSteps = 40;
    double span = std::log(100.0);
    Fit best = fit(300.0, 3000.0);
    for (int round = 0; round < 8; ++round) {
        const Fit centre = best;
        for (int i = 0; i < kSteps; ++i) {
            for (int k = 0; k < kSteps; ++k) {
                const double fast =
                    centre.fast * std::exp(span * (static_cast<double>(i) / (kSteps - 1) - 0.5));
                const double slow =
                    centre.slow * std::exp(span * (static_cast<double>(k) / (kSteps - 1) - 0.5));
                if (slow > 1.05 * fast) {
                    const Fit f = fit(fast, slow);
                    if (f.residual < best.residual) {
                        best = f;
                    }
                }
            }
        }
        span /= 4.0;
    }
    return best.atZero;
}

struct RisSample {
    int elapsed = 0;
    float ambient = 0.0f;
    float oil = 0.0f;
    float winding = 0.0f;
    float oilGradient = 0.0f;
    float windingGradient = 0.0f;
};

std::vector<RisSample> SamplesOf(const CMeasDataRis& store, int dataSet) {
    std::vector<RisSample> out;
    for (int j = 0; j < store.GetSampleCount(dataSet); ++j) {
        const CRisSample& s = store.GetSample(dataSet, j);
        out.push_back({s.nElapsed, s.afMean[MEAN_AMBIENT], s.afMean[MEAN_OIL],
                       s.afMean[MEAN_WINDING], s.afGradient[rise::kOilGradient],
                       s.afGradient[rise::kWindingGradient]});
    }
    return out;
}

class TempRise : public MainDlgTest {
protected:
    explicit TempRise(std::string_view scenario = HeatedScenario(), bool remote = false)
        : MainDlgTest(TestProgram::Options{.scenario = scenario, .remote = remote}) {}

    // The probes on the ambient, the oil and the winding; the oil and the winding checked.
    void PrepareRise(float stableHours = rise::kStableHours, float ratedHours = 0.0f) {
        d.Do([stableHours, ratedHours] {
            CSetupData& setup = *theSetupData;
            setup.SetTemperatureRiseInterval(rise::kInterval);
            setup.SetStep1Time(stableHours);
            setup.SetStep2Time(ratedHours);
            setup.SetDeltaT(rise::kThreshold);
            for (int k = 0; k < RIS_GRADIENTS; ++k) {
                setup.SetActTemp(k, k == rise::kOilGradient || k == rise::kWindingGradient ? 1 : 0);
            }
            setup.SetSensor(0, 0, {1, L"", rise::kAmbientPosition});
            setup.SetSensor(0, 1, {1, L"", rise::kOilPosition});
            setup.SetSensor(0, 2, {1, L"", rise::kWindingPosition});
        });
        d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    }
    void ChooseRise() {
        d.Broadcast(WM_SELECT_APP, APP_RIS, 0);
        ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_RIS);
    }
    int Step() {
        return d.Read<int>([] { return theMeasDataRis->m_nStepState; });
    }
    bool RunUntilStep(int step, int64_t limitMs) {
        return m_program.RunUntil([step] { return theMeasDataRis->m_nStepState == step; }, limitMs,
                                  1000);
    }
    std::vector<RisSample> Stored() {
        return d.Read<std::vector<RisSample>>([] { return SamplesOf(*theMeasDataRis, 0); });
    }
    std::vector<RisSample> Saved() {
        return ReadAutoSavedTest<std::vector<RisSample>>(
            d, [](CTestData& held) { return SamplesOf(held.GetMeasData<APP_RIS>(), 0); });
    }
};

TEST_F(TempRise, AStableTransformerEndsStep1AfterTheStableTimeAndGoesToTheHeatRun) {
    PrepareRise();
    ChooseRise();
    d.Click(Key(kStartKey));
    ASSERT_NE(BoxText().find(L"Make sure"), std::wstring::npos);
    d.Answer(msg_dlg_ids::kButton1);
    ASSERT_TRUE(IsBusy());
    ASSERT_TRUE(RunUntilStep(CAppRis::STEP_1_STABLE, 2 * rise::kInterval * 1000));
    Shoot("trise-stable");
    // The stable time from the first stable sample, and an interval to spare.
    const auto stableMs = static_cast<int64_t>(rise::kStableHours * 3600.0f) * 1000;
    ASSERT_TRUE(RunUntilStep(CAppRis::STEP_1_WAITING, stableMs + 2 * rise::kInterval * 1000));
    EXPECT_NE(BoxText().find(L"Cooling Curve"), std::wstring::npos);
    Shoot("trise-done");

    // Every sample reads the model's temperatures, and the gradients the stability test took
    // are the model's: a transformer in its steady state rises by nothing.
    const Steady model = SteadyState();
    const std::vector<RisSample> samples = Stored();
    ASSERT_GE(samples.size(), 4u);
    for (size_t j = 0; j < samples.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(samples[j].elapsed, static_cast<int>(j) * rise::kInterval);
        EXPECT_NEAR(samples[j].ambient, model.ambient, 0.2);
        EXPECT_NEAR(samples[j].oil, model.topOil, 1.0);
        EXPECT_NEAR(samples[j].winding, model.winding, 1.0);
        if (j == 0) {
            EXPECT_FALSE(IsDefinedFloat(samples[j].windingGradient)) << "no gradient at first";
        } else {
            EXPECT_LE(std::fabs(samples[j].oilGradient), rise::kThreshold);
            EXPECT_LE(std::fabs(samples[j].windingGradient), rise::kThreshold);
        }
    }
    const int step1Count = d.Read<int>([] { return theMeasDataRis->GetRecord(0).nStep1Count; });
    EXPECT_EQ(step1Count, static_cast<int>(samples.size()));
    // Each sample was saved as it was taken.
    EXPECT_EQ(Saved().size(), samples.size());

    d.Answer(msg_dlg_ids::kButton1);
    d.Click(Key(kViewKey));
    Shoot("trise-list");
    d.Click(Key(kViewKey));
    d.Click(Key(kStartKey));
    ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 2000));
    EXPECT_EQ(Step(), CAppRis::STEP_IDLE);
    EXPECT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_HR) << "the cooling curve is next";
}

// A cold transformer heated with its total losses until stable (the oil and the winding
// checked), then held at rated current for step 2; at the hand-over the heating is switched off
// and the heat run records the HV winding's cooling curve, from which the winding's temperature
// at the switch-off is extrapolated, as the test's evaluation does with the stored series.
class TempRiseFromCold : public TempRise {
protected:
    TempRiseFromCold() : TempRise(TESTSET_SCENARIO_DIR "/ynd11_temp_rise.scn") {}

    static constexpr float kStableHoursCold = 0.25f;
    static constexpr float kRatedHours = 0.1f;
    static constexpr int kNominalTap = 8;
    static constexpr uint16_t kCoolingInterval = 15;
    static constexpr uint16_t kCoolingPoints = 60;
    // The test current settles into the winding's inductance for two minutes or more.
    static constexpr int kSettledSeconds = 150;

    double SecondsNow() { return static_cast<double>(m_program.Clock().Tick32()) / 1000.0; }

    // The model's gradient of a channel by the rule of the stored samples: its rise since the
    // earliest sample at most an hour older, per hour (scaled while the data set is younger).
    static double ModelGradient(const std::vector<RisSample>& samples, size_t j, double runStart,
                                double ModelTemperatures::*channel) {
        size_t ref = 0;
        while (samples[j].elapsed - samples[ref].elapsed > 3600) {
            ++ref;
        }
        const double t = samples[j].elapsed;
        const double rise = ModelFromCold(runStart + t).*channel -
                            ModelFromCold(runStart + samples[ref].elapsed).*channel;
        return t < 3601.0 ? rise * 3600.0 / t : rise;
    }
};

TEST_F(TempRiseFromCold, HeatsUntilStableAndTheCoolingCurveGivesTheSwitchOffTemperature) {
    // The heating came on with the program, at the clock's start.
    PrepareRise(kStableHoursCold, kRatedHours);
    ChooseRise();
    d.Click(Key(kStartKey));
    ASSERT_NE(BoxText().find(L"Make sure"), std::wstring::npos);
    d.Answer(msg_dlg_ids::kButton1);
    const double runStart = SecondsNow();
    ASSERT_TRUE(RunUntilStep(CAppRis::STEP_1_STABLE, 5 * 3600 * 1000));
    const double stableAt = SecondsNow();
    const std::vector<RisSample> samples = Stored();
    ASSERT_GE(samples.size(), 61u) << "no stable gradient inside the first hour";

    // The stored temperatures and gradients are the model's, and step 1 turned stable at the
    // sample where the model's gradients of both checked channels fell to the threshold: a
    // sample early or late only where the model's gradient lies within the probes' resolution
    // of it. The instrument reads its probes once a second, which at the steep start of the
    // heating moves a gradient by up to a per cent.
    constexpr double kTemperatureTolerance = 0.2;
    constexpr double kGradientTolerance = 0.1;
    constexpr double kGradientShare = 0.01;
    std::vector<double> modelWorst(samples.size(), 0.0);
    for (size_t j = 1; j < samples.size(); ++j) {
        SCOPED_TRACE(j);
        const ModelTemperatures model = ModelFromCold(runStart + samples[j].elapsed);
        EXPECT_NEAR(samples[j].oil, model.topOil, kTemperatureTolerance);
        EXPECT_NEAR(samples[j].winding, model.winding, kTemperatureTolerance);
        const double oil = ModelGradient(samples, j, runStart, &ModelTemperatures::topOil);
        const double winding = ModelGradient(samples, j, runStart, &ModelTemperatures::winding);
        EXPECT_NEAR(samples[j].oilGradient, oil,
                    kGradientTolerance + kGradientShare * std::fabs(oil));
        EXPECT_NEAR(samples[j].windingGradient, winding,
                    kGradientTolerance + kGradientShare * std::fabs(winding));
        modelWorst[j] = std::max(std::fabs(oil), std::fabs(winding));
    }
    const size_t found = samples.size() - 1;
    EXPECT_LE(modelWorst[found], rise::kThreshold + kGradientTolerance);
    EXPECT_GT(modelWorst[found - 1], rise::kThreshold - kGradientTolerance);

    // The model keeps falling towards its steady state: stable until the stable time is over.
    bool fellBack = false;
    ASSERT_TRUE(m_program.RunUntil(
        [&fellBack] {
            fellBack = fellBack || theMeasDataRis->m_nStepState == CAppRis::STEP_1;
            return theMeasDataRis->m_nStepState == CAppRis::STEP_1_WAITING;
        },
        2 * 3600 * 1000, 1000));
    EXPECT_FALSE(fellBack);
    EXPECT_NEAR(SecondsNow() - stableAt, kStableHoursCold * 3600.0, 2.0);
    EXPECT_NE(BoxText().find(L"rated current"), std::wstring::npos);
    d.Answer(msg_dlg_ids::kButton1);
    d.Click(Key(kStartKey));
    EXPECT_EQ(Step(), CAppRis::STEP_2);
    ASSERT_TRUE(RunUntilStep(CAppRis::STEP_2_WAITING, 3600 * 1000));
    EXPECT_NE(BoxText().find(L"Cooling Curve"), std::wstring::npos);
    Shoot("trise-cold-done");
    d.Answer(msg_dlg_ids::kButton1);
    d.Click(Key(kStartKey));
    ASSERT_TRUE(m_program.RunUntil([] { return g_nActiveApp == APP_HR; }, 2000));

    // The engineer switches the heating off and starts the heat run's timer at once, then
    // connects the test set and starts the measurement.
    const float probeAtSwitchOff =
        d.Read<float>([] { return theMeasDataRis->GetPendingMeans()[MEAN_WINDING]; });
    m_program.Switch("heating_kw=0");
    const double switchOff = SecondsNow();
    const double modelAtSwitchOff = ModelFromCold(switchOff).winding;
    EXPECT_NEAR(probeAtSwitchOff, modelAtSwitchOff, kTemperatureTolerance);
    SetTap(kNominalTap);
    PrepareHeatRunHvPhase(d, kCoolingInterval, kCoolingPoints);
    d.Click(Key(kStartKey));
    ASSERT_TRUE(IsBusy()) << "the heat run's timer runs";
    const double sinceSwitchOff = SecondsNow() - switchOff;
    d.Advance(30'000);
    d.Click(Key(kStartMeasKey));
    ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 3600 * 1000, 1000));

    const std::vector<std::pair<int, float>> cooling =
        d.Read<std::vector<std::pair<int, float>>>([] {
            std::vector<std::pair<int, float>> out;
            for (int j = 0; theMeasDataHR->GetCount() == 1 && j < theMeasDataHR->GetSampleCount(0);
                 ++j) {
                const CHRSample& sample = theMeasDataHR->GetSample(0, j);
                out.emplace_back(sample.nElapsed, sample.fResistance);
            }
            return out;
        });
    ASSERT_EQ(cooling.size(), kCoolingPoints);
    const double ambient = samples.back().ambient;
    std::vector<std::pair<double, double>> rises;
    for (const auto& [elapsed, ohms] : cooling) {
        if (elapsed - cooling.front().first >= kSettledSeconds) {
            rises.emplace_back(sinceSwitchOff + elapsed, WindingCelsius(ohms) - ambient);
        }
    }
    ASSERT_GE(rises.size(), 40u);
    const double extrapolated = ambient + ExtrapolatedRise(rises);
    EXPECT_NEAR(extrapolated, modelAtSwitchOff, 1.0);
    RecordProperty("stable_after_seconds", samples.back().elapsed);
    RecordProperty("switch_off_model_celsius", std::to_string(modelAtSwitchOff));
    RecordProperty("switch_off_extrapolated_celsius", std::to_string(extrapolated));
}

// Over the remote control on a fresh data root with the program's own scenario, the probes
// plugged on the transformer at room temperature: the client names the probes and sets the run
// in the copy, which RemoteToLocal applies; the run is started as the Start key starts it,
// followed to its end with the live readings the screen shows, ended with the Next action as
// key 1 offers it, and a second run stopped.
class RemoteTempRise : public TempRise {
protected:
    RemoteTempRise() : TempRise("ynd11_oltc", true) {}
    RemoteRunClient m_client{d};

    // The number a value label or a reply begins with; NaN for a missing value.
    static double Number(const std::wstring& text) {
        wchar_t* end = nullptr;
        const double value = std::wcstod(text.c_str(), &end);
        return end == text.c_str() ? std::nan("") : value;
    }
    // The probes plugged, the run set over the remote control and applied.
    void SetUpRun(const std::string& stableHours) {
        m_program.Switch("probe.int.0=ambient");
        m_program.Switch("probe.int.1=oil");
        m_program.Switch("probe.int.2=winding");
        // The instrument reads its probes once a second.
        d.Advance(2000);
        ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
        m_client.Set("REN");
        m_client.Set(
            "TEMP:SET:Sensor 0,1,1,Amb;TEMP:SET:Sensor 0,2,1,Oil;TEMP:SET:Sensor 0,3,1,Wdg");
        m_client.Set("TRISE:SET:Interval 60;TRISE:SET:Time:Stable " + stableHours +
                     ";TRISE:SET:Time:IRated 0");
        m_client.Set("TRISE:SET:StableThreshold 1;TRISE:SET:StableTemp:Use 1,0,0,1,0,0");
        m_client.Set("MEAS:App TRISE");
        m_client.Set("RemoteToLocal");
        ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_RIS);
    }
    // The screen's labels and the live reply TRISE:MEAS:TCalc? give the same temperatures and
    // gradients, each to the screen's one decimal.
    void ExpectScreenReadings(const std::string& reply) {
        SCOPED_TRACE(reply);
        std::vector<std::wstring> fields(1);
        for (char c : reply.substr(0, reply.find('\r'))) {
            if (c == ',') {
                fields.emplace_back();
            } else {
                fields.back() += static_cast<wchar_t>(c);
            }
        }
        ASSERT_EQ(fields.size(), static_cast<size_t>(POSITION_MEANS + RIS_GRADIENTS));
        const ui::WindowId dialog = Ctl(kAppDialogs[APP_RIS]);
        struct Reading {
            int field;
            int label;
        };
        // Ambient, Oil and Winding with the gradients of Oil and Winding.
        constexpr Reading kShown[] = {
            {MEAN_AMBIENT, ris_ids::kValues[MEAN_AMBIENT]},
            {MEAN_OIL, ris_ids::kValues[MEAN_OIL]},
            {MEAN_WINDING, ris_ids::kValues[MEAN_WINDING]},
            {POSITION_MEANS + rise::kOilGradient, ris_ids::kGradients[rise::kOilGradient]},
            {POSITION_MEANS + rise::kWindingGradient, ris_ids::kGradients[rise::kWindingGradient]}};
        for (const Reading& r : kShown) {
            const std::wstring screen = d.Text(d.Ctl(dialog, r.label));
            const double remote = Number(fields[r.field]);
            if (std::isnan(remote)) {
                EXPECT_EQ(fields[r.field], L"-") << r.label;
                EXPECT_TRUE(std::isnan(Number(screen))) << r.label;
            } else {
                EXPECT_NEAR(Number(screen), remote, 0.051) << r.label;
            }
        }
    }
};

TEST_F(RemoteTempRise, MeasStartRunsTheStepsAndMeasStopEndsARun) {
    SetUpRun("0.1");
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_EQ(d.Read<float>([] { return theSetupData->GetStep1Time(); }), 0.1f);
    m_client.Set("MEAS:Start");
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "1\r\n");
    // The questions answer themselves in remote mode; MEAS:Start goes on once step 1 is done.
    // The state the client reads is the one the screen names.
    struct StateText {
        int step;
        const char* name;
        const wchar_t* text;
    };
    // The next poll takes the first sample and enters step 1 before the screen shows it.
    constexpr StateText kStates[] = {{CAppRis::STEP_1_INIT, "Step1Init", nullptr},
                                     {CAppRis::STEP_1, "Step1", L"Measuring"},
                                     {CAppRis::STEP_1_STABLE, "Step1Stable", L"Stable, Timer ON"},
                                     {CAppRis::STEP_1_WAITING, "Step1Waiting", L"DONE"}};
    const ui::WindowId dialog = Ctl(kAppDialogs[APP_RIS]);
    std::vector<int> steps;
    for (int t = 0; t < 1200 && m_client.Ask("Testing?\r\n") == "1\r\n"; ++t) {
        const int step = Step();
        if (steps.empty() || steps.back() != step) {
            steps.push_back(step);
            for (const StateText& state : kStates) {
                if (state.step == step) {
                    EXPECT_EQ(m_client.Ask("TRISE:MEAS:State?\r\n"),
                              std::string(state.name) + "\r\n");
                    EXPECT_TRUE(
                        state.text == nullptr ||
                        d.Text(d.Ctl(dialog, resources::kRisFrame.nState)).find(state.text) !=
                            std::wstring::npos)
                        << state.name;
                }
            }
        }
        // Every ten seconds, once the screen has shown the run's first values.
        if (t % 20 == 19) {
            ExpectScreenReadings(m_client.Ask("TRISE:MEAS:TCalc?\r\n"));
        }
        if (step == CAppRis::STEP_1_WAITING) {
            m_client.Set("MEAS:Start");
        }
        d.Advance(500);
    }
    EXPECT_EQ(steps, (std::vector<int>{CAppRis::STEP_1_INIT, CAppRis::STEP_1,
                                       CAppRis::STEP_1_STABLE, CAppRis::STEP_1_WAITING}));
    EXPECT_EQ(Step(), CAppRis::STEP_IDLE);
    // The instrument nulls its offsets now and then while it stands by.
    for (int t = 0; t < 20 && m_client.Ask("MEAS:State?\r\n") != "Standby\r\n"; ++t) {
        d.Advance(500);
    }
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:State?;MEAS:Error?\r\n", 3),
              "0\r\nStandby\r\nNoError\r\n");
    const std::vector<RisSample> recorded = Stored();
    EXPECT_GE(recorded.size(), 4u);

    // A start over the recorded data set would delete its results behind the client's back:
    // it is refused, and the client is told.
    std::wstring log;
    d.Do([&log] {
        theMeasSystem->SetDebugTextSink([&log](const std::wstring& text, bool) { log += text; });
    });
    m_client.Set("MEAS:Start");
    d.Advance(2000);
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:Error?\r\n", 2), "0\r\nUnknownError\r\n");
    EXPECT_EQ(Stored().size(), recorded.size());
    EXPECT_EQ(Stored().front().elapsed, recorded.front().elapsed);
    const std::wstring lines = d.Read<std::wstring>([&log] { return log; });
    EXPECT_NE(lines.find(L"remote: MEAS:Start not taken, data set 1 contains results"),
              std::wstring::npos)
        << plat::EncodeUtf8(lines);
    d.Do([] { theMeasSystem->SetDebugTextSink({}); });

    // An empty data set takes the next run.
    m_client.Set("TRISE:SET:Test 2;RemoteToLocal");
    m_client.Set("MEAS:Start");
    ASSERT_TRUE(RunUntilStep(CAppRis::STEP_1, 5000));
    EXPECT_EQ(d.Read<int>([] { return theMeasDataRis->m_nDataSet; }), 1);
    EXPECT_EQ(Stored().size(), recorded.size());
    m_client.Set("MEAS:Stop");
    ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 2000));
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "0\r\n");
    EXPECT_EQ(Step(), CAppRis::STEP_IDLE);
    EXPECT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_RIS) << "a stop goes nowhere";
}

// The Next action over the remote control (MEAS:Start while key 1 goes on with the run) at the
// moments a script sends it: at once after the start, while the run still opens; during the
// first step; at once after the resumed run of a data set the lock broke; and in the
// moment between the end of step 1 and its message. Each time the step goes on, and the count
// of step 1 is in the test the automatic save wrote.
enum class NextWhen { AtOnceAfterStart, DuringTheFirstStep, AfterAFault, BeforeTheStepMessage };

struct NextCase {
    const char* name;
    NextWhen when;
    // Step 1's stable time in hours; the second sample is stable, as the transformer is.
    const char* stableHours;
    // The step the Next leads to.
    int step;
};

void PrintTo(const NextCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr NextCase kNextCases[] = {
    {"AtOnceAfterStart", NextWhen::AtOnceAfterStart, "1", CAppRis::STEP_1_WAITING},
    {"DuringTheFirstStep", NextWhen::DuringTheFirstStep, "1", CAppRis::STEP_1_WAITING},
    {"AfterAFault", NextWhen::AfterAFault, "1", CAppRis::STEP_1_WAITING},
    {"BeforeTheStepMessage", NextWhen::BeforeTheStepMessage, "0.1", CAppRis::STEP_IDLE},
};

// A run set over the remote control.
class RemoteTempRiseRun : public RemoteTempRise {
protected:
    // A start (MEAS:Start, or MEAS:Continue that resumes) sent as a script sends it, and the
    // first Testing? that answers 1.
    void StartAndWaitForTesting(const std::string& start = "MEAS:Start") {
        ASSERT_TRUE(m_client.Send(start + "\r\n"));
        int asked = 0;
        while (m_client.Ask("Testing?\r\n") != "1\r\n") {
            ASSERT_LT(++asked, 1000) << "the run opened";
        }
    }
    int SavedStep1Count() {
        return ReadAutoSavedTest<int>(d, [](CTestData& held) {
            return held.GetMeasData<APP_RIS>().GetRecord(0).nStep1Count;
        });
    }
};

class RemoteTempRiseNext : public RemoteTempRiseRun,
                           public ::testing::WithParamInterface<NextCase> {};

TEST_P(RemoteTempRiseNext, TheStepGoesOnAndItsCountIsSaved) {
    const NextCase& c = GetParam();
    SetUpRun(c.stableHours);
    if (c.when == NextWhen::AfterAFault) {
        // The lock ends the first run; the script resumes its data set once the lock has gone.
        StartAndWaitForTesting();
        ASSERT_TRUE(RunUntilStep(CAppRis::STEP_1, 5000));
        m_program.Switch("interlock=open");
        ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 5000));
        m_program.Switch("interlock=closed");
        d.Advance(5000);
    }
    StartAndWaitForTesting(c.when == NextWhen::AfterAFault ? "MEAS:Continue" : "MEAS:Start");
    switch (c.when) {
        case NextWhen::AtOnceAfterStart:
        case NextWhen::AfterAFault:
            break;
        case NextWhen::DuringTheFirstStep:
            ASSERT_TRUE(RunUntilStep(CAppRis::STEP_1, 5000));
            d.Advance(30'000);
            ASSERT_EQ(Step(), CAppRis::STEP_1);
            break;
        case NextWhen::BeforeTheStepMessage:
            // Step 1 ends in a poll; its message shows at the next one.
            ASSERT_TRUE(m_program.RunUntil(
                [] { return theMeasDataRis->m_nStepState == CAppRis::STEP_1_WAITING; }, 900'000,
                50));
            break;
    }
    ASSERT_TRUE(m_client.Send("MEAS:Start\r\n"));
    EXPECT_TRUE(
        m_program.RunUntil([&c] { return theMeasDataRis->m_nStepState == c.step; }, 5000, 100))
        << "the step is " << Step();
    const int count = d.Read<int>([] { return theMeasDataRis->GetRecord(0).nStep1Count; });
    EXPECT_GE(count, 1);
    EXPECT_EQ(SavedStep1Count(), count);
}

INSTANTIATE_TEST_SUITE_P(TempRise, RemoteTempRiseNext, ::testing::ValuesIn(kNextCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The instrument locks while a temperature rise runs: the run ends with the lock's word, as every
// run of the instrument does, and keeps the samples it took; once the lock has gone the client
// resumes it. A lock that comes and goes between two polls of the run ends it too.
struct LockCase {
    const char* name;
    // The simulator's switches that lock the instrument and free it again; a lock that comes
    // and goes lasts `lastsMs`, else it lasts until the run has ended.
    const char* on;
    const char* off;
    int64_t lastsMs;
    // MEAS:Error?, and the lock as the application's alarm label names it.
    const char* error;
    const wchar_t* lock;
};

void PrintTo(const LockCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr const wchar_t* kInterlockText = L"System Locked: Interlock / Emergency Button";

constexpr LockCase kLockCases[] = {
    {"InterlockOpened", "interlock=open", "interlock=closed", 0, "Interlock\r\n", kInterlockText},
    {"EmergencyButton", "emergency=pressed", "emergency=released", 0, "Interlock\r\n",
     kInterlockText},
    {"Watchdog", "fault.watchdog=on", "fault.watchdog=off", 0, "Interlock\r\n",
     L"System Locked: WatchDog"},
    {"OverTemperature", "fault.overtemp=on", "fault.overtemp=off", 0, "OverTemperature\r\n",
     L"System Locked: CoolerOTP"},
    {"SupplyFail", "fault.supply_fail=on", "fault.supply_fail=off", 0, "HardwareFail\r\n",
     L"System Locked: SupplyFail"},
    {"InterlockBetweenTwoPolls", "interlock=open", "interlock=closed", 40, "Interlock\r\n",
     kInterlockText},
};

class RemoteTempRiseLock : public RemoteTempRise, public ::testing::WithParamInterface<LockCase> {};

TEST_P(RemoteTempRiseLock, EndsTheRunWithTheLocksWordAndKeepsItsSamples) {
    const LockCase& c = GetParam();
    SetUpRun("1");
    m_client.Set("MEAS:Start");
    ASSERT_TRUE(RunUntilStep(CAppRis::STEP_1, 5000));
    d.Advance(130'000);
    const size_t taken = Stored().size();
    ASSERT_GE(taken, 3u);

    m_program.Switch(c.on);
    if (c.lastsMs > 0) {
        d.Advance(c.lastsMs);
        m_program.Switch(c.off);
    }
    ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 5000, 100))
        << "the step is " << Step();
    EXPECT_EQ(Step(), CAppRis::STEP_IDLE);
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:Error?\r\n", 2), std::string("0\r\n") + c.error);
    if (c.lastsMs == 0) {
        EXPECT_EQ(m_client.Ask("MEAS:State?\r\n"), "Interlock\r\n");
    }
    const ui::WindowId alarm = d.Ctl(Ctl(kAppDialogs[APP_RIS]), resources::kRisFrame.nAlarm);
    EXPECT_TRUE(d.Visible(alarm));
    EXPECT_EQ(d.Text(alarm), c.lock);
    EXPECT_EQ(Stored().size(), taken);
    Shoot(std::string("trise-lock-") + c.name);

    if (c.lastsMs == 0) {
        m_program.Switch(c.off);
    }
    ASSERT_TRUE(m_program.RunUntil(
        [] { return theMeasSystem->GetCore().GetStatus() == CCoreCodes::STATUS_STANDBY; }, 60'000))
        << "the lock has gone";
    EXPECT_EQ(m_client.Ask("MEAS:Error?\r\n"), c.error);
    m_client.Set("MEAS:Continue");
    ASSERT_TRUE(RunUntilStep(CAppRis::STEP_1, 5000));
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:Error?\r\n", 2), "1\r\nNoError\r\n");
    EXPECT_EQ(Stored().size(), taken + 1) << "the run goes on with the data set";
}

INSTANTIATE_TEST_SUITE_P(TempRise, RemoteTempRiseLock, ::testing::ValuesIn(kLockCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A start refused over a recorded data set names no lock that has gone: the instrument locked
// while another application followed it, and had stood by for long when the refused start came.
TEST_F(RemoteTempRiseRun, ARefusedStartNamesNoLockThatHasGone) {
    SetUpRun("1");
    m_client.Set("MEAS:Start");
    ASSERT_TRUE(RunUntilStep(CAppRis::STEP_1, 5000));
    m_client.Set("MEAS:Stop");
    ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 5000));
    m_client.Set("MEAS:App RES;RemoteToLocal");
    m_program.Switch("interlock=open");
    d.Advance(2000);
    m_client.Set("MEAS:App TRISE;RemoteToLocal");
    ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_RIS);
    m_program.Switch("interlock=closed");
    ASSERT_TRUE(m_program.RunUntil(
        [] { return theMeasSystem->GetCore().GetStatus() == CCoreCodes::STATUS_STANDBY; }, 60'000));
    m_client.Set("MEAS:Start");
    d.Advance(2000);
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:Error?\r\n", 2), "0\r\nUnknownError\r\n");
}

// MEAS:Continue sent with the start waits for the run to open; then no key offers it (the data
// set is being recorded, there is nothing to resume), and the event log names it. The run goes
// on.
TEST_F(RemoteTempRiseRun, ARequestNoKeyOffersIsNamedInTheEventLog) {
    SetUpRun("1");
    std::wstring log;
    d.Do([&log] {
        theMeasSystem->SetDebugTextSink([&log](const std::wstring& text, bool) { log += text; });
    });
    ASSERT_TRUE(m_client.Send("MEAS:Start;MEAS:Continue\r\n"));
    ASSERT_TRUE(RunUntilStep(CAppRis::STEP_1, 5000));
    // The main dialog hands the event log on once a second.
    d.Advance(2000);
    const std::wstring lines = d.Read<std::wstring>([&log] { return log; });
    EXPECT_NE(lines.find(L"remote: MEAS:Continue not taken, no key offers it now"),
              std::wstring::npos)
        << plat::EncodeUtf8(lines);
    EXPECT_EQ(Step(), CAppRis::STEP_1);
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "1\r\n");
    d.Do([] { theMeasSystem->SetDebugTextSink({}); });
}

}  // namespace
}  // namespace program_test
