// Demagnetisation runs through the measurement system on the simulated transformer and the
// resistor box, driven as the demagnetisation application drives them, on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string_view>

#include "foundation/ConnectionCodes.h"
#include "instrument/core/InstrCore.h"
#include "instrument/meas/MeasSystem.h"
#include "tests/e2e/MeasRig.h"

namespace {

// The settings' defaults: stability criterion (%/s), residual-flux limits (relative to the
// reverse swing, and in Wb) and the most cycles the application asks for.
constexpr float kResolution = 0.003f;
constexpr float kEndRel = 0.05f;
constexpr float kEndAbs = 0.02f;
constexpr int kMaxCycles = 20;

constexpr int kRunCycleInit = 11;

class DemagRun : public ::testing::Test, protected e2e::MeasRig {
protected:
    explicit DemagRun(std::string_view scenario) : e2e::MeasRig(scenario) {}

    // One demagnetisation of HV phase A. In every cycle initialisation the application asks
    // for one more cycle, until the instrument reports the residual flux below its limits
    // (looked at from the second decision on) or the most cycles have run; then it stops.
    // Gives the cycles asked for.
    int Demagnetise(float current) {
        m_poll = &CMeasSystem::UpdateRunStateDemag;
        EXPECT_EQ(m_system.StartDemag(0, 0, CONNECTION_YN, current, kEndRel, kEndAbs), 1);
        int cycles = 0;
        int last = m_system.GetRunState();
        const bool ended = RunUntil(
            [&] {
                const int state = m_system.GetRunState();
                if (state != last && state == kRunCycleInit) {
                    if (cycles > 0 && (cycles >= kMaxCycles || m_system.GetDemagFlag())) {
                        m_system.RequestStop();
                    } else {
                        ++cycles;
                        m_system.RequestNext();
                    }
                }
                last = state;
                return state == RUN_STANDBY && InStandby() && cycles > 0;
            },
            1'800'000);
        EXPECT_TRUE(ended) << "state " << m_system.GetRunState() << " step 0x" << std::hex
                           << m_core.GetStep();
        return cycles;
    }

    // A 10 A resistance run of HV phase A; gives the virtual seconds it charged.
    double ChargeSeconds() {
        m_poll = &CMeasSystem::UpdateRunStateRes;
        CResDefinition def;
        def.nConnectionA = CONNECTION_YN;
        def.nConnectionB = CONNECTION_D;
        def.nClock = 11;
        def.abPhasesA = {1, 0, 0};
        def.fCurrentA = def.fCurrentB = 10.0f;
        m_system.SetResistanceDefinition(def);
        int kind = 0;
        int phaseA = -1;
        int phaseB = -1;
        EXPECT_EQ(m_system.StartNextResistance(kind, phaseA, phaseB), NEXT_STARTED);
        int64_t chargingMs = 0;
        EXPECT_TRUE(RunUntil(
            [&] {
                chargingMs += m_system.GetRunState() == RUN_CHARGING ? 200 : 0;
                return m_system.GetRunState() == RUN_MEASURING && m_system.IsStable();
            },
            300'000));
        m_system.CopyLiveValues();
        EXPECT_NEAR(m_system.GetLive().resistance[0], 0.600f, 0.600f * 0.002f);
        m_system.RequestNext();
        EXPECT_TRUE(RunState(RUN_STANDBY, 60'000));
        return static_cast<double>(chargingMs) / 1000.0;
    }
};

class DemagYNd11 : public DemagRun {
protected:
    DemagYNd11() : DemagRun("ynd11_oltc") {}
};

// The reverse swing of the HV phase sets the reference; the cycles shrink the residual flux
// below the limits, and the core keeps what is left: a resistance run afterwards has to drive
// the whole flux up to saturation, where the remanence of the run before had done part of it.
TEST_F(DemagYNd11, ConvergesBelowTheLimitsAndLeavesTheCoreDemagnetised) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    m_system.SetCoreOption(kResolution);
    const double remanent = ChargeSeconds();

    const int cycles = Demagnetise(10.0f);
    EXPECT_GE(cycles, 2);
    EXPECT_LE(cycles, 15);
    EXPECT_TRUE(m_system.GetDemagFlag());
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    EXPECT_EQ(m_system.GetMeasError(), 0);
    ExpectHardwareReset();
    m_system.CopyDemResults();
    const float residual = std::fabs(m_system.GetLive().demagFlux[0]);
    const float reference = m_system.GetLive().demagFlux[1];
    // A swing through saturation both ways: well above the 0.1 V s of a core-less winding.
    EXPECT_GT(reference, 100.0f);
    EXPECT_TRUE(residual < kEndRel * reference || residual < kEndAbs)
        << residual << " of " << reference;
    EXPECT_NEAR(m_system.GetLive().resistance[0], 0.600f, 0.600f * 0.002f);

    const double demagnetised = ChargeSeconds();
    const double remagnetised = ChargeSeconds();
    // About 170 V s more to drive at the 50 V the source gives: several seconds.
    EXPECT_GT(demagnetised, remanent + 2.0);
    EXPECT_GT(demagnetised, remagnetised + 2.0);
}

class DemagResistorBox : public DemagRun {
protected:
    DemagResistorBox() : DemagRun("resistor_box") {}
};

// The resistor box has no core: the reverse magnetisation swings no flux, error 9.
TEST_F(DemagResistorBox, WithoutCoreEndsWithMagnetisationTooSmall) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    m_poll = &CMeasSystem::UpdateRunStateDemag;
    ASSERT_EQ(m_system.StartDemag(0, 1, 1, 5.0f, kEndRel, kEndAbs), 1);
    ASSERT_TRUE(RunUntil([&] { return m_core.GetStatus() == CInstrCore::STATUS_DEMAG_ANALYZING; },
                         120'000));
    ASSERT_TRUE(RunState(RUN_STANDBY, 120'000)) << "step " << m_core.GetStep();
    EXPECT_EQ(m_core.GetErrorBits(), CInstrCore::ERR_MAGNETISATION_LOW);
    EXPECT_EQ(m_system.GetMeasError(), 9);
    ExpectHardwareReset();
}

// The start and the first step of the family run within one tick: that tick already shows
// initialising, so an application polling then never sees standby and takes the run for over.
TEST_F(DemagResistorBox, FirstTickOfTheRunShowsInitialising) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    m_poll = &CMeasSystem::UpdateRunStateDemag;
    ASSERT_EQ(m_system.StartDemag(0, 1, 1, 5.0f, kEndRel, kEndAbs), 1);
    ASSERT_TRUE(RunUntil([&] { return m_core.GetPendingStep() == 0; }, 1'000));
    EXPECT_EQ(m_core.GetStep(), 0x5000);
    EXPECT_EQ(m_core.GetStatus(), CInstrCore::STATUS_INITIALIZING);
    EXPECT_EQ(m_system.GetRunState(), RUN_INITIALIZING);
}

// A stop while the first magnetisation waits for saturation discharges and then still
// resets the hardware through the end step.
TEST_F(DemagResistorBox, StopInSaturationWaitEndsThroughTheEndStep) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    ASSERT_EQ(m_system.StartDemag(0, 1, 1, 5.0f, kEndRel, kEndAbs), 1);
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
