#include "instrument/core/SourceCtrl.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "foundation/EventLog.h"
#include "instrument/SourceLimits.h"
#include "instrument/core/AdcEngine.h"

// A direct-current set-up: the values by which the set-ups differ. Output 1 is the channel pair
// 0/1, output 2 channel 2.
struct CSourceCtrl::DcSetupRow {
    // What the request layer is given.
    int result = 0;
    // The current's top: a run that the 16 A source alone serves is reduced to it (the heat run
    // warns of that before a joint start).
    float maxCurrent = 0.0f;
    // The outputs' voltage set points' top.
    float maxVoltage = 0.0f;
    // What the supply keeps above an output's voltage at full power.
    float headroom = 0.0f;
    // The share of a single test current on each output.
    float outputShare = 1.0f;
    // The share of output 1's current on each channel of the pair.
    float pairShare = 0.0f;
    // An output current up to this takes the low current range.
    float lowRangeUpTo = 0.0f;
    uint8_t sourceSelect = 0;
    uint8_t evalMode = 0;
    // The set-ups of one test current only: the request flag (set, or left as it was).
    bool requestFlag = false;
};

namespace {

constexpr int kSetupLong = 100;
constexpr int kSetupShort = 20;
constexpr float kMinVoltage = 1.0f;
constexpr float kRms = 0.70710677f;
// The peak of a sine from its averaged absolute value, as the polarity check takes it.
constexpr float kAbsToPeak = 0.7853982f;
// What the channel pair and channel 2 may deliver, in watts.
constexpr float kPairWatts = 200.0f;
constexpr float kChannelWatts = 400.0f;
// Below this current an output runs with its small-current option.
constexpr float kSmallOutputCurrent = 0.9f;
// The supply mode of the 32 A and 16 A / 100 V set-ups; the tap-change set-up brings its own.
constexpr int kLpsBoth = 2;
// Up to this test current the 16 A / 100 V source runs in its small-current configuration,
// with at least this current for the pair.
constexpr float kPairAloneUpTo = 0.15f;
constexpr float kPairAloneMin = 0.02f;

// The direct-current set-ups, one row each; the Ydn and zero-flux set-ups are the dual one.
constexpr CSourceCtrl::DcSetupRow kDual{
    .result = kSetupLong,
    .maxCurrent = SOURCE_16A_CURRENT_MAX,
    .maxVoltage = 48.0f,
    .headroom = 2.0f,
    .outputShare = 1.0f,
    .pairShare = 0.5f,
    .lowRangeUpTo = 1.5f,
    .sourceSelect = 1,
    .evalMode = 1,
};
constexpr CSourceCtrl::DcSetupRow k32A50V{
    .result = kSetupShort,
    .maxCurrent = TEST_CURRENT.max,
    .maxVoltage = 48.0f,
    .headroom = 2.0f,
    .outputShare = 0.5f,
    .pairShare = 0.5f,
    .lowRangeUpTo = 1.5f,
    .sourceSelect = 2,
    .evalMode = 2,
    .requestFlag = true,
};
constexpr CSourceCtrl::DcSetupRow kTapChange{
    .result = kSetupShort,
    .maxCurrent = SOURCE_16A_CURRENT_MAX,
    .maxVoltage = 48.0f,
    .headroom = 2.0f,
    .outputShare = 1.0f,
    .pairShare = 0.0f,
    .lowRangeUpTo = 1.0f,
    .sourceSelect = 10,
    .evalMode = 10,
    .requestFlag = true,
};
constexpr CSourceCtrl::DcSetupRow k16A100V{
    .result = kSetupLong,
    .maxCurrent = SOURCE_16A_CURRENT_MAX,
    .maxVoltage = 96.0f,
    .headroom = 4.0f,
    .outputShare = 0.5f,
    .pairShare = 0.5f,
    .lowRangeUpTo = 1.5f,
    .sourceSelect = 3,
    .evalMode = 3,
};

// Upper bound first, then the lower one: where the bounds cross, the lower one wins.
float Clamp(float x, float lo, float hi) {
    return std::max(std::min(x, hi), lo);
}

float LimitCurrent(const CSourceCtrl::DcSetupRow& row, float i) {
    return Clamp(i, TEST_CURRENT.min, row.maxCurrent);
}

float SetPointVoltage(const CSourceCtrl::DcSetupRow& row, float u) {
    return Clamp(u, kMinVoltage, row.maxVoltage);
}

// The current a source's power allows at an output's voltage.
float PowerLimit(float watts, float volts, const CSourceCtrl::DcSetupRow& row) {
    return watts / (volts + row.headroom);
}

// How close the selected current must come to the sum of the current setpoints for the outputs
// to count as delivering their current: well beyond the converters' noise and the setpoints'
// quantisation, well within what a current still on its way up falls short by.
constexpr float kAtCurrentShare = 0.99f;
// How many regulation ticks a current that follows its climbing setpoints reads behind them:
// the setpoints reach the outputs with the next channel table, and the converters' filter
// takes a tick more.
constexpr float kFollowTicks = 3.0f;

bool AllFinite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// The two phase masks a Ydn request puts on the first two mux bytes.
std::array<uint8_t, 2> YdnPhaseMasks(int phase) {
    switch (phase) {
        case 2:
            return {4, 8};
        case 4:
            return {8, 2};
        case 8:
            return {2, 4};
        default:
            return {0, 0};
    }
}

}  // namespace

