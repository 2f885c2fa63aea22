// The demagnetisation family (0x5000), which borrows the resistance family's charge and
// discharge for every magnetising pulse, and the zero-flux ramp family (0x4000).
#include <algorithm>
#include <cmath>

#include "instrument/InstrCore.h"
#include "platform/base/Format.h"

namespace {

constexpr int kDemagStart = 0x5000;
constexpr int kSaturation = 0x5050;
constexpr int kReverse = 0x5100;
constexpr int kSwingCheck = 0x5150;
constexpr int kDemagCycle = 0x5200;
constexpr int kRatioCheck3 = 0x3010;
constexpr int kStep3000 = 0x3000;
constexpr int kDischarge3 = 0x3300;

constexpr int kZeroFluxSetup = 0x4000;
constexpr int kRampUp = 0x4100;
constexpr int kZeroFluxMeasure = 0x4200;
constexpr int kRampDown = 0x4300;

}  // namespace

// One pass of the demagnetisation sequence. A magnetising pulse is made by pushing the follow-up
// step first, then the discharge, then the ratio check, so they run in the opposite order. When
// CheckAbort has taken over, nothing more may be pushed here.
void CInstrCore::DoDemagSteps() {
    m_nAbortState = CheckAbort();
    if (m_nAbortState == ABORT_TAKEN) {
        return;
    }
    const int step = m_nStep.load();
    const bool stop = m_bStopRequest.load();
    switch (step) {
        case STEP_START_DEMAG:
            PushStep(STEP_END, 0);
            PushStep(kDemagStart, 0);
            break;
        case kDemagStart:
            m_nDemagCycles = 0;
            m_adc.m_fFluxSign.store(1.0f);
            m_adc.m_fFlux.store(0.0f);
            m_adc.m_bFluxPrepared.store(true);
            m_adc.m_bDemagDone.store(false);
            // Read from the bottom up: 0x3000, ratio check, wait for saturation, discharge, and
            // then the reversal. STEP_END still lies beneath all of them.
            PushStep(kReverse, 0);
            PushStep(kDischarge3, 0);
            PushStep(kSaturation, 0);
            PushStep(kRatioCheck3, 0);
            PushStep(kStep3000, 0);
            break;
        case kSaturation:
            m_nStatus.store(STATUS_MEASURING);
            if (stop) {
                // The end step resets the hardware after the discharge, as after every run.
                Unwind(kDischarge3);
                break;
            }
            DemagSaturationWait();
            break;
        case kReverse:
            m_nStatus.store(STATUS_DEMAG_ANALYZING);
            // The discharge after the last pulse ran before this step came up, so a stop needs no
            // further one, unlike in the saturation step. The same holds for the swing check and
            // the cycle step.
            if (stop) {
                Unwind(0);
                break;
            }
            DemagReverseSetup();
            PushStep(kSwingCheck, 0);
            PushStep(kDischarge3, 0);
            PushStep(kRatioCheck3, 0);
            break;
        case kSwingCheck:
            m_nStatus.store(STATUS_DEMAG_ANALYZING);
            if (stop) {
                Unwind(0);
                break;
            }
            DemagSwingCheck();
            break;
        case kDemagCycle:
            m_nStatus.store(STATUS_DEMAG_CYCLE_INIT);
            if (stop) {
                Unwind(0);
                break;
            }
            DemagCycle();
            break;
        default:
            PushStep(step + 1, 0);
            break;
    }
}

