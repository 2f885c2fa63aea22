#include "instrument/core/ResistanceSteps.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "instrument/SourceLimits.h"
#include "platform/base/Format.h"

namespace {

constexpr int kChargePower = 0x3100;
constexpr int kChargeFull = 0x3110;
constexpr int kLowPower = 0x3120;
constexpr int kShortUnused = 0x3130;
constexpr int kCaptureArm = 0x3210;
constexpr int kCaptureWait = 0x3220;
constexpr int kDischargeSetup3 = 0x3310;
constexpr int kVoltageDown3 = 0x3311;
constexpr int kDecay3 = 0x3320;
constexpr int kDecayEnd3 = 0x3321;
constexpr int kLinesStill3 = 0x3330;
constexpr int kTieRelease3 = 0x3331;

constexpr int kStep2000 = 0x2000;
constexpr int kWaitIdle = 0x2001;
constexpr int kApply2 = 0x2004;
constexpr int kChargeStart2 = 0x2005;
constexpr int kRatioStart2 = 0x2050;
constexpr int kRatioEnd2 = 0x2055;
constexpr int kChargePower2 = 0x2100;
constexpr int kChargeFull2 = 0x2110;
constexpr int kLvStart = 0x2180;
constexpr int kLvMux = 0x2182;
constexpr int kLvCharge = 0x2185;
constexpr int kDischarge2 = 0x2300;
constexpr int kVoltageDown2 = 0x2301;
constexpr int kDecayLow = 0x2310;
constexpr int kDecayHigh = 0x2311;
constexpr int kLinesStill2 = 0x2320;
constexpr int kTieRelease2 = 0x2321;

constexpr int kZeroFluxSetup = 0x4000;
constexpr int kRampUp = 0x4100;
constexpr int kZeroFluxMeasure = 0x4200;
constexpr int kResistanceStepsRampDown = 0x4300;

constexpr int kStableCount = 27;
constexpr int kTooLowCount = 75;
constexpr int kShortCount = 21;
// A ratio check that could not judge the ratio.
constexpr float kNoRatio = 1000.0f;
// The check pulse is judged once the capture holds this many points after it (about 150 ms, a
// little less than one step takes), or after this many cycles of waiting for them: a hardware
// thread that has fallen behind reads the converters late, and the first points after the
// pulse may still be from before it.
constexpr int kCheckPulsePoints = 1000;
constexpr int kCheckPulseWaitCycles = 10;
// A sense pair on a winding that the check pulse drives, or on one coupled to it, sums at least
// this much of the pulse's step over the capture (the open input of a terminal on no winding
// sums a few units).
constexpr float kCheckPulseLeastSum = 50.0f;
// A single winding's pair that already carries at least this voltage when the pulse comes is on
// a winding too: the same least sum over the points the check waits for.
constexpr float kCheckPulseLeastVolts = kCheckPulseLeastSum / kCheckPulsePoints;
// A current that still falls to this share of its least within DISCHARGE_STALL_CYCLES decays in
// a loop of the winding, however slowly; one that does not is no current the winding carries,
// but a converter's zero that drifted.
constexpr float kStillFallingShare = 0.98f;
// A decay below this current ends once it has stayed there for 21 cycles.
constexpr float kResistanceStepsNearlyDischargedAmps = 0.01f;
// A line is still below this current, held for this many cycles: a relay that opens on it
// leaves to the 1 MOhm of a voltage input a current that drives it far below the clamps. A
// converter reads a line's current from this many cycles after a new range on.
constexpr float kStillAmps = 0.0001f;
constexpr int kStillCycles = 1;
constexpr int kLineReadDelayCycles = 1;
// The absorbing output takes a released tie's current at this voltage, far below what the
// over-voltage protection trips at, yet high enough that a winding's magnetising inductance
// gives it up within a second or so; the shunts alone would take it with a time constant of
// seconds and never to nothing.
constexpr float kTieAbsorbVolts = 50.0f;
// X0 to X3.
constexpr uint8_t kLowWindingTerminals = 0xF0;
// The outputs' margin over their voltage while they charge a winding and take its discharge.
constexpr float kChargeMarginV = 3.5f;
// The channels absorb at this voltage while they wait for a charge, and once a discharge ended.
constexpr float kIdleAbsorbV = 5.0f;
// Channels 0 and 1 absorb at this voltage while they charge the HV winding of a joint run.
constexpr float kChargeAbsorbV = 10.0f;
// Output 2 absorbs at this voltage until it starts to charge the LV winding.
constexpr float kLvStartAbsorbV = 0.5f;
// The check pulse of a single winding: every channel at this voltage, absorbing at this one, with
// no more than this current.
constexpr float kPulseV = 0.5f;
constexpr float kPulseAbsorbV = 0.25f;
constexpr float kPulseMaxA = 0.5f;
// The check pulse of a joint run: the pair on the HV winding at this voltage with no more than
// this current, output 2 on the LV winding at the single winding's pulse voltage and this
// current.
constexpr float kHvLvPulseV = 5.0f;
constexpr float kHvLvPulseMaxA = 1.0f;
constexpr float kHvLvPulseLvA = 0.1f;
// Once the resistance settled, the low-power switch holds output 2 on the voltage it delivers,
// absorbing at this voltage.
constexpr float kLpsAbsorbV = 0.25f;
// The largest current each line range reads, from the bypassed chain to the full one. A low
// winding's tie may circulate amperes, which the full chain would turn into hundreds of volts,
// while a high winding's gives up even microamperes only slowly: a line goes up a range once
// its current fits.
constexpr std::array<float, 4> kLineRangeUpTo{1000.0f, 1.5f, 0.15f, 0.015f};
constexpr int kFinestLineRange = static_cast<int>(kLineRangeUpTo.size()) - 1;

// An output stage as a charge drives it: at `voltageV`, with the request's small-current choice,
// clipping at the charge's margin above it.
OutputStage ChargeStage(float voltageV, uint8_t smallCurrent) {
    return {.voltageV = voltageV, .smallCurrent = smallCurrent, .marginV = kChargeMarginV};
}

// Channels 0 and 1 as they charge the HV winding of a joint run: both at the same voltage and
// current, absorbing at the charge's absorb voltage.
void SetHvChargeChannels(CMainSupply& supply, float voltageV, float currentA) {
    for (const int channel : {0, 1}) {
        supply.SetChannel(channel,
                          {.voltageV = voltageV, .absorbV = kChargeAbsorbV, .currentA = currentA});
    }
}

}  // namespace

void CResistanceSteps::DoResistanceSteps() {
    using S = CResistanceSteps;
    static constexpr auto kRows = std::to_array<StepRow<S>>({
        {STEP_START_RESISTANCE, STATUS_KEEP, OnStop::Ignore, 0, &S::StartResistance},
        {STEP_SETUP, STATUS_INITIALIZING, OnStop::Unwind, 0, &S::ResistanceSetupStep},
        {STEP_RATIO_CHECK, STATUS_INITIALIZING, OnStop::Unwind, STEP_DISCHARGE,
         &S::ResistanceRatioCheck},
        {kChargePower, STATUS_CHARGING, OnStop::Unwind, STEP_DISCHARGE, &S::ChargePowerLimited},
        {kChargeFull, STATUS_CHARGING, OnStop::Unwind, STEP_DISCHARGE, &S::ChargeFull},
        {kLowPower, STATUS_CHARGING, OnStop::Unwind, STEP_DISCHARGE, &S::ResistanceLowPowerSwitch},
        {kShortUnused, STATUS_CHARGING, OnStop::Unwind, STEP_DISCHARGE, &S::ResistanceShortUnused},
        {STEP_MEASURE, STATUS_MEASURING, OnStop::Unwind, STEP_DISCHARGE, &S::ResistanceMeasure},
        {kCaptureArm, STATUS_TAP_CHANGING, OnStop::Return, 0, &S::CaptureArm},
        {kCaptureWait, STATUS_TAP_CHANGING, OnStop::Return, 0, &S::CaptureWait},
        {STEP_DISCHARGE, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::ResistanceDischarge},
        {kDischargeSetup3, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::ResistanceDischargeSetup},
        {kVoltageDown3, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::ResistanceVoltageDown},
        {kDecay3, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::ResistanceDecay},
        {kDecayEnd3, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::ResistanceDecayEnd},
        {kLinesStill3, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::AwaitStillLines},
        {kTieRelease3, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::ReleaseTie},
    });
    RunRows(*this, kRows, STEP_END, OtherSteps::Next);
}

