#include "instrument/SourceCtrl.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "foundation/EventLog.h"
#include "instrument/AdcEngine.h"
#include "instrument/SourceLimits.h"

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
    // The set-ups of one test current only: output limits and the request flag (set, or left as
    // it was).
    std::array<float, 2> outLimits{};
    bool requestFlag = false;
};

namespace {

constexpr int kSetupLong = 100;
constexpr int kSetupShort = 20;
constexpr float kMinVoltage = 1.0f;
constexpr float kMaxVoltageAbs = 100.0f;
constexpr float kRms = 0.70710677f;
// What the channel pair and channel 2 may deliver, in watts.
constexpr float kPairWatts = 200.0f;
constexpr float kChannelWatts = 400.0f;
// Below this current an output runs with its small-current option.
constexpr float kSmallOutputCurrent = 0.9f;
// The supply mode of the 32 A and 16 A / 100 V set-ups; modes 15 and 16 bring their own.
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
    .outLimits = {3.5f, 3.5f},
    .requestFlag = true,
};
constexpr CSourceCtrl::DcSetupRow kModes15And16{
    .result = kSetupShort,
    .maxCurrent = SOURCE_16A_CURRENT_MAX,
    .maxVoltage = 48.0f,
    .headroom = 2.0f,
    .outputShare = 1.0f,
    .pairShare = 0.0f,
    .lowRangeUpTo = 1.0f,
    .sourceSelect = 10,
    .evalMode = 10,
    .outLimits = {3.5f, 3.5f},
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
    .outLimits = {6.0f, 3.5f},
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
    m_bRegA01 = false;
    m_bRegA2 = false;
    m_bRegA2Track = false;
    m_bRegB01 = false;
    m_bRegB2 = false;
    m_bRegC01 = false;
    m_bRegC2 = false;
    m_bFollowCurrent = false;
    m_bFollowHalfCurrent = false;
    m_bFollowCurrent2 = false;
    m_bRegAmplitude = false;
    m_bAmplitudeRamp = false;
}

void CSourceCtrl::Ramp() {
    if (!m_bRamp || m_pEngine == nullptr) {
        return;
    }
    const float mean = m_pEngine->GetRecord(5).GetAvgMean();
    const float a = Clamp(m_mainSupply.GetValueA(0) + 0.1f * mean, m_fMinA01, m_fMaxA01);
    m_mainSupply.SetChannel(0, a, m_mainSupply.GetValueB(0), m_mainSupply.GetValueC(0));
    m_mainSupply.SendChannelTable();
}