// Repeats until the resistance reading of the path in use is stable, which is taken as the sign of
// saturation. Returning without a push lets the discharge below it begin.
void CInstrCore::DemagSaturationWait() {
    const bool first = m_adc.m_bFluxFirstPath.load();
    m_adc.m_fDemagResistance.store(m_adc.GetLiveR(first ? 0 : 1));
    // Heavier filtering and the 0.003 tolerance apply from cycle 5, so stability is asked for only
    // in later cycles, under these settings.
    if (m_nCycle == 5) {
        m_adc.SetFilterShifts(12, 12);
        m_adc.SetTolerance(0.003f, true);
    }
    if (m_nCycle > 5 && m_adc.IsStable(first ? 0 : 1)) {
        m_adc.m_fSaturationCurrent.store(m_adc.GetCurrentA());
        m_adc.m_fFluxAtTrip.store(m_adc.m_fFlux.load());
        // Go back to the light filter, since the long one served only this wait.
        m_adc.SetFilterShifts(6, 6);
        return;
    }
    PushCurrentStep();
}

// Swaps entries 0 and 2 of the mux table in all five groups. With 0x01 and 0x04 the forward masks
// are 01, 01, 04, 01, 04 and the reversed ones 04, 04, 01, 04, 01. Callers must set m_fFluxSign
// along with it: -1 for reversed, +1 for forward.
void CInstrCore::SetDemagMasks(bool reversed) {
    const auto& m = m_source.m_abCurrentMux;
    const uint8_t forward = reversed ? m[2] : m[0];
    const uint8_t back = reversed ? m[0] : m[2];
    SetGroupMasks({forward, forward, back, forward, back});
}

// Prepares the pulse that drives the core from one saturation to the opposite one. The flux count
// restarts at zero here, so what DemagSwingCheck reads afterwards is the whole swing.
void CInstrCore::DemagReverseSetup() {
    CSourceCtrl& s = m_source;
    SetDemagMasks(true);
    m_adc.m_fFluxSign.store(-1.0f);
    m_adc.m_fFlux.store(0.0f);
    m_adc.m_bFluxPrepared.store(true);
    s.ClearFlags();
    s.m_fStepA01 = s.m_fStepA2 = s.m_fStepB01 = s.m_fStepB2 = 0.1f;
    s.m_bVoltageGate = false;
    s.m_bRegA01 = s.m_bRegA2 = s.m_bRegC01 = s.m_bRegC2 = true;
    s.m_fMinA01 = s.m_fMinA2 = 0.25f;
    s.m_fStepC01 = 0.004f * s.m_fQuarterCurrent;
    s.m_fStepC2 = 0.004f * s.m_fHalfCurrent;
    // No flux trip for this pulse, as it has to go all the way into saturation; DemagCycle
    // switches the trip on for the pulses that follow.
    s.m_bTripEnable = false;
    s.m_bTripped = false;
}

// Turns the measured swing into a flux scale centred on zero, and ends the sequence if the swing
// is too small to work with.
void CInstrCore::DemagSwingCheck() {
    m_adc.m_bFluxOn.store(false);
    m_adc.m_bFluxPrepared.store(false);
    // The swing runs from one extreme to the other, so half of it is the amplitude. A reading of
    // -1.6 gives an amplitude of 0.8, and the present flux is then set to -0.8, its place on the
    // centred scale.
    const float amplitude = -0.5f * m_adc.m_fFlux.load();
    m_adc.m_fFluxAmplitude.store(amplitude);
    m_adc.m_fFlux.store(-amplitude);
    // A huge negative previous flux keeps both corrections in the first DemagCycle from applying,
    // so the first pulse uses the factor -0.15 unchanged.
    m_adc.m_fPrevFlux.store(-1e10f);
    m_adc.m_fDemagFactor.store(-0.15f);
    // A swing that is no number cannot be demagnetised either.
    const bool low = !(amplitude >= 0.1f);
    // A swing with the wrong sign gives a negative amplitude and is therefore reported as low too.
    m_adc.m_bMagnetisationLow.store(low);
    m_bNextRequest.store(false);
    if (low) {
        RaiseError(ERR_MAGNETISATION_LOW);
        Log(plat::Sprintf(L"Magnetisation is too small: %f", amplitude));
        return;
    }
    PushStep(kDemagCycle, 0);
}

