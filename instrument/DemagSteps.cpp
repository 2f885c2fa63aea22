/*
 * Demagnetises a core with steps kept on a stack: the step pushed last runs first. The core is
 * saturated one way, discharged and charged the other way, and the flux between the two ends gives
 * the swing's amplitude. The cycle step then waits for a request, and each request sends a pulse
 * against the sign of the remaining flux, with a trip derived from that flux. Flux, sign and end
 * flags pass between the steps through the acquisition engine.
 */
#include "instrument/DemagSteps.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "instrument/ResistanceSteps.h"
#include "platform/base/Format.h"

namespace {

// All four stay in the family of STEP_START_DEMAG: 0x5150 with its low 12 bits cleared is 0x5000.
constexpr int kDemagStart = 0x5000;
constexpr int kSaturation = 0x5050;
constexpr int kReverse = 0x5100;
constexpr int kSwingCheck = 0x5150;
// The pulse borrowed from the resistance family.
constexpr int kPulseSetup = CResistanceSteps::STEP_SETUP;
constexpr int kPulseCharge = CResistanceSteps::STEP_RATIO_CHECK;
constexpr int kPulseDischarge = CResistanceSteps::STEP_DISCHARGE;

}  // namespace

void CDemagSteps::DoDemagSteps() {
    using S = CDemagSteps;
    // A stop while saturated discharges first; the end step then resets the hardware, as after
    // every run.
    static constexpr auto kRows = std::to_array<StepRow<S>>({
        {STEP_START_DEMAG, STATUS_KEEP, OnStop::Ignore, 0, &S::StartDemag},
        {kDemagStart, STATUS_INITIALIZING, OnStop::Ignore, 0, &S::DemagStart},
        {kSaturation, STATUS_MEASURING, OnStop::Unwind, kPulseDischarge, &S::DemagSaturationWait},
        {kReverse, STATUS_DEMAG_ANALYZING, OnStop::Unwind, 0, &S::DemagReverse},
        {kSwingCheck, STATUS_DEMAG_ANALYZING, OnStop::Unwind, 0, &S::DemagSwingCheck},
        {STEP_CYCLE, STATUS_DEMAG_CYCLE_INIT, OnStop::Unwind, 0, &S::DemagCycle},
    });
    RunRows(*this, kRows, STEP_END, OtherSteps::Next);
}

void CDemagSteps::StartDemag() {
    // The end step lies under the whole run, so that a step which pushes nothing more, or unwinds,
    // ends there.
    m_core.PushStep(STEP_END, 0);
    m_core.PushStep(kDemagStart, 0);
}

void CDemagSteps::DemagStart() {
    m_nDemagCycles = 0;
    m_adc.m_fFluxSign.store(1.0f);
    m_adc.RestartFlux();
    m_adc.m_bFluxPrepared.store(true);
    m_adc.m_bDemagDone.store(false);
    // Runs from the bottom up: setup, charge, saturation wait, discharge, reverse.
    m_core.PushStep(kReverse, 0);
    m_core.PushStep(kPulseDischarge, 0);
    m_core.PushStep(kSaturation, 0);
    m_core.PushStep(kPulseCharge, 0);
    m_core.PushStep(kPulseSetup, 0);
}

