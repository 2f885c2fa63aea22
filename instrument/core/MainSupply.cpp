/*
 * Converts voltage, current, frequency and output setpoints into integer codes and writes them out
 * as register words. SetChannel, SetFrequency and SetOutputs limit and store values, while
 * SendChannelTable, Apply and SetMode do the writing. Attach has to come first, because the
 * channel gains start at 0 and turn setpoints into code 0 until the calibration is worked in. In
 * the other direction ConvertReadings scales the raw readings of the safety monitor, and
 * AutoControl judges the latest of them to switch the outputs over.
 */
#include "instrument/core/MainSupply.h"

#include <algorithm>
#include <cmath>

#include "foundation/ConfigIni.h"
#include "foundation/EventLog.h"
#include "foundation/NoValue.h"
#include "instrument/core/PifPort.h"
#include "instrument/core/SafetyMonitor.h"
#include "platform/base/Format.h"

namespace {

constexpr float kMaxVoltage = 110.0f;
constexpr float kMaxCurrentPair = 8.5f;
constexpr float kMaxCurrentSingle = 17.0f;
constexpr float kMinFrequency = 2.0f;
constexpr float kMaxFrequency = 500.0f;
constexpr float kMaxAmplitude = 55.0f;
constexpr double kGeneratorClock = 3.3e7;
constexpr double kAmplitudeScale = 1123.4056;
constexpr float kMaxMarginV = 8.0f;
constexpr float kVoltageCodeScale = 1.4079387f;
constexpr int kNewRevision = 5;

constexpr float kReadingVolts = 0.005651576f;
constexpr std::array<float, 3> kReadingAmps{0.0010172836f, 0.0010172836f, 0.0015259255f};
constexpr float kAutoSerialBelow = 13.0f;
// Counted in calls of AutoControl and compared with "greater than", so the fifth low call in a row
// switches over.
constexpr int kAutoSerialSeconds = 4;
// The outputs after the automatic switch-over: output 1 alone, at no more than this voltage.
constexpr float kSerialMaxVolts = 22.0f;
constexpr float kSerialMargin1V = 5.0f;
constexpr float kSerialMargin2V = 3.5f;

constexpr uint8_t kRegMode = 100;

// Limits x to lo..hi; a value that is not a number counts as lo.
float Limit(float x, float lo, float hi) {
    return x > lo ? std::min(x, hi) : lo;
}

// A setpoint as an unsigned 16-bit code: negative values and values that are not a number give
// 0, values above the range give the largest code.
uint16_t ToCode(double x) {
    if (!(x > 0.0)) {
        return 0;
    }
    // The range test comes before the cast because converting a double that does not fit into
    // uint16_t is undefined. The fraction is cut off, not rounded.
    return x >= 65535.0 ? uint16_t{65535} : static_cast<uint16_t>(x);
}

bool Holds(EnabledOutputs enabled, EnabledOutputs output) {
    return (static_cast<unsigned>(enabled) & static_cast<unsigned>(output)) != 0;
}

// The register goes into the low byte and the value into the high byte: register 0x17 with value
// 71 gives 0x4717. Bits of the value above the eighth are dropped.
uint16_t SupplyWord(uint8_t reg, int value) {
    return static_cast<uint16_t>(reg | (value & 0xFF) << 8);
}

// Gain and offset of a check from its two readings and the span factor of its points.
void CheckGainOffset(CSupplyCheck& check, float factor, float offsetShare, float gainLo,
                     float gainHi, float offsetLimit) {
    // d is the measured change per unit of the ideal span, so the gain is 1 / d and the offset
    // works out as offsetShare - reading0 / d.
    const float d = (check.m_fReading1 - check.m_fReading0) * factor;
    // Equal readings, as after ClearChecks, give d = 0 and would divide by zero below.
    if (!std::isfinite(d) || d == 0.0f) {
        check.m_fGain = NO_VALUE_FLOAT;
        check.m_fOffset = NO_VALUE_FLOAT;
        check.m_bOk = false;
        return;
    }
    check.m_fGain = 1.0f / d;
    check.m_fOffset = (check.m_fReading0 - offsetShare * d) * (-1.0f / d);
    check.m_bOk = gainLo < check.m_fGain && check.m_fGain < gainHi &&
                  -offsetLimit < check.m_fOffset && check.m_fOffset < offsetLimit;
}

}  // namespace

// The pointers are kept, not owned. Codes computed earlier keep their old values until
// UpdateChannelWords runs for the channel.
void CMainSupply::Attach(CPifPort* port, const CCalibValues* calib, CSafetyMonitor* safety,
                         CEventLog* log) {
    m_pPort = port;
    m_pCalib = calib;
    m_pSafety = safety;
    m_pLog = log;
    CalcCalibration();
}