// Each round has two parts: cycle 0 judges the remaining flux and prepares the source, then the
// step waits for m_bNextRequest and sets up one more pulse. Meeting an end criterion only sets the
// done flags; the step goes on waiting until a request, a stop or an abort arrives.
void CInstrCore::DemagCycle() {
    CSourceCtrl& s = m_source;
    CAdcEngine& e = m_adc;
    if (m_nCycle == 0) {
        e.m_bFluxOn.store(false);
        const float flux = e.m_fFlux.load();
        e.m_fFluxAtStart.store(flux);
        e.m_bFluxPrepared.store(false);
        // The relative limit scales with the amplitude: with 0.01 and an amplitude of 0.8 the flux
        // must be below 0.008. Meeting either limit is enough.
        const bool rel = std::fabs(flux) < e.m_fDemagEndRel.load() * e.m_fFluxAmplitude.load();
        const bool abs = std::fabs(flux) < e.m_fDemagEndAbs.load();
        e.m_bDemagDoneRel.store(rel);
        e.m_bDemagDoneAbs.store(abs);
        e.m_bDemagDone.store(rel || abs);
        s.ClearFlags();
        s.m_fMinA01 = s.m_fMinA2 = 0.25f;
        s.m_bRegA01 = s.m_bRegA2 = s.m_bRegC01 = s.m_bRegC2 = true;
        // The voltage step shrinks with the remaining flux, so small pulses approach their trip
        // point slowly. A flux of 0.8 gives 0.004; 0.01 would give 0.00005 and is raised to
        // 0.0002.
        const float step = std::max(std::min(0.005f * std::fabs(flux), 0.2f), 0.0002f);
        s.m_fStepA01 = s.m_fStepA2 = step;
        s.m_fStepC01 = 0.1f * s.m_fQuarterCurrent;
        s.m_fStepC2 = 0.1f * s.m_fHalfCurrent;
        s.m_bTripEnable = true;
        s.m_bTripped = false;
    }
    if (!m_bNextRequest.load()) {
        PushCurrentStep();
        return;
    }
    // Consume the request, so that one request yields one pulse.
    m_bNextRequest.store(false);
    if (m_nDemagCycles >= MAX_DEMAG_CYCLES) {
        // An application that keeps asking would magnetise the core for ever.
        Log(plat::Sprintf(L"Demag: Cycle Limit %i", m_nDemagCycles));
        Unwind(0);
        return;
    }
    ++m_nDemagCycles;
    const float f = e.m_fFlux.load();
    const float p = e.m_fPrevFlux.load();
    float factor = e.m_fDemagFactor.load();
    // Adapts the trip factor to what the last pulse achieved. With a previous flux of -0.8, a new
    // flux of -0.6 has dropped by less than half, so the factor falls by 1 and the next pulse goes
    // further. A new flux of 0.3 has overshot by more than a quarter, so it rises by 1. Between
    // -0.4 and 0.2 it stays. The other branch is the mirror image.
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
    // The pulse is directed against the remaining flux and trips at flux times factor: -0.8 with
    // -0.15 trips at 0.12, on the far side of zero. The other limit, 1.5 times the flux or -1.2
    // here, bounds a move in the wrong direction.
    if (f < 0.0f) {
        s.m_fTripHigh = f * factor;
        s.m_fTripLow = 1.5f * f;
        e.m_fTripFlux.store(s.m_fTripHigh);
        SetDemagMasks(false);
        e.m_fFluxSign.store(1.0f);
    } else {
        s.m_fTripHigh = 1.5f * f;
        s.m_fTripLow = f * factor;
        e.m_fTripFlux.store(s.m_fTripLow);
        SetDemagMasks(true);
        e.m_fFluxSign.store(-1.0f);
    }
    // Stored only after the factor has been worked out, which still needed the value of the pulse
    // before.
    e.m_fPrevFlux.store(f);
    PushStep(kDemagCycle, 0);
    PushStep(kDischarge3, 0);
    PushStep(kRatioCheck3, 0);
    e.m_bFluxPrepared.store(true);
}

