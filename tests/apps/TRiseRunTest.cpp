// The temperature rise run over probe temperatures the test sets: the start's questions, when
// samples are taken, how step 1 becomes stable and done, step 2, the operator's actions, the
// full data set and the end of the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "apps/resistance/AppRis.h"
#include "apps/resistance/AppRisIds.h"
#include "foundation/DateTimeText.h"
#include "foundation/NoValue.h"
#include "foundation/ui/MsgDlgIds.h"
#include "instrument/meas/MeasStatus.h"
#include "resources/dialogs/AppFrames.h"
#include "testrecord/MeasDataRis.h"
#include "testrecord/SetupData.h"
#include "tests/apps/AppRig.h"

namespace apps_test {
namespace {

// The mark of gradient 3, the winding's.
constexpr int kWindingMark = ris_ids::kMarks[3];
constexpr int kPollMs = 200;

// Probe channels of group 0 and the positions they are put at.
constexpr int kAmbientProbe = 0;
constexpr int kWindingProbe = 1;
constexpr int kOilProbe = 2;
constexpr int kWindingGradient = 3;

constexpr uint16_t kInterval = 60;
// 0.05 h: three minutes of stable temperatures end step 1.
constexpr float kStableHours = 0.05f;
constexpr int kStableSeconds = 180;

class TRiseRun : public AppRig {
protected:
    void SetUp() override {
        MakeDialogs();
        Select(APP_RIS);
        m_temps.fill(NO_VALUE_FLOAT);
        m_temps[kAmbientProbe] = 20.0f;
        m_temps[kWindingProbe] = 60.0f;
        m_temps[kOilProbe] = 50.0f;
        driver.Do([this] {
            CSetupData& setup = *theSetupData;
            setup.SetTemperatureRiseInterval(kInterval);
            setup.SetStep1Time(kStableHours);
            setup.SetStep2Time(0.0f);
            setup.SetDeltaT(1.0f);
            for (int k = 0; k < RIS_GRADIENTS; ++k) {
                setup.SetActTemp(k, k == kWindingGradient ? 1 : 0);
            }
            setup.SetSensor(0, kAmbientProbe, {1, L"", 1});
            setup.SetSensor(0, kWindingProbe, {1, L"", 5});
            setup.SetSensor(0, kOilProbe, {1, L"", 2});
            App().SetAutoSave([this] { return ++saves > 0; });
            App().SetProbeReader([this](ProbeValues& values) { values = m_temps; });
        });
        driver.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    }
    CAppRis& App() { return static_cast<CAppRis&>(dialogs->ByApp(APP_RIS)); }
    int State() {
        return driver.Read<int>([this] { return App().GetUiState(); });
    }
    void SetTemp(int probe, float celsius) {
        driver.Do([this, probe, celsius] { m_temps.at(static_cast<size_t>(probe)) = celsius; });
    }
    // The busy flag as the main dialog's Start sets it; the check list accepted.
    void Start() {
        SetBusy(true);
        driver.Answer(msg_dlg_ids::kButton1);
    }
    // Up to the poll that takes the first sample: the run is in step 1.
    void StartToStep1() {
        Start();
        driver.Advance(kPollMs);
        ASSERT_EQ(State(), CAppRis::STEP_1);
    }
    // The polls of `seconds` and the one after, which takes a sample due at their end.
    void Run(int seconds) { driver.Advance(int64_t{seconds} * 1000 + kPollMs); }
    [[nodiscard]] std::vector<int> SampleTimes(int dataSet = 0) {
        return driver.Read<std::vector<int>>([dataSet] {
            std::vector<int> times;
            const CMeasDataRis& store = *theMeasDataRis;
            for (int j = 0; j < store.GetSampleCount(dataSet); ++j) {
                times.push_back(store.GetSample(dataSet, j).nElapsed);
            }
            return times;
        });
    }
    [[nodiscard]] std::wstring ModalText() {
        return driver.Text(driver.Ctl(driver.Modal(), 22803));
    }
    [[nodiscard]] bool HasModal() { return driver.FindTop(msg_dlg_ids::kDialog) != ui::WindowId{}; }

