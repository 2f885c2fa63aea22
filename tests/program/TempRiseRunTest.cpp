// The temperature rise in the whole program on the simulator's thermal model: a transformer
// heated by its supply, its probes placed on the oil and the winding, recorded from the Start key
// until its temperatures have stayed stable for the stable time, and handed over to the heat run;
// and the same run over the remote control.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "apps/resistance/AppRis.h"
#include "foundation/NoValue.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/MeasStatus.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataRis.h"
#include "testrecord/SetupData.h"
#include "testrecord/TestData.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/RemoteRunClient.h"
#include "tests/program/SavedTest.h"

namespace program_test {
namespace {

constexpr int kStartKey = 1;
constexpr int kViewKey = 6;
constexpr int kYes = 22801;
constexpr uint16_t kInterval = 60;
// 0.05 h: three minutes of stable temperatures end step 1.
constexpr float kStableHours = 0.05f;
constexpr float kThreshold = 1.0f;
constexpr int kOilGradient = 0;
constexpr int kWindingGradient = 3;

// Probe sockets 0..2 of the instrument as the simulator places them and the settings name them.
constexpr int kAmbientPosition = 1;
constexpr int kOilPosition = 2;
constexpr int kWindingPosition = 5;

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
                       s.afMean[MEAN_WINDING], s.afGradient[kOilGradient],
                       s.afGradient[kWindingGradient]});
    }
    return out;
}

class TempRise : public MainDlgTest {
protected:
    explicit TempRise(std::string_view scenario = HeatedScenario(), bool remote = false)
        : MainDlgTest(TestProgram::Options{.scenario = scenario, .remote = remote}) {}

    // The probes on the ambient, the oil and the winding; the oil and the winding checked.
    void PrepareRise() {
        d.Do([] {
            CSetupData& setup = *theSetupData;
            setup.SetTemperatureRiseInterval(kInterval);
            setup.SetStep1Time(kStableHours);
            setup.SetStep2Time(0.0f);
            setup.SetDeltaT(kThreshold);
            for (int k = 0; k < RIS_GRADIENTS; ++k) {
                setup.SetActTemp(k, k == kOilGradient || k == kWindingGradient ? 1 : 0);
            }
            setup.SetSensor(0, 0, {1, L"", kAmbientPosition});
            setup.SetSensor(0, 1, {1, L"", kOilPosition});
            setup.SetSensor(0, 2, {1, L"", kWindingPosition});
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
            d, [](CTestData& held) { return SamplesOf(held.GetMeasDataRis(), 0); });
    }
};

TEST_F(TempRise, AStableTransformerEndsStep1AfterTheStableTimeAndGoesToTheHeatRun) {
    PrepareRise();
    ChooseRise();
    d.Click(Key(kStartKey));
    ASSERT_NE(BoxText().find(L"Make sure"), std::wstring::npos);
    d.Answer(kYes);
    ASSERT_TRUE(IsBusy());
    ASSERT_TRUE(RunUntilStep(CAppRis::STEP_1_STABLE, 2 * kInterval * 1000));
    Shoot("trise-stable");
    ASSERT_TRUE(RunUntilStep(CAppRis::STEP_1_WAITING, 5 * kInterval * 1000));
    EXPECT_NE(BoxText().find(L"Cooling Curve"), std::wstring::npos);
    Shoot("trise-done");

    // Every sample reads the model's temperatures, and the gradients the stability test took
    // are the model's: a transformer in its steady state rises by nothing.
    const Steady model = SteadyState();
    const std::vector<RisSample> samples = Stored();
    ASSERT_GE(samples.size(), 4u);
    for (size_t j = 0; j < samples.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(samples[j].elapsed, static_cast<int>(j) * kInterval);
        EXPECT_NEAR(samples[j].ambient, model.ambient, 0.2);
        EXPECT_NEAR(samples[j].oil, model.topOil, 1.0);
        EXPECT_NEAR(samples[j].winding, model.winding, 1.0);
        if (j == 0) {
            EXPECT_FALSE(IsDefinedFloat(samples[j].windingGradient)) << "no gradient at first";
        } else {
            EXPECT_LE(std::fabs(samples[j].oilGradient), kThreshold);
            EXPECT_LE(std::fabs(samples[j].windingGradient), kThreshold);
        }
    }
    const int step1Count = d.Read<int>([] { return theMeasDataRis->GetRecord(0).nStep1Count; });
    EXPECT_EQ(step1Count, static_cast<int>(samples.size()));
    // Each sample was saved as it was taken.
    EXPECT_EQ(Saved().size(), samples.size());

    d.Answer(kYes);
    d.Click(Key(kViewKey));
    Shoot("trise-list");
    d.Click(Key(kViewKey));
    d.Click(Key(kStartKey));
    ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 2000));
    EXPECT_EQ(Step(), CAppRis::STEP_IDLE);
    EXPECT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_HR) << "the cooling curve is next";
}

// Over the remote control on a fresh data root with the program's own scenario, the probes
// plugged on the transformer at room temperature: started as the Start key starts it, followed
// to its end, ended with the Next action as key 1 offers it, and a second run stopped.
class RemoteTempRise : public TempRise {
protected:
    RemoteTempRise() : TempRise("ynd11_oltc", true) {}
    RemoteRunClient m_client{d};
};

TEST_F(RemoteTempRise, MeasStartRunsTheStepsAndMeasStopEndsARun) {
    m_program.Switch("probe.int.0=ambient");
    m_program.Switch("probe.int.1=oil");
    m_program.Switch("probe.int.2=winding");
    // The instrument reads its probes once a second.
    d.Advance(2000);
    ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    PrepareRise();
    m_client.Set("REN");
    m_client.Set("MEAS:App TRISE");
    m_client.Set("RemoteToLocal");
    ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_RIS);
    m_client.Set("MEAS:Start");
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "1\r\n");
    // The questions answer themselves in remote mode; MEAS:Start goes on once step 1 is done.
    std::vector<int> steps;
    for (int t = 0; t < 1200 && m_client.Ask("Testing?\r\n") == "1\r\n"; ++t) {
        const int step = Step();
        if (steps.empty() || steps.back() != step) {
            steps.push_back(step);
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
    EXPECT_GE(Stored().size(), 4u);

    // The data set is overwritten without a question standing in the way.
    m_client.Set("MEAS:Start");
    ASSERT_TRUE(RunUntilStep(CAppRis::STEP_1, 5000));
    m_client.Set("MEAS:Stop");
    ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 2000));
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "0\r\n");
    EXPECT_EQ(Step(), CAppRis::STEP_IDLE);
    EXPECT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_RIS) << "a stop goes nowhere";
}

}  // namespace
}  // namespace program_test
