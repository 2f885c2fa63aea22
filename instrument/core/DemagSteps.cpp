/*
 * Demagnetises through a chain of steps on the core's stack: saturate, discharge, reverse once to
 * measure the flux swing, then reverse again at each request of the application. A handler pushes
 * what follows it in reverse order, since the entry pushed last runs first, and one that returns
 * without a push lets the step beneath it run. Flux and swing live in the ADC engine and carry
 * over from pulse to pulse, so each pulse must be prepared before its charge step runs.
 */
#include "instrument/core/DemagSteps.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "instrument/core/ResistanceSteps.h"
#include "platform/base/Format.h"

namespace {

constexpr int kDemagStart = 0x5000;
constexpr int kSaturation = 0x5050;
constexpr int kReverse = 0x5100;
constexpr int kSwingCheck = 0x5150;
// The pulse borrowed from the resistance family.
constexpr int kPulseSetup = CResistanceSteps::STEP_SETUP;
// Reversals enter the pulse here; kPulseSetup runs once, from DemagStart.
constexpr int kPulseCharge = CResistanceSteps::STEP_RATIO_CHECK;
constexpr int kPulseDischarge = CResistanceSteps::STEP_DISCHARGE;

}  // namespace

// Only the saturation wait names a discharge for a stop, as it waits with the winding energised;
// the rows with 0 run after a discharge has already taken place.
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
    // Stays at the bottom of the stack, so the run reaches its end step when no handler pushes
    // more.
    m_core.PushStep(STEP_END, 0);
    m_core.PushStep(kDemagStart, 0);
}

void CDemagSteps::DemagStart() {
    m_nDemagCycles = 0;
    m_adc.BeginDemag();
    m_core.PushStep(kReverse, 0);
    m_core.PushStep(kPulseDischarge, 0);
    m_core.PushStep(kSaturation, 0);
    m_core.PushStep(kPulseCharge, 0);
    m_core.PushStep(kPulseSetup, 0);
}

void CDemagSteps::DemagSaturationWait() {
    const int history = m_adc.GetFluxRecord();
    m_adc.SetDemagResistance(m_adc.GetLiveR(history));
    // The filters and tolerance change once, and the result is judged from cycle 6 on.
    if (Cycle() == 5) {
        m_adc.SetFilterShifts(12, 12);
        m_adc.SetTolerance(0.003f, CAdcEngine::StableFlags::On);
    }
    // The core is saturated once the flux stops rising: the resistance then reads steady, or,
    // in a winding heated from outside, rises with its temperature.
    const bool settled = Cycle() > 5 && m_adc.IsSettled(history);
    const bool overdue = Cycle() >= CResistanceSteps::SETTLE_TIMEOUT_CYCLES;
    if (settled || overdue) {
        if (!m_adc.IsStable(history)) {
            Log(overdue && !settled ? L"Demag: Resistance Not Settled"
                                    : L"Demag: Resistance Rising");
        }
        // A timeout is only logged: the run goes on as if saturated, and the return hands over to
        // the stacked discharge.
        m_adc.NoteSaturation();
        m_adc.SetFilterShifts(6, 6);
        return;
    }
    m_core.PushCurrentStep();
}

void CDemagSteps::SetDemagMasks(Direction direction) {
    const auto& m = m_source.GetRequest().m_abCurrentMux;
    const bool reversed = direction == Direction::Reversed;
    const uint8_t forward = reversed ? m[2] : m[0];
    const uint8_t back = reversed ? m[0] : m[2];
    // Forward gives m[0], m[0], m[2], m[0], m[2]; Reversed swaps the two masks in every place.
    m_core.SetGroupMasks({forward, forward, back, forward, back});
}

void CDemagSteps::DemagReverse() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    SetDemagMasks(Direction::Reversed);
    m_adc.PrepareFlux(CAdcEngine::FluxDirection::Reversed);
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

bool CDemagSteps::FluxLost() {
    if (!m_adc.HasFluxGap()) {
        return false;
    }
    Log(L"Demag: Flux Misses Lost Samples");
    m_core.RaiseError(ERR_ADC_INIT);
    // No discharge is needed, since both callers run after one. Unwind replaces the stack, so a
    // caller must return without pushing.
    m_core.Unwind(STEP_END, 0);
    return true;
}

void CDemagSteps::DemagSwingCheck() {
    m_adc.DisarmFlux();
    if (FluxLost()) {
        return;
    }
    const float amplitude = m_adc.TakeSwing();
    const bool low = m_adc.IsMagnetisationLow();
    // Drops an earlier request, so that the first cycle waits for a new one.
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
    // Once per reversal: waiting repeats the step with a rising cycle count, so the flux is closed
    // and judged only on entry.
    if (Cycle() == 0) {
        e.StopFlux();
        if (FluxLost()) {
            return;
        }
        const float flux = e.JudgeDemagEnd();
        s.ClearFlags();
        s.SetFloor(Setpoint::A, 0.25f);
        s.StartLoops(Loop::A01 | Loop::A2 | Loop::C01 | Loop::C2);
        // Proportional to the residual flux within limits: 10 gives 0.05, 100 is capped at 0.2,
        // and 0.01 is raised to 0.0002.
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
    // Sixty reversals are allowed; the next request ends the run without an error bit.
    if (m_nDemagCycles >= MAX_CYCLES) {
        // An application that keeps asking would magnetise the core for ever.
        Log(plat::Sprintf(L"Demag: Cycle Limit %i", m_nDemagCycles));
        m_core.Unwind(STEP_END, 0);
        return;
    }
    ++m_nDemagCycles;
    const float f = e.GetFlux();
    const float factor = e.AdjustDemagFactor(f);
    // The window spans from the target, f * factor, to half as much again as the present flux: -3
    // to -2 * factor for f = -2, and 2 * factor to 3 for f = 2. Zero counts as positive.
    if (f < 0.0f) {
        s.SetTripWindow({.low = 1.5f * f, .high = f * factor});
        e.AimReversal(f * factor, CAdcEngine::FluxDirection::Forward);
        SetDemagMasks(Direction::Forward);
    } else {
        s.SetTripWindow({.low = f * factor, .high = 1.5f * f});
        e.AimReversal(f * factor, CAdcEngine::FluxDirection::Reversed);
        SetDemagMasks(Direction::Reversed);
    }
    m_core.PushStep(STEP_CYCLE, 0);
    m_core.PushStep(kPulseDischarge, 0);
    m_core.PushStep(kPulseCharge, 0);
}