void CResistanceSteps::DoResistanceHvLvSteps() {
    using S = CResistanceSteps;
    static constexpr auto kRows = std::to_array<StepRow<S>>({
        {STEP_START_RESISTANCE_HV_LV, STATUS_KEEP, OnStop::Ignore, 0, &S::StartHvLv},
        {kStep2000, STATUS_INITIALIZING, OnStop::Unwind, 0, &S::HvLvSetupStep},
        {kWaitIdle, STATUS_INITIALIZING, OnStop::Unwind, 0, &S::HvLvWaitIdle},
        {kApply2, STATUS_INITIALIZING, OnStop::Unwind, 0, &S::HvLvApply},
        {kRatioStart2, STATUS_INITIALIZING, OnStop::Unwind, 0, &S::HvLvRatioCheckStart},
        {kRatioEnd2, STATUS_INITIALIZING, OnStop::Ignore, 0, &S::HvLvRatioCheck},
        {kChargeStart2, STATUS_CHARGING, OnStop::Unwind, kDischarge2, &S::HvLvChargeStartStep},
        {kChargePower2, STATUS_CHARGING, OnStop::Unwind, kDischarge2, &S::HvLvCharge},
        {kChargeFull2, STATUS_CHARGING, OnStop::Unwind, kDischarge2, &S::HvLvCharge},
        {kLvStart, STATUS_CHARGING, OnStop::Unwind, kDischarge2, &S::HvLvStart},
        {kLvMux, STATUS_CHARGING, OnStop::Unwind, kDischarge2, &S::HvLvMux},
        {kLvCharge, STATUS_CHARGING, OnStop::Unwind, kDischarge2, &S::HvLvLowVoltageCharge},
        {STEP_HV_LV_MEASURE, STATUS_MEASURING, OnStop::Ignore, 0, &S::HvLvMeasure},
        {kDischarge2, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::HvLvDischarge},
        {kVoltageDown2, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::HvLvVoltageDown},
        {kDecayLow, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::HvLvDecayLow},
        {kDecayHigh, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::HvLvDecayHigh},
        {kLinesStill2, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::AwaitStillLines},
        {kTieRelease2, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::ReleaseTie},
    });
    RunRows(*this, kRows, STEP_END, OtherSteps::Next);
}

void CResistanceSteps::DoZeroFluxSteps() {
    using S = CResistanceSteps;
    static constexpr auto kRows = std::to_array<StepRow<S>>({
        {STEP_START_ZERO_FLUX, STATUS_KEEP, OnStop::Ignore, 0, &S::StartZeroFlux},
        {kZeroFluxSetup, STATUS_INITIALIZING, OnStop::Unwind, 0, &S::ZeroFluxSetupStep},
        {kRampUp, STATUS_CHARGING, OnStop::Unwind, kResistanceStepsRampDown, &S::ZeroFluxRampUp},
        {kZeroFluxMeasure, STATUS_MEASURING, OnStop::Ignore, 0, &S::ZeroFluxMeasure},
        {kResistanceStepsRampDown, STATUS_DISCHARGING, OnStop::Ignore, 0, &S::ZeroFluxRampDown},
    });
    RunRows(*this, kRows, STEP_END, OtherSteps::Nothing);
}

// The resistance family.

void CResistanceSteps::StartResistance() {
    m_core.PushStep(STEP_END, 0);
    m_core.PushStep(STEP_DISCHARGE, 0);
    m_core.PushStep(STEP_MEASURE, 0);
    m_core.PushStep(STEP_RATIO_CHECK, 0);
    m_core.PushStep(STEP_SETUP, 0);
}

void CResistanceSteps::ResistanceSetupStep() {
    if (Cycle() == 0) {
        ResistanceSetup();
    } else if (Cycle() == 2) {
        m_adc.RequestCommand214();
    }
    if (Cycle() < 3) {
        m_core.PushCurrentStep();
    }
}

void CResistanceSteps::ResistanceRatioCheck() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    CMainSupply& supply = s.GetMainSupply();
    if (Cycle() == 0) {
        s.GetSwitchBoard().Write(0, 1, 1);
        m_adc.StartChargeFlux();
    } else if (Cycle() == 3) {
        supply.SetOutputs({.mode = r.m_nOutputMode,
                           .out1 = ChargeStage(r.m_fVoltageLimit, r.m_nOutput1Opt),
                           .out2 = ChargeStage(r.m_fOut2Voltage, r.m_nOutput2Opt)});
        supply.Apply(EnabledOutputs::Both);
    } else if (Cycle() == 4) {
        ResistanceRatioCheckStart();
    } else if (Cycle() >= 6 && IsCheckPulseCaptured(Cycle() - 6)) {
        ResistanceRatioCheckEnd();
        return;
    }
    m_core.PushCurrentStep();
}

void CResistanceSteps::ChargePowerLimited() {
    const SourceRequest& r = m_source.GetRequest();
    ResistanceCharge(0.95f * (2.0f * r.m_fQuarterCurrentP + r.m_fHalfCurrentP), true);
}

void CResistanceSteps::ChargeFull() {
    ResistanceCharge(0.95f * m_source.GetRequest().m_fTestCurrent, false);
}

void CResistanceSteps::CaptureArm() {
    m_adc.SetHold(CAdcEngine::Ranging::Hold);
    m_adc.SetFilterShifts(0, 0);
    m_adc.SetScopeTriggerLevels(2, 0.25f, 1, m_core.GetEngineParam());
    m_adc.ScopeArm(CAdcEngine::ScopeInputs::Both);
    if (m_core.GetNextValue() == 10) {
        m_safety.StartBlink1();
    } else if (m_core.GetNextValue() == 11) {
        m_safety.StartBlink2();
    }
    m_core.PushStep(kCaptureWait, 0);
}

void CResistanceSteps::CaptureWait() {
    if (m_core.IsNextValueRequested()) {
        m_core.ClearNextValueRequest();
        return;
    }
    m_core.PushCurrentStep();
}

void CResistanceSteps::ResistanceDischarge() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    s.SetRegulation(CSourceCtrl::Regulation::Off);
    s.GetMainSupply().SetAutoControl(false);
    if (r.m_nShortMask == 0) {
        m_core.PushStep(kDischargeSetup3, 0);
        return;
    }
    if (Cycle() == 0) {
        CSwitchBoard& board = s.GetSwitchBoard();
        board.SetGroup1Mask(r.m_abCurrentMux[4]);
        board.Write(0, 0, 1);
        Log(L"Current Mux: Open unused Winding");
    }
    m_core.PushStep(Cycle() >= 2 ? kDischargeSetup3 : STEP_DISCHARGE, 0);
}

void CResistanceSteps::ResistanceVoltageDown() {
    CSourceCtrl& s = m_source;
    CMainSupply& supply = s.GetMainSupply();
    s.SetRegulation(CSourceCtrl::Regulation::On);
    if (GivesUpDischarge(m_adc.GetCurrentA(), Waits::ForRamp)) {
        return;
    }
    if (supply.GetValueA(0) > 0.0f) {
        m_core.PushCurrentStep();
        return;
    }
    supply.Apply(EnabledOutputs::None);
    s.SetBounds(Setpoint::B, 0.75f, 0.75f);
    s.StopLoops(Loop::A01 | Loop::A2 | Loop::C01 | Loop::C2 | Loop::FollowHalfCurrent |
                Loop::FollowCurrent2);
    s.StartLoops(Loop::B01 | Loop::B2 | Loop::FollowCurrent);
    m_core.PushStep(kDecay3, 0);
}

std::optional<CSwitchBoard::TiedPair> CResistanceSteps::TiedPair() const {
    // The buses B0, B1, B2 and B3 (both halves of group 3 join B3).
    const auto& m = m_source.GetRequest().m_abCurrentMux;
    for (const uint8_t bus : {m[2], m[4], m[0], static_cast<uint8_t>(m[1] | m[3])}) {
        if (const auto pair = CSwitchBoard::SplitPair(bus)) {
            return pair;
        }
    }
    return std::nullopt;
}

