// The direct-current resistance families of the instrument core: one current path (0x3000,
// whose charging and discharging steps the demagnetisation borrows) and the high- and
// low-voltage windings at once (0x2000).
#include <algorithm>
#include <cmath>

#include "instrument/InstrCore.h"
#include "platform/base/Format.h"

namespace {

// The listed steps of this family push a successor by name or uncover the step below on the stack.
// A number without a case is moved on by one in the default branch.
constexpr int kStep3000 = 0x3000;
constexpr int kRatioCheck3 = 0x3010;
constexpr int kChargePower = 0x3100;
constexpr int kChargeFull = 0x3110;
constexpr int kLowPower = 0x3120;
constexpr int kShortUnused = 0x3130;
constexpr int kMeasure3 = 0x3200;
constexpr int kCaptureArm = 0x3210;
constexpr int kCaptureWait = 0x3220;
constexpr int kDischarge3 = 0x3300;
constexpr int kDischargeSetup3 = 0x3310;
constexpr int kVoltageDown3 = 0x3311;
constexpr int kDecay3 = 0x3320;
constexpr int kDecayEnd3 = 0x3321;

// In this family the gaps between numbers are delays, because the default branch advances an
// unlisted step by one per pass. After 0x2001 the sequence walks through 0x2002 and 0x2003 before
// it reaches kApply2, so renumbering changes the timing.
constexpr int kStep2000 = 0x2000;
constexpr int kWaitIdle = 0x2001;
constexpr int kApply2 = 0x2004;
constexpr int kChargeStart2 = 0x2005;
constexpr int kRatioStart2 = 0x2050;
constexpr int kRatioEnd2 = 0x2055;
constexpr int kChargePower2 = 0x2100;
constexpr int kChargeFull2 = 0x2110;
// kLvStart passes through 0x2181 to kLvMux, and that one through 0x2183 and 0x2184 to kLvCharge:
// one waiting pass after the outputs, two after the contacts.
constexpr int kLvStart = 0x2180;
constexpr int kLvMux = 0x2182;
constexpr int kLvCharge = 0x2185;
constexpr int kMeasure2 = 0x2200;
constexpr int kDischarge2 = 0x2300;
constexpr int kVoltageDown2 = 0x2301;
constexpr int kDecayLow = 0x2310;
constexpr int kDecayHigh = 0x2311;

// These count passes in a row with a stable current. IsStableEnough accepts the 27th,
// IsCurrentTooLow needs more than 75, and shorting the unused winding needs more than 21, that is
// the 22nd.
constexpr int kStableCount = 27;
constexpr int kTooLowCount = 75;
constexpr int kShortCount = 21;
// A ratio check that could not judge the ratio.
constexpr float kNoRatio = 1000.0f;

// Adds in double, so that small samples do not lose their low digits against a growing sum. An
// empty trace gives 0.
float SumOf(const CScopeCapture::TraceData& trace) {
    double sum = 0.0;
    for (const float v : trace) {
        sum += v;
    }
    return static_cast<float>(sum);
}

}  // namespace

// NaN, infinity, zero and negative values select kDefaultTolerance, so they never reach
// Tolerance(). A change during a run takes effect when a step next calls Tolerance().
void CInstrCore::SetStabilityCriterion(float percentPerSecond) {
    m_fStabilityCriterion.store(std::isfinite(percentPerSecond) && percentPerSecond > 0.0f
                                    ? percentPerSecond
                                    : kDefaultTolerance);
}

float CInstrCore::Tolerance() const {
    return m_fStabilityCriterion.load();
}

// Replaces whatever was planned by a short way out. The stack runs last in, first out, so STEP_END
// goes in first and the discharge step on top of it runs before. Pass 0 to end without a
// discharge. The caller must then leave its step without another push, which would run ahead of
// the discharge.
void CInstrCore::Unwind(int dischargeStep) {
    ClearStepStack();
    PushStep(STEP_END, 0);
    if (dischargeStep != 0) {
        PushStep(dischargeStep, 0);
    }
}

void CInstrCore::LogMux(bool withShort) {
    const CAdcEngine::MuxNibbles& mux = m_adc.GetMux();
    Log(plat::Sprintf(L"Voltage Mux: %u - %u \u00A6 %u - %u", mux.m_nAHigh, mux.m_nALow,
                      mux.m_nBHigh, mux.m_nBLow));
    const auto& m = m_source.m_abCurrentMux;
    if (withShort) {
        Log(plat::Sprintf(L"Current Mux: %u %u - %u \u00A6 %u - %u \u00A6 Short %u", m[0], m[1],
                          m[2], m[3], m[4], m_source.m_nShortMask));
    } else {
        Log(plat::Sprintf(L"Current Mux: %u %u - %u \u00A6 %u - %u", m[0], m[1], m[2], m[3], m[4]));
    }
}

// One thousandth of the reference, capped at 5 mA: 1 A gives 0.001 A, while 10 A would give 0.01 A
// and is cut to 0.005 A.
float CInstrCore::LowCurrentBound(float reference) const {
    return std::min(0.005f, 0.001f * reference);
}

// Counts consecutive stable passes in m_nCountC. The first pass of a step drops the count left by
// the step before, and one unstable pass starts again from 0. A charging step calls this once per
// pass, before the two tests that read the count.
void CInstrCore::CountStable(bool stable) {
    if (m_nCycle == 0) {
        m_nCountC = 0;
    }
    m_nCountC = stable ? m_nCountC + 1 : 0;
}

// With a reference of 10 A the bound is 0.005 A, so a steady 0.002 A is too low on the 76th stable
// pass, or once m_nCycle reaches CHARGE_TIMEOUT_CYCLES.
bool CInstrCore::IsCurrentTooLow(float current, float reference) const {
    // Without any current the current-stable flag may never rise, so the count alone would
    // let a charge into an open circuit wait for ever.
    return current < LowCurrentBound(reference) &&
           (m_nCountC > kTooLowCount || m_nCycle >= CHARGE_TIMEOUT_CYCLES);
}

// A current below the bound may be stable only because hardly any flows, so it is refused here
// however high the count, and IsCurrentTooLow decides.
bool CInstrCore::IsStableEnough(float current, float reference) const {
    return current >= LowCurrentBound(reference) && m_nCountC >= kStableCount;
}