void CMainSupply::CalcCalibration() {
    if (m_pCalib == nullptr) {
        return;
    }
    static constexpr std::array<float, 3> kGainAB{140.4257f, 140.4257f, 140.4257f};
    static constexpr std::array<float, 3> kGainC{790.7812f, 790.7812f, 527.18744f};
    static constexpr std::array<float, 3> kOffsetC{0.179372f, 0.179372f, 0.269058f};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const CPowerStageCorr& corr = m_pCalib->m_aPowerStage[ch];
        Channel& channel = m_aChannel[ch];
        channel.m_fGainAB = corr.m_fUGainCorr * kGainAB[ch];
        // The offset is divided by the gain correction because UpdateChannelWords adds it before
        // multiplying: (v + offset / gain) * gain equals v * gain + offset.
        channel.m_fOffsetAB = corr.m_fUOffsetCorr / corr.m_fUGainCorr;
        channel.m_fGainC = corr.m_fGainCorr * kGainC[ch];
        channel.m_fOffsetC = (corr.m_fOffsetCorr + kOffsetC[ch]) / corr.m_fGainCorr;
    }
}

bool CMainSupply::SetChannel(int channel, const ChannelSetpoints& setpoints) {
    if (channel < 0 || channel >= CHANNEL_COUNT) {
        return false;
    }
    Channel& ch = m_aChannel[channel];
    ch.m_fA = Limit(setpoints.voltageV, 0.0f, kMaxVoltage);
    ch.m_fB = Limit(setpoints.absorbV, 0.0f, kMaxVoltage);
    const float maxC = channel < 2 ? kMaxCurrentPair : kMaxCurrentSingle;
    // The current has no lower limit: a negative one switches the channel to absorbing.
    const float c = setpoints.currentA;
    // The order of the arguments does not protect against a value that is not a number, so that
    // case is caught first and made an absorbing channel.
    ch.m_fC = std::isnan(c) ? ABSORB_ONLY_A : std::min(c, maxC);
    UpdateChannelWords(channel);
    return true;
}

ChannelSetpoints CMainSupply::GetChannel(int channel) const {
    const Channel& ch = m_aChannel.at(channel);
    return {.voltageV = ch.m_fA, .absorbV = ch.m_fB, .currentA = ch.m_fC};
}

// Overwrites codes set by SetRawVoltageCode and SetRawCurrentCode. With a gain correction of 1 and
// no offset correction, 110 V becomes 110 * 140.4257 = code 15446.
void CMainSupply::UpdateChannelWords(int channel) {
    if (channel < 0 || channel >= CHANNEL_COUNT) {
        return;
    }
    Channel& ch = m_aChannel[channel];
    ch.m_nCodeA = ToCode((double{ch.m_fA} + ch.m_fOffsetAB) * ch.m_fGainAB);
    ch.m_nCodeB = ToCode((double{ch.m_fB} + ch.m_fOffsetAB) * ch.m_fGainAB);
    // Raises the stored current to the point where the code reaches 0. With neutral corrections a
    // request of -1 A on channel 0 becomes -0.179372 A, which GetChannel then returns, while 0 A
    // still gives code 141.
    ch.m_fC = std::max(ch.m_fC, -ch.m_fOffsetC);
    ch.m_nCodeC = ToCode((double{ch.m_fC} + ch.m_fOffsetC) * ch.m_fGainC);
}

bool CMainSupply::SetRawVoltageCode(int channel, uint16_t code) {
    if (channel < 0 || channel >= CHANNEL_COUNT) {
        return false;
    }
    m_aChannel[channel].m_nCodeA = code;
    return true;
}

bool CMainSupply::SetRawCurrentCode(int channel, uint16_t code) {
    if (channel < 0 || channel >= CHANNEL_COUNT) {
        return false;
    }
    m_aChannel[channel].m_nCodeC = code;
    return true;
}

void CMainSupply::SetFrequency(const GeneratorSetup& generator) {
    m_fFrequency = Limit(generator.frequencyHz, kMinFrequency, kMaxFrequency);
    // One period takes (divider + 2) * 256 clocks. For 50 Hz the quotient 2578.125 is cut to 2578
    // and the divider is 2576, so the actual frequency is about 50.002 Hz. The 2 Hz limit keeps
    // the divider within 16 bits, at 64451.
    m_nDivider = static_cast<uint16_t>(
        static_cast<int>(kGeneratorClock / (double{m_fFrequency} * 256.0)) - 2);
    SetAmplitude(generator.amplitudeV);
    m_nControl = generator.control;
    m_fActualFrequency = static_cast<float>(kGeneratorClock / ((m_nDivider + 2.0) * 256.0));
}