void CDemagSteps::DemagSaturationWait() {
    const bool first = m_adc.m_bFluxFirstPath.load();
    m_adc.m_fDemagResistance.store(m_adc.GetLiveR(first ? 0 : 1));
    if (Cycle() == 5) {
        m_adc.SetFilterShifts(12, 12);
        m_adc.SetTolerance(0.003f, CAdcEngine::StableFlags::On);
    }
    // The core is saturated once the flux stops rising: the resistance then reads steady, or,
    // in a winding heated from outside, rises with its temperature.
    const int history = first ? 0 : 1;
    // The filters change at cycle 5, so readings count as settled only after it. A timeout does
    // not abort the run: it goes on as if saturated.
    const bool settled = Cycle() > 5 && m_adc.IsSettled(history);
    const bool overdue = Cycle() >= CResistanceSteps::SETTLE_TIMEOUT_CYCLES;
    if (settled || overdue) {
        if (!m_adc.IsStable(history)) {
            Log(overdue && !settled ? L"Demag: Resistance Not Settled"
                                    : L"Demag: Resistance Rising");
        }
        m_adc.m_fSaturationCurrent.store(m_adc.GetCurrentA());
        m_adc.m_fFluxAtTrip.store(m_adc.m_fFlux.load());
        // Returning without pushing this step again lets the discharge below it on the stack run.
        m_adc.SetFilterShifts(6, 6);
        return;
    }
    m_core.PushCurrentStep();
}

// Reversal swaps entries 0 and 2 of the request's multiplexer bytes. The flux sign must change
// with the masks: 1 for Forward, -1 for Reversed.
void CDemagSteps::SetDemagMasks(Direction direction) {
    const auto& m = m_source.GetRequest().m_abCurrentMux;
    const bool reversed = direction == Direction::Reversed;
    const uint8_t forward = reversed ? m[2] : m[0];
    const uint8_t back = reversed ? m[0] : m[2];
    m_core.SetGroupMasks({forward, forward, back, forward, back});
}

void CDemagSteps::DemagReverse() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    SetDemagMasks(Direction::Reversed);
    m_adc.m_fFluxSign.store(-1.0f);
    // Restarting here makes the flux cover the whole swing away from the first saturation, which
    // DemagSwingCheck halves.
    m_adc.RestartFlux();
    m_adc.m_bFluxPrepared.store(true);
    s.ClearFlags();
    s.SetSteps(Setpoint::Voltages, 0.1f);
    s.StartLoops(Loop::A01 | Loop::A2 | Loop::C01 | Loop::C2);
    s.SetFloor(Setpoint::A, 0.25f);
    s.SetSteps(Setpoint::C01, 0.004f * r.m_fQuarterCurrent);
    s.SetSteps(Setpoint::C2, 0.004f * r.m_fHalfCurrent);
    s.DisarmTrip();
    m_core.PushStep(kSwingCheck, 0);
    m_core.PushStep(kPulseDischarge, 0);
    m_core.PushStep(kPulseCharge, 0);
}

// On true the stack is already unwound to the end step, so the caller must return without pushing
// anything.
bool CDemagSteps::FluxLost() {
    if (!m_adc.m_bFluxGap.load()) {
        return false;
    }
    Log(L"Demag: Flux Misses Lost Samples");
    m_core.RaiseError(ERR_ADC_INIT);
    m_core.Unwind(STEP_END, 0);
    return true;
}

void CDemagSteps::DemagSwingCheck() {
    m_adc.m_bFluxOn.store(false);
    m_adc.m_bFluxPrepared.store(false);
    if (FluxLost()) {
        return;
    }
    // Moves the zero of the flux to the middle of the swing: a flux of -2.0 gives amplitude 1.0
    // and becomes -1.0.
    const float amplitude = -0.5f * m_adc.m_fFlux.load();
    m_adc.m_fFluxAmplitude.store(amplitude);
    m_adc.m_fFlux.store(-amplitude);
    // So large a previous flux meets neither correction in the first DemagCycle, which therefore
    // uses the factor -0.15 unchanged.
    m_adc.m_fPrevFlux.store(-1e10f);
    m_adc.m_fDemagFactor.store(-0.15f);
    // A swing that is no number cannot be demagnetised either.
    const bool low = !(amplitude >= 0.1f);
    m_adc.m_bMagnetisationLow.store(low);
    m_core.ClearNextRequest();
    if (low) {
        m_core.RaiseError(ERR_MAGNETISATION_LOW);
        Log(plat::Sprintf(L"Magnetisation is too small: %f", amplitude));
        return;
    }
    m_core.PushStep(STEP_CYCLE, 0);
}