// Below 3 mA the current counts as gone at once. From there up to 10 mA it needs 21 earlier passes
// under 10 mA, in total rather than in a row, so a small lingering reading cannot hold up the
// discharge: at a steady 0.005 A the 22nd call returns true. The count lives in m_nCountA, which
// the caller must clear on the first pass of its step.
bool CInstrCore::IsDecayed(float current) {
    const float magnitude = std::fabs(current);
    const bool decayed = magnitude < 0.003f || (magnitude < 0.01f && m_nCountA > 20);
    if (magnitude < 0.01f) {
        ++m_nCountA;
    }
    return decayed;
}

void CInstrCore::WatchDischargeTime() {
    // The equality makes this report once per step instead of on every later pass. It only logs
    // and sets the flag; the discharge goes on until its own end condition holds.
    if (m_nCycle == DISCHARGE_TIMEOUT_CYCLES) {
        Log(plat::Sprintf(L"Discharge Timeout: Step %i Ia %.4f Ib %.4f", m_nStep.load(),
                          m_adc.GetCurrentA(), m_adc.GetCurrentB()));
        m_bDischargeOverdue.store(true);
    }
}

// Runs one pass of the step in m_nStep. A case decides what follows by what it pushes:
// PushCurrentStep repeats the step while m_nCycle counts on, PushStep names a successor, and
// pushing nothing uncovers the step below on the stack. Waiting is done by repeating a step over
// several passes. After ABORT_TAKEN the pass does no work of its own.
void CInstrCore::DoResistanceSteps() {
    m_nAbortState = CheckAbort();
    if (m_nAbortState == ABORT_TAKEN) {
        return;
    }
    const int step = m_nStep.load();
    const bool stop = m_bStopRequest.load();
    CSourceCtrl& s = m_source;
    CMainSupply& supply = s.GetMainSupply();
    CSwitchBoard& board = s.GetSwitchBoard();
    switch (step) {
        case STEP_START_RESISTANCE:
            // Pushed in reverse, since the last push runs first: setup, ratio check, measurement,
            // discharge, end. The charging steps are missing here because the ratio check pushes
            // them on top of the measurement.
            PushStep(STEP_END, 0);
            PushStep(kDischarge3, 0);
            PushStep(kMeasure3, 0);
            PushStep(kRatioCheck3, 0);
            PushStep(kStep3000, 0);
            break;
        case kStep3000:
            m_nStatus.store(STATUS_INITIALIZING);
            if (stop) {
                Unwind(0);
                break;
            }
            // Command 214 follows two cycles after the acquisition was started in the setup.
            // Cycles 0 to 2 repeat the step; cycle 3 pushes nothing and uncovers the ratio check.
            if (m_nCycle == 0) {
                ResistanceSetup();
            } else if (m_nCycle == 2) {
                m_adc.RequestCommand214();
            }
            if (m_nCycle < 3) {
                PushCurrentStep();
            }
            break;
        case kRatioCheck3:
            m_nStatus.store(STATUS_INITIALIZING);
            if (stop) {
                Unwind(0);
                break;
            }
            // The check is spread over cycles: contacts at 0, supply outputs at 3, test current at
            // 4 and evaluation at 6. Cycle 6 breaks out before PushCurrentStep because
            // ResistanceRatioCheckEnd has already pushed the charging step, and a repeat on top
            // would run ahead of it.
            if (m_nCycle == 0) {
                board.Write(0, 1, 1);
                m_adc.m_bFluxOn.store(m_adc.m_bFluxPrepared.load());
            } else if (m_nCycle == 3) {
                supply.SetOutputs(s.m_nOutputMode, s.m_fVoltageLimit, s.m_nOutput1Opt,
                                  s.m_fOut2Voltage, s.m_nOutput2Opt, 3.5f, 3.5f);
                supply.Apply(true, true);
            } else if (m_nCycle == 4) {
                ResistanceRatioCheckStart();
            } else if (m_nCycle == 6) {
                ResistanceRatioCheckEnd();
                break;
            }
            PushCurrentStep();
            break;
        case kChargePower:
            // Channels 0 and 1 carry a quarter share each and channel 2 a half share. With shares
            // of 1 A and 2 A the sum is 4 A and the target 3.8 A.
            ResistanceCharge(0.95f * (2.0f * s.m_fQuarterCurrentP + s.m_fHalfCurrentP), true);
            break;
        case kChargeFull:
            ResistanceCharge(0.95f * s.m_fTestCurrent, false);
            break;
        case kLowPower:
            m_nStatus.store(STATUS_CHARGING);
            if (stop) {
                Unwind(kDischarge3);
                break;
            }
            ResistanceLowPowerSwitch();
            break;
        case kShortUnused:
            m_nStatus.store(STATUS_CHARGING);
            if (stop) {
                Unwind(kDischarge3);
                break;
            }
            ResistanceShortUnused();
            break;
        case kMeasure3:
            m_nStatus.store(STATUS_MEASURING);
            if (stop) {
                Unwind(kDischarge3);
                break;
            }
            ResistanceMeasure();
            break;
        case kCaptureArm:
            m_nStatus.store(STATUS_TAP_CHANGING);
            // Nothing is pushed on a stop; kMeasure3 lies below on the stack, sees the same
            // request and unwinds into the discharge.
            if (stop) {
                break;
            }
            m_adc.SetHold(false);
            m_adc.SetFilterShifts(0, 0);
            m_adc.SetScopeTriggerLevels(2, 0.25f, 1, m_fEngineParam.load());
            m_adc.ScopeArm(true, true);
            // Values 10 and 11 select a blink pattern; with any other value no blink is started.
            if (m_nNextValue.load() == 10) {
                m_safety.StartBlink1();
            } else if (m_nNextValue.load() == 11) {
                m_safety.StartBlink2();
            }
            PushStep(kCaptureWait, 0);
            break;
        case kCaptureWait:
            m_nStatus.store(STATUS_TAP_CHANGING);
            if (stop) {
                break;
            }
            // A second value request ends the wait. It is consumed here, or the measuring step
            // that follows would take it for the start of another capture.
            if (m_bNextValueRequest.load()) {
                m_bNextValueRequest.store(false);
                break;
            }
            PushCurrentStep();
            break;
        case kDischarge3:
            m_nStatus.store(STATUS_DISCHARGING);
            s.m_bRegulate = false;
            supply.SetAutoControl(false);
            // Without a short there is nothing to open, so the setup follows at once. Otherwise
            // group 1 is written without the short mask at cycle 0, and the step repeats until
            // cycle 2 to give the contacts time.
            if (s.m_nShortMask == 0) {
                PushStep(kDischargeSetup3, 0);
                break;
            }
            if (m_nCycle == 0) {
                board.SetGroup1Mask(s.m_abCurrentMux[4]);
                board.Write(0, 0, 1);
                Log(L"Current Mux: Open unused Winding");
            }
            PushStep(m_nCycle >= 2 ? kDischargeSetup3 : kDischarge3, 0);
            break;
        case kDischargeSetup3:
            m_nStatus.store(STATUS_DISCHARGING);
            m_safety.ResetOvpCount();
            ResistanceDischargeSetup();
            PushStep(kVoltageDown3, 0);
            break;
        case kVoltageDown3:
            m_nStatus.store(STATUS_DISCHARGING);
            s.m_bRegulate = true;
            WatchDischargeTime();
            // The outputs stay on until channel 0's value has come down to 0. Only then are they
            // switched off, and regulation changes from the A values to the B values, whose upper
            // bound kDecay3 sets anew from the current on each pass.
            if (supply.GetValueA(0) > 0.0f) {
                PushCurrentStep();
                break;
            }
            supply.Apply(false, false);
            s.m_fMinB01 = s.m_fMaxB01 = s.m_fMinB2 = s.m_fMaxB2 = 0.75f;
            s.m_bRegA01 = s.m_bRegA2 = false;
            s.m_bRegB01 = s.m_bRegB2 = true;
            s.m_bRegC01 = s.m_bRegC2 = s.m_bFollowHalfCurrent = s.m_bFollowCurrent2 = false;
            s.m_bFollowCurrent = true;
            PushStep(kDecay3, 0);
            break;
        case kDecay3:
            m_nStatus.store(STATUS_DISCHARGING);
            ResistanceDecay();
            break;
        case kDecayEnd3:
            m_nStatus.store(STATUS_DISCHARGING);
            // Nothing is pushed, so the step below on the stack follows: STEP_END in a resistance
            // run.
            m_nCountC = 0;
            break;
        default:
            PushStep(step + 1, 0);
            break;
    }
}