void CResistanceSteps::AwaitStillLines() {
    // Each line's own reading: a run's measuring mode may sum them.
    const float ia = m_adc.GetRecord(4).Get10ms();
    const float ib = m_adc.GetRecord(5).Get10ms();
    const float magnitude = std::max(std::fabs(ia), std::fabs(ib));
    if (Cycle() == 0) {
        m_nCountA = 0;
        m_nLineReadAt = 0;
        m_nLineRange =
            std::min(m_source.GetRequest().m_nCurrentRange, m_source.GetRequest().m_nCurrentRange2);
    }
    if (Cycle() >= m_nLineReadAt) {
        if (const int range = FinestLineRangeFor(magnitude); range != m_nLineRange) {
            SetLineRange(range);
            m_source.GetSwitchBoard().Write(0, 0, 1);
            m_nCountA = 0;
        } else {
            m_nCountA = magnitude < kStillAmps ? m_nCountA + 1 : 0;
            if (m_nCountA >= kStillCycles) {
                RestoreLines();
                return;
            }
        }
    }
    if (Cycle() >= STILL_WAIT_CYCLES) {
        // What is left then flows in no loop the outputs could absorb.
        Log(plat::Sprintf(L"Lines Not Still: Ia %.5f Ib %.5f", ia, ib));
        RestoreLines();
        return;
    }
    m_core.PushCurrentStep();
}

void CResistanceSteps::RestoreLines() {
    const SourceRequest& r = m_source.GetRequest();
    CSwitchBoard& board = m_source.GetSwitchBoard();
    board.SetLineA(r.m_nCurrentRange);
    board.SetLineB(r.m_nCurrentRange2);
    board.Write(0, 0, 1);
    m_adc.SelectCurrentChannel(r.m_nCurrentRange, r.m_nCurrentRange2);
}

int CResistanceSteps::FinestLineRangeFor(float magnitude) const {
    // A finer range leaves more of the shunt chain in the loop, which reads a small current and
    // takes it sooner; only a current that fits it may meet it. A line never goes back down a
    // range: the current it carries only falls.
    int range = m_nLineRange;
    while (range < kFinestLineRange && magnitude < kLineRangeUpTo.at(range + 1)) {
        ++range;
    }
    return range;
}

void CResistanceSteps::SetLineRange(int range) {
    CSwitchBoard& board = m_source.GetSwitchBoard();
    board.SetLineA(range);
    board.SetLineB(range);
    m_adc.SelectCurrentChannel(range, range);
    m_nLineRange = range;
    m_nLineReadAt = Cycle() + kLineReadDelayCycles;
}

float CResistanceSteps::TieAbsorbVolts(uint8_t tied) const {
    // A tie of the low winding: the high one, open now, sees the absorbing voltage multiplied
    // by the ratio.
    const bool low = (tied & kLowWindingTerminals) != 0;
    return low ? kTieAbsorbVolts / std::max(std::fabs(m_fScopeRatio), 1.0f) : kTieAbsorbVolts;
}

void CResistanceSteps::ReleaseTie() {
    const auto pair = TiedPair();
    if (!pair) {
        return;
    }
    const auto tied = static_cast<uint8_t>(pair->kept | pair->moved);
    // The lines' own readings: a run's measuring mode may sum them, and the loop's current runs
    // through the two in opposite senses. Once the output absorbs, line B alone carries it.
    const float ia = m_adc.GetRecord(4).Get10ms();
    const float ib = m_adc.GetRecord(5).Get10ms();
    const float loop = m_bTieAbsorbing ? ib : ia;
    if (GivesUpDischarge(loop, Waits::ForDecay)) {
        return;
    }
    CSwitchBoard& board = m_source.GetSwitchBoard();
    if (Cycle() == 0) {
        // The windings' own currents have decayed; what two limbs gave back unevenly still
        // circulates in the tie, where no shunt sees it. Split across the joined lines it runs
        // through both shunts; the other terminals, which the still lines show to carry nothing
        // now, are let go.
        m_core.SetGroupMasks({0, 0, pair->kept, 0, pair->moved});
        SetLineRange(0);
        board.JoinLines();
        board.Write(0, 0, 1);
        // Output 2 is open, carrying nothing; its absorbing voltage is set before any relay
        // puts the loop on it, as the whole other winding sees that voltage times the ratio.
        CMainSupply& supply = m_source.GetMainSupply();
        supply.SetChannel(
            2, {.absorbV = TieAbsorbVolts(tied), .currentA = CMainSupply::ABSORB_ONLY_A});
        supply.SendChannelTable();
        m_bTieAbsorbing = false;
        m_nCountA = 0;
        Log(L"Current Mux: Split tied Pair");
    } else if (Cycle() >= m_nLineReadAt) {
        const float magnitude = std::fabs(loop);
        const bool finest = m_nLineRange == kFinestLineRange;
        // A current too large for the finest range reads its direction on any; a smaller one
        // is read there.
        const bool flows =
            magnitude >= kLineRangeUpTo.back() || (finest && magnitude >= kStillAmps);
        if (!m_bTieAbsorbing && flows) {
            // The feed carries nothing now. The terminal the loop's current enters the winding
            // at goes on output 2's bus, the other stays on line B, so that the output absorbs
            // the current down to nothing; line A's current running back into the kept
            // terminal means it enters there.
            const uint8_t enters = ia < 0.0f ? pair->kept : pair->moved;
            const auto leaves = static_cast<uint8_t>(tied & ~enters);
            m_core.SetGroupMasks({0, enters, 0, enters, leaves});
            board.Write(0, 0, 1);
            m_bTieAbsorbing = true;
            Log(plat::Sprintf(L"Current Mux: Absorb Tie Current %.4f A", ia));
        } else if (const int range = FinestLineRangeFor(magnitude); range != m_nLineRange) {
            SetLineRange(range);
            board.Write(0, 0, 1);
        } else if (finest) {
            m_nCountA = magnitude < kStillAmps ? m_nCountA + 1 : 0;
            if (m_nCountA >= kStillCycles) {
                return;
            }
        }
    }
    m_core.PushCurrentStep();
}

void CResistanceSteps::ResistanceDecayEnd() {
    m_nCountC = 0;
}

void CResistanceSteps::ResistanceSetup() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    CSwitchBoard& board = s.GetSwitchBoard();
    StartDcAcquisition(CurrentNulling::No);
    LogMux(ShortMask::Shown);
    if (!s.Select(r.m_nSourceSelect, 0)) {
        Log(L"Resistance: Source Select Refused");
    }
    m_adc.SetMeasMode(r.m_nEvalMode);
    board.SetLineA(r.m_nCurrentRange);
    board.SetLineB(r.m_nCurrentRange2);
    board.Write(1, 0, 0);
    m_core.SetGroupMasks({r.m_abCurrentMux[0], r.m_abCurrentMux[1], r.m_abCurrentMux[2],
                          r.m_abCurrentMux[3], r.m_abCurrentMux[4]});
    m_adc.SetFluxDirection(CAdcEngine::FluxDirection::Forward);
    s.ClearFlags();
    s.GateOnLimitVoltage();
    s.StartLoops(Loop::A01 | Loop::A2 | Loop::C01 | Loop::C2);
    s.SetFloor(Setpoint::Voltages, 0.25f);
    s.SetSteps(Setpoint::Voltages, 0.25f);
    s.SetSteps(Setpoint::C01, 0.01f * r.m_fQuarterCurrent);
    s.SetSteps(Setpoint::C2, 0.01f * r.m_fHalfCurrent);
    s.DisarmTrip();
    m_core.SetAllChannels({.absorbV = kIdleAbsorbV, .currentA = CMainSupply::ABSORB_ONLY_A});
}

void CResistanceSteps::ResistanceRatioCheckStart() {
    const SourceRequest& r = m_source.GetRequest();
    CMainSupply& supply = m_source.GetMainSupply();
    m_adc.SetFilterShifts(2, 6);
    m_adc.SetScopeTriggerLevels(0, 0.0f, 10, 0.0f);
    m_adc.ScopeArm(CAdcEngine::ScopeInputs::Voltages);
    const float l1 = std::min(r.m_fQuarterCurrent, kPulseMaxA);
    const float l2 = std::min(r.m_fHalfCurrent, kPulseMaxA);
    supply.SetChannel(0, {.voltageV = kPulseV, .absorbV = kPulseAbsorbV, .currentA = l1});
    supply.SetChannel(1, {.voltageV = kPulseV, .absorbV = kPulseAbsorbV, .currentA = l1});
    supply.SetChannel(2, {.voltageV = kPulseV, .absorbV = kPulseAbsorbV, .currentA = l2});
    supply.SendChannelTable();
    m_adc.ScopeForceTrigger();
}

