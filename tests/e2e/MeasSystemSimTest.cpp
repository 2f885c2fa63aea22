// The measurement system over the instrument core on the simulated board, driven pass by pass
// on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "foundation/NoValue.h"
#include "instrument/InstrCore.h"
#include "instrument/InstrCoreLink.h"
#include "instrument/MeasSystem.h"
#include "platform/base/DataRoot.h"
#include "platform/base/VirtualClock.h"
#include "sim/Hardware.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using namespace std::chrono_literals;

sim::HardwareConfig IdealBoard() {
    sim::HardwareConfig config;
    config.noise = sim::NoiseProfile::Ideal;
    return config;
}

class MeasSystemOnSim : public ::testing::Test {
protected:
    MeasSystemOnSim() { EXPECT_TRUE(m_root.Prepare()); }

    // Polls the run state every 200 ms, as the applications' timers do, until `done` holds;
    // false when the time limit passes first.
    bool RunUntil(const std::function<bool()>& done, int64_t limitMs) {
        for (int64_t t = 0; t < limitMs; t += 2) {
            EXPECT_TRUE(m_clock.AdvanceBy(2ms));
            m_core.RunPass(m_clock.Tick32());
            if (t % 200 == 0) {
                m_system.UpdateRunState();
                if (done()) {
                    return true;
                }
            }
        }
        return false;
    }

    bool RunState(int state, int64_t limitMs) {
        return RunUntil([&] { return m_system.m_nRunState == state; }, limitMs);
    }

    plat::test::TempFolder m_folder;
    plat::DataRoot m_root{m_folder.Path()};
    plat::DataRootScope m_rootScope{m_root};
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    sim::Hardware m_hw{m_clock, IdealBoard()};
    CInstrCore m_core{m_hw.Pif(), &m_hw.Ain(), &m_hw.CalibratorLink()};
    // The test drives the passes itself: the core starts without its thread.
    bool m_bStarted = m_core.Start(CInstrCore::Thread::None);
    CInstrCoreLink m_link{m_core};
    CMeasSystem m_system{m_link};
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
    m_hw.SetInternalProbe(0, 25.0);
    m_hw.SetNodePlugged(1, true);
    m_hw.SetNodeProbe(1, 2, 30.0);
    ASSERT_TRUE(RunUntil(
        [&] {
            m_system.CollectTemperatures();
            return m_system.m_nExtGroups == 1 && std::fabs(m_system.m_afTemp[10] - 30.0f) < 0.5f;
        },
        20'000));
    EXPECT_NEAR(m_system.m_afTemp[0], 25.0f, 0.5f);
    EXPECT_FALSE(IsDefinedFloat(m_system.m_afTemp[16]));
}

// A single-phase ratio run of three sequence steps with one quadruple each, recorded by the
// family itself.
void PrepareRatio1Ph(CRatioMeas& ratio) {
    RatioSeq& t = ratio.m_template;
    t.fVoltage = 10.0f;
    t.fCurrent = 0.1f;
    t.fFrequency = 50.0f;
    t.bGrounded = 1;
    t.bAutoRecord = 1;
    t.fStepSize = 0.5f;
    t.nRampSteps = 5;
    ASSERT_TRUE(ratio.SelectConnections());
}

TEST_F(MeasSystemOnSim, RatioRunWalksEverySequenceStepAndEndsSwitchedOff) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    PrepareRatio1Ph(m_system.GetRatio());
    ASSERT_EQ(m_system.StartRatio1Ph(), 1);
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
    EXPECT_EQ(m_core.GetRatioStepIndex(), 2);
    // Initialised once; every sequence step energised, measured and de-energised on its own.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), CInstrCore::STATUS_INITIALIZING), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), CInstrCore::STATUS_CHARGING), 3);
    EXPECT_FALSE(m_core.GetMainSupply().GetEnable1());
    EXPECT_FALSE(m_core.GetMainSupply().GetEnable2());
    EXPECT_EQ(m_core.GetMainSupply().GetAmplitude(), 0.0f);
}

TEST_F(MeasSystemOnSim, RatioStopWhileMeasuringLeavesTheHardwareReset) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    PrepareRatio1Ph(m_system.GetRatio());
    m_system.GetRatio().m_template.bAutoRecord = 0;
    ASSERT_TRUE(m_system.GetRatio().SelectConnections());
    ASSERT_EQ(m_system.StartRatio1Ph(), 1);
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

}  // namespace