void CSourceCtrl::Regulate() {
    if (!m_bRegulate || m_pEngine == nullptr) {
        return;
    }
    CAdcEngine& engine = *m_pEngine;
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
        if (flux >= m_fTripHigh || flux <= m_fTripLow || engine.HasFluxGap()) {
            m_bTripped = true;
            engine.NoteFluxTrip(flux);
            m_mainSupply.Apply(false, false);
            a = {0.0f, 0.0f, 0.0f};
            m_bRegA01 = m_bRegA2 = m_bRegB01 = m_bRegB2 = m_bRegC01 = m_bRegC2 = false;
            m_bFollowCurrent = m_bFollowHalfCurrent = m_bFollowCurrent2 = false;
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
        if (m_bRegA01) {
            a[0] = Clamp(a[0] + ceilingStep(m_fStepA01), m_fMinA01, m_fMaxA01);
            a[1] = a[0];
        }
        if (m_bRegA2) {
            a[2] = Clamp(a[2] + ceilingStep(m_fStepA2), m_fMinA2, m_fMaxA2);
        }
        if (m_bRegA2Track) {
            if (a[2] >= 0.5f) {
                // Without a current bound there is nothing to track: the smallest step.
                const float share =
                    m_fMaxC2 > 0.0f ? engine.GetRecord(5).GetLast() / m_fMaxC2 : 1.0f;
                const float k = Clamp((1.0f - share) * 5.0f, 0.01f, 1.0f);
                a[2] += m_fStepA2 * k;
            } else {
                a[2] += 0.005f;
            }
            a[2] = Clamp(a[2], m_fMinA2, m_fMaxA2);
        }
        if (m_bRegB01) {
            b[0] = Clamp(b[0] + m_fStepB01, m_fMinB01, m_fMaxB01);
            b[1] = b[0];
        }
        if (m_bRegB2) {
            b[2] = Clamp(b[2] + m_fStepB2, m_fMinB2, m_fMaxB2);
        }
    }

    const float ia = engine.GetCurrentA();
    const float ib = engine.GetCurrentB();
    if (m_bRegC01) {
        c[0] = std::min(c[0] + m_fStepC01, m_fMaxC01);
        c[1] = c[0];
    }
    if (m_bRegC2) {
        c[2] = std::min(c[2] + m_fStepC2, m_fMaxC2);
    }
    if (m_bFollowCurrent) {
        c[0] = c[1] = 0.25f * ia - 0.25f;
        c[2] = 2.0f * c[0];
    }
    if (m_bFollowHalfCurrent) {
        c[0] = c[1] = 0.5f * ia - 0.25f;
    }
    if (m_bFollowCurrent2 && 2.2f * m_fQuarterCurrent > ia) {
        c[2] = ib - 0.25f;
    }
    if (m_bRegAmplitude) {
        const float amplitude = m_mainSupply.GetAmplitude();
        if (m_bAmplitudeRamp) {
            if (engine.HasNewAverage()) {
                const float m = engine.GetRecord(5).GetAvgAbs();
                if (m < 0.85f * m_fMaxC2) {
                    m_fStepB01 = 0.1f * amplitude;
                } else if (m < m_fMaxC2) {
                    m_fStepB01 = 0.01f * amplitude;
                } else {
                    m_fStepB01 = 0.0f;
                    m_bAmplitudeRamp = false;
                }
            } else {
                m_fStepB01 = 0.0f;
            }
        }
        m_mainSupply.SetAmplitude(Clamp(amplitude + m_fStepB01, m_fMinB01, m_fMaxB01));
    }

    for (int ch = 0; ch < 3; ++ch) {
        m_mainSupply.SetChannel(ch, a[ch], b[ch], c[ch]);
    }
    m_mainSupply.SendChannelTable();
}

void CSourceCtrl::SetLimitVoltage(float limitU) {
    if (limitU >= 1.0f) {
        m_bLimitVoltage = true;
        m_fLimitVoltage = std::min(limitU, kMaxVoltageAbs);
    } else {
        m_bLimitVoltage = false;
    }
}

void CSourceCtrl::SetOutputs(const DcSetupRow& row, float i1, float i2, float u1, float u2) {
    const float u1m = SetPointVoltage(row, u1);
    const float u2m = SetPointVoltage(row, u2);
    m_fQuarterCurrent = row.pairShare * i1;
    m_fHalfCurrent = i2;
    m_fQuarterCurrentP = std::min(m_fQuarterCurrent, PowerLimit(kPairWatts, u1m, row));
    m_fHalfCurrentP = std::min(i2, PowerLimit(kChannelWatts, u2m, row));
    m_fVoltageLimitP = std::min(u1m, kChannelWatts / i1 - row.headroom);
    m_fOut2VoltageP = std::min(u2m, kChannelWatts / i2 - row.headroom);
    m_fVoltageLimit = u1m;
    m_fVoltageMax = Clamp(u1, kMinVoltage, kMaxVoltageAbs);
    m_fOut2Voltage = u2m;
    m_fOut2VoltageMax = Clamp(u2, kMinVoltage, kMaxVoltageAbs);
    m_fAmplitude = 0.0f;
    m_fFrequency = 0.0f;
    m_bAutoSerial = false;
    m_nCurrentRange = i1 <= row.lowRangeUpTo ? 1 : 0;
    m_nCurrentRange2 = i2 <= row.lowRangeUpTo ? 1 : 0;
    m_nOutput1Opt = i1 < kSmallOutputCurrent ? 1 : 0;
    m_nOutput2Opt = i2 < kSmallOutputCurrent ? 1 : 0;
    m_nOutputMode = 1;
    m_nSourceSelect = row.sourceSelect;
    m_nEvalMode = row.evalMode;
}