void CResistanceSteps::ResistanceRatioCheckEnd() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    m_adc.ScopeReset();
    m_adc.ScopeComputeRatio();
    m_fScopeRatio = m_adc.GetScope().GetRatio();
    m_adc.SetFilterShifts(6, 6);
    Log(plat::Sprintf(L"LimitVoltage = %u", r.m_bLimitVoltage ? 1U : 0U));
    if (r.m_bLimitVoltage) {
        s.SetSteps(Setpoint::Voltages, std::clamp(1.0f / std::fabs(m_fScopeRatio), 0.01f, 0.5f));
    }
    const auto [sumHv, sumLv] = m_adc.GetScope().GetStepSums();
    Log(plat::Sprintf(L"RatioCheck = %f - SumHV = %f - SumLV = %f", m_fScopeRatio, sumHv, sumLv));
    Log(plat::Sprintf(L"VoltageStep = %f", s.GetStep(Setpoint::A01)));
    if (!SensesCheckPulse()) {
        Log(L"RatioCheck: No Response, Definition Does Not Fit the Wiring");
        m_core.RaiseError(ERR_DEFINITION);
        m_core.Unwind(STEP_END, STEP_DISCHARGE);
        return;
    }
    if (r.m_fVoltageLimit > r.m_fVoltageLimitP) {
        s.SetChargeCeilings(CSourceCtrl::Charge::PowerLimited);
        m_core.PushStep(kChargePower, 0);
    } else {
        s.SetChargeCeilings(CSourceCtrl::Charge::Full);
        m_core.PushStep(kChargeFull, 0);
    }
}

bool CResistanceSteps::SensesCheckPulse() const {
    // A run of one winding of a definition senses that winding alone; the pulse drives it
    // through the same terminals as the charge will, so its sense pair sees the pulse whenever
    // the definition fits the wiring. A pair that sees nothing is on a terminal of no winding
    // (a neutral the winding does not have, a delta taken for a star): charged, the winding
    // would read the few microvolts of an open input as its resistance. A winding may still
    // carry a voltage of its own, induced by the current an earlier phase left circulating in
    // a delta, as high as the pulse's: the pulse then drives nothing and changes nothing, but
    // the pair that reads that voltage is on the winding all the same. The classic runs
    // measure resistors on both pairs, with no definition to check.
    const bool hv = m_adc.IsVoltageOutputEnabled(0);
    const bool lv = m_adc.IsVoltageOutputEnabled(1);
    if (hv == lv) {
        return true;
    }
    const CScopeCapture& scope = m_adc.GetScope();
    const auto [sumHv, sumLv] = scope.GetStepSums();
    const auto [levelHv, levelLv] = scope.GetArmedLevels();
    return std::fabs(hv ? sumHv : sumLv) >= kCheckPulseLeastSum ||
           std::fabs(hv ? levelHv : levelLv) >= kCheckPulseLeastVolts;
}

void CResistanceSteps::ResistanceCharge(float target, bool powerLimited) {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    CMainSupply& supply = s.GetMainSupply();
    s.SetRegulation(CSourceCtrl::Regulation::On);
    CountStable(m_adc.IsCurrentStableA());
    if (s.HasTripped()) {
        return;
    }
    const float ia = m_adc.GetCurrentA();
    if (!s.IsTripArmed() && IsCurrentTooLow(ia, r.m_fTestCurrent)) {
        EndOnLowCurrent(ia, STEP_DISCHARGE);
        return;
    }
    const bool exceeded = ia > target;
    if (powerLimited && exceeded) {
        supply.SetOutputs({.mode = r.m_nOutputMode,
                           .out1 = ChargeStage(r.m_fVoltageLimitP, r.m_nOutput1Opt),
                           .out2 = ChargeStage(r.m_fOut2VoltageP, r.m_nOutput2Opt)});
        supply.Apply(EnabledOutputs::Both);
        s.SetChargeCeilings(CSourceCtrl::Charge::Full);
        m_core.PushStep(kChargeFull, 0);
        return;
    }
    if (exceeded || IsStableEnough(ia, r.m_fTestCurrent)) {
        supply.SetAutoControl(r.m_bAutoSerial);
        s.DisarmTrip();
        m_core.PushStep(kLowPower, 0);
        m_core.SetRunAgain(1);
        return;
    }
    m_core.PushCurrentStep();
}

void CResistanceSteps::ResistanceLowPowerSwitch() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    CMainSupply& supply = s.GetMainSupply();
    if (r.m_nLpsMode != 1) {
        m_core.PushStep(kShortUnused, 0);
        m_core.SetRunAgain(1);
        return;
    }
    if (Cycle() == 0) {
        m_adc.SetTolerance(CAdcEngine::kDefaultTolerance, CAdcEngine::StableFlags::Off);
        m_adc.SetHold(CAdcEngine::Ranging::Follow);
        m_nCountA = m_nCountB = m_nCountC = 0;
    } else if (Cycle() == 15) {
        m_adc.SetTolerance(CAdcEngine::kDefaultTolerance, CAdcEngine::StableFlags::On);
        m_adc.SetFilterShifts(12, 12);
    }
    if (Cycle() < 16) {
        m_core.PushCurrentStep();
        return;
    }
    // A winding heated from outside never reads a stable resistance; its charge is over all
    // the same.
    if (m_nCountC == 0 && ((m_adc.IsSettled(0) && m_adc.IsVoltageOutputEnabled(0)) ||
                           (m_adc.IsSettled(1) && m_adc.IsVoltageOutputEnabled(1)))) {
        m_nCountC = 1;
        if (!m_adc.IsStable(0) && !m_adc.IsStable(1)) {
            Log(L"LPS: Resistance Rising");
        }
    }
    if (m_nCountC == 0 && Cycle() >= SETTLE_TIMEOUT_CYCLES) {
        m_nCountC = 1;
        Log(L"LPS: Resistance Not Settled");
    }
    if (m_nCountA == 0 && m_nCountC == 1) {
        m_adc.SetTolerance(0.001f, CAdcEngine::StableFlags::Off);
        m_adc.SetFilterShifts(6, 6);
        m_adc.SetHold(CAdcEngine::Ranging::Hold);
        m_adc.SelectVoltageChannel(0, 0);
        s.SetRegulation(CSourceCtrl::Regulation::Off);
        supply.SetChannel(2, {.voltageV = supply.GetReadingB(2),
                              .absorbV = kLpsAbsorbV,
                              .currentA = std::min(1.6f * s.GetCeiling(Setpoint::C2), 16.0f)});
        supply.SendChannelTable();
        m_nCountA = 1;
        Log(L"LPS: Switched to Constant Voltage Control");
    }
    if (m_nCountA < 1) {
        m_core.PushCurrentStep();
        return;
    }
    m_core.PushStep(kShortUnused, 0);
    m_core.SetRunAgain(1);
}

void CResistanceSteps::ResistanceShortUnused() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    if (r.m_nShortMask == 0) {
        m_core.SetRunAgain(1);
        return;
    }
    if (Cycle() == 0) {
        m_nCountA = 0;
    }
    CountStable(m_adc.IsCurrentStableA());
    if (m_nCountA == 0 && m_nCountC > kShortCount) {
        CSwitchBoard& board = s.GetSwitchBoard();
        board.SetGroup1Mask(static_cast<uint8_t>(r.m_abCurrentMux[4] | r.m_nShortMask));
        board.Write(0, 0, 1);
        m_nCountA = 1;
        Log(L"Current Mux: Short unused Winding");
    }
    if (m_nCountA > 0) {
        ++m_nCountA;
    }
    if (m_nCountA <= 3) {
        m_core.PushCurrentStep();
    }
}

