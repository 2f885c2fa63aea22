// The measurement system over the instrument core on the simulated board, driven pass by pass
// on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/NoValue.h"
#include "instrument/HwStatusSnapshot.h"
#include "instrument/RatioMeas.h"
#include "instrument/meas/StatusView.h"
#include "testkit/RatioRuns.h"
#include "tests/e2e/MeasRig.h"

namespace {

class MeasSystemOnSim : public ::testing::Test, protected e2e::MeasRig {
protected:
    // A transformer, so that a ratio run has a winding to excite on every step.
    MeasSystemOnSim() : e2e::MeasRig("preset=ynd11_oltc\nsim.noise=ideal\n") {}

    // A single-phase ratio run of a Y-y pair, three sequence steps with one quadruple each, on
    // the test source with `recording`; 1 when it started.
    [[nodiscard]] int StartRatio1Ph(RatioRecording recording);
};

TEST_F(MeasSystemOnSim, StartsInStandbyAndRefusesWhileWaiting) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    ASSERT_EQ(m_system.StartResistance(2, 1.0f, false), 1);
    EXPECT_EQ(m_core.GetPendingStep(), CInstrCore::STEP_START_RESISTANCE);
    EXPECT_EQ(m_system.StartResistance(2, 1.0f, false), 0);
    // A current that is no number is refused by the source, and nothing waits.
    ASSERT_TRUE(RunUntil([&] { return m_core.GetPendingStep() == 0; }, 1'000));
    EXPECT_EQ(m_system.StartResistance(1, std::nanf(""), false), 0);
    EXPECT_EQ(m_core.GetPendingStep(), 0);
}

TEST_F(MeasSystemOnSim, TemperaturesOfInternalAndExternalProbes) {
    m_hw->SetInternalProbe(0, 25.0);
    m_hw->SetNodePlugged(1, true);
    m_hw->SetNodeProbe(1, 2, 30.0);
    ASSERT_TRUE(RunUntil(
        [&] {
            m_system.CollectTemperatures();
            return m_system.GetTemperatures().extGroups == 1 &&
                   std::fabs(m_system.GetTemperatures().values[10] - 30.0f) < 0.5f;
        },
        20'000));
    EXPECT_NEAR(m_system.GetTemperatures().values[0], 25.0f, 0.5f);
    EXPECT_FALSE(IsDefinedFloat(m_system.GetTemperatures().values[16]));
}

int MeasSystemOnSim::StartRatio1Ph(RatioRecording recording) {
    RatioRequest request = testkit::kRatioRequest;
    request.source.recording = recording;
    return m_system.SelectRatioConnections({}) ? m_system.StartRatioOfConnections(request) : 0;
}

TEST_F(MeasSystemOnSim, RatioRunWalksEverySequenceStepAndEndsSwitchedOff) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    // Recorded by the family itself.
    ASSERT_EQ(StartRatio1Ph(RatioRecording::Automatic), 1);
    std::vector<int> statuses;
    bool energised = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            const int status = m_core.GetStatus();
            if (statuses.empty() || statuses.back() != status) {
                statuses.push_back(status);
            }
            energised = energised || m_core.GetMainSupply().GetEnable1();
            return statuses.size() > 2 && status == CInstrCore::STATUS_STANDBY;
        },
        120'000));
    EXPECT_TRUE(energised);
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    // Each loop counts up before it compares: a finished run leaves every index at its count.
    EXPECT_EQ(m_core.GetRatioSeqIndex(), 1);
    EXPECT_EQ(m_core.GetRatioStepIndex(), 3);
    EXPECT_EQ(m_core.GetRatioQuadIndex(), 1);
    // Initialised once; every sequence step energised, measured and de-energised on its own.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), CInstrCore::STATUS_INITIALIZING), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), CInstrCore::STATUS_CHARGING), 3);
    EXPECT_FALSE(m_core.GetMainSupply().GetEnable1());
    EXPECT_FALSE(m_core.GetMainSupply().GetEnable2());
    EXPECT_EQ(m_core.GetMainSupply().GetAmplitude(), 0.0f);
}

TEST_F(MeasSystemOnSim, RatioStopWhileMeasuringLeavesTheHardwareReset) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    ASSERT_EQ(StartRatio1Ph(RatioRecording::ByKey), 1);
    // Without automatic recording the quadruple waits for the operator however long.
    ASSERT_TRUE(
        RunUntil([&] { return m_core.GetStep() == CInstrCore::STEP_RATIO_MEASURE; }, 30'000));
    ASSERT_FALSE(
        RunUntil([&] { return m_core.GetStep() != CInstrCore::STEP_RATIO_MEASURE; }, 5'000));
    m_core.RequestStop();
    ASSERT_TRUE(RunUntil([&] { return m_core.GetStatus() == CInstrCore::STATUS_STANDBY; }, 20'000));
    EXPECT_EQ(m_core.GetRatioStepIndex(), 0);
    EXPECT_FALSE(m_core.GetMainSupply().GetEnable1());
    EXPECT_EQ(m_core.GetMainSupply().GetAmplitude(), 0.0f);
}

// --- The service window's hardware monitor -----------------------------------------------

// The monitor page: shown or hidden, with every snapshot it got.
class MonitorPage final : public IStatusView {
public:
    [[nodiscard]] bool IsVisible() const override { return visible; }
    void UpdateRatioDebug(const CHwStatusSnapshot& snapshot) override { shown.push_back(snapshot); }

    bool visible = false;
    std::vector<CHwStatusSnapshot> shown;
};

using S = CHwStatusSnapshot;

constexpr std::string_view kQuietBoard = "preset=no_dut\nsim.noise=ideal\nthermal.ambient_c=31\n";

class HardwareMonitorOnSim : public e2e::MeasRig {
public:
    explicit HardwareMonitorOnSim(std::string_view scenario) : e2e::MeasRig(scenario) {
        m_system.SetStatusView(&m_page);
    }
    ~HardwareMonitorOnSim() { m_system.SetStatusView(nullptr); }
    HardwareMonitorOnSim(const HardwareMonitorOnSim&) = delete;
    HardwareMonitorOnSim& operator=(const HardwareMonitorOnSim&) = delete;

    // Runs for `ms` with the main timer's one-second service, and gives the last snapshot the
    // page got (a default one when none came).
    S ServeFor(int64_t ms) {
        int polls = 0;
        (void)RunUntil(
            [&] {
                if (++polls % 5 == 0) {
                    m_system.UpdateStatusView();
                }
                return false;
            },
            ms);
        return m_page.shown.empty() ? S{} : m_page.shown.back();
    }

    MonitorPage m_page;
};

class QuietBoardMonitor : public ::testing::Test, protected HardwareMonitorOnSim {
protected:
    QuietBoardMonitor() : HardwareMonitorOnSim(kQuietBoard) {}
};

// The page gets nothing while hidden; once shown, a snapshot a second of the board at rest:
// the supply rails of every section in their rows, the heat sink at the room's temperature,
// converters and board ready, supply off, no alarm, the core in standby.
TEST_F(QuietBoardMonitor, ShowsTheBoardAtRestOnlyWhileVisible) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    ServeFor(3'000);
    EXPECT_TRUE(m_page.shown.empty());

    m_page.visible = true;
    const S s = ServeFor(2'000);
    EXPECT_EQ(m_page.shown.size(), 2u);
    struct Row {
        int row;
        float value;
        float tolerance;
    };
    const Row rows[] = {{S::ROW_P3V15, 3.15f, 0.01f},
                        {S::ROW_M2V00, -2.0f, 0.01f},
                        {S::ROW_P12V, 12.0f, 0.01f},
                        {S::ROW_M12V, -12.0f, 0.01f},
                        {S::ROW_COOLER, 31.0f, 0.1f}};
    for (const Row& row : rows) {
        for (int p = 0; p < S::SUPPLIES; ++p) {
            EXPECT_NEAR(s.afMonitor[row.row][p], row.value, row.tolerance)
                << "row " << row.row << " section " << p;
        }
    }
    EXPECT_EQ(s.abAdcOk, (std::array<uint8_t, 3>{1, 1, 1}));
    EXPECT_EQ(s.abGeneral[S::GEN_FPGA_READY], 1);
    EXPECT_EQ(s.abGeneral[S::GEN_MAIN_PS1], 0);
    EXPECT_EQ(s.abGeneral[S::GEN_MAIN_PS2], 0);
    for (int a = 0; a < S::ALARMS; ++a) {
        EXPECT_EQ(s.abAlarm[a], (std::array<uint8_t, 2>{0, 0})) << a;
    }
    for (int c = 0; c < S::CHANNELS; ++c) {
        EXPECT_GT(s.anSamples[c], 0) << c;
    }
    EXPECT_EQ(s.nAcqState, CAdcEngine::kCmdAcquire);
    EXPECT_EQ(s.nCoreState, CInstrCore::STATUS_STANDBY);
    EXPECT_EQ(s.nCoreError, 0);
}

// Each alarm of the panel shows in its own row, now and latched, and nowhere else; the core
// locks.
struct MonitorAlarmCase {
    const char* name;
    const char* panel;
    int alarm;
    std::array<uint8_t, 2> flags;
    uint8_t adcOk;
    float cooler;
};

class MonitorAlarmOnSim : public ::testing::TestWithParam<MonitorAlarmCase>,
                          protected HardwareMonitorOnSim {
protected:
    MonitorAlarmOnSim() : HardwareMonitorOnSim(kQuietBoard) {}
};

TEST_P(MonitorAlarmOnSim, ShowsTheAlarmInItsRow) {
    const MonitorAlarmCase& c = GetParam();
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    m_page.visible = true;
    ASSERT_NO_FATAL_FAILURE(Switch(c.panel));
    const S s = ServeFor(3'000);
    ASSERT_FALSE(m_page.shown.empty());
    for (int a = 0; a < S::ALARMS; ++a) {
        const std::array<uint8_t, 2> expected = a == c.alarm ? c.flags : std::array<uint8_t, 2>{};
        EXPECT_EQ(s.abAlarm[a], expected) << a;
    }
    for (int p = 0; p < S::SUPPLIES; ++p) {
        EXPECT_EQ(s.abAdcOk[p], c.adcOk) << p;
        EXPECT_NEAR(s.afMonitor[S::ROW_COOLER][p], c.cooler, 0.1f) << p;
    }
    EXPECT_EQ(s.nCoreState, CInstrCore::STATUS_INTERLOCK);
}

INSTANTIATE_TEST_SUITE_P(
    Panel, MonitorAlarmOnSim,
    ::testing::Values(
        MonitorAlarmCase{
            "cooler_over_temperature", "fault.overtemp=on", S::ALARM_COOLER_OTP, {1, 1}, 1, 105.0f},
        MonitorAlarmCase{
            "emergency_button", "emergency=pressed", S::ALARM_EMERGENCY, {1, 1}, 1, 31.0f},
        MonitorAlarmCase{"open_interlock", "interlock=open", S::ALARM_EMERGENCY, {0, 1}, 1, 31.0f},
        // A faulty supply also takes the converters' ready bits away.
        MonitorAlarmCase{
            "supply_fault", "fault.supply_fault=on", S::ALARM_SUPPLY_FAIL, {1, 0}, 0, 31.0f},
        MonitorAlarmCase{
            "supply_fail", "fault.supply_fail=on", S::ALARM_SUPPLY_FAIL, {0, 1}, 1, 31.0f},
        MonitorAlarmCase{"sustained_ovp", "fault.ovp=sustained", S::ALARM_OVP, {1, 1}, 1, 31.0f}),
    [](const auto& row) { return std::string(row.param.name); });

class ShortedTransformerMonitor : public ::testing::Test, protected HardwareMonitorOnSim {
protected:
    ShortedTransformerMonitor() : HardwareMonitorOnSim("ynd11_oltc") {}
};

// While a ratio run feeds the shorted transformer, the page shows the supply driving: both
// outputs on, each section's voltage as set and as the supply reports it, and the test
// current on I2.
TEST_F(ShortedTransformerMonitor, ShowsTheSupplyDrivingAMeasurement) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    ASSERT_NO_FATAL_FAILURE(Switch("lv_short=on"));
    RatioRequest request = testkit::kRatioRequest;
    request.source.recording = RatioRecording::ByKey;
    ASSERT_TRUE(m_system.SelectRatioConnections(
        {.kindHV = RATIO_KIND_D, .kindLV = RATIO_KIND_D, .clock = 0, .zigZag = ZigZag::Complete}));
    ASSERT_EQ(m_system.StartRatioOfConnections(request), 1);
    ASSERT_TRUE(
        RunUntil([&] { return m_core.GetStep() == CInstrCore::STEP_RATIO_MEASURE; }, 30'000));
    m_page.visible = true;
    const S s = ServeFor(3'000);
    ASSERT_FALSE(m_page.shown.empty());

    EXPECT_EQ(s.nCoreState, CInstrCore::STATUS_MEASURING);
    EXPECT_EQ(s.abGeneral[S::GEN_MAIN_PS1], 1);
    EXPECT_EQ(s.abGeneral[S::GEN_MAIN_PS2], 1);
    // Stepped, the passes run on this thread: the supply can be asked directly.
    const CMainSupply& supply = m_core.GetMainSupply();
    for (int p = 0; p < S::SUPPLIES; ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(s.afSetting[S::ROW_U_CHARGE][p], supply.GetValueA(p), 0.05f);
        EXPECT_NEAR(s.afSetting[S::ROW_U_DISCHARGE][p], supply.GetValueB(p), 0.05f);
        EXPECT_NEAR(s.afSetting[S::ROW_CURRENT][p], supply.GetValueC(p), 0.05f);
    }
    // The two sections that drive follow their setting.
    EXPECT_GT(s.afSetting[S::ROW_U_CHARGE][0], 10.0f);
    EXPECT_NEAR(s.afActual[S::ROW_U_CHARGE][0], s.afSetting[S::ROW_U_CHARGE][0], 0.1f);
    EXPECT_NEAR(s.afActual[S::ROW_U_CHARGE][2], s.afSetting[S::ROW_U_CHARGE][2], 0.1f);
    // The mean absolute value of a sine of the source's 0.1 A RMS.
    EXPECT_NEAR(s.afChannel[S::ROW_FURTHER][3], 0.1f * 0.9003163f, 0.005f);

    m_core.RequestStop();
    ASSERT_TRUE(RunUntil([&] { return InStandby(); }, 20'000));
    EXPECT_EQ(ServeFor(2'000).abGeneral[S::GEN_MAIN_PS1], 0);
}

}  // namespace