void CMainSupply::SetAmplitude(float amplitude) {
    m_fAmplitude = Limit(amplitude, 0.0f, kMaxAmplitude);
    // The largest amplitude, 55 V, gives code 61787, which still fits 16 bits.
    m_nAmplitudeCode = ToCode(m_fAmplitude * kAmplitudeScale);
}

// The position of a word is also its register number, so the order of the put calls is the
// register map: control at 0, amplitude at 1 and 2, divider at 3 and 4, then six registers per
// channel from 5 to 22.
bool CMainSupply::SendChannelTable() {
    std::array<uint16_t, 23> words{};
    int reg = 0;
    auto put = [&](int value) {
        words[reg] = SupplyWord(static_cast<uint8_t>(reg), value);
        ++reg;
    };
    // Low byte first: divider 2576 (0x0A10) puts 0x10 in register 3 and 0x0A in register 4.
    auto put16 = [&](uint32_t value) {
        put(static_cast<int>(value & 0xFF));
        put(static_cast<int>((value >> 8) & 0xFF));
    };
    put(m_nControl);
    put16(m_nAmplitudeCode);
    put16(m_nDivider);
    for (const Channel& ch : m_aChannel) {
        put16(ch.m_nCodeA);
        put16(ch.m_nCodeB);
        put16(ch.m_nCodeC);
    }
    return m_pPort != nullptr && m_pPort->Write(words);
}

// Without a safety monitor the revision counts as 0, which selects the values for revisions below
// kNewRevision.
int CMainSupply::Revision() const {
    return m_pSafety != nullptr ? m_pSafety->GetHardwareRevision() : 0;
}

void CMainSupply::SetOutputs(const OutputSetup& setup) {
    const float l1 = Limit(setup.out1.marginV, 0.0f, kMaxMarginV);
    const float l2 = Limit(setup.out2.marginV, 0.0f, kMaxMarginV);
    const float u1 = Limit(setup.out1.voltageV, 0.0f, HUGE_VALF);
    const float u2 = Limit(setup.out2.voltageV, 0.0f, HUGE_VALF);
    if (setup.mode == StageMode::Apart) {
        // Voltage plus margin stays within 50.5 V for a single stage: 60 V asked with a 5 V margin
        // becomes 45.5 V. In series both margins count against 101 V, so an 8 V margin leaves at
        // most 85 V.
        m_fOut1Voltage = std::min(u1, 50.5f - l1);
        m_fOut2Voltage = std::min(u2, 50.5f - l2);
        m_nOutputControl = static_cast<uint8_t>(
            ((setup.out1.smallCurrent != 0) + 2 * (setup.out2.smallCurrent != 0)) * 32);
    } else {
        m_fOut1Voltage = std::min(u1, 101.0f - 2.0f * l1);
        m_fOut2Voltage = m_fOut1Voltage;
        m_nOutputControl = 0x80;
    }
    m_nOut1VoltageCode = static_cast<int>(m_fOut1Voltage * kVoltageCodeScale);
    m_nOut2VoltageCode = static_cast<int>(m_fOut2Voltage * kVoltageCodeScale);
    // A 5 V margin gives code 100 below revision 5 and 102 + 85 = 187 from it on. At the 8 V
    // maximum the codes are 160 and 238, so both fit the single byte of SupplyWord.
    auto limitCode = [this](float l) {
        return Revision() < kNewRevision ? static_cast<int>(20.00378f * l)
                                         : 102 + static_cast<int>(17.00676f * l);
    };
    m_nOut1LimitCode = limitCode(l1);
    m_nOut2LimitCode = limitCode(l2);
}

bool CMainSupply::Apply(EnabledOutputs enabled) {
    const bool enable1 = Holds(enabled, EnabledOutputs::First);
    const bool enable2 = Holds(enabled, EnabledOutputs::Second);
    const int check = Revision() < kNewRevision ? 230 : 197;
    // Sends the codes of the latest SetOutputs. The enables fill bits 0 and 1 of the control
    // value, which SetOutputs leaves clear: both stages in series give 0x83.
    const std::array<uint16_t, 7> words{
        SupplyWord(0x17, m_nOut1VoltageCode),
        SupplyWord(0x18, m_nOut2VoltageCode),
        SupplyWord(0x19, m_nOut1LimitCode),
        SupplyWord(0x23, m_nOut2LimitCode),
        SupplyWord(0x65, m_nOutputControl + 2 * enable2 + enable1),
        SupplyWord(0x34, check),
        SupplyWord(0x35, check),
    };
    const bool ok = m_pPort != nullptr && m_pPort->Write(words);
    // The enables change only after a successful write, since AutoControl uses m_bEnable1 to
    // decide whether output 1 stays on.
    if (ok) {
        m_bEnable1 = enable1;
        m_bEnable2 = enable2;
        if (m_pLog != nullptr) {
            m_pLog->Add(plat::Sprintf(L"Main Supply: %d | %d", int{enable1}, int{enable2}));
        }
    } else {
        Log(L"Main Supply: Fail");
    }
    return ok;
}