    ProbeValues m_temps{};
    int saves = 0;
};

TEST_F(TRiseRun, SamplesAreTakenEveryIntervalFromTheStartAndSavedEachTime) {
    StartToStep1();
    for (int k = 0; k < 3; ++k) {
        Run(kInterval);
    }
    EXPECT_EQ(SampleTimes(), (std::vector<int>{0, 60, 120, 180}));
    EXPECT_EQ(driver.Read<int>([this] { return saves; }), 4);
    const CRisDataSet set = driver.Read<CRisDataSet>([] { return theMeasDataRis->GetRecord(0); });
    EXPECT_EQ(set.nInterval, kInterval);
    EXPECT_NE(set.nStartTime, 0);
}

TEST_F(TRiseRun, TheRunningBannerBlinksOnceASecond) {
    StartToStep1();
    Run(4);
    const std::vector<Seen> banner = Broadcasts(WM_TEMP_MEAS_RUNNING);
    ASSERT_GE(banner.size(), 4u);
    // From the poll that began the data set on.
    for (size_t k = 2; k < banner.size(); ++k) {
        EXPECT_EQ(banner[k].w, 1u);
        EXPECT_NE(banner[k].l, banner[k - 1].l);
        EXPECT_EQ(banner[k].atMs - banner[k - 1].atMs, 1000);
    }
    EXPECT_TRUE(Broadcasts(WM_CURRENT_FLOWING).empty());
}

TEST_F(TRiseRun, StableTemperaturesEndStep1AfterTheStableTimeAndNextGoesToTheHeatRun) {
    StartToStep1();
    Run(kInterval);
    // The second sample's gradient is 0: stable, and the stable time counts down.
    EXPECT_EQ(State(), CAppRis::STEP_1_STABLE);
    EXPECT_TRUE(Shown(App(), kWindingMark));
    // The remaining time counts down on the whole seconds of the data set's time line.
    Run(kStableSeconds + 1);
    EXPECT_EQ(State(), CAppRis::STEP_1_WAITING);
    ASSERT_TRUE(HasModal());
    EXPECT_NE(ModalText().find(L"Cooling Curve"), std::wstring::npos);
    EXPECT_FALSE(Shown(App(), kWindingMark));
    driver.Answer(msg_dlg_ids::kButton1);
    const int count = driver.Read<int>([] { return theMeasDataRis->GetRecord(0).nStep1Count; });
    EXPECT_GE(count, 4);
    // Time since step 1 ended, counted on.
    Run(5);
    EXPECT_EQ(Text(App(), resources::kRisFrame.nElapsed).front(), L'-');
    driver.Broadcast(WM_NEXT_STEP);
    driver.Advance(kPollMs);
    EXPECT_EQ(State(), CAppRis::STEP_IDLE);
    EXPECT_FALSE(IsBusy());
    const std::vector<Seen> switches = Broadcasts(WM_SWITCH_TO_APP);
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0].l, APP_HR);
    EXPECT_EQ(Text(App(), resources::kRisFrame.nState), L"Standby ...");
    // Standing by, the time is the stable time again, not the time since step 1 ended.
    EXPECT_EQ(Text(App(), resources::kRisFrame.nElapsed), L"00:03:00");
}

TEST_F(TRiseRun, OneUnstableSampleRestartsTheStableTime) {
    StartToStep1();
    Run(kInterval);
    ASSERT_EQ(State(), CAppRis::STEP_1_STABLE);
    Run(2 * kInterval - 30);
    // Two degrees within the hour of the data set: far beyond the threshold.
    SetTemp(kWindingProbe, 62.0f);
    Run(kInterval);
    EXPECT_EQ(State(), CAppRis::STEP_1);
    EXPECT_EQ(Text(App(), resources::kRisFrame.nElapsed), L"00:03:00");
    EXPECT_TRUE(Shown(App(), kWindingMark));
    EXPECT_EQ(driver.Read<int>([] { return int{theMeasDataRis->m_abStable[kWindingGradient]}; }),
              0);
}

// What the stability test takes: the selected channels only, each with a value within the
// threshold; no channel selected is never stable.
struct StabilityCase {
    const char* name;
    std::array<uint8_t, RIS_GRADIENTS> selected;
    float oilRise;
    int expected;
};

class TRiseStability : public TRiseRun, public ::testing::WithParamInterface<StabilityCase> {};