void CSourceCtrl::Init(CPifPort* port, const CCalibValues* calib, CSafetyMonitor* safety,
                       CAdcEngine* engine, CEventLog* log) {
    m_pEngine = engine;
    m_pLog = log;
    m_switchBoard.AttachPort(port);
    m_mainSupply.Attach(port, calib, safety, log);
}

void CSourceCtrl::Log(const wchar_t* text) {
    if (m_pLog != nullptr) {
        m_pLog->Add(text);
    }
}

bool CSourceCtrl::Select(int mode, int control) {
    // The enables of the last Apply, not the once-a-second output state: a family that has
    // just switched the outputs off may select at once.
    if (m_mainSupply.GetEnable1() || m_mainSupply.GetEnable2()) {
        Log(L"Source Select Refused: Output On");
        return false;
    }
    // A mode without relays of its own (an evaluation mode of the engine) keeps the board's.
    (void)m_switchBoard.SetMode(mode);
    m_mainSupply.SetMode(mode);
    if (m_pEngine != nullptr) {
        m_pEngine->SetMeasMode(mode);
    }
    m_nSelectedMode = mode;
    m_switchBoard.Write(0, control, control);
    return true;
}

void CSourceCtrl::SetOutputStateFromSupply() {
    const uint8_t state = m_mainSupply.GetEnable1() || m_mainSupply.GetEnable2() ? 2 : 0;
    m_anOutputState = {state, state};
}

void CSourceCtrl::Stop() {
    SetOutputStateFromSupply();
}

void CSourceCtrl::Update() {
    m_mainSupply.ConvertReadings();
    m_mainSupply.AutoControl();
    SetOutputStateFromSupply();
}

void CSourceCtrl::ClearFlags() {
    m_bRegulate = false;
    m_bRamp = false;
    m_bVoltageGate = false;
    m_fLastSetpoints = 0.0f;
    m_loops = Loop::None;
}

template <class F>
void CSourceCtrl::ForEach(Setpoint setpoints, F f) {
    for (std::size_t i = 0; i < m_aLoops.size(); ++i) {
        if (Has(setpoints, static_cast<Setpoint>(1U << i))) {
            f(m_aLoops.at(i));
        }
    }
}

void CSourceCtrl::StartLoops(Loop loops) {
    m_loops = m_loops | loops;
}

void CSourceCtrl::StopLoops(Loop loops) {
    m_loops = static_cast<Loop>(static_cast<uint16_t>(m_loops) & ~static_cast<uint16_t>(loops));
}

void CSourceCtrl::SetSteps(Setpoint setpoints, float step) {
    ForEach(setpoints, [step](SetpointLoop& loop) { loop.step = step; });
}

void CSourceCtrl::SetFloor(Setpoint setpoints, float min) {
    ForEach(setpoints, [min](SetpointLoop& loop) { loop.min = min; });
}

void CSourceCtrl::SetCeiling(Setpoint setpoints, float max) {
    ForEach(setpoints, [max](SetpointLoop& loop) { loop.max = max; });
}

void CSourceCtrl::SetBounds(Setpoint setpoints, float min, float max) {
    ForEach(setpoints, [min, max](SetpointLoop& loop) {
        loop.min = min;
        loop.max = max;
    });
}