void CResistanceSteps::ResistanceMeasure() {
    // The four-wire acquisition needs its own start and settles twice as long.
    const bool fourWire = m_adc.IsFourWire();
    const int full = fourWire ? 30 : 15;
    if (Cycle() == 0) {
        JudgeStability(CAdcEngine::StableFlags::Off);
        if (fourWire) {
            m_adc.Start(CAdcEngine::kCmdAcquireAlt);
        } else {
            m_adc.SetHold(CAdcEngine::Ranging::Follow);
        }
    } else if (fourWire && Cycle() == 15) {
        m_adc.SetHold(CAdcEngine::Ranging::Follow);
    }
    if (Cycle() == full) {
        JudgeStability(CAdcEngine::StableFlags::On);
        m_adc.SetFilterShifts(12, 12);
    }
    if (m_core.IsNextRequested()) {
        m_core.ClearNextRequest();
        return;
    }
    if (m_core.IsNextValueRequested()) {
        // The tap-change capture about to be armed is told from the last one by this flag.
        m_adc.ScopeClearFinished();
        JudgeStability(CAdcEngine::StableFlags::Off);
        if (Cycle() > 29) {
            m_core.ClearNextValueRequest();
            m_core.PushStep(STEP_MEASURE, 0);
            m_core.PushStep(kCaptureArm, 1);
            return;
        }
    }
    m_core.PushCurrentStep();
}

void CResistanceSteps::ResistanceDischargeSetup() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    m_safety.ResetOvpCount();
    if (m_adc.IsFourWire()) {
        m_adc.Start(CAdcEngine::kCmdAcquire);
    }
    m_adc.SelectVoltageChannel(0, 0);
    m_adc.SetFilterShifts(6, 6);
    s.StartLoops(Loop::A01 | Loop::A2 | Loop::B01 | Loop::B2);
    s.StopLoops(Loop::A2Track | Loop::C01 | Loop::C2 | Loop::FollowCurrent |
                Loop::FollowHalfCurrent | Loop::FollowCurrent2);
    const float v2 = s.GetMainSupply().GetReadingB(2);
    s.SetBounds(Setpoint::A, 0.0f, std::max(std::min(v2, 100.0f), 1.0f) + 1.0f);
    s.SetBounds(Setpoint::B, 0.75f, 0.75f);
    s.SetSteps(Setpoint::A, -100.0f);
    s.SetSteps(Setpoint::B, 0.5f);
    if (r.m_bLimitVoltage) {
        const float step = std::clamp(1.0f / m_fScopeRatio, 0.02f, 0.5f);
        s.SetSteps(Setpoint::B, step);
        s.SetSteps(Setpoint::A, -step);
    }
    s.DisarmTrip();
    m_core.PushStep(kVoltageDown3, 0);
}

void CResistanceSteps::ResistanceDecay() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    if (Cycle() == 0) {
        m_nCountA = 0;
    }
    const float ia = m_adc.GetCurrentA();
    if (GivesUpDischarge(ia, Waits::ForDecay)) {
        return;
    }
    const float voltage = std::max(std::fabs(m_adc.GetVoltage(0)), std::fabs(m_adc.GetVoltage(1)));
    if (IsDecayed(ia) && voltage < 1.0f) {
        s.SetRegulation(CSourceCtrl::Regulation::Off);
        s.StopLoops(Loop::FollowCurrent);
        CMainSupply& supply = s.GetMainSupply();
        for (int k = 0; k < CMainSupply::CHANNEL_COUNT; ++k) {
            supply.SetChannel(k, {.absorbV = kIdleAbsorbV, .currentA = CMainSupply::ABSORB_ONLY_A});
        }
        supply.SendChannelTable();
        m_core.PushStep(kDecayEnd3, 0);
        if (TiedPair()) {
            m_core.PushStep(kTieRelease3, 0);
        }
        m_core.PushStep(kLinesStill3, 0);
        return;
    }
    s.SetRegulation(CSourceCtrl::Regulation::On);
    // The power bound follows the magnitude: a reading below zero must not take the outputs'
    // absorbing voltage down to its floor, where the winding would keep its current.
    s.SetCeiling(Setpoint::B, std::min(100.0f / (0.25f * std::fabs(ia)), r.m_fVoltageMax));
    m_core.PushCurrentStep();
}

// The HV and LV family.

void CResistanceSteps::StartHvLv() {
    m_core.PushStep(STEP_END, 0);
    m_core.PushStep(kDischarge2, 0);
    m_core.PushStep(STEP_HV_LV_MEASURE, 0);
    m_core.PushStep(kStep2000, 0);
}

void CResistanceSteps::HvLvSetupStep() {
    HvLvSetup();
    m_core.PushStep(kWaitIdle, 0);
}

void CResistanceSteps::HvLvWaitIdle() {
    if (m_adc.IsIdle()) {
        m_source.GetSwitchBoard().Write(1, 1, 1);
        m_core.PushStep(Step() + 1, 0);
    } else {
        m_core.PushCurrentStep();
    }
}

void CResistanceSteps::HvLvApply() {
    m_source.GetMainSupply().Apply(EnabledOutputs::First);
    m_core.PushStep(kRatioStart2, 0);
}

void CResistanceSteps::HvLvRatioCheckStart() {
    CMainSupply& supply = m_source.GetMainSupply();
    m_adc.SetFilterShifts(2, 6);
    m_adc.SetScopeTriggerLevels(0, 0.0f, 10, 0.0f);
    m_adc.ScopeArm(CAdcEngine::ScopeInputs::Voltages);
    const float l = std::min(m_source.GetRequest().m_fQuarterCurrent, kHvLvPulseMaxA);
    supply.SetChannel(0, {.voltageV = kHvLvPulseV, .absorbV = kHvLvPulseV, .currentA = l});
    supply.SetChannel(1, {.voltageV = kHvLvPulseV, .absorbV = kHvLvPulseV, .currentA = l});
    supply.SetChannel(2, {.voltageV = kPulseV, .absorbV = kPulseV, .currentA = kHvLvPulseLvA});
    supply.SendChannelTable();
    m_adc.ScopeForceTrigger();
    m_core.PushStep(kRatioEnd2, 0);
}

void CResistanceSteps::HvLvRatioCheck() {
    if (!IsCheckPulseCaptured(Cycle())) {
        m_core.PushCurrentStep();
        return;
    }
    HvLvRatioCheckEnd();
    if ((m_core.GetErrorBits() & (ERR_POLARITY_REVERSE | ERR_HV_LV_REVERSE | ERR_DEFINITION)) !=
        0) {
        m_core.Unwind(STEP_END, kDischarge2);
    } else {
        m_core.PushStep(kChargeStart2, 0);
    }
}

void CResistanceSteps::HvLvChargeStartStep() {
    HvLvChargeStart();
    m_nCountC = 0;
}

void CResistanceSteps::HvLvCharge() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    CMainSupply& supply = s.GetMainSupply();
    CountStable(m_adc.IsCurrentStableA());
    const float ia = m_adc.GetCurrentA();
    const float ref = r.m_fChannelTarget;
    if (IsCurrentTooLow(ia, ref)) {
        EndOnLowCurrent(ia, kDischarge2);
    } else if (ia > 1.9f * ref && Step() == kChargePower2) {
        s.SetAppliedVoltage(r.m_fVoltageLimitP);
        supply.SetOutputs({.mode = StageMode::Apart,
                           .out1 = ChargeStage(r.m_fVoltageLimitP, r.m_nOutput1Opt),
                           .out2 = {.marginV = kChargeMarginV}});
        supply.Apply(EnabledOutputs::First);
        s.SetChannelTarget(r.m_fQuarterCurrent);
        SetHvChargeChannels(supply, r.m_fVoltageLimitP, r.m_fQuarterCurrent);
        supply.SendChannelTable();
        m_core.PushStep(kChargeFull2, 0);
    } else if (ia > 1.9f * ref || IsStableEnough(ia, ref)) {
        m_core.PushStep(kLvStart, 0);
    } else {
        m_core.PushCurrentStep();
    }
}