// Puts acquisition, switch board, regulator and supply into their starting state. It runs before
// the ratio check enables the supply outputs at its cycle 3.
void CInstrCore::ResistanceSetup() {
    CSourceCtrl& s = m_source;
    CMainSupply& supply = s.GetMainSupply();
    CSwitchBoard& board = s.GetSwitchBoard();
    StartDcAcquisition(false);
    LogMux(true);
    if (!s.Select(s.m_nSourceSelect, 0)) {
        Log(L"Resistance: Source Select Refused");
    }
    m_adc.SetMeasMode(s.m_nEvalMode);
    board.SetLineA(s.m_nCurrentRange);
    board.SetLineB(s.m_nCurrentRange2);
    board.Write(1, 0, 0);
    SetGroupMasks({s.m_abCurrentMux[0], s.m_abCurrentMux[1], s.m_abCurrentMux[2],
                   s.m_abCurrentMux[3], s.m_abCurrentMux[4]});
    m_adc.m_fFluxSign.store(1.0f);
    // Comes before the assignments below, so that the flags set there survive the clearing.
    s.ClearFlags();
    s.m_bVoltageGate = s.m_bLimitVoltage;
    s.m_fGateVoltage = s.m_fLimitVoltage;
    s.m_bRegA01 = s.m_bRegA2 = s.m_bRegC01 = s.m_bRegC2 = true;
    s.m_fMinA01 = s.m_fMinA2 = s.m_fMinB01 = s.m_fMinB2 = 0.25f;
    s.m_fStepA01 = s.m_fStepA2 = s.m_fStepB01 = s.m_fStepB2 = 0.25f;
    // One hundredth of the channel's share: a quarter current of 2.5 A gives a step of 0.025 A.
    s.m_fStepC01 = 0.01f * s.m_fQuarterCurrent;
    s.m_fStepC2 = 0.01f * s.m_fHalfCurrent;
    s.m_bTripEnable = false;
    s.m_bTripped = false;
    // Zero setpoints are entered for every channel and sent as one table, so that no setpoint of
    // an earlier run is left when the outputs come on.
    for (int k = 0; k < CMainSupply::CHANNEL_COUNT; ++k) {
        supply.SetChannel(k, 0.0f, 5.0f, -1.0f);
    }
    supply.SetFrequency(0, 0, 0);
    supply.SendChannelTable();
}

void CInstrCore::ResistanceRatioCheckStart() {
    CSourceCtrl& s = m_source;
    CMainSupply& supply = s.GetMainSupply();
    m_adc.SetFilterShifts(2, 6);
    m_adc.SetScopeTriggerLevels(0, 0.0f, 10, 0.0f);
    m_adc.ScopeArm(true, false);
    // The test current is capped at 0.5 A per channel, 1.5 A for the three together. A smaller
    // share is kept, so a quarter current of 0.1 A is not exceeded.
    const float l1 = std::min(s.m_fQuarterCurrent, 0.5f);
    const float l2 = std::min(s.m_fHalfCurrent, 0.5f);
    supply.SetChannel(0, 0.5f, 0.25f, l1);
    supply.SetChannel(1, 0.5f, 0.25f, l1);
    supply.SetChannel(2, 0.5f, 0.25f, l2);
    supply.SendChannelTable();
    // The scope was armed before the new setpoints were sent and is triggered after them, so it is
    // ready when the test current starts.
    m_adc.ScopeForceTrigger();
}

void CInstrCore::ResistanceRatioCheckEnd() {
    CSourceCtrl& s = m_source;
    m_adc.ScopeReset();
    m_adc.ScopeComputeRatio();
    m_fScopeRatio = m_adc.GetScope().GetRatio();
    m_adc.SetFilterShifts(6, 6);
    Log(plat::Sprintf(L"LimitVoltage = %u", s.m_bLimitVoltage ? 1U : 0U));
    if (s.m_bLimitVoltage) {
        // The step shrinks as the ratio grows: 25 gives 0.04, while 1 is cut to 0.5 and 400 is
        // raised to 0.01. A ratio of 0 gives infinity, which the clamp also turns into 0.5. The
        // sign is dropped because these steps must be positive.
        const float step = std::clamp(1.0f / std::fabs(m_fScopeRatio), 0.01f, 0.5f);
        s.m_fStepA01 = s.m_fStepA2 = s.m_fStepB01 = s.m_fStepB2 = step;
    }
    Log(plat::Sprintf(L"RatioCheck = %f", m_fScopeRatio));
    Log(plat::Sprintf(L"VoltageStep = %f", s.m_fStepA01));
    // If m_fVoltageLimit is the higher one, the charge starts with it and the P currents, and
    // ResistanceCharge changes over later. Otherwise, equality included, the charge starts
    // directly with m_fVoltageLimitP and the full shares.
    if (s.m_fVoltageLimit > s.m_fVoltageLimitP) {
        s.m_fMaxC2 = s.m_fHalfCurrentP;
        s.m_fMaxA2 = s.m_fOut2Voltage;
        s.m_fMaxC01 = s.m_fQuarterCurrentP;
        s.m_fMaxA01 = s.m_fVoltageLimit;
        PushStep(kChargePower, 0);
    } else {
        s.m_fMaxC2 = s.m_fHalfCurrent;
        s.m_fMaxA2 = s.m_fOut2VoltageP;
        s.m_fMaxC01 = s.m_fQuarterCurrent;
        s.m_fMaxA01 = s.m_fVoltageLimitP;
        PushStep(kChargeFull, 0);
    }
}

