// Winding-resistance runs through the measurement system on the simulated board: charge,
// measure, discharge and the hardware left reset, on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "instrument/InstrCore.h"
#include "instrument/InstrCoreLink.h"
#include "instrument/MeasSystem.h"
#include "platform/base/DataRoot.h"
#include "platform/base/VirtualClock.h"
#include "sim/Hardware.h"
#include "sim/src/circuit/Circuit.h"
#include "sim/src/dut/ResistorBox.h"
#include "sim/src/dut/TransformerModel.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using namespace std::chrono_literals;

constexpr double kHvPhaseOhms = 0.600;
constexpr double kLvPhaseOhms = 0.070;

std::unique_ptr<sim::CircuitPort> ResistorBoxOnClassicFixture() {
    auto circuit = std::make_unique<sim::Circuit>();
    circuit->SetFixture(sim::Fixture::Kind::Classic);
    circuit->SetDevice(std::make_unique<sim::ResistorBox>());
    return circuit;
}

sim::HardwareConfig IdealBoard() {
    sim::HardwareConfig config;
    config.noise = sim::NoiseProfile::Ideal;
    return config;
}

// H2 and H3 are two phases of the star winding: StartResistance(1, ...) measures two phase
// resistances in series.
std::unique_ptr<sim::CircuitPort> YNd11OnStandardFixture() {
    sim::TransformerSpec spec;
    spec.ratedVa = 40e6;
    spec.ukPercent = 12.0;
    spec.hv = {sim::Connection::Yn, 110e3, kHvPhaseOhms, sim::Material::Copper};
    spec.lv = {sim::Connection::D, 21e3, kLvPhaseOhms, sim::Material::Copper};
    spec.clock = 11;
    std::string error;
    auto model = sim::TransformerModel::Create(spec, error);
    EXPECT_TRUE(model) << error;
    auto circuit = std::make_unique<sim::Circuit>();
    circuit->SetFixture(sim::Fixture::Kind::Standard);
    circuit->SetDevice(std::move(model));
    return circuit;
}

class RunOnSim : public ::testing::Test {
protected:
    explicit RunOnSim(std::unique_ptr<sim::CircuitPort> circuit)
        : m_hw(m_clock, IdealBoard(), std::move(circuit)) {
        EXPECT_TRUE(m_root.Prepare());
    }