void CResistanceSteps::HvLvStart() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    CMainSupply& supply = s.GetMainSupply();
    supply.SetChannel(2, {.absorbV = kLvStartAbsorbV, .currentA = CMainSupply::ABSORB_ONLY_A});
    supply.SendChannelTable();
    s.SetOut2VoltageSet(r.m_fOut2VoltageP);
    supply.SetOutputs({.mode = StageMode::Apart,
                       .out1 = ChargeStage(r.m_fAppliedVoltage, r.m_nOutput1Opt),
                       .out2 = ChargeStage(r.m_fOut2VoltageP, r.m_nOutput2Opt)});
    supply.Apply(EnabledOutputs::Both);
    m_core.PushStep(Step() + 1, 0);
}

void CResistanceSteps::HvLvMux() {
    const SourceRequest& r = m_source.GetRequest();
    CSwitchBoard& board = m_source.GetSwitchBoard();
    board.SetGroup3HighMask(r.m_abCurrentMux[3]);
    board.SetGroup1Mask(r.m_abCurrentMux[4]);
    board.Write(0, 0, 1);
    m_core.PushStep(Step() + 1, 0);
}

void CResistanceSteps::HvLvMeasure() {
    HoldMeasuring(kDischarge2);
}

void CResistanceSteps::HvLvDischarge() {
    CSourceCtrl& s = m_source;
    m_safety.ResetOvpCount();
    m_adc.SetFilterShifts(6, 6);
    s.StartLoops(Loop::A2);
    s.StopLoops(Loop::A01 | Loop::A2Track | Loop::B01 | Loop::B2 | Loop::C01 | Loop::C2 |
                Loop::FollowCurrent | Loop::FollowHalfCurrent | Loop::FollowCurrent2);
    const float m = std::max(std::min(s.GetMainSupply().GetReadingB(2), 50.0f), 1.0f) + 1.0f;
    s.SetBounds(Setpoint::A01, 0.0f, 50.0f);
    s.SetBounds(Setpoint::A2, 0.0f, m);
    s.SetSteps(Setpoint::B01, 100.0f);
    s.SetSteps(Setpoint::B2, 0.005f * m);
    s.SetSteps(Setpoint::A01, -0.25f);
    s.SetSteps(Setpoint::A2, -0.005f * m);
    Log(plat::Sprintf(L"VoltageStep: %.3f | %.3f", -0.25, s.GetStep(Setpoint::A2)));
    s.DisarmTrip();
    s.SetRegulation(CSourceCtrl::Regulation::On);
    m_core.PushStep(kVoltageDown2, 0);
}

void CResistanceSteps::HvLvVoltageDown() {
    CSourceCtrl& s = m_source;
    CMainSupply& supply = s.GetMainSupply();
    s.SetRegulation(CSourceCtrl::Regulation::On);
    if (GivesUpDischarge(m_adc.GetCurrentB(), Waits::ForRamp)) {
        return;
    }
    if (supply.GetValueA(2) > 0.0f) {
        m_core.PushCurrentStep();
        return;
    }
    supply.Apply(EnabledOutputs::None);
    s.StopLoops(Loop::A2);
    m_core.PushStep(kDecayLow, 0);
}

void CResistanceSteps::HvLvSetup() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    CSwitchBoard& board = s.GetSwitchBoard();
    StartDcAcquisition(CurrentNulling::Yes);
    LogMux(ShortMask::Hidden);
    s.SetAppliedVoltage(r.m_fVoltageLimit);
    s.GetMainSupply().SetOutputs({.mode = StageMode::Apart,
                                  .out1 = ChargeStage(r.m_fVoltageLimit, r.m_nOutput1Opt),
                                  .out2 = {.marginV = kChargeMarginV}});
    if (!s.Select(r.m_nSourceSelect, 0)) {
        Log(L"Resistance HV-LV: Source Select Refused");
    }
    m_core.SetGroupMasks({r.m_abCurrentMux[0], r.m_abCurrentMux[1], r.m_abCurrentMux[2], 0, 0});
    m_adc.SetFluxDirection(CAdcEngine::FluxDirection::Forward);
    s.ClearFlags();
    s.SetSteps(Setpoint::Voltages, 0.2f);
    s.SetSteps(Setpoint::C01, r.m_fQuarterCurrent);
    s.SetSteps(Setpoint::C2, r.m_fHalfCurrent);
    s.SetBounds(Setpoint::Voltages, 0.25f, 0.25f);
    s.DisarmTrip();
    board.SetLineA(r.m_nCurrentRange);
    board.SetLineB(r.m_nCurrentRange2);
}

bool CResistanceSteps::IsCheckPulseCaptured(int waited) const {
    return m_adc.GetScope().GetPointsAfterTrigger() >= kCheckPulsePoints ||
           waited >= kCheckPulseWaitCycles;
}

void CResistanceSteps::HvLvRatioCheckEnd() {
    m_adc.ScopeReset();
    m_adc.ScopeComputeRatio();
    const CScopeCapture& scope = m_adc.GetScope();
    const float r = scope.GetRatio();
    m_fScopeRatio = r;
    const bool valid = r > -1000.0f;
    // What the pulse changed, not the voltages the windings may still carry from a run before.
    const auto [sumHv, sumLv] = scope.GetStepSums();
    Log(plat::Sprintf(L"RatioCheck = %f - SumHV = %f - SumLV = %f", r, sumHv, sumLv));
    if (std::fabs(sumHv) < kCheckPulseLeastSum || std::fabs(sumLv) < kCheckPulseLeastSum) {
        // The definition pairs the HV phase with the LV phase on the same limb, whatever the
        // connections, so the pulse shows on both sense pairs; one that sees nothing of it is on
        // no winding of that limb: a neutral the winding does not have, a delta taken for a star.
        // Charged, that winding would read nothing and leave its current circulating in the
        // terminals tied for the neutral, where no discharge takes it.
        m_fScopeRatio = kNoRatio;
        Log(L"RatioCheck: No Response, Definition Does Not Fit the Wiring");
        m_core.RaiseError(ERR_DEFINITION);
        return;
    }
    if (std::fabs(r) < 0.9f) {
        m_core.RaiseError(ERR_HV_LV_REVERSE);
    }
    if (valid && r < 0.0f) {
        m_core.RaiseError(ERR_POLARITY_REVERSE);
    }
    if (!valid) {
        m_fScopeRatio = kNoRatio;
    }
}

void CResistanceSteps::HvLvChargeStart() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    CMainSupply& supply = s.GetMainSupply();
    const bool powerLimited = r.m_fVoltageLimit > r.m_fVoltageLimitP;
    s.SetAppliedVoltage(powerLimited ? r.m_fVoltageLimit : r.m_fVoltageLimitP);
    s.SetChannelTarget(powerLimited ? r.m_fQuarterCurrentP : r.m_fQuarterCurrent);
    SetHvChargeChannels(supply, r.m_fAppliedVoltage, r.m_fChannelTarget);
    m_core.PushStep(powerLimited ? kChargePower2 : kChargeFull2, 0);
    supply.SendChannelTable();
}

void CResistanceSteps::HvLvLowVoltageCharge() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    const float ia = m_adc.GetCurrentA();
    const float ib = m_adc.GetCurrentB();
    float t = m_fScopeRatio * ia * 0.5f + ib;
    t = std::max(t, s.GetMainSupply().GetValueC(2));
    t = std::min(t, r.m_fHalfCurrent);
    CountStable(m_adc.IsCurrentStableA() && m_adc.IsCurrentStableB());
    if (IsCurrentTooLow(ib, r.m_fHalfCurrent)) {
        EndOnLowCurrent(ib, kDischarge2);
        return;
    }
    s.SetCeiling(Setpoint::C2, t);
    s.SetCeiling(Setpoint::A2, r.m_fOut2VoltageP);
    if (Cycle() == 0) {
        s.SetSteps(Setpoint::A2, std::max(std::min(0.25f / m_fScopeRatio, 0.25f), 0.025f));
        s.StartLoops(Loop::A2Track | Loop::C2);
        s.SetRegulation(CSourceCtrl::Regulation::On);
    }
    const bool reached = ib > 0.95f * r.m_fHalfCurrent && ia > 1.9f * r.m_fChannelTarget;
    if (reached || IsStableEnough(ib, r.m_fHalfCurrent)) {
        return;
    }
    m_core.PushCurrentStep();
}