// Does one pass of a charge. The tests run in a fixed order: stop, trip, too little current,
// change of limits, completion. A pass that meets none of them repeats the step.
void CInstrCore::ResistanceCharge(float target, bool powerLimited) {
    CSourceCtrl& s = m_source;
    CMainSupply& supply = s.GetMainSupply();
    m_nStatus.store(STATUS_CHARGING);
    if (m_bStopRequest.load()) {
        Unwind(kDischarge3);
        return;
    }
    s.m_bRegulate = true;
    CountStable(m_adc.IsCurrentStableA());
    // A trip ends the charge without a push, so the step below on the stack takes over.
    if (s.m_bTripped) {
        return;
    }
    const float ia = m_adc.GetCurrentA();
    if (!s.m_bTripEnable && IsCurrentTooLow(ia, s.m_fTestCurrent)) {
        RaiseError(ERR_CURRENT_LOW);
        Log(plat::Sprintf(L"Current is too low: %.4f A", ia));
        Unwind(kDischarge3);
        return;
    }
    const bool exceeded = ia > target;
    // Passing the target of kChargePower is the signal to change to the P voltages with the full
    // current shares. The supply gets them through SetOutputs and the regulator through the m_fMax
    // bounds; the two must agree. kChargeFull then continues towards 95 percent of the test
    // current.
    if (powerLimited && exceeded) {
        supply.SetOutputs(s.m_nOutputMode, s.m_fVoltageLimitP, s.m_nOutput1Opt, s.m_fOut2VoltageP,
                          s.m_nOutput2Opt, 3.5f, 3.5f);
        supply.Apply(true, true);
        s.m_fMaxC01 = s.m_fQuarterCurrent;
        s.m_fMaxA01 = s.m_fVoltageLimitP;
        s.m_fMaxA2 = s.m_fOut2VoltageP;
        s.m_fMaxC2 = s.m_fHalfCurrent;
        PushStep(kChargeFull, 0);
        return;
    }
    // A winding whose resistance keeps the current under the target finishes by stability. In
    // kChargePower this skips kChargeFull, and the voltage limits chosen by the ratio check stay
    // in force.
    if (exceeded || IsStableEnough(ia, s.m_fTestCurrent)) {
        supply.SetAutoControl(s.m_bAutoSerial);
        s.m_bTripEnable = false;
        PushStep(kLowPower, 0);
        SetRunAgain(1);
        return;
    }
    PushCurrentStep();
}

// Moves the supply from regulated current to a fixed voltage once a voltage reading has settled,
// then goes on to the shorting step. Any m_nLpsMode other than 1 skips the change.
void CInstrCore::ResistanceLowPowerSwitch() {
    CSourceCtrl& s = m_source;
    CMainSupply& supply = s.GetMainSupply();
    if (s.m_nLpsMode != 1) {
        PushStep(kShortUnused, 0);
        SetRunAgain(1);
        return;
    }
    if (m_nCycle == 0) {
        m_adc.SetTolerance(Tolerance(), false);
        m_adc.SetHold(true);
        // A and C serve as flags here, not as counts: C becomes 1 when a reading is stable, A when
        // the change has been made.
        m_nCountA = m_nCountB = m_nCountC = 0;
    } else if (m_nCycle == 15) {
        m_adc.SetTolerance(Tolerance(), true);
        m_adc.SetFilterShifts(12, 12);
    }
    // Stability is not judged before cycle 16, one pass after the larger filter shifts were set at
    // cycle 15.
    if (m_nCycle < 16) {
        PushCurrentStep();
        return;
    }
    // One stable channel is enough, but only if its voltage output is enabled; a quiet reading on
    // a disabled one does not count.
    if ((m_adc.IsStable(0) && m_adc.IsVoltageOutputEnabled(0)) ||
        (m_adc.IsStable(1) && m_adc.IsVoltageOutputEnabled(1))) {
        m_nCountC = 1;
    }
    if (m_nCountA == 0 && m_nCountC == 1) {
        m_adc.SetTolerance(0.001f, false);
        m_adc.SetFilterShifts(6, 6);
        m_adc.SetHold(false);
        m_adc.SelectVoltageChannel(true, 0, true, 0);
        s.m_bRegulate = false;
        // The setpoint is channel 2's present reading, so the fixed voltage starts where the
        // channel already stands. The current bound leaves room above the charging share: 5 A
        // gives 8 A, and from 10 A upwards the cap of 16 A applies.
        supply.SetChannel(2, supply.GetReadingB(2), 0.25f, std::min(1.6f * s.m_fMaxC2, 16.0f));
        supply.SendChannelTable();
        m_nCountA = 1;
        Log(L"LPS: Switched to Constant Voltage Control");
    }
    if (m_nCountA < 1) {
        PushCurrentStep();
        return;
    }
    PushStep(kShortUnused, 0);
    SetRunAgain(1);
}

void CInstrCore::ResistanceShortUnused() {
    CSourceCtrl& s = m_source;
    if (s.m_nShortMask == 0) {
        SetRunAgain(1);
        return;
    }
    if (m_nCycle == 0) {
        m_nCountA = 0;
    }
    CountStable(m_adc.IsCurrentStableA());
    // m_nCountA is 0 until the short is closed, which keeps the contacts from being written a
    // second time on later passes.
    if (m_nCountA == 0 && m_nCountC > kShortCount) {
        CSwitchBoard& board = s.GetSwitchBoard();
        // The OR keeps the contacts already closed in group 1; writing the short mask alone would
        // open them. kDischarge3 later writes the mux entry without the mask to undo this.
        board.SetGroup1Mask(static_cast<uint8_t>(s.m_abCurrentMux[4] | s.m_nShortMask));
        board.Write(0, 0, 1);
        m_nCountA = 1;
        Log(L"Current Mux: Short unused Winding");
    }
    // Gives the contacts two more passes. The closing pass raises the count from 1 to 2 and
    // repeats, the next reaches 3 and repeats, and the one after reaches 4 and pushes nothing,
    // which uncovers the measurement.
    if (m_nCountA > 0) {
        ++m_nCountA;
    }
    if (m_nCountA <= 3) {
        PushCurrentStep();
    }
}

