// Turns-ratio and vector-group runs through the measurement system on the simulated transformer
// presets, on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "instrument/InstrCore.h"
#include "instrument/InstrCoreLink.h"
#include "instrument/MeasSystem.h"
#include "platform/base/DataRoot.h"
#include "platform/base/VirtualClock.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using namespace std::chrono_literals;

// The simulated hardware of a built-in scenario, with its transformer, core and fixture.
std::unique_ptr<sim::Hardware> BuildPreset(const plat::Clock& clock, std::string_view preset) {
    const sim::ScenarioResult loaded = sim::LoadScenario(preset);
    EXPECT_TRUE(loaded.spec) << loaded.error;
    return sim::BuildHardware(clock,
                              loaded.spec ? *loaded.spec : *sim::LoadScenario("no_dut").spec);
}

class RatioOnSim : public ::testing::Test {
protected:
    explicit RatioOnSim(std::string_view preset) : m_hw(BuildPreset(m_clock, preset)) {
        EXPECT_TRUE(m_root.Prepare());
        // The default calibration holds a real instrument's ratio corrections; the simulated
        // converters have no range-dependent gain or phase error, and those corrections would
        // turn the measured phase by a tenth of a degree and more.
        m_core.GetAdc().GetRatioCorrections().Set(CRatioTable{}, CRatioTable{});
    }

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

    // Waits for a started run to pass through its work and come back to standby.
    void RunToStandby() {
        ASSERT_TRUE(
            RunUntil([&] { return m_core.GetStatus() != CInstrCore::STATUS_STANDBY; }, 10'000));
        ASSERT_TRUE(
            RunUntil([&] { return m_core.GetStatus() == CInstrCore::STATUS_STANDBY; }, 300'000))
            << "step " << m_core.GetStep();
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

    plat::test::TempFolder m_folder;
    plat::DataRoot m_root{m_folder.Path()};
    plat::DataRootScope m_rootScope{m_root};
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    std::unique_ptr<sim::Hardware> m_hw;
    CInstrCore m_core{m_hw->Pif(), &m_hw->Ain(), &m_hw->CalibratorLink()};
    bool m_bStarted = m_core.Start(CInstrCore::Thread::None);
    CInstrCoreLink m_link{m_core};
    CMeasSystem m_system{m_link};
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
    RunToStandby();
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
    RunToStandby();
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