void CSourceCtrl::SetDualOutputs(int mux0, int mux2, float i1, int mux3, int mux4, float i2,
                                 float u1, float u2) {
    SetOutputs(kDual, LimitCurrent(kDual, i1), LimitCurrent(kDual, i2), u1, u2);
    m_abCurrentMux = {static_cast<uint8_t>(mux0), 0, static_cast<uint8_t>(mux2),
                      static_cast<uint8_t>(mux3), static_cast<uint8_t>(mux4)};
    m_nShortMask = 0;
}

void CSourceCtrl::UseYdnPhases(int phase) {
    const auto masks = YdnPhaseMasks(phase);
    m_nSourceSelect = 0;
    m_nEvalMode = 0;
    m_abCurrentMux[0] = masks[0];
    m_abCurrentMux[1] = masks[1];
}

bool CSourceCtrl::SetOneCurrent(const DcSetupRow& row, float i, float u, float limitU,
                                int shortMask, int lps) {
    if (!AllFinite({i, u, limitU})) {
        Log(L"Source Setup Refused");
        return false;
    }
    m_fTestCurrent = LimitCurrent(row, i);
    const float share = row.outputShare * m_fTestCurrent;
    SetOutputs(row, share, share, u, u);
    SetLimitVoltage(limitU);
    if (row.requestFlag) {
        m_bRequestFlag = true;
    }
    m_fOut1Limit = row.outLimits[0];
    m_fOut2Limit = row.outLimits[1];
    m_nLpsMode = static_cast<uint8_t>(lps);
    m_nShortMask = static_cast<uint8_t>(shortMask);
    return true;
}

int CSourceCtrl::SetupDual16A50V(int mux0, int mux2, float i1, int mux3, int mux4, float i2,
                                 float u1, float u2) {
    if (!AllFinite({i1, i2, u1, u2})) {
        Log(L"Source Setup Refused");
        return SETUP_REFUSED;
    }
    SetDualOutputs(mux0, mux2, i1, mux3, mux4, i2, u1, u2);
    return kDual.result;
}

int CSourceCtrl::SetupYdnMode(int phase, float i1, int mux3, int mux4, float i2, float u1,
                              float u2) {
    if (SetupDual16A50V(1, phase, i1, mux3, mux4, i2, u1, u2) == SETUP_REFUSED) {
        return SETUP_REFUSED;
    }
    UseYdnPhases(phase);
    return kDual.result;
}

int CSourceCtrl::SetupZeroFlux(int mux0, int phase, float i1, int mux3, int mux4, float i2,
                               float rampTime, Ydn ydn) {
    // The ramps divide by the ramp time.
    if (!AllFinite({i1, i2, rampTime}) || rampTime <= 0.0f) {
        Log(L"Source Setup Refused");
        return SETUP_REFUSED;
    }
    // The outputs may use the supply's whole voltage: the ramp, not the voltage, sets the
    // current's rise.
    SetDualOutputs(mux0, phase, i1, mux3, mux4, i2, kMaxVoltageAbs, kMaxVoltageAbs);
    m_fRampTime = rampTime;
    if (ydn == Ydn::Yes) {
        UseYdnPhases(phase);
    }
    return kDual.result;
}