void CInstrCore::ResistanceMeasure() {
    // The four-wire acquisition needs its own start and settles twice as long.
    const bool fourWire = m_adc.IsFourWire();
    const int full = fourWire ? 30 : 15;
    if (m_nCycle == 0) {
        m_adc.SetTolerance(Tolerance(), false);
        if (fourWire) {
            m_adc.Start(CAdcEngine::kCmdAcquireAlt);
        } else {
            m_adc.SetHold(true);
        }
    } else if (fourWire && m_nCycle == 15) {
        m_adc.SetHold(true);
    }
    // The larger filter shifts start only when settling is over, at cycle 15, or at cycle 30 for
    // four wires.
    if (m_nCycle == full) {
        m_adc.SetTolerance(Tolerance(), true);
        m_adc.SetFilterShifts(12, 12);
    }
    // The request is consumed and nothing is pushed, so the discharge below on the stack follows.
    // Without a request the measurement keeps repeating.
    if (m_bNextRequest.load()) {
        m_bNextRequest.store(false);
        return;
    }
    if (m_bNextValueRequest.load()) {
        m_adc.SetTolerance(Tolerance(), false);
        // A request that comes earlier stays pending until cycle 30. kMeasure3 is pushed beneath
        // kCaptureArm, so that the measurement starts afresh at cycle 0 once the capture is over.
        if (m_nCycle > 29) {
            m_bNextValueRequest.store(false);
            PushStep(kMeasure3, 0);
            PushStep(kCaptureArm, 1);
            return;
        }
    }
    PushCurrentStep();
}

void CInstrCore::ResistanceDischargeSetup() {
    CSourceCtrl& s = m_source;
    // The measuring step started the alternative acquisition for four wires; the discharge goes
    // back to the one used by the rest of the sequence.
    if (m_adc.IsFourWire()) {
        m_adc.Start(CAdcEngine::kCmdAcquire);
    }
    m_adc.SelectVoltageChannel(true, 0, true, 0);
    m_adc.SetFilterShifts(6, 6);
    s.m_bRegA01 = s.m_bRegA2 = s.m_bRegB01 = s.m_bRegB2 = true;
    s.m_bRegA2Track = s.m_bRegC01 = s.m_bRegC2 = false;
    s.m_bFollowCurrent = s.m_bFollowHalfCurrent = s.m_bFollowCurrent2 = false;
    s.m_fMinA01 = s.m_fMinA2 = 0.0f;
    const float v2 = s.GetMainSupply().GetReadingB(2);
    // Channel 2's reading is held between 1 and 100 and gets 1 added as headroom: 30 gives 31, 0.2
    // gives 2 and 250 gives 101.
    s.m_fMaxA01 = s.m_fMaxA2 = std::max(std::min(v2, 100.0f), 1.0f) + 1.0f;
    s.m_fMinB01 = s.m_fMaxB01 = s.m_fMinB2 = s.m_fMaxB2 = 0.75f;
    // The A values are to fall and the B values to rise, hence the opposite signs.
    s.m_fStepA01 = s.m_fStepA2 = -100.0f;
    s.m_fStepB01 = s.m_fStepB2 = 0.5f;
    if (s.m_bLimitVoltage) {
        // With limited voltage both directions use one small step: a ratio of 25 gives 0.04 up and
        // 0.04 down.
        const float step = std::clamp(1.0f / m_fScopeRatio, 0.02f, 0.5f);
        s.m_fStepB01 = s.m_fStepB2 = step;
        s.m_fStepA01 = s.m_fStepA2 = -step;
    }
    s.m_bTripEnable = false;
    s.m_bTripped = false;
}

void CInstrCore::ResistanceDecay() {
    CSourceCtrl& s = m_source;
    if (m_nCycle == 0) {
        m_nCountA = 0;
    }
    WatchDischargeTime();
    const float ia = m_adc.GetCurrentA();
    const float voltage = std::max(std::fabs(m_adc.GetVoltage(0)), std::fabs(m_adc.GetVoltage(1)));
    // IsDecayed stands first because it also counts passes; behind the voltage test it would miss
    // those where 1 V or more is still present. Both conditions must hold before the channels are
    // zeroed.
    if (IsDecayed(ia) && voltage < 1.0f) {
        s.m_bRegulate = false;
        s.m_bFollowCurrent = false;
        CMainSupply& supply = s.GetMainSupply();
        for (int k = 0; k < CMainSupply::CHANNEL_COUNT; ++k) {
            supply.SetChannel(k, 0.0f, 5.0f, -1.0f);
        }
        supply.SendChannelTable();
        PushStep(kDecayEnd3, 0);
        return;
    }
    s.m_bRegulate = true;
    // Keeps a quarter of the current times the bound at 100: 10 A allows 40 V and 2 A allows 200
    // V. As the current falls the bound rises until m_fVoltageMax caps it, which also covers the
    // infinite quotient at zero current.
    s.m_fMaxB01 = s.m_fMaxB2 = std::min(100.0f / (0.25f * ia), s.m_fVoltageMax);
    PushCurrentStep();
}