TEST_P(TRiseStability, StepOneFollowsTheSelectedGradients) {
    const StabilityCase& c = GetParam();
    driver.Do([&c] {
        for (int k = 0; k < RIS_GRADIENTS; ++k) {
            theSetupData->SetActTemp(k, c.selected.at(static_cast<size_t>(k)));
        }
    });
    StartToStep1();
    SetTemp(kOilProbe, 50.0f + c.oilRise);
    Run(kInterval);
    EXPECT_EQ(State(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TRiseStability,
    ::testing::Values(
        StabilityCase{
            "WindingAloneIgnoresTheOil", {0, 0, 0, 1, 0, 0}, 5.0f, CAppRis::STEP_1_STABLE},
        StabilityCase{"OilSelectedAndRising", {1, 0, 0, 1, 0, 0}, 5.0f, CAppRis::STEP_1},
        StabilityCase{"NothingSelected", {0, 0, 0, 0, 0, 0}, 0.0f, CAppRis::STEP_1},
        // Rad. Top has no probe: its gradient has no value.
        StabilityCase{"ChannelWithoutProbe", {0, 1, 0, 1, 0, 0}, 0.0f, CAppRis::STEP_1}),
    [](const ::testing::TestParamInfo<StabilityCase>& param) { return param.param.name; });

TEST_F(TRiseRun, ContinueEndsStep1EarlyAndStep2RunsTheRatedTime) {
    driver.Do([] { theSetupData->SetStep2Time(kStableHours); });
    StartToStep1();
    // Rising: never stable.
    SetTemp(kWindingProbe, 70.0f);
    Run(kInterval);
    ASSERT_EQ(State(), CAppRis::STEP_1);
    driver.Broadcast(WM_CONTINUE_SEQUENCE);
    driver.Advance(kPollMs);
    EXPECT_EQ(State(), CAppRis::STEP_1_WAITING);
    ASSERT_TRUE(HasModal());
    EXPECT_NE(ModalText().find(L"rated current"), std::wstring::npos);
    driver.Answer(msg_dlg_ids::kButton1);
    driver.Broadcast(WM_NEXT_STEP);
    EXPECT_EQ(State(), CAppRis::STEP_2);
    Run(kStableSeconds + 1);
    EXPECT_EQ(State(), CAppRis::STEP_2_WAITING);
    ASSERT_TRUE(HasModal());
    EXPECT_NE(ModalText().find(L"Step 2"), std::wstring::npos);
    driver.Answer(msg_dlg_ids::kButton1);
    const CRisDataSet set = driver.Read<CRisDataSet>([] { return theMeasDataRis->GetRecord(0); });
    EXPECT_GT(set.nStep2Count, set.nStep1Count);
    driver.Broadcast(WM_NEXT_STEP);
    driver.Advance(kPollMs);
    EXPECT_EQ(State(), CAppRis::STEP_IDLE);
    EXPECT_EQ(Broadcasts(WM_SWITCH_TO_APP).size(), 1u);
}

TEST_F(TRiseRun, AStopEndsTheRunWithoutGoingToTheHeatRun) {
    StartToStep1();
    Run(kInterval);
    driver.Broadcast(WM_STOP_REQUEST);
    driver.Advance(kPollMs);
    EXPECT_EQ(State(), CAppRis::STEP_IDLE);
    EXPECT_FALSE(IsBusy());
    EXPECT_TRUE(Broadcasts(WM_SWITCH_TO_APP).empty());
    // The samples stay.
    EXPECT_EQ(SampleTimes().size(), 2u);
    const std::vector<Seen> flowing = Broadcasts(WM_CURRENT_FLOWING);
    ASSERT_EQ(flowing.size(), 1u);
    EXPECT_EQ(flowing[0].w, 0u);
}

TEST_F(TRiseRun, WithoutAHeatedPositionTheRunDoesNotStart) {
    m_temps[kWindingProbe] = NO_VALUE_FLOAT;
    m_temps[kOilProbe] = NO_VALUE_FLOAT;
    Start();
    ASSERT_TRUE(HasModal());
    EXPECT_NE(ModalText().find(L"temperature positions"), std::wstring::npos);
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(State(), CAppRis::STEP_IDLE);
    EXPECT_TRUE(SampleTimes().empty());
}

TEST_F(TRiseRun, ADataSetWithSamplesIsOverwrittenOnlyWhenTheOperatorAgrees) {
    StartToStep1();
    Run(kInterval);
    driver.Broadcast(WM_STOP_REQUEST);
    driver.Advance(kPollMs);
    ASSERT_EQ(SampleTimes().size(), 2u);
    SetBusy(true);
    ASSERT_NE(ModalText().find(L"Overwrite"), std::wstring::npos);
    driver.Answer(msg_dlg_ids::kButton2);
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(SampleTimes().size(), 2u);
    SetBusy(true);
    driver.Answer(msg_dlg_ids::kButton1);
    driver.Answer(msg_dlg_ids::kButton1);
    driver.Advance(kPollMs);
    EXPECT_EQ(SampleTimes(), std::vector<int>{0});
}

TEST_F(TRiseRun, AResumedDataSetGoesOnAlongItsTimeLine) {
    StartToStep1();
    Run(kInterval);
    driver.Broadcast(WM_STOP_REQUEST);
    driver.Advance(kPollMs);
    Run(100);
    driver.Do([this] {
        App().SetStepFlag(true);
        theMeasStatus->SetBusy(true);
    });
    // No questions: the first sample of the run is taken at once.
    EXPECT_FALSE(HasModal());
    driver.Advance(kPollMs);
    EXPECT_EQ(State(), CAppRis::STEP_1);
    const std::vector<int> times = SampleTimes();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[2], 160, 1);
}

// The time line of a resumed data set goes on from its last sample when the clock says its
// start lies ahead (set back since, or the data set comes from an instrument whose clock ran
// ahead), and within what the 32-bit tick counts when the start lies long ago.
TEST_F(TRiseRun, AResumedDataSetGoesOnFromItsLastSampleWhateverTheClockSays) {
    struct Case {
        const char* name;
        int64_t startFromNow;
        int expected;
    };
    constexpr int64_t kDay = 24 * 3600;
    const Case cases[] = {
        {"a start an hour ahead", 3600, static_cast<int>(kInterval)},
        {"a start sixty days ago", -60 * kDay,
         static_cast<int>(UINT32_MAX / 1000 - (RIS_SAMPLES - 2) * kInterval)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([this] {
            (void)theMeasDataRis->DeleteRecord(0);
            App().SetStepFlag(false);
        });
        StartToStep1();
        Run(kInterval);
        driver.Broadcast(WM_STOP_REQUEST);
        driver.Advance(kPollMs);
        ASSERT_EQ(SampleTimes(), (std::vector<int>{0, static_cast<int>(kInterval)}));
        driver.Do([this, &c] {
            theMeasDataRis->GetRecord(0).nStartTime = CurrentTimeValue() + c.startFromNow;
            App().SetStepFlag(true);
            theMeasStatus->SetBusy(true);
        });
        driver.Advance(kPollMs);
        ASSERT_EQ(State(), CAppRis::STEP_1);
        const std::vector<int> times = SampleTimes();
        ASSERT_EQ(times.size(), 3u);
        EXPECT_EQ(times[2], c.expected);
        driver.Broadcast(WM_STOP_REQUEST);
        driver.Advance(kPollMs);
        ASSERT_EQ(State(), CAppRis::STEP_IDLE);
    }
}

TEST_F(TRiseRun, AFullDataSetEndsTheRunWithTheDataFullMessage) {
    driver.Do([] {
        CMeasDataRis& store = *theMeasDataRis;
        (void)store.StartRecord(0, *theSetupData);
        for (int j = 0; j < RIS_SAMPLES; ++j) {
            store.SetElapsedMs(static_cast<uint32_t>(j) * 60000u);
            ASSERT_TRUE(store.AddSample(0, 1'700'000'000));
        }
    });
    driver.Do([this] {
        App().SetStepFlag(true);
        theMeasStatus->SetBusy(true);
    });
    driver.Advance(kPollMs);
    EXPECT_EQ(Text(App(), resources::kRisFrame.nState), L"Error");
    driver.Advance(kPollMs);
    ASSERT_TRUE(HasModal());
    EXPECT_NE(ModalText().find(L"Maximum number"), std::wstring::npos);
    driver.Answer(msg_dlg_ids::kButton1);
    driver.Advance(kPollMs);
    EXPECT_EQ(State(), CAppRis::STEP_IDLE);
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(SampleTimes().size(), static_cast<size_t>(RIS_SAMPLES));
}

}  // namespace
}  // namespace apps_test
