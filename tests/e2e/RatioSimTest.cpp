// Turns-ratio and vector-group runs through the measurement system on the simulated transformer
// presets, on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "instrument/RatioMeas.h"
#include "tests/e2e/MeasRig.h"

namespace {

class RatioOnSim : public ::testing::Test, protected e2e::MeasRig {
protected:
    explicit RatioOnSim(std::string_view preset) : e2e::MeasRig(preset) {}

    // Waits for a started run to pass through its work and come back to standby switched off.
    void RunRatioToStandby() {
        RunToStandby();
        EXPECT_EQ(m_core.GetErrorBits(), 0);
        EXPECT_FALSE(m_core.GetMainSupply().GetEnable1());
        EXPECT_FALSE(m_core.GetMainSupply().GetEnable2());
    }

    // The source settings every sequence takes from the template.
    void PrepareSource() {
        RatioSeq& t = m_system.GetRatio().m_template;
        t.fVoltage = 10.0f;
        t.fCurrent = 0.1f;
        t.fFrequency = 50.0f;
        t.bGrounded = 1;
        t.bAutoRecord = 1;
    }
};

class YNd11OnSim : public RatioOnSim {
protected:
    YNd11OnSim() : RatioOnSim("ynd11_oltc") {}
};

// At the nominal tap 9 the phase turns ratio is 110 kV / sqrt(3) over 21 kV.
TEST_F(YNd11OnSim, TurnsRatioOfEveryPhase) {
    ASSERT_TRUE(RunUntil([&] { return m_system.m_nRunState == RUN_STANDBY; }, 10'000));
    PrepareSource();
    RatioSeq& t = m_system.GetRatio().m_template;
    t.nKindHV = RATIO_KIND_YN;
    t.nKindLV = RATIO_KIND_D;
    t.nClock = 11;
    ASSERT_TRUE(m_system.GetRatio().SelectConnections());
    ASSERT_EQ(m_system.StartRatio1Ph(), 1);
    RunRatioToStandby();
    m_system.EvaluateTrResults();
    const float turns = 110e3f / std::sqrt(3.0f) / 21e3f;
    for (int phase = 0; phase < 3; ++phase) {
        SCOPED_TRACE(phase);
        EXPECT_NEAR(m_system.m_afTrRatio[phase], turns, turns * 0.001f);
        EXPECT_NEAR(m_system.m_afTrPhase[phase], 0.0f, 0.05f);
    }
}

// The three-phase sequence finds the clock number from the angle of its first step.
class VectorGroupOnSim : public RatioOnSim,
                         public ::testing::WithParamInterface<std::pair<const char*, int>> {
protected:
    VectorGroupOnSim() : RatioOnSim(GetParam().first) {}
};

TEST_P(VectorGroupOnSim, DetectsTheClockNumber) {
    ASSERT_TRUE(RunUntil([&] { return m_system.m_nRunState == RUN_STANDBY; }, 10'000));
    PrepareSource();
    m_system.GetRatio().SetupVgdRun();
    ASSERT_EQ(m_system.StartRatio(), 1);
    RunRatioToStandby();
    m_system.EvaluateVgdResults();
    EXPECT_EQ(m_system.GetRatio().m_nClockFound, GetParam().second);
    // Every step sees the same phase displacement.
    for (int step = 0; step < 3; ++step) {
        EXPECT_NEAR(m_system.m_afVgd.afAngle[step], 30.0f * GetParam().second, 0.05f) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Presets, VectorGroupOnSim,
                         ::testing::Values(std::pair<const char*, int>{"ynd11_oltc", 11},
                                           std::pair<const char*, int>{"dyn5_dist", 5}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