// Uses the same pass and stack scheme as DoResistanceSteps. The high-voltage side is charged first
// with the second output off; then the low-voltage contacts close and that current is raised. The
// discharge finishes the low-voltage side first.
void CInstrCore::DoResistanceHvLvSteps() {
    m_nAbortState = CheckAbort();
    if (m_nAbortState == ABORT_TAKEN) {
        return;
    }
    const int step = m_nStep.load();
    const bool stop = m_bStopRequest.load();
    CSourceCtrl& s = m_source;
    CMainSupply& supply = s.GetMainSupply();
    CSwitchBoard& board = s.GetSwitchBoard();
    switch (step) {
        case STEP_START_RESISTANCE_HV_LV:
            // Only the frame is pushed here. From kStep2000 on each step names its successor,
            // until kLvCharge pushes nothing and uncovers kMeasure2.
            PushStep(STEP_END, 0);
            PushStep(kDischarge2, 0);
            PushStep(kMeasure2, 0);
            PushStep(kStep2000, 0);
            break;
        case kStep2000:
            m_nStatus.store(STATUS_INITIALIZING);
            if (stop) {
                Unwind(0);
                break;
            }
            HvLvSetup();
            PushStep(kWaitIdle, 0);
            break;
        case kWaitIdle:
            m_nStatus.store(STATUS_INITIALIZING);
            if (stop) {
                Unwind(0);
            } else if (m_adc.IsIdle()) {
                board.Write(1, 1, 1);
                // Goes to 0x2002, which has no case, so two passes through the default branch
                // separate the board write from switching on the output.
                PushStep(step + 1, 0);
            } else {
                PushCurrentStep();
            }
            break;
        case kApply2:
            m_nStatus.store(STATUS_INITIALIZING);
            if (stop) {
                Unwind(0);
                break;
            }
            supply.Apply(true, false);
            PushStep(kRatioStart2, 0);
            break;
        case kRatioStart2: {
            m_nStatus.store(STATUS_INITIALIZING);
            if (stop) {
                Unwind(0);
                break;
            }
            m_adc.SetFilterShifts(2, 6);
            m_adc.SetScopeTriggerLevels(0, 0.0f, 10, 0.0f);
            m_adc.ScopeArm(true, false);
            // The two high-voltage channels get at most 1 A each, or the quarter current if that
            // is smaller.
            const float l = std::min(s.m_fQuarterCurrent, 1.0f);
            supply.SetChannel(0, 5.0f, 5.0f, l);
            supply.SetChannel(1, 5.0f, 5.0f, l);
            supply.SetChannel(2, 0.5f, 0.5f, 0.1f);
            supply.SendChannelTable();
            m_adc.ScopeForceTrigger();
            PushStep(kRatioEnd2, 0);
            break;
        }
        case kRatioEnd2:
            m_nStatus.store(STATUS_INITIALIZING);
            HvLvRatioCheckEnd();
            // StartDcAcquisition cleared these bits, so they are the verdict of this run. A
            // reversed connection goes to the discharge before the low-voltage output is enabled.
            if ((m_nErrorBits.load() & (ERR_POLARITY_REVERSE | ERR_HV_LV_REVERSE)) != 0) {
                Unwind(kDischarge2);
            } else {
                PushStep(kChargeStart2, 0);
            }
            break;
        case kChargeStart2:
            m_nStatus.store(STATUS_CHARGING);
            if (stop) {
                Unwind(kDischarge2);
                break;
            }
            HvLvChargeStart();
            m_nCountC = 0;
            break;
        case kChargePower2:
        case kChargeFull2: {
            m_nStatus.store(STATUS_CHARGING);
            if (stop) {
                Unwind(kDischarge2);
                break;
            }
            CountStable(m_adc.IsCurrentStableA());
            const float ia = m_adc.GetCurrentA();
            const float ref = s.m_fChannelTarget;
            if (IsCurrentTooLow(ia, ref)) {
                RaiseError(ERR_CURRENT_LOW);
                Log(plat::Sprintf(L"Current is too low: %.4f A", ia));
                Unwind(kDischarge2);
            } else if (ia > 1.9f * ref && step == kChargePower2) {
                s.m_fAppliedVoltage = s.m_fVoltageLimitP;
                supply.SetOutputs(1, s.m_fVoltageLimitP, s.m_nOutput1Opt, 0, 0, 3.5f, 3.5f);
                supply.Apply(true, false);
                s.m_fChannelTarget = s.m_fQuarterCurrent;
                supply.SetChannel(0, s.m_fVoltageLimitP, 10.0f, s.m_fQuarterCurrent);
                supply.SetChannel(1, s.m_fVoltageLimitP, 10.0f, s.m_fQuarterCurrent);
                supply.SendChannelTable();
                PushStep(kChargeFull2, 0);
            } else if (ia > 1.9f * ref || IsStableEnough(ia, ref)) {
                PushStep(kLvStart, 0);
            } else {
                PushCurrentStep();
            }
            break;
        }
        case kLvStart:
            m_nStatus.store(STATUS_CHARGING);
            if (stop) {
                Unwind(kDischarge2);
                break;
            }
            // Channel 2 is set to zero before its output is enabled. The first output keeps
            // m_fAppliedVoltage, the limit with which the charge ended.
            supply.SetChannel(2, 0.0f, 0.5f, -1.0f);
            supply.SendChannelTable();
            s.m_fOut2VoltageSet = s.m_fOut2VoltageP;
            supply.SetOutputs(1, s.m_fAppliedVoltage, s.m_nOutput1Opt, s.m_fOut2VoltageP,
                              s.m_nOutput2Opt, 3.5f, 3.5f);
            supply.Apply(true, true);
            PushStep(step + 1, 0);
            break;
        case kLvMux:
            m_nStatus.store(STATUS_CHARGING);
            if (stop) {
                Unwind(kDischarge2);
                break;
            }
            // HvLvSetup left these two groups at 0, so the low-voltage contacts close only here,
            // after their output has come on at zero.
            board.SetGroup3HighMask(s.m_abCurrentMux[3]);
            board.SetGroup1Mask(s.m_abCurrentMux[4]);
            board.Write(0, 0, 1);
            PushStep(step + 1, 0);
            break;
        case kLvCharge:
            m_nStatus.store(STATUS_CHARGING);
            if (stop) {
                Unwind(kDischarge2);
                break;
            }
            HvLvLowVoltageCharge();
            break;
        case kMeasure2:
            HoldMeasuring(stop, kDischarge2);
            break;
        case kDischarge2: {
            m_nStatus.store(STATUS_DISCHARGING);
            m_safety.ResetOvpCount();
            m_adc.SetFilterShifts(6, 6);
            s.m_fMaxA01 = 50.0f;
            s.m_bRegA2 = true;
            s.m_bRegA01 = s.m_bRegA2Track = s.m_bRegB01 = s.m_bRegB2 = false;
            s.m_bRegC01 = s.m_bRegC2 = false;
            s.m_bFollowCurrent = s.m_bFollowHalfCurrent = s.m_bFollowCurrent2 = false;
            s.m_fMinA01 = s.m_fMinA2 = 0.0f;
            // The reading is held between 1 and 50 and gets 1 added; the steps are 0.005 of that.
            // A reading of 30 gives 31 and a step of -0.155, so going from m to 0 takes about 200
            // steps whatever the start.
            const float m = std::max(std::min(supply.GetReadingB(2), 50.0f), 1.0f) + 1.0f;
            s.m_fMaxA2 = m;
            s.m_fStepB01 = 100.0f;
            s.m_fStepB2 = 0.005f * m;
            s.m_fStepA01 = -0.25f;
            s.m_fStepA2 = -0.005f * m;
            Log(plat::Sprintf(L"VoltageStep: %.3f | %.3f", -0.25, s.m_fStepA2));
            s.m_bTripEnable = false;
            s.m_bTripped = false;
            s.m_bRegulate = true;
            PushStep(kVoltageDown2, 0);
            break;
        }
        case kVoltageDown2:
            m_nStatus.store(STATUS_DISCHARGING);
            s.m_bRegulate = true;
            WatchDischargeTime();
            // Only channel 2 is ramped, since m_bRegA01 is off; both outputs are switched off once
            // its value has reached 0.
            if (supply.GetValueA(2) > 0.0f) {
                PushCurrentStep();
                break;
            }
            supply.Apply(false, false);
            s.m_bRegA2 = false;
            PushStep(kDecayLow, 0);
            break;
        case kDecayLow:
            m_nStatus.store(STATUS_DISCHARGING);
            HvLvDecayLow();
            break;
        case kDecayHigh:
            m_nStatus.store(STATUS_DISCHARGING);
            HvLvDecayHigh();
            break;
        default:
            PushStep(step + 1, 0);
            break;
    }
}