// Ramps the current up, holds it for measuring and ramps it down again. The start step lays out
// setup, measuring, ramp-down and end; the ramp-up is pushed by the setup's last pass and so runs
// ahead of the waiting measuring step.
void CInstrCore::DoZeroFluxSteps() {
    m_nAbortState = CheckAbort();
    if (m_nAbortState == ABORT_TAKEN) {
        return;
    }
    const int step = m_nStep.load();
    const bool stop = m_bStopRequest.load();
    CSourceCtrl& s = m_source;
    CMainSupply& supply = s.GetMainSupply();
    switch (step) {
        case STEP_START_ZERO_FLUX:
            PushStep(STEP_END, 0);
            PushStep(kRampDown, 0);
            PushStep(kZeroFluxMeasure, 0);
            PushStep(kZeroFluxSetup, 0);
            break;
        case kZeroFluxSetup:
            m_nStatus.store(STATUS_INITIALIZING);
            // The supply is first switched on in the ramp-up, so a stop during setup needs no
            // ramp-down.
            if (stop) {
                Unwind(0);
                break;
            }
            if (m_nCycle == 0) {
                ZeroFluxSetup();
            } else if (m_nCycle == 2) {
                m_adc.RequestCommand214();
            } else if (m_nCycle == 5) {
                s.GetSwitchBoard().Write(0, 1, 1);
            }
            PushStep(m_nCycle >= 7 ? kRampUp : kZeroFluxSetup, 0);
            break;
        case kRampUp:
            m_nStatus.store(STATUS_CHARGING);
            // From here current may flow, so a stop has to pass through the ramp-down.
            if (stop) {
                Unwind(kRampDown);
                break;
            }
            if (m_nCycle == 0) {
                supply.Apply(true, true);
            } else if (m_nCycle == 1) {
                supply.SetChannel(0, s.m_fVoltageLimitP, 5.0f, 0.0f);
                supply.SetChannel(1, s.m_fVoltageLimitP, 5.0f, 0.0f);
                supply.SetChannel(2, s.m_fOut2VoltageP, 5.0f, 0.0f);
                supply.SendChannelTable();
            } else if (m_nCycle == 3) {
                // The source's setup refuses a ramp time that is not positive.
                const float k = 1.0f / (100.0f * s.m_fRampTime);
                // Both currents reach their targets after the same number of steps, as each step
                // is the same fraction of its target. A ramp time of 2 gives k = 0.005 and 200
                // steps; that is why testing channel 0 alone is enough to end the ramp. Before
                // cycle 3 m_fMaxC01 may still hold the limit of an earlier run.
                s.m_fStepC01 = k * s.m_fQuarterCurrent;
                s.m_fStepC2 = k * s.m_fHalfCurrent;
                s.m_fMaxC01 = s.m_fQuarterCurrent;
                s.m_fMaxC2 = s.m_fHalfCurrent;
                s.m_bRegC01 = s.m_bRegC2 = s.m_bRegulate = true;
            } else if (m_nCycle > 3 && supply.GetValueC(0) >= s.m_fMaxC01) {
                // The measuring step waits below on the stack, as the start step laid it out;
                // a second one pushed here would take the operator's next request for itself
                // and keep the current on.
                s.m_bRegC01 = s.m_bRegC2 = s.m_bRegulate = false;
                break;
            }
            PushCurrentStep();
            break;
        case kZeroFluxMeasure:
            HoldMeasuring(stop, kRampDown);
            break;
        // The stop flag is not looked at here: once begun, the ramp-down continues until the
        // current has decayed.
        case kRampDown:
            m_nStatus.store(STATUS_DISCHARGING);
            if (m_nCycle == 0) {
                m_safety.ResetOvpCount();
                supply.Apply(false, false);
            } else if (m_nCycle == 1) {
                // The same slope as in the ramp-up, but negative.
                const float k = -1.0f / (100.0f * s.m_fRampTime);
                s.m_fStepC01 = k * s.m_fQuarterCurrent;
                s.m_fStepC2 = k * s.m_fHalfCurrent;
                s.m_fMaxB01 = s.m_fMaxB2 = s.m_fStepB01 = s.m_fStepB2 = 15.0f;
                s.m_fMaxC01 = s.m_fQuarterCurrent;
                s.m_fMaxC2 = s.m_fHalfCurrent;
                s.m_fMinB01 = s.m_fMinB2 = 0.0f;
                s.m_bRegC01 = s.m_bRegC2 = s.m_bRegB01 = s.m_bRegB2 = s.m_bRegulate = true;
            }
            WatchDischargeTime();
            // Magnitudes: a current flowing the other way round has not decayed either.
            if (std::fabs(m_adc.GetCurrentA()) < 0.003f &&
                std::fabs(m_adc.GetCurrentB()) < 0.003f) {
                // Both currents must be below 0.003; a NaN reading fails the comparison and keeps
                // the ramp-down going. Regulation stops before the final table is sent, so that it
                // does not move the channels again, and without a push the end step comes up.
                s.m_bRegulate = false;
                supply.SetChannel(0, 0.0f, s.m_fVoltageMax, -1.0f);
                supply.SetChannel(1, 0.0f, s.m_fVoltageMax, -1.0f);
                supply.SetChannel(2, 0.0f, s.m_fOut2VoltageMax, -1.0f);
                supply.SendChannelTable();
                break;
            }
            PushCurrentStep();
            break;
        default:
            break;
    }
}