    // Polls the run state and the live values every 200 ms, as the application's timer does.
    bool RunUntil(const std::function<bool()>& done, int64_t limitMs) {
        for (int64_t t = 0; t < limitMs; t += 2) {
            EXPECT_TRUE(m_clock.AdvanceBy(2ms));
            m_core.RunPass(m_clock.Tick32());
            if (t % 200 == 0) {
                m_system.UpdateRunStateRes();
                m_system.CopyLiveValues();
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

    // The hardware as the end step leaves it: outputs off, no current, regulation off.
    void ExpectHardwareReset() {
        CMainSupply& supply = m_core.GetMainSupply();
        EXPECT_FALSE(supply.GetEnable1());
        EXPECT_FALSE(supply.GetEnable2());
        EXPECT_FALSE(m_core.GetSourceCtrl().m_bRegulate);
        EXPECT_LT(std::fabs(m_core.GetAdc().GetCurrentA()), 0.003f);
        EXPECT_FALSE(m_core.IsDischargeOverdue());
    }

    plat::test::TempFolder m_folder;
    plat::DataRoot m_root{m_folder.Path()};
    plat::DataRootScope m_rootScope{m_root};
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    sim::Hardware m_hw;
    CInstrCore m_core{m_hw.Pif(), &m_hw.Ain(), &m_hw.CalibratorLink()};
    bool m_bStarted = m_core.Start(CInstrCore::Thread::None);
    CInstrCoreLink m_link{m_core};
    CMeasSystem m_system{m_link};
};

class ResistanceOnSim : public RunOnSim {
protected:
    ResistanceOnSim() : RunOnSim(ResistorBoxOnClassicFixture()) {}
};

class TransformerOnSim : public RunOnSim {
protected:
    TransformerOnSim() : RunOnSim(YNd11OnStandardFixture()) {}
};

class NothingOnSim : public RunOnSim {
protected:
    NothingOnSim() : RunOnSim(nullptr) {}
};

TEST_F(ResistanceOnSim, ResistorBoxFirstResistorWithinATenthOfAPerCent) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    m_system.SetCoreOption(0.0003f);
    ASSERT_EQ(m_system.StartResistance(1, 5.0f, false), 1);
    ASSERT_TRUE(RunUntil(
        [&] { return m_system.m_nRunState == RUN_MEASURING && m_system.m_bStable; }, 120'000))
        << "state " << m_system.m_nRunState << " step " << m_core.GetStep() << " Ia "
        << m_core.GetAdc().GetCurrentA();
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    EXPECT_NEAR(m_system.m_afLiveR[0], 0.010f, 0.010f * 0.001f);
    m_system.RequestNext();
    ASSERT_TRUE(RunState(RUN_STANDBY, 60'000)) << "step " << m_core.GetStep();
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    ExpectHardwareReset();
}

// The box's three resistors in one run: the chain carries one current, and the second pair of
// voltage inputs reads the third resistor.
TEST_F(ResistanceOnSim, ResistorBoxThreeResistorsInOneRun) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    ASSERT_EQ(m_system.StartResistance(3, 1.0f, false), 1);
    ASSERT_TRUE(RunUntil(
        [&] { return m_system.m_nRunState == RUN_MEASURING && m_system.m_bStable; }, 120'000))
        << "state " << m_system.m_nRunState << " step " << m_core.GetStep() << " Ia "
        << m_core.GetAdc().GetCurrentA();
    const float expected[] = {0.010f, 0.100f, 1.000f};
    for (int w = 0; w < 3; ++w) {
        EXPECT_NEAR(m_system.m_afLiveR[w], expected[w], expected[w] * 0.001f) << w;
    }
    m_system.RequestNext();
    ASSERT_TRUE(RunState(RUN_STANDBY, 60'000)) << "step " << m_core.GetStep();
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    ExpectHardwareReset();
}

// A stop in any phase ends the run through the discharge (where current flows) and the end
// step, so the hardware is reset whenever the core is back in standby.
TEST_F(ResistanceOnSim, StopInEveryPhaseLeavesTheOutputsOff) {
    for (const int state : {RUN_INITIALIZING, RUN_CHARGING, RUN_MEASURING}) {
        SCOPED_TRACE(state);
        ASSERT_TRUE(RunState(RUN_STANDBY, 20'000));
        ASSERT_EQ(m_system.StartResistance(1, 5.0f, false), 1);
        ASSERT_TRUE(RunState(state, 60'000));
        m_system.RequestStop();
        ASSERT_TRUE(RunState(RUN_STANDBY, 60'000)) << "step " << m_core.GetStep();
        ExpectHardwareReset();
    }
}

TEST_F(TransformerOnSim, StarWindingPhasePairWithinATenthOfAPerCent) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    m_system.SetCoreOption(0.0003f);
    ASSERT_EQ(m_system.StartResistance(1, 5.0f, false), 1);
    ASSERT_TRUE(RunUntil(
        [&] { return m_system.m_nRunState == RUN_MEASURING && m_system.m_bStable; }, 600'000))
        << "state " << m_system.m_nRunState << " step " << m_core.GetStep() << " Ia "
        << m_core.GetAdc().GetCurrentA();
    EXPECT_NEAR(m_system.m_afLiveR[0], 2 * kHvPhaseOhms, 2 * kHvPhaseOhms * 0.001);
    m_system.RequestNext();
    ASSERT_TRUE(RunState(RUN_STANDBY, 600'000)) << "step " << m_core.GetStep();
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    ExpectHardwareReset();
}

// Both windings of one phase at once: the check pulse on the HV winding finds the turns ratio
// with its polarity before any test current flows, then each side charges from its own output.
class HvLvOnSim : public TransformerOnSim {
protected:
    // Phase A of the star winding with the delta phase it is paired with, as the first queued
    // request; `leads` changes it as wrongly connected cables would.
    void StartPhaseA(const std::function<void(MeasDefinitionExt&)>& leads) {
        ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
        m_system.SetTapRequest(5.0f, true, true, 0, 0, 0, 0.0003f, 0.0f, 3, 1, 11);
        CVectGrpMap& map = m_system.GetDevice().GetMap();
        map.m_def.PhaseLV = {1, 1, 1};
        map.m_def.TapMode = 0;
        map.m_def.NoLowCurrentMode = 0;
        map.BuildConnections();
        ASSERT_EQ(map.m_aQueue[0].MeasMode, 5);
        leads(map.m_aQueue[0]);
        int index = -1;
        ASSERT_EQ(m_system.RunNextQueuedRequest(index), NEXT_STARTED);
        ASSERT_EQ(m_core.GetPendingStep(), CInstrCore::STEP_START_RESISTANCE_HV_LV);
        m_system.m_abWindingSel = {1, 1, 0};
    }
};

TEST_F(HvLvOnSim, BothWindingsWithinATenthOfAPerCent) {
    StartPhaseA([](MeasDefinitionExt&) {});
    ASSERT_TRUE(RunUntil(
        [&] { return m_system.m_nRunState == RUN_MEASURING && m_system.m_bStable; }, 600'000))
        << "state " << m_system.m_nRunState << " step " << m_core.GetStep() << " error "
        << m_core.GetErrorBits();
    EXPECT_NEAR(m_system.m_afLiveR[0], kHvPhaseOhms, kHvPhaseOhms * 0.001);
    // One delta phase in parallel with the other two in series.
    const double lv = kLvPhaseOhms * 2.0 / 3.0;
    EXPECT_NEAR(m_system.m_afLiveR[1], lv, lv * 0.001);
    m_system.RequestNext();
    ASSERT_TRUE(RunState(RUN_STANDBY, 600'000)) << "step " << m_core.GetStep();
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    ExpectHardwareReset();
}

// The board has no switch for swapped cables; the request reverses the LV sense pair as a
// reversed LV cable would, which is what the check pulse sees. (A swap of the HV and LV cables
// cannot be played this way: each voltage input reaches only its own side's terminals.)
TEST_F(HvLvOnSim, ReversedLowVoltageLeadsEndTheRunAtTheCheckPulse) {
    StartPhaseA([](MeasDefinitionExt& r) { std::swap(r.EngineMux[2], r.EngineMux[3]); });
    bool charged = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            charged = charged || m_core.GetStatus() == CInstrCore::STATUS_CHARGING;
            return m_core.GetErrorBits() != 0 && m_system.m_nRunState == RUN_STANDBY;
        },
        30'000))
        << "step " << m_core.GetStep();
    EXPECT_FALSE(charged);
    EXPECT_EQ(m_core.GetErrorBits(), CInstrCore::ERR_POLARITY_REVERSE);
    EXPECT_EQ(m_system.m_nMeasError, 1);
    ExpectHardwareReset();
}

// Without a device the charge finds no current: error 10 ends it, instead of a charge that
// waits for ever.
TEST_F(NothingOnSim, ChargeWithoutCurrentEndsWithCurrentTooLow) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    ASSERT_EQ(m_system.StartResistance(1, 5.0f, false), 1);
    ASSERT_TRUE(RunState(RUN_CHARGING, 10'000));
    ASSERT_TRUE(RunState(RUN_STANDBY, 70'000)) << "step " << m_core.GetStep();
    EXPECT_EQ(m_core.GetErrorBits(), CInstrCore::ERR_CURRENT_LOW);
    EXPECT_EQ(m_system.m_nMeasError, 10);
    ExpectHardwareReset();
}

// The resistor box has no core: the reverse magnetisation swings no flux, error 9.
TEST_F(ResistanceOnSim, DemagnetisationWithoutCoreEndsWithMagnetisationTooSmall) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    ASSERT_EQ(m_system.StartDemag(0, 1, 1, 5.0f, 0.05f, 0.01f), 1);
    ASSERT_TRUE(RunUntil([&] { return m_core.GetStatus() == CInstrCore::STATUS_DEMAG_ANALYZING; },
                         120'000));
    ASSERT_TRUE(RunState(RUN_STANDBY, 120'000)) << "step " << m_core.GetStep();
    EXPECT_EQ(m_core.GetErrorBits(), CInstrCore::ERR_MAGNETISATION_LOW);
    ExpectHardwareReset();
}

// The zero-flux ramp (a service mode): both loops of the box ramped up together without a
// voltage step, measured, and ramped down again.
TEST_F(ResistanceOnSim, ZeroFluxRampsBothLoopsUpAndDown) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    MeasDefinitionExt r{};
    r.MeasMode = 8;
    r.SourceHV = {4, 8};     // H2 -> R1 -> H3
    r.SourceLV = {64, 128};  // X2 -> R2 -> X3
    r.EngineMux = {4, 8, 64, 128, 0, 0, 0, 0};
    r.CurrentHV = 4.0f;
    r.CurrentLV = 2.0f;
    r.PercentHV = r.PercentLV = 100.0f;
    r.ZeroFluxParam = 1;
    m_system.GetDevice().GetMap().m_current = r;
    ASSERT_EQ(m_system.GetDevice().RequestMeasurement(), 1);
    m_system.m_abWindingSel = {1, 1, 0};
    int rampTicks = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            rampTicks += m_core.GetStep() == 0x4100 ? 1 : 0;
            return m_system.m_nRunState == RUN_MEASURING && m_system.m_bStable;
        },
        60'000))
        << "state " << m_system.m_nRunState << " step " << m_core.GetStep() << " Ia "
        << m_core.GetAdc().GetCurrentA() << " Ib " << m_core.GetAdc().GetCurrentB();
    // One second of ramp in steps of 10 ms, and the cycles that set it up.
    EXPECT_GE(rampTicks, 5);
    EXPECT_LE(rampTicks, 12);
    EXPECT_NEAR(m_system.m_afLiveR[0], 0.010f, 0.010f * 0.001f);
    EXPECT_NEAR(m_system.m_afLiveR[1], 0.100f, 0.100f * 0.001f);
    m_system.RequestNext();
    ASSERT_TRUE(RunState(RUN_STANDBY, 30'000)) << "step " << m_core.GetStep();
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    ExpectHardwareReset();
}

// A stop while the first magnetisation waits for saturation discharges and then still
// resets the hardware through the end step.
TEST_F(ResistanceOnSim, DemagnetisationStopInSaturationWaitEndsThroughTheEndStep) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    ASSERT_EQ(m_system.StartDemag(0, 1, 1, 5.0f, 0.05f, 0.01f), 1);
    ASSERT_TRUE(RunUntil([&] { return m_core.GetStep() == 0x5050; }, 120'000));
    m_system.RequestStop();
    bool endStep = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            endStep = endStep || m_core.GetStep() == CInstrCore::STEP_END;
            return m_core.GetStatus() == CInstrCore::STATUS_STANDBY;
        },
        60'000));
    EXPECT_TRUE(endStep);
    ExpectHardwareReset();
}

}  // namespace