void CSourceCtrl::SetChargeCeilings(Charge charge) {
    const SourceRequest& r = m_request;
    const bool limited = charge == Charge::PowerLimited;
    LoopOf(Setpoint::C2).max = limited ? r.m_fHalfCurrentP : r.m_fHalfCurrent;
    LoopOf(Setpoint::A2).max = limited ? r.m_fOut2Voltage : r.m_fOut2VoltageP;
    LoopOf(Setpoint::C01).max = limited ? r.m_fQuarterCurrentP : r.m_fQuarterCurrent;
    LoopOf(Setpoint::A01).max = limited ? r.m_fVoltageLimit : r.m_fVoltageLimitP;
}

void CSourceCtrl::StartRamp(float minV, float maxV) {
    SetBounds(Setpoint::A01, minV, maxV);
    m_bRamp = true;
}

void CSourceCtrl::GateOnLimitVoltage() {
    m_bVoltageGate = m_request.m_bLimitVoltage;
    m_fGateVoltage = m_request.m_fLimitVoltage;
}

void CSourceCtrl::ArmTrip() {
    m_bTripEnable = true;
    m_bTripped = false;
}

void CSourceCtrl::DisarmTrip() {
    m_bTripEnable = false;
    m_bTripped = false;
}

void CSourceCtrl::SetOutputVoltages(float out1V, float out2V) {
    m_request.m_fVoltageLimit = out1V;
    m_request.m_fOut2Voltage = out2V;
}

void CSourceCtrl::SetPolarityReference(float meanAbsV) {
    m_request.m_fPolarityReference = meanAbsV;
    m_request.m_fPolarityAmplitude = kAbsToPeak * meanAbsV;
}

void CSourceCtrl::Ramp() {
    if (!m_bRamp || m_pEngine == nullptr) {
        return;
    }
    const float mean = m_pEngine->GetRecord(5).GetAvgMean();
    const SetpointLoop& a01 = LoopOf(Setpoint::A01);
    ChannelSetpoints channel0 = m_mainSupply.GetChannel(0);
    channel0.voltageV = Clamp(channel0.voltageV + 0.1f * mean, a01.min, a01.max);
    m_mainSupply.SetChannel(0, channel0);
    m_mainSupply.SendChannelTable();
}