int CSourceCtrl::Setup32A50V(int mux0, int mux2, int shortMask, float i, float u, float limitU) {
    if (!SetOneCurrent(k32A50V, i, u, limitU, shortMask, kLpsBoth)) {
        return SETUP_REFUSED;
    }
    const auto m0 = static_cast<uint8_t>(mux0);
    const auto m2 = static_cast<uint8_t>(mux2);
    m_abCurrentMux = {m0, m0, m2, m0, m2};
    return k32A50V.result;
}

int CSourceCtrl::SetupModes15And16(int mux1, int mux4, int shortMask, int lps, float i, float u,
                                   float limitU) {
    if (!SetOneCurrent(kModes15And16, i, u, limitU, shortMask, lps)) {
        return SETUP_REFUSED;
    }
    const auto m1 = static_cast<uint8_t>(mux1);
    m_abCurrentMux = {0, m1, 0, m1, static_cast<uint8_t>(mux4)};
    return kModes15And16.result;
}

int CSourceCtrl::Setup16A100V(int mux0, int mux2, int shortMask, float i, float u, float limitU) {
    if (!SetOneCurrent(k16A100V, i, u, limitU, shortMask, kLpsBoth)) {
        return SETUP_REFUSED;
    }
    // This source's ranges, output options and output mode go by the whole test current.
    const float ic = m_fTestCurrent;
    m_nCurrentRange = ic > 1.5f ? 0 : ic > 0.15f ? 1 : ic > 0.015f ? 2 : 3;
    m_nCurrentRange2 = 0;
    m_nOutput1Opt = ic < kSmallOutputCurrent ? 1 : 0;
    m_nOutput2Opt = m_nOutput1Opt;
    m_nOutputMode = ic < kSmallOutputCurrent ? 1 : 2;
    const auto m0 = static_cast<uint8_t>(mux0);
    uint8_t m0Pair = m0;
    if (ic <= kPairAloneUpTo) {
        // The small-current configuration: the pair carries the whole current and the second
        // and fourth masks stay empty.
        m_fQuarterCurrent = std::max(ic, kPairAloneMin);
        m_fQuarterCurrentP = std::min(
            m_fQuarterCurrent, PowerLimit(kPairWatts, SetPointVoltage(k16A100V, u), k16A100V));
        m_nSourceSelect = 0;
        m0Pair = 0;
    }
    m_abCurrentMux = {m0, m0Pair, static_cast<uint8_t>(mux2), m0Pair, 0};
    return k16A100V.result;
}

int CSourceCtrl::SetupRatio(float u, float i, float f, Floating floating) {
    // Without a test current the ramp would regulate on noise.
    if (!AllFinite({u, i, f}) || i <= 0.0f) {
        Log(L"Source Setup Refused");
        return SETUP_REFUSED;
    }
    m_fTestCurrent = Clamp(i, RATIO_CURRENT.min, RATIO_CURRENT.max);
    m_fQuarterCurrent = 1.5f;
    m_fHalfCurrent = 1.5f;
    m_fAmplitude = Clamp(u, RATIO_VOLTAGE.min, RATIO_VOLTAGE.max) * kRms;
    m_fFrequency = Clamp(f, RATIO_FREQUENCY.min, RATIO_FREQUENCY.max);
    const float v = std::max(m_fAmplitude + 2.5f, 10.0f);
    m_fAppliedVoltage = v;
    m_fVoltageLimitP = v;
    m_fOut2VoltageSet = v;
    m_fOut2VoltageP = v;
    m_nCurrentRange = 1;
    m_nCurrentRange2 = 1;
    m_nVoltageRange = 2.0f * m_fAmplitude <= 1.0f ? 2 : 0;
    m_bAutoSerial = false;
    m_nOutput1Opt = 1;
    m_nOutput2Opt = 1;
    m_fOut1Limit = 0.0f;
    m_fOut2Limit = 0.0f;
    m_nOutputMode = 1;
    m_nSourceSelect = floating == Floating::Yes ? 6 : 4;
    return kSetupLong;
}