// Sets the output voltages, source and switch masks while regulation is off; the ramp-up enables
// it once its own steps and limits are in place.
void CInstrCore::ZeroFluxSetup() {
    CSourceCtrl& s = m_source;
    CSwitchBoard& board = s.GetSwitchBoard();
    StartDcAcquisition(false);
    LogMux(false);
    s.m_fAppliedVoltage = s.m_fVoltageLimit;
    s.GetMainSupply().SetOutputs(1, s.m_fVoltageLimitP, s.m_nOutput1Opt, s.m_fOut2VoltageP,
                                 s.m_nOutput2Opt, 3.5f, 3.5f);
    if (!s.Select(s.m_nSourceSelect, 0)) {
        Log(L"Zero Flux: Source Select Refused");
    }
    SetGroupMasks({s.m_abCurrentMux[0], s.m_abCurrentMux[1], s.m_abCurrentMux[2],
                   s.m_abCurrentMux[3], s.m_abCurrentMux[4]});
    m_adc.m_fFluxSign.store(1.0f);
    s.m_fGateVoltage = 0.0f;
    s.ClearFlags();
    s.m_fStepA01 = s.m_fStepA2 = s.m_fStepB01 = s.m_fStepB2 = 0.2f;
    s.m_fStepC01 = s.m_fStepC2 = 0.01f;
    // Equal minimum and maximum leave no room to regulate, which pins these values at 0.25 until
    // the ramp-down sets new limits for the B group.
    s.m_fMinA01 = s.m_fMaxA01 = s.m_fMinA2 = s.m_fMaxA2 = 0.25f;
    s.m_fMinB01 = s.m_fMaxB01 = s.m_fMinB2 = s.m_fMaxB2 = 0.25f;
    // The trip has to be cleared explicitly, because a demagnetisation run sets it and its cycle
    // step leaves it enabled.
    s.m_bTripEnable = s.m_bTripped = s.m_bRamp = s.m_bRegulate = false;
    board.SetLineA(s.m_nCurrentRange);
    board.SetLineB(s.m_nCurrentRange2);
    board.Write(1, 0, 0);
}