void CSourceCtrl::Regulate() {
    if (!m_bRegulate || m_pEngine == nullptr) {
        return;
    }
    CAdcEngine& engine = *m_pEngine;
    const SetpointLoop& a01 = LoopOf(Setpoint::A01);
    const SetpointLoop& a2 = LoopOf(Setpoint::A2);
    SetpointLoop& b01 = LoopOf(Setpoint::B01);
    const SetpointLoop& b2 = LoopOf(Setpoint::B2);
    const SetpointLoop& c01 = LoopOf(Setpoint::C01);
    const SetpointLoop& c2 = LoopOf(Setpoint::C2);
    std::array<float, 3> a{};
    std::array<float, 3> b{};
    std::array<float, 3> c{};
    for (int ch = 0; ch < 3; ++ch) {
        a[ch] = m_mainSupply.GetValueA(ch);
        b[ch] = m_mainSupply.GetValueB(ch);
        c[ch] = m_mainSupply.GetValueC(ch);
    }

    const bool gateOpen =
        !m_bVoltageGate || std::fabs(engine.GetRecord(0).GetLast()) < m_fGateVoltage;

    if (m_bTripEnable && !m_bTripped) {
        const float flux = engine.GetFlux();
        // A flux that misses lost samples may be past the trip already: the pulse ends.
        if (flux >= m_trip.high || flux <= m_trip.low || engine.HasFluxGap()) {
            m_bTripped = true;
            engine.NoteFluxTrip(flux);
            m_mainSupply.Apply(EnabledOutputs::None);
            a = {0.0f, 0.0f, 0.0f};
            StopLoops(Loop::A01 | Loop::A2 | Loop::B01 | Loop::B2 | Loop::C01 | Loop::C2 |
                      Loop::FollowCurrent | Loop::FollowHalfCurrent | Loop::FollowCurrent2);
            m_bTripEnable = false;
        }
    }

    // With the voltage gate on, the other winding sees the ratio times whatever the outputs put
    // on this one beyond the voltage that holds the current. While the outputs deliver their
    // current the gate reads nothing of that headroom, so a ceiling still climbing then would
    // reach the other winding, ratio times over, the first time a current step puts the outputs
    // on it. The ceiling therefore rises only while the current falls short of its setpoints.
    // A current that keeps up with setpoints on their way up (the full current after the
    // power-limited one) is delivered too, though it reads a few ticks behind them: a ceiling
    // that climbed meanwhile would meet the other winding as soon as a limb of a saturated core
    // leaves saturation under the rising current.
    const float setpoints = c[0] + c[1] + c[2];
    const float climb = std::max(setpoints - m_fLastSetpoints, 0.0f);
    m_fLastSetpoints = setpoints;
    const bool holdCeiling =
        m_bVoltageGate && setpoints > 0.0f &&
        engine.GetCurrentA() >= kAtCurrentShare * setpoints - kFollowTicks * climb;
    auto ceilingStep = [holdCeiling](float step) {
        return holdCeiling ? std::min(step, 0.0f) : step;
    };

    if (gateOpen) {
        if (Has(m_loops, Loop::A01)) {
            a[0] = Clamp(a[0] + ceilingStep(a01.step), a01.min, a01.max);
            a[1] = a[0];
        }
        if (Has(m_loops, Loop::A2)) {
            a[2] = Clamp(a[2] + ceilingStep(a2.step), a2.min, a2.max);
        }
        if (Has(m_loops, Loop::A2Track)) {
            if (a[2] >= 0.5f) {
                // Without a current bound there is nothing to track: the smallest step.
                const float share = c2.max > 0.0f ? engine.GetRecord(5).GetLast() / c2.max : 1.0f;
                const float k = Clamp((1.0f - share) * 5.0f, 0.01f, 1.0f);
                a[2] += a2.step * k;
            } else {
                a[2] += 0.005f;
            }
            a[2] = Clamp(a[2], a2.min, a2.max);
        }
        if (Has(m_loops, Loop::B01)) {
            b[0] = Clamp(b[0] + b01.step, b01.min, b01.max);
            b[1] = b[0];
        }
        if (Has(m_loops, Loop::B2)) {
            b[2] = Clamp(b[2] + b2.step, b2.min, b2.max);
        }
    }

    const float ia = engine.GetCurrentA();
    const float ib = engine.GetCurrentB();
    if (Has(m_loops, Loop::C01)) {
        c[0] = std::min(c[0] + c01.step, c01.max);
        c[1] = c[0];
    }
    if (Has(m_loops, Loop::C2)) {
        c[2] = std::min(c[2] + c2.step, c2.max);
    }
    if (Has(m_loops, Loop::FollowCurrent)) {
        c[0] = c[1] = 0.25f * ia - 0.25f;
        c[2] = 2.0f * c[0];
    }
    if (Has(m_loops, Loop::FollowHalfCurrent)) {
        c[0] = c[1] = 0.5f * ia - 0.25f;
    }
    if (Has(m_loops, Loop::FollowCurrent2) && 2.2f * m_request.m_fQuarterCurrent > ia) {
        c[2] = ib - 0.25f;
    }
    if (Has(m_loops, Loop::Amplitude)) {
        const float amplitude = m_mainSupply.GetAmplitude();
        if (Has(m_loops, Loop::AmplitudeRamp)) {
            if (engine.HasNewAverage()) {
                const float m = engine.GetRecord(5).GetAvgAbs();
                if (m < 0.85f * c2.max) {
                    b01.step = 0.1f * amplitude;
                } else if (m < c2.max) {
                    b01.step = 0.01f * amplitude;
                } else {
                    b01.step = 0.0f;
                    StopLoops(Loop::AmplitudeRamp);
                }
            } else {
                b01.step = 0.0f;
            }
        }
        m_mainSupply.SetAmplitude(Clamp(amplitude + b01.step, b01.min, b01.max));
    }

    for (int ch = 0; ch < 3; ++ch) {
        m_mainSupply.SetChannel(ch, {.voltageV = a[ch], .absorbV = b[ch], .currentA = c[ch]});
    }
    m_mainSupply.SendChannelTable();
}

void CSourceCtrl::SetLimitVoltage(float limitU) {
    if (limitU >= 1.0f) {
        m_request.m_bLimitVoltage = true;
        m_request.m_fLimitVoltage = std::min(limitU, SOURCE_WHOLE_VOLTAGE_V);
    } else {
        m_request.m_bLimitVoltage = false;
    }
}