void CInstrCore::HvLvSetup() {
    CSourceCtrl& s = m_source;
    CSwitchBoard& board = s.GetSwitchBoard();
    StartDcAcquisition(true);
    LogMux(false);
    s.m_fAppliedVoltage = s.m_fVoltageLimit;
    s.GetMainSupply().SetOutputs(1, s.m_fVoltageLimit, s.m_nOutput1Opt, 0, 0, 3.5f, 3.5f);
    if (!s.Select(s.m_nSourceSelect, 0)) {
        Log(L"Resistance HV-LV: Source Select Refused");
    }
    SetGroupMasks({s.m_abCurrentMux[0], s.m_abCurrentMux[1], s.m_abCurrentMux[2], 0, 0});
    m_adc.m_fFluxSign.store(1.0f);
    s.ClearFlags();
    s.m_fStepA01 = s.m_fStepA2 = s.m_fStepB01 = s.m_fStepB2 = 0.2f;
    s.m_fStepC01 = s.m_fQuarterCurrent;
    s.m_fStepC2 = s.m_fHalfCurrent;
    s.m_fGateVoltage = 0.0f;
    s.m_fMinA01 = s.m_fMaxA01 = s.m_fMinA2 = s.m_fMaxA2 = 0.25f;
    s.m_fMinB01 = s.m_fMaxB01 = s.m_fMinB2 = s.m_fMaxB2 = 0.25f;
    s.m_bTripEnable = false;
    s.m_bTripped = false;
    board.SetLineA(s.m_nCurrentRange);
    board.SetLineB(s.m_nCurrentRange2);
}

void CInstrCore::HvLvRatioCheckEnd() {
    m_adc.ScopeReset();
    m_adc.ScopeComputeRatio();
    const CScopeCapture& scope = m_adc.GetScope();
    const float r = scope.GetRatio();
    m_fScopeRatio = r;
    const bool valid = r > -1000.0f;
    const float sumHv = SumOf(scope.GetTrace(CScopeCapture::Voltage1));
    const float sumLv = SumOf(scope.GetTrace(CScopeCapture::Voltage2));
    Log(plat::Sprintf(L"RatioCheck = %f - SumHV = %f - SumLV = %f", r, sumHv, sumLv));
    // A low-voltage trace that sums to less than 50 in magnitude is too weak to judge, so no error
    // is raised. The 1000 stored instead drives later formulas to their limits: the voltage step
    // becomes 0.025, and HvAbsorbBound leaves its bound alone.
    if (std::fabs(sumLv) < 50.0f) {
        m_fScopeRatio = kNoRatio;
        return;
    }
    // The two errors are independent: 0.04 raises the first, -20 the second and -0.5 both. An
    // invalid ratio, -1000 or lower or NaN, raises neither and becomes kNoRatio.
    if (std::fabs(r) < 0.9f) {
        RaiseError(ERR_HV_LV_REVERSE);
    }
    if (valid && r < 0.0f) {
        RaiseError(ERR_POLARITY_REVERSE);
    }
    if (!valid) {
        m_fScopeRatio = kNoRatio;
    }
}

void CInstrCore::HvLvChargeStart() {
    CSourceCtrl& s = m_source;
    CMainSupply& supply = s.GetMainSupply();
    const bool powerLimited = s.m_fVoltageLimit > s.m_fVoltageLimitP;
    // Either way this is the higher of the two limits, paired with the matching current share.
    // Both values are kept: the charging steps compare against the target of one channel, and
    // kLvStart applies the voltage again.
    s.m_fAppliedVoltage = powerLimited ? s.m_fVoltageLimit : s.m_fVoltageLimitP;
    s.m_fChannelTarget = powerLimited ? s.m_fQuarterCurrentP : s.m_fQuarterCurrent;
    supply.SetChannel(0, s.m_fAppliedVoltage, 10.0f, s.m_fChannelTarget);
    supply.SetChannel(1, s.m_fAppliedVoltage, 10.0f, s.m_fChannelTarget);
    PushStep(powerLimited ? kChargePower2 : kChargeFull2, 0);
    supply.SendChannelTable();
}

void CInstrCore::HvLvLowVoltageCharge() {
    CSourceCtrl& s = m_source;
    const float ia = m_adc.GetCurrentA();
    const float ib = m_adc.GetCurrentB();
    // Half the high-voltage current times the ratio, plus the low-voltage current: ratio 10 with 1
    // A and 2 A gives 7 A. The target does not drop below channel 2's present value, and the cap
    // at m_fHalfCurrent comes last so that it overrides both.
    float t = m_fScopeRatio * ia * 0.5f + ib;
    t = std::max(t, s.GetMainSupply().GetValueC(2));
    t = std::min(t, s.m_fHalfCurrent);
    s.m_fLvTarget = t;
    CountStable(m_adc.IsCurrentStableA() && m_adc.IsCurrentStableB());
    if (IsCurrentTooLow(ib, s.m_fHalfCurrent)) {
        RaiseError(ERR_CURRENT_LOW);
        Log(plat::Sprintf(L"Current is too low: %.4f A", ib));
        Unwind(kDischarge2);
        return;
    }
    s.m_fMaxC2 = t;
    s.m_fMaxA2 = s.m_fOut2VoltageP;
    if (m_nCycle == 0) {
        // Held between 0.025 and 0.25: a ratio of 5 gives 0.05, while 20 would give 0.0125 and is
        // raised. A ratio check without an error leaves at least 0.9 or kNoRatio, so the divisor
        // is positive.
        s.m_fStepA2 = std::max(std::min(0.25f / m_fScopeRatio, 0.25f), 0.025f);
        s.m_bRegA2Track = s.m_bRegC2 = s.m_bRegulate = true;
    }
    // Done when both sides have passed 95 percent of their goals, or when both currents have been
    // stable long enough. Pushing nothing uncovers kMeasure2.
    const bool reached = ib > 0.95f * s.m_fHalfCurrent && ia > 1.9f * s.m_fChannelTarget;
    if (reached || IsStableEnough(ib, s.m_fHalfCurrent)) {
        return;
    }
    PushCurrentStep();
}

