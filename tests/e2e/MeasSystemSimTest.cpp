// The measurement system over the instrument core on the simulated board, driven pass by pass
// on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/NoValue.h"
#include "instrument/RatioMeas.h"
#include "tests/e2e/MeasRig.h"

namespace {

class MeasSystemOnSim : public ::testing::Test, protected e2e::MeasRig {
protected:
    MeasSystemOnSim() : e2e::MeasRig("preset=no_dut\nsim.noise=ideal\n") {}

    void PrepareRatio1Ph();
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
            return m_system.m_nExtGroups == 1 && std::fabs(m_system.m_afTemp[10] - 30.0f) < 0.5f;
        },
        20'000));
    EXPECT_NEAR(m_system.m_afTemp[0], 25.0f, 0.5f);
    EXPECT_FALSE(IsDefinedFloat(m_system.m_afTemp[16]));
}

// A single-phase ratio run of three sequence steps with one quadruple each, recorded by the
// family itself.
void MeasSystemOnSim::PrepareRatio1Ph() {
    SetRatioSource();
    RatioSeq& t = m_system.GetRatio().m_template;
    t.fStepSize = 0.5f;
    t.nRampSteps = 5;
    ASSERT_TRUE(m_system.GetRatio().SelectConnections());
}

TEST_F(MeasSystemOnSim, RatioRunWalksEverySequenceStepAndEndsSwitchedOff) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    PrepareRatio1Ph();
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
    PrepareRatio1Ph();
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