void CSourceCtrl::SetOutputs(const DcSetupRow& row, float i1, float i2, float u1, float u2) {
    SourceRequest& r = m_request;
    const float u1m = SetPointVoltage(row, u1);
    const float u2m = SetPointVoltage(row, u2);
    r.m_fQuarterCurrent = row.pairShare * i1;
    r.m_fHalfCurrent = i2;
    r.m_fQuarterCurrentP = std::min(r.m_fQuarterCurrent, PowerLimit(kPairWatts, u1m, row));
    r.m_fHalfCurrentP = std::min(i2, PowerLimit(kChannelWatts, u2m, row));
    r.m_fVoltageLimitP = std::min(u1m, kChannelWatts / i1 - row.headroom);
    r.m_fOut2VoltageP = std::min(u2m, kChannelWatts / i2 - row.headroom);
    r.m_fVoltageLimit = u1m;
    r.m_fVoltageMax = Clamp(u1, kMinVoltage, SOURCE_WHOLE_VOLTAGE_V);
    r.m_fOut2Voltage = u2m;
    r.m_fOut2VoltageMax = Clamp(u2, kMinVoltage, SOURCE_WHOLE_VOLTAGE_V);
    r.m_fAmplitude = 0.0f;
    r.m_fFrequency = 0.0f;
    r.m_bAutoSerial = false;
    r.m_nCurrentRange = i1 <= row.lowRangeUpTo ? 1 : 0;
    r.m_nCurrentRange2 = i2 <= row.lowRangeUpTo ? 1 : 0;
    r.m_nOutput1Opt = i1 < kSmallOutputCurrent ? 1 : 0;
    r.m_nOutput2Opt = i2 < kSmallOutputCurrent ? 1 : 0;
    r.m_nOutputMode = StageMode::Apart;
    r.m_nSourceSelect = row.sourceSelect;
    r.m_nEvalMode = row.evalMode;
}

void CSourceCtrl::SetDualOutputs(int mux0, int mux2, float i1, int mux3, int mux4, float i2,
                                 float u1, float u2) {
    SetOutputs(kDual, LimitCurrent(kDual, i1), LimitCurrent(kDual, i2), u1, u2);
    m_request.m_abCurrentMux = {static_cast<uint8_t>(mux0), 0, static_cast<uint8_t>(mux2),
                                static_cast<uint8_t>(mux3), static_cast<uint8_t>(mux4)};
    m_request.m_nShortMask = 0;
}

void CSourceCtrl::UseYdnPhases(int phase) {
    const auto masks = YdnPhaseMasks(phase);
    m_request.m_nSourceSelect = 0;
    m_request.m_nEvalMode = 0;
    m_request.m_abCurrentMux[0] = masks[0];
    m_request.m_abCurrentMux[1] = masks[1];
}

bool CSourceCtrl::SetOneCurrent(const DcSetupRow& row, const WindingSetup& setup, int lps) {
    if (!AllFinite({setup.currentA, setup.voltageV, setup.limitV})) {
        Log(L"Source Setup Refused");
        return false;
    }
    SourceRequest& r = m_request;
    r.m_fTestCurrent = LimitCurrent(row, setup.currentA);
    const float share = row.outputShare * r.m_fTestCurrent;
    SetOutputs(row, share, share, setup.voltageV, setup.voltageV);
    SetLimitVoltage(setup.limitV);
    if (row.requestFlag) {
        r.m_bRequestFlag = true;
    }
    r.m_nLpsMode = static_cast<uint8_t>(lps);
    r.m_nShortMask = setup.shortedTerminals;
    return true;
}

int CSourceCtrl::SetupDual16A50V(const DualSetup& setup) {
    if (!AllFinite({setup.hvCurrentA, setup.lvCurrentA, setup.hvVoltageV, setup.lvVoltageV})) {
        Log(L"Source Setup Refused");
        return SETUP_REFUSED;
    }
    SetDualOutputs(setup.hvPositive, setup.hvNegative, setup.hvCurrentA, setup.lvPositive,
                   setup.lvNegative, setup.lvCurrentA, setup.hvVoltageV, setup.lvVoltageV);
    return kDual.result;
}

int CSourceCtrl::SetupYdnMode(const DualSetup& setup) {
    if (SetupDual16A50V(setup) == SETUP_REFUSED) {
        return SETUP_REFUSED;
    }
    UseYdnPhases(setup.hvNegative);
    return kDual.result;
}

int CSourceCtrl::SetupZeroFlux(const ZeroFluxSetup& setup) {
    // The ramps divide by the ramp time.
    if (!AllFinite({setup.hvCurrentA, setup.lvCurrentA, setup.rampTimeS}) ||
        setup.rampTimeS <= 0.0f) {
        Log(L"Source Setup Refused");
        return SETUP_REFUSED;
    }
    // The outputs may use the supply's whole voltage: the ramp, not the voltage, sets the
    // current's rise.
    SetDualOutputs(setup.hvPositive, setup.hvNegative, setup.hvCurrentA, setup.lvPositive,
                   setup.lvNegative, setup.lvCurrentA, SOURCE_WHOLE_VOLTAGE_V,
                   SOURCE_WHOLE_VOLTAGE_V);
    m_request.m_fRampTime = setup.rampTimeS;
    if (setup.ydn == ZeroFluxSetup::Ydn::Yes) {
        UseYdnPhases(setup.hvNegative);
    }
    return kDual.result;
}