void CResistanceSteps::HvLvDecayLow() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    CMainSupply& supply = s.GetMainSupply();
    if (Cycle() == 0) {
        s.SetRegulation(CSourceCtrl::Regulation::On);
        s.StartLoops(Loop::B01 | Loop::B2 | Loop::FollowCurrent2);
        s.StopLoops(Loop::FollowHalfCurrent);
        s.SetFloor(Setpoint::B, 0.0f);
        m_nCountA = 0;
    }
    const float ia = m_adc.GetCurrentA();
    const float ib = m_adc.GetCurrentB();
    if (GivesUpDischarge(ib, Waits::ForDecay)) {
        return;
    }
    s.SetCeiling(Setpoint::B01, HvAbsorbBound(ia));
    s.SetCeiling(Setpoint::B2, std::min(100.0f / (0.5f * std::fabs(ib)), r.m_fOut2VoltageMax));
    if (IsDecayed(ib)) {
        s.StopLoops(Loop::B2 | Loop::FollowCurrent2);
        supply.SetChannel(2,
                          {.absorbV = r.m_fOut2VoltageMax, .currentA = CMainSupply::ABSORB_ONLY_A});
        supply.SendChannelTable();
        m_core.PushStep(kDecayHigh, 0);
        return;
    }
    m_core.PushCurrentStep();
}

void CResistanceSteps::HvLvDecayHigh() {
    CSourceCtrl& s = m_source;
    CMainSupply& supply = s.GetMainSupply();
    if (Cycle() == 0) {
        s.StartLoops(Loop::B01 | Loop::FollowHalfCurrent);
        s.StopLoops(Loop::B2 | Loop::FollowCurrent2);
        s.SetFloor(Setpoint::B01, 0.0f);
        s.SetSteps(Setpoint::B01, 100.0f);
        m_nCountA = 0;
        supply.SetChannel(
            2, {.absorbV = SOURCE_WHOLE_VOLTAGE_V, .currentA = CMainSupply::ABSORB_ONLY_A});
        supply.SendChannelTable();
    }
    const float ia = m_adc.GetCurrentA();
    if (GivesUpDischarge(ia, Waits::ForDecay)) {
        return;
    }
    s.SetCeiling(Setpoint::B01, HvAbsorbBound(ia));
    if (IsDecayed(ia)) {
        ReleaseOutputs();
        if (TiedPair()) {
            m_core.PushStep(kTieRelease2, 0);
        }
        m_core.PushStep(kLinesStill2, 0);
        return;
    }
    s.SetRegulation(CSourceCtrl::Regulation::On);
    m_core.PushCurrentStep();
}

float CResistanceSteps::HvAbsorbBound(float current) const {
    const float bound =
        std::min(100.0f / (0.5f * std::fabs(current)), m_source.GetRequest().m_fVoltageMax);
    // Behind cables swapped between the sides (|ratio| below 1) the HV outputs drive the LV
    // winding, and the HV winding on the LV leads would see the absorbing voltage multiplied.
    const float ratio = std::fabs(m_fScopeRatio);
    return ratio > 0.0f && ratio < 1.0f ? std::min(bound, 100.0f * ratio) : bound;
}

// The zero-flux family.

void CResistanceSteps::StartZeroFlux() {
    m_core.PushStep(STEP_END, 0);
    m_core.PushStep(kResistanceStepsRampDown, 0);
    m_core.PushStep(kZeroFluxMeasure, 0);
    m_core.PushStep(kZeroFluxSetup, 0);
}

void CResistanceSteps::ZeroFluxSetupStep() {
    if (Cycle() == 0) {
        ZeroFluxSetup();
    } else if (Cycle() == 2) {
        m_adc.RequestCommand214();
    } else if (Cycle() == 5) {
        m_source.GetSwitchBoard().Write(0, 1, 1);
    }
    m_core.PushStep(Cycle() >= 7 ? kRampUp : kZeroFluxSetup, 0);
}

void CResistanceSteps::ZeroFluxRampUp() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    CMainSupply& supply = s.GetMainSupply();
    if (Cycle() == 0) {
        supply.Apply(EnabledOutputs::Both);
    } else if (Cycle() == 1) {
        supply.SetChannel(
            0, {.voltageV = r.m_fVoltageLimitP, .absorbV = kIdleAbsorbV, .currentA = 0.0f});
        supply.SetChannel(
            1, {.voltageV = r.m_fVoltageLimitP, .absorbV = kIdleAbsorbV, .currentA = 0.0f});
        supply.SetChannel(
            2, {.voltageV = r.m_fOut2VoltageP, .absorbV = kIdleAbsorbV, .currentA = 0.0f});
        supply.SendChannelTable();
    } else if (Cycle() == 3) {
        // The source's setup refuses a ramp time that is not positive.
        const float k = 1.0f / (100.0f * r.m_fRampTime);
        s.SetSteps(Setpoint::C01, k * r.m_fQuarterCurrent);
        s.SetSteps(Setpoint::C2, k * r.m_fHalfCurrent);
        s.SetCeiling(Setpoint::C01, r.m_fQuarterCurrent);
        s.SetCeiling(Setpoint::C2, r.m_fHalfCurrent);
        s.StartLoops(Loop::C01 | Loop::C2);
        s.SetRegulation(CSourceCtrl::Regulation::On);
    } else if (Cycle() > 3 && supply.GetValueC(0) >= s.GetCeiling(Setpoint::C01)) {
        // The measuring step waits below on the stack, as the start step laid it out; a second
        // one pushed here would take the operator's next request for itself and keep the
        // current on.
        s.StopLoops(Loop::C01 | Loop::C2);
        s.SetRegulation(CSourceCtrl::Regulation::Off);
        return;
    }
    m_core.PushCurrentStep();
}

void CResistanceSteps::ZeroFluxMeasure() {
    HoldMeasuring(kResistanceStepsRampDown);
}

void CResistanceSteps::ZeroFluxRampDown() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    CMainSupply& supply = s.GetMainSupply();
    if (Cycle() == 0) {
        m_safety.ResetOvpCount();
        supply.Apply(EnabledOutputs::None);
    } else if (Cycle() == 1) {
        const float k = -1.0f / (100.0f * r.m_fRampTime);
        s.SetSteps(Setpoint::C01, k * r.m_fQuarterCurrent);
        s.SetSteps(Setpoint::C2, k * r.m_fHalfCurrent);
        s.SetBounds(Setpoint::B, 0.0f, 15.0f);
        s.SetSteps(Setpoint::B, 15.0f);
        s.SetCeiling(Setpoint::C01, r.m_fQuarterCurrent);
        s.SetCeiling(Setpoint::C2, r.m_fHalfCurrent);
        s.StartLoops(Loop::C01 | Loop::C2 | Loop::B01 | Loop::B2);
        s.SetRegulation(CSourceCtrl::Regulation::On);
    }
    // The ramp takes its time before the wait for the decay begins.
    const float current = std::max(std::fabs(m_adc.GetCurrentA()), std::fabs(m_adc.GetCurrentB()));
    if (GivesUpDischarge(current, Waits::ForRamp,
                         static_cast<int>(std::ceil(5.0f * r.m_fRampTime)))) {
        return;
    }
    // Magnitudes: a current flowing the other way round has not decayed either.
    if (std::fabs(m_adc.GetCurrentA()) < 0.003f && std::fabs(m_adc.GetCurrentB()) < 0.003f) {
        ReleaseOutputs();
        return;
    }
    m_core.PushCurrentStep();
}

void CResistanceSteps::ZeroFluxSetup() {
    CSourceCtrl& s = m_source;
    const SourceRequest& r = s.GetRequest();
    CSwitchBoard& board = s.GetSwitchBoard();
    StartDcAcquisition(CurrentNulling::No);
    LogMux(ShortMask::Hidden);
    s.SetAppliedVoltage(r.m_fVoltageLimit);
    s.GetMainSupply().SetOutputs({.mode = StageMode::Apart,
                                  .out1 = ChargeStage(r.m_fVoltageLimitP, r.m_nOutput1Opt),
                                  .out2 = ChargeStage(r.m_fOut2VoltageP, r.m_nOutput2Opt)});
    if (!s.Select(r.m_nSourceSelect, 0)) {
        Log(L"Zero Flux: Source Select Refused");
    }
    m_core.SetGroupMasks({r.m_abCurrentMux[0], r.m_abCurrentMux[1], r.m_abCurrentMux[2],
                          r.m_abCurrentMux[3], r.m_abCurrentMux[4]});
    m_adc.SetFluxDirection(CAdcEngine::FluxDirection::Forward);
    s.ClearFlags();
    s.SetSteps(Setpoint::Voltages, 0.2f);
    s.SetSteps(Setpoint::C, 0.01f);
    s.SetBounds(Setpoint::Voltages, 0.25f, 0.25f);
    s.DisarmTrip();
    board.SetLineA(r.m_nCurrentRange);
    board.SetLineB(r.m_nCurrentRange2);
    board.Write(1, 0, 0);
}