// Writes at once, unlike the setpoint methods, and keeps the mode number even when the write
// fails.
bool CMainSupply::SetMode(int mode) {
    m_nMode = mode;
    const std::array<uint16_t, 1> word{SupplyWord(kRegMode, mode >= 4 && mode <= 6 ? 0x71 : 0x01)};
    return m_pPort != nullptr && m_pPort->Write(word);
}

void CMainSupply::ConvertReadings() {
    if (m_pSafety == nullptr) {
        return;
    }
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        Channel& channel = m_aChannel[ch];
        // Only the current reading is corrected by an offset; without calibration values it is
        // taken as 0.
        const float offset = m_pCalib != nullptr ? m_pCalib->m_aPowerStage[ch].m_fOffsetCorr : 0.0f;
        channel.m_fReadA = m_pSafety->GetModuleReading(ch, 0) * kReadingVolts;
        channel.m_fReadB = m_pSafety->GetModuleReading(ch, 1) * kReadingVolts;
        channel.m_fReadC = m_pSafety->GetModuleReading(ch, 2) * kReadingAmps[ch] - offset;
    }
}

void CMainSupply::SetAutoControl(bool on) {
    m_bAutoControl = on;
    m_nAutoCount = 0;
}

// Works on the readings of the last ConvertReadings, so that has to run before each call. One
// channel at 13 V or more is enough to restart the count.
void CMainSupply::AutoControl() {
    if (!m_bAutoControl) {
        return;
    }
    float highest = m_aChannel[0].m_fReadA;
    for (const Channel& ch : m_aChannel) {
        highest = std::max(highest, ch.m_fReadA);
    }
    if (highest >= kAutoSerialBelow) {
        m_nAutoCount = 0;
        return;
    }
    ++m_nAutoCount;
    if (m_nAutoCount > kAutoSerialSeconds) {
        Log(L"Main Supply: AutoCtrl Serial");
        // Makes the switch-over happen once; SetAutoControl(true) arms it again.
        m_bAutoControl = false;
        // Output 1 keeps a voltage below 22 V and is lowered to 22 V otherwise. Output 2 gets the
        // default of 0 V.
        SetOutputs({.mode = StageMode::Apart,
                    .out1 = {.voltageV = std::min(kSerialMaxVolts, m_fOut1Voltage),
                             .marginV = kSerialMargin1V},
                    .out2 = {.marginV = kSerialMargin2V}});
        // Output 2 is left out of the enables, and output 1 stays on only if it was on before.
        Apply(m_bEnable1 ? EnabledOutputs::First : EnabledOutputs::None);
    }
}

void CMainSupply::ClearChecks(Check kind) {
    (kind == Check::Voltage ? m_aVoltageCheck : m_aCurrentCheck).fill(CSupplyCheck{});
}

// Any point other than 0 is stored as the second reading. Both points are needed before the check
// is evaluated.
void CMainSupply::RecordCheckReading(Check kind, int channel, int point, float value) {
    CSupplyCheck& check = (kind == Check::Voltage ? m_aVoltageCheck : m_aCurrentCheck).at(channel);
    (point == 0 ? check.m_fReading0 : check.m_fReading1) = value;
}

// The factors are 1 / 4.5 and 1 / 9.5, so ideal readings are 0.5 and 5 on channels 0 and 1, and
// 0.5 and 10 on channel 2. Readings of 0.5 and 4.5 on channel 0 give gain 1.125 and offset
// -0.0625, which passes.
void CMainSupply::CheckGain1() {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        CheckGainOffset(m_aCurrentCheck[ch], ch < 2 ? 0.22222222f : 0.10526316f, 0.5f, 0.85f, 1.15f,
                        0.15f);
    }
}

// The factor is 1 / 19, for ideal readings of 1 and 20. Readings of 1.2 and 20.2 give gain 1 and
// offset -0.2, which passes.
void CMainSupply::CheckGain2() {
    for (CSupplyCheck& check : m_aVoltageCheck) {
        CheckGainOffset(check, 0.05263158f, 1.0f, 0.95f, 1.05f, 0.25f);
    }
}

void CMainSupply::Log(const wchar_t* text) {
    if (m_pLog != nullptr) {
        m_pLog->Add(text);
    }
}