void CDemagSteps::DemagCycle() {
    CSourceCtrl& s = m_source;
    CAdcEngine& e = m_adc;
    if (Cycle() == 0) {
        e.m_bFluxOn.store(false);
        if (FluxLost()) {
            return;
        }
        const float flux = e.m_fFlux.load();
        e.m_fFluxAtStart.store(flux);
        e.m_bFluxPrepared.store(false);
        // Either limit is enough to report the end, but the step still waits for a request: the
        // flags alone stop nothing.
        const bool rel = std::fabs(flux) < e.m_fDemagEndRel.load() * e.m_fFluxAmplitude.load();
        const bool abs = std::fabs(flux) < e.m_fDemagEndAbs.load();
        e.m_bDemagDoneRel.store(rel);
        e.m_bDemagDoneAbs.store(abs);
        e.m_bDemagDone.store(rel || abs);
        s.ClearFlags();
        s.SetFloor(Setpoint::A, 0.25f);
        s.StartLoops(Loop::A01 | Loop::A2 | Loop::C01 | Loop::C2);
        // The step follows the flux between 0.0002 and 0.2: a flux of 10 gives 0.05, and from 40
        // upwards it stays at 0.2.
        s.SetSteps(Setpoint::A, std::max(std::min(0.005f * std::fabs(flux), 0.2f), 0.0002f));
        const SourceRequest& r = s.GetRequest();
        s.SetSteps(Setpoint::C01, 0.1f * r.m_fQuarterCurrent);
        s.SetSteps(Setpoint::C2, 0.1f * r.m_fHalfCurrent);
        s.ArmTrip();
    }
    if (!m_core.IsNextRequested()) {
        m_core.PushCurrentStep();
        return;
    }
    m_core.ClearNextRequest();
    if (m_nDemagCycles >= MAX_CYCLES) {
        // An application that keeps asking would magnetise the core for ever.
        Log(plat::Sprintf(L"Demag: Cycle Limit %i", m_nDemagCycles));
        m_core.Unwind(STEP_END, 0);
        return;
    }
    ++m_nDemagCycles;
    const float f = e.m_fFlux.load();
    const float p = e.m_fPrevFlux.load();
    float factor = e.m_fDemagFactor.load();
    // Corrects the factor by how the last pulse ended. With a previous flux of -1.0, ending at
    // -0.6 moved too little and turns -0.15 into -1.15; ending at 0.4 went too far and turns it
    // into 0.85. The other branch mirrors this for a positive previous flux. Corrections add up
    // over the cycles.
    if (p < 0.0f) {
        if (f < 0.5f * p) {
            factor -= 1.0f;
        }
        if (f > -0.25f * p) {
            factor += 1.0f;
        }
    } else {
        if (f > 0.5f * p) {
            factor -= 1.0f;
        }
        if (f < -0.25f * p) {
            factor += 1.0f;
        }
    }
    e.m_fDemagFactor.store(factor);
    // The window's far side is the target and the other a bound at 1.5 times the present flux. At
    // -1.0 with factor -0.15 it runs from -1.5 to 0.15, and the pulse goes forward.
    if (f < 0.0f) {
        s.SetTripWindow({.low = 1.5f * f, .high = f * factor});
        e.m_fTripFlux.store(f * factor);
        SetDemagMasks(Direction::Forward);
        e.m_fFluxSign.store(1.0f);
    } else {
        s.SetTripWindow({.low = f * factor, .high = 1.5f * f});
        e.m_fTripFlux.store(f * factor);
        SetDemagMasks(Direction::Reversed);
        e.m_fFluxSign.store(-1.0f);
    }
    e.m_fPrevFlux.store(f);
    // Pushed first, so the cycle step judges the new flux after the charge and discharge.
    m_core.PushStep(STEP_CYCLE, 0);
    m_core.PushStep(kPulseDischarge, 0);
    m_core.PushStep(kPulseCharge, 0);
    e.m_bFluxPrepared.store(true);
}