int CSourceCtrl::Setup32A50V(const WindingSetup& setup) {
    if (!SetOneCurrent(k32A50V, setup, kLpsBoth)) {
        return SETUP_REFUSED;
    }
    const uint8_t m0 = setup.positiveTerminals;
    const uint8_t m2 = setup.negativeTerminals;
    m_request.m_abCurrentMux = {m0, m0, m2, m0, m2};
    return k32A50V.result;
}

int CSourceCtrl::SetupTapChange(const TapChangeSetup& setup) {
    if (!SetOneCurrent(kTapChange, setup.winding, setup.lowPowerSwitch)) {
        return SETUP_REFUSED;
    }
    const uint8_t m1 = setup.winding.positiveTerminals;
    m_request.m_abCurrentMux = {0, m1, 0, m1, setup.winding.negativeTerminals};
    return kTapChange.result;
}

int CSourceCtrl::Setup16A100V(const WindingSetup& setup) {
    if (!SetOneCurrent(k16A100V, setup, kLpsBoth)) {
        return SETUP_REFUSED;
    }
    SourceRequest& r = m_request;
    // This source's ranges, output options and output mode go by the whole test current.
    const float ic = r.m_fTestCurrent;
    r.m_nCurrentRange = ic > 1.5f ? 0 : ic > 0.15f ? 1 : ic > 0.015f ? 2 : 3;
    r.m_nCurrentRange2 = 0;
    r.m_nOutput1Opt = ic < kSmallOutputCurrent ? 1 : 0;
    r.m_nOutput2Opt = r.m_nOutput1Opt;
    r.m_nOutputMode = ic < kSmallOutputCurrent ? StageMode::Apart : StageMode::Series;
    const uint8_t m0 = setup.positiveTerminals;
    uint8_t m0Pair = m0;
    if (ic <= kPairAloneUpTo) {
        // The small-current configuration: the pair carries the whole current and the second
        // and fourth masks stay empty.
        r.m_fQuarterCurrent = std::max(ic, kPairAloneMin);
        r.m_fQuarterCurrentP =
            std::min(r.m_fQuarterCurrent,
                     PowerLimit(kPairWatts, SetPointVoltage(k16A100V, setup.voltageV), k16A100V));
        r.m_nSourceSelect = 0;
        m0Pair = 0;
    }
    r.m_abCurrentMux = {m0, m0Pair, setup.negativeTerminals, m0Pair, 0};
    return k16A100V.result;
}

int CSourceCtrl::SetupRatio(const RatioSetup& setup) {
    // Without a test current the ramp would regulate on noise.
    if (!AllFinite({setup.voltageV, setup.currentA, setup.frequencyHz}) || setup.currentA <= 0.0f) {
        Log(L"Source Setup Refused");
        return SETUP_REFUSED;
    }
    SourceRequest& r = m_request;
    r.m_fTestCurrent = Clamp(setup.currentA, RATIO_CURRENT.min, RATIO_CURRENT.max);
    r.m_fQuarterCurrent = 1.5f;
    r.m_fHalfCurrent = 1.5f;
    r.m_fAmplitude = Clamp(setup.voltageV, RATIO_VOLTAGE.min, RATIO_VOLTAGE.max) * kRms;
    r.m_fFrequency = Clamp(setup.frequencyHz, RATIO_FREQUENCY.min, RATIO_FREQUENCY.max);
    const float v = std::max(r.m_fAmplitude + 2.5f, 10.0f);
    r.m_fAppliedVoltage = v;
    r.m_fVoltageLimitP = v;
    r.m_fOut2VoltageSet = v;
    r.m_fOut2VoltageP = v;
    r.m_nCurrentRange = 1;
    r.m_nCurrentRange2 = 1;
    r.m_nVoltageRange = 2.0f * r.m_fAmplitude <= 1.0f ? 2 : 0;
    r.m_bAutoSerial = false;
    r.m_nOutput1Opt = 1;
    r.m_nOutput2Opt = 1;
    r.m_nOutputMode = StageMode::Apart;
    r.m_nSourceSelect = setup.floating == RatioSetup::Floating::Yes ? 6 : 4;
    return kSetupLong;
}