// Helpers of the three families.

void CResistanceSteps::StartDcAcquisition(CurrentNulling nulling) {
    m_nCountA = 0;
    m_nCountC = 0;
    m_safety.ResetAlerts();
    m_safety.ResetOvpCount();
    m_core.ClearErrorBits();
    m_core.ClearDischargeOverdue();
    m_core.ClearDischargeHeld();
    m_adc.Start(CAdcEngine::kCmdAcquire);
    const SourceRequest& r = m_source.GetRequest();
    m_adc.SelectCurrentChannel(r.m_nCurrentRange, r.m_nCurrentRange2);
    if (nulling == CurrentNulling::Yes) {
        m_adc.RequestCommand214();
    }
    m_adc.SelectVoltageChannel(0, 0);
    m_adc.ApplyStoredMux();
    m_adc.SetFilterShifts(6, 6);
}

void CResistanceSteps::LogMux(ShortMask shortMask) {
    const CAdcEngine::MuxNibbles& mux = m_adc.GetMux();
    Log(plat::Sprintf(L"Voltage Mux: %u - %u \u00A6 %u - %u", mux.m_nAHigh, mux.m_nALow,
                      mux.m_nBHigh, mux.m_nBLow));
    const SourceRequest& r = m_source.GetRequest();
    const auto& m = r.m_abCurrentMux;
    if (shortMask == ShortMask::Shown) {
        Log(plat::Sprintf(L"Current Mux: %u %u - %u \u00A6 %u - %u \u00A6 Short %u", m[0], m[1],
                          m[2], m[3], m[4], r.m_nShortMask));
    } else {
        Log(plat::Sprintf(L"Current Mux: %u %u - %u \u00A6 %u - %u", m[0], m[1], m[2], m[3], m[4]));
    }
}

void CResistanceSteps::HoldMeasuring(int discharge) {
    const bool stop = m_core.IsStopRequested();
    if (stop || m_core.IsNextRequested()) {
        m_adc.SelectVoltageChannel(0, 0);
        m_adc.SetFilterShifts(6, 6);
        if (stop) {
            m_core.Unwind(STEP_END, discharge);
        } else {
            m_core.ClearNextRequest();
        }
        return;
    }
    if (Cycle() == 0) {
        JudgeStability(CAdcEngine::StableFlags::On);
        m_adc.SetHold(CAdcEngine::Ranging::Follow);
    } else if (Cycle() == 15) {
        m_adc.SetFilterShifts(12, 12);
    }
    m_core.PushCurrentStep();
}

void CResistanceSteps::JudgeStability(CAdcEngine::StableFlags flags) {
    m_adc.SetTolerance(m_core.GetStabilityCriterion(), flags);
}

float CResistanceSteps::LowCurrentBound(float reference) const {
    return std::min(0.005f, 0.001f * reference);
}

void CResistanceSteps::CountStable(bool stable) {
    if (Cycle() == 0) {
        m_nCountC = 0;
    }
    m_nCountC = stable ? m_nCountC + 1 : 0;
}

bool CResistanceSteps::IsCurrentTooLow(float current, float reference) const {
    // Without any current the current-stable flag may never rise, so the count alone would
    // let a charge into an open circuit wait for ever.
    return current < LowCurrentBound(reference) &&
           (m_nCountC > kTooLowCount || Cycle() >= CHARGE_TIMEOUT_CYCLES);
}

bool CResistanceSteps::IsStableEnough(float current, float reference) const {
    return current >= LowCurrentBound(reference) && m_nCountC >= kStableCount;
}

void CResistanceSteps::EndOnLowCurrent(float current, int discharge) {
    m_core.RaiseError(ERR_CURRENT_LOW);
    Log(plat::Sprintf(L"Current is too low: %.4f A", current));
    m_core.Unwind(STEP_END, discharge);
}

void CResistanceSteps::ReleaseOutputs() {
    const SourceRequest& r = m_source.GetRequest();
    CMainSupply& supply = m_source.GetMainSupply();
    m_source.SetRegulation(CSourceCtrl::Regulation::Off);
    supply.SetChannel(0, {.absorbV = r.m_fVoltageMax, .currentA = CMainSupply::ABSORB_ONLY_A});
    supply.SetChannel(1, {.absorbV = r.m_fVoltageMax, .currentA = CMainSupply::ABSORB_ONLY_A});
    supply.SetChannel(2, {.absorbV = r.m_fOut2VoltageMax, .currentA = CMainSupply::ABSORB_ONLY_A});
    supply.SendChannelTable();
}

bool CResistanceSteps::IsDecayed(float current) {
    const float magnitude = std::fabs(current);
    const bool decayed =
        magnitude < 0.003f || (magnitude < kResistanceStepsNearlyDischargedAmps && m_nCountA > 20);
    if (magnitude < kResistanceStepsNearlyDischargedAmps) {
        ++m_nCountA;
    }
    return decayed;
}

bool CResistanceSteps::GivesUpDischarge(float current, Waits waits, int rampCycles) {
    const float magnitude = std::fabs(current);
    // A current that rose a tenth above the least so far is read anew (a tie's loop once the
    // output absorbs it, on another line): it falls from there.
    const bool readAnew = Cycle() == 0 || magnitude > m_fDischargeLeast / 0.9f;
    if (readAnew || magnitude < 0.9f * m_fDischargeLeast) {
        m_fDischargeLeast = magnitude;
        m_nDischargeFellAt = Cycle();
    }
    if (readAnew || magnitude < kStillFallingShare * m_fFallingLeast) {
        m_fFallingLeast = magnitude;
        m_nFallingAt = Cycle();
    }
    const bool timedOut = Cycle() >= DISCHARGE_TIMEOUT_CYCLES + rampCycles;
    // The discharge ends a run that was stopped or failed. Below kNearlyDischargedAmps the decay's
    // own test decides: the winding's voltage dies away after its current.
    const bool ending = m_core.IsStopRequested() || m_core.GetErrorBits() != 0;
    const bool stalled = waits == Waits::ForDecay && ending &&
                         magnitude >= kResistanceStepsNearlyDischargedAmps &&
                         Cycle() - m_nDischargeFellAt >= DISCHARGE_STALL_CYCLES;
    if (!timedOut && !stalled && !m_core.IsDischargeHeld()) {
        return false;
    }
    const wchar_t* what = timedOut ? L"Discharge Timeout" : L"Discharge Stalled";
    if (Cycle() - m_nFallingAt >= DISCHARGE_STALL_CYCLES) {
        GiveUpDischarge(m_core.IsDischargeHeld() ? L"Discharge Held No Longer Falling" : what);
        return true;
    }
    HoldDischarge(what);
    return false;
}

void CResistanceSteps::HoldDischarge(const wchar_t* what) {
    if (m_core.IsDischargeHeld()) {
        return;
    }
    Log(what + plat::Sprintf(L": Step %i Ia %.4f Ib %.4f, Energy Remains: Relays Held Closed",
                             Step(), m_adc.GetCurrentA(), m_adc.GetCurrentB()));
    m_core.MarkDischargeHeld();
    m_core.RaiseError(ERR_CURRENT_HIGH);
}

void CResistanceSteps::GiveUpDischarge(const wchar_t* what) {
    Log(what + plat::Sprintf(L": Step %i Ia %.4f Ib %.4f", Step(), m_adc.GetCurrentA(),
                             m_adc.GetCurrentB()));
    m_core.MarkDischargeOverdue();
    m_core.RaiseError(ERR_CURRENT_HIGH);
    ReleaseOutputs();
    m_source.GetMainSupply().Apply(EnabledOutputs::None);
    m_core.Unwind(STEP_END, 0);
}