void CInstrCore::HvLvDecayLow() {
    CSourceCtrl& s = m_source;
    CMainSupply& supply = s.GetMainSupply();
    // Both sides absorb from the first pass on, but only the low-voltage current decides when this
    // step ends.
    if (m_nCycle == 0) {
        s.m_bRegulate = s.m_bRegB01 = s.m_bRegB2 = s.m_bFollowCurrent2 = true;
        s.m_bFollowHalfCurrent = false;
        s.m_fMinB01 = s.m_fMinB2 = 0.0f;
        m_nCountA = 0;
    }
    WatchDischargeTime();
    const float ia = m_adc.GetCurrentA();
    const float ib = m_adc.GetCurrentB();
    s.m_fMaxB01 = HvAbsorbBound(ia);
    // Half the current times the bound stays at 100, so 10 A allows 20 V; m_fOut2VoltageMax takes
    // over at small currents.
    s.m_fMaxB2 = std::min(100.0f / (0.5f * ib), s.m_fOut2VoltageMax);
    if (IsDecayed(ib)) {
        // Channel 2 leaves the regulation before it gets its fixed zero setpoint, while the
        // high-voltage side goes on absorbing.
        s.m_bRegB2 = s.m_bFollowCurrent2 = false;
        supply.SetChannel(2, 0.0f, s.m_fOut2VoltageMax, -1.0f);
        supply.SendChannelTable();
        PushStep(kDecayHigh, 0);
        return;
    }
    PushCurrentStep();
}

void CInstrCore::HvLvDecayHigh() {
    CSourceCtrl& s = m_source;
    CMainSupply& supply = s.GetMainSupply();
    if (m_nCycle == 0) {
        s.m_bRegB01 = true;
        s.m_bRegB2 = false;
        s.m_bFollowHalfCurrent = true;
        s.m_bFollowCurrent2 = false;
        s.m_fMinB01 = 0.0f;
        s.m_fStepB01 = 100.0f;
        // IsDecayed shares this count with the low-voltage decay that ran before; left as it was,
        // it could end this step too early.
        m_nCountA = 0;
        supply.SetChannel(2, 0.0f, 100.0f, -1.0f);
        supply.SendChannelTable();
    }
    WatchDischargeTime();
    const float ia = m_adc.GetCurrentA();
    s.m_fMaxB01 = HvAbsorbBound(ia);
    // With the current gone, regulation stops, the channels are zeroed and nothing is pushed, so
    // STEP_END follows.
    if (IsDecayed(ia)) {
        s.m_bRegulate = false;
        supply.SetChannel(0, 0.0f, s.m_fVoltageMax, -1.0f);
        supply.SetChannel(1, 0.0f, s.m_fVoltageMax, -1.0f);
        supply.SetChannel(2, 0.0f, s.m_fOut2VoltageMax, -1.0f);
        supply.SendChannelTable();
        return;
    }
    s.m_bRegulate = true;
    PushCurrentStep();
}

float CInstrCore::HvAbsorbBound(float current) const {
    const float bound = std::min(100.0f / (0.5f * current), m_source.m_fVoltageMax);
    // Behind cables swapped between the sides (|ratio| below 1) the HV outputs drive the LV
    // winding, and the HV winding on the LV leads would see the absorbing voltage multiplied.
    const float ratio = std::fabs(m_fScopeRatio);
    // At 4 A the bound is 50 V, and a ratio of 0.1 cuts it to 10 V. A ratio of 0 is excluded
    // because it would allow no absorbing voltage at all; 1 and above, kNoRatio included, change
    // nothing.
    return ratio > 0.0f && ratio < 1.0f ? std::min(bound, 100.0f * ratio) : bound;
}

void CInstrCore::HoldMeasuring(bool stop, int unwindStep) {
    m_nStatus.store(STATUS_MEASURING);
    // Both ways out first restore the voltage channels and filter shifts. A stop takes precedence
    // and replaces the stack, while a next request is consumed and uncovers the step below.
    if (stop || m_bNextRequest.load()) {
        m_adc.SelectVoltageChannel(true, 0, true, 0);
        m_adc.SetFilterShifts(6, 6);
        if (stop) {
            Unwind(unwindStep);
        } else {
            m_bNextRequest.store(false);
        }
        return;
    }
    if (m_nCycle == 0) {
        m_adc.SetTolerance(Tolerance(), true);
        m_adc.SetHold(true);
    } else if (m_nCycle == 15) {
        // The larger filter shifts wait until cycle 15, so that the readings can settle with the
        // faster ones first.
        m_adc.SetFilterShifts(12, 12);
    }
    PushCurrentStep();
}

// Clears counts, alerts and error bits before the acquisition starts, so that what appears
// afterwards belongs to this run.
void CInstrCore::StartDcAcquisition(bool command214) {
    m_nCountA = 0;
    m_nCountC = 0;
    m_safety.ResetAlerts();
    m_safety.ResetOvpCount();
    m_nErrorBits.store(0);
    m_bDischargeOverdue.store(false);
    m_adc.Start(CAdcEngine::kCmdAcquire);
    m_adc.SelectCurrentChannel(true, m_source.m_nCurrentRange, true, m_source.m_nCurrentRange2);
    // The HV-LV family asks for the command here and waits in kWaitIdle; the one-path family
    // passes false and asks at its own cycle 2.
    if (command214) {
        m_adc.RequestCommand214();
    }
    m_adc.SelectVoltageChannel(true, 0, true, 0);
    m_adc.ApplyStoredMux();
    m_adc.SetFilterShifts(6, 6);
}
