/*
 * Polls the safety registers through the port and turns their bits into flags that say whether the
 * instrument may run and what locks it. Evaluate reads the alarm lines, judges over-voltage events
 * and sets latches; ReadStatus combines these with the converter links into the ready and
 * alarm-free flags; CheckCooler adds the temperature latch from readings that ReadChannelTable
 * stored before. The flags are the shared state, so a verdict is only as fresh as the last run of
 * the step that feeds it. AcknowledgeAlerts clears the latches, and a cause that persists sets
 * them again on later passes.
 */
#include "instrument/core/SafetyMonitor.h"

#include <algorithm>

#include "foundation/EventLog.h"
#include "instrument/core/PifPort.h"
#include "platform/base/Format.h"

namespace {

constexpr uint8_t kRegCooler = 0x22;
constexpr uint8_t kRegOutputs = 0x66;
constexpr uint8_t kRegReset = 0x67;
constexpr uint8_t kRegLinks = 151;
constexpr uint8_t kRegAlarms = 152;
constexpr uint8_t kRegStatus = 153;
constexpr uint8_t kRegCounterLow = 157;
constexpr uint8_t kRegCounterHigh = 158;
constexpr uint8_t kRegRevision = 159;
constexpr uint8_t kRegTableEnd = 128;
constexpr uint8_t kRegTableLow = 130;
constexpr uint8_t kRegTableMiddle = 131;
constexpr uint8_t kRegTableHigh = 132;

constexpr uint8_t kOutputsInit = 0xC0;
// Each output owns two complementary bits above this base: 0x01 or 0x02 for A, 0x04 or 0x08 for B.
// WriteOutputs sets exactly one bit of each pair.
constexpr uint8_t kOutputsBase = 0x80;
constexpr uint8_t kPulseRaise = 0x90;
constexpr uint8_t kPulseLower = 0xA0;
constexpr uint8_t kAcknowledge = 0x09;
constexpr std::array<uint8_t, 4> kResetSequence{0xFF, 0x0F, 0x22, 0x21};

// Ten bad reads in a row are only counted; the eleventh raises the failure. One good read starts
// the count again.
constexpr int kAdcFailReads = 10;
// The limit is exceeded, not reached: three events are tolerated and the fourth sets m_bTooMany.
constexpr int kOvpTooMany = 3;
constexpr int kPassThroughLimit = 4;
constexpr int kPulseTicks = 6;

constexpr float kModuleTemperatureScale = 0.0076296274f;
constexpr float kRailScale = 0.0007794188f;
// With the scale above, the raw reading 13107 is the first that lies over this limit (about
// 100.002); 13106 gives 99.994.
constexpr float kOverTemperature = 100.0f;
constexpr float kSmoothing = 0.5f;
// Rails are stored in the order of readings 5, 4, 7, 6 of each group.
constexpr std::array<int, 4> kRailReading{5, 4, 7, 6};
constexpr int kTemperatureReading = 3;
constexpr int kGroup1a = 0;
constexpr int kGroup2a = 2;

// The table's request: 128; 24 pairs 131, 132; four triples 130, 131, 132; four times 132;
// four triples 130, 131, 132; 128.
constexpr int kTableWords = 78;
// Word offsets of the two triple blocks: 1 + 24 * 2 = 49, then 49 + 4 * 3 + 4 = 65. The last block
// ends at word 76, which leaves word 77 for the closing register.
constexpr int kTableTriples1 = 49;
constexpr int kTableTriples2 = 65;

// The register goes into the low byte and the value into the high byte, so Word(0x67, 0x0F) is
// 0x0F67. Value takes the high byte back out of a reply.
constexpr uint16_t Word(uint8_t reg, uint8_t value = 0) {
    return static_cast<uint16_t>(reg | value << 8);
}

constexpr uint8_t Value(uint16_t word) {
    return static_cast<uint8_t>(word >> 8);
}

constexpr bool Bit(uint8_t value, int bit) {
    return (value >> bit) & 1;
}

constexpr std::array<uint16_t, kTableWords> MakeTableRequest() {
    std::array<uint16_t, kTableWords> words{};
    int i = 0;
    words[i++] = Word(kRegTableEnd);
    for (int pair = 0; pair < 24; ++pair) {
        words[i++] = Word(kRegTableMiddle);
        words[i++] = Word(kRegTableHigh);
    }
    for (int block = 0; block < 2; ++block) {
        for (int triple = 0; triple < 4; ++triple) {
            words[i++] = Word(kRegTableLow);
            words[i++] = Word(kRegTableMiddle);
            words[i++] = Word(kRegTableHigh);
        }
        if (block == 0) {
            for (int single = 0; single < 4; ++single) {
                words[i++] = Word(kRegTableHigh);
            }
        }
    }
    words[i++] = Word(kRegTableEnd);
    return words;
}

constexpr std::array<uint16_t, kTableWords> kTableRequest = MakeTableRequest();
// These checks tie the offsets used for decoding to the generated request: a changed loop count
// that moves a block stops the build instead of shifting the readings.
static_assert(kTableRequest[kTableTriples1] == Word(kRegTableLow));
static_assert(kTableRequest[kTableTriples2] == Word(kRegTableLow));
static_assert(kTableRequest[kTableWords - 1] == Word(kRegTableEnd));

}  // namespace

// Prepares the word lists that the later reads pass to the port. Their order is a contract with
// the decoding: ReadStatus takes status, links and revision from positions 0, 3 and 4, and
// ReadCounter takes the low and high byte from positions 1 and 2.
void CSafetyMonitor::Attach(CPifPort* port, plat::IAinDriver* ain, CEventLog* log) {
    m_pPort = port;
    m_pLog = log;
    m_ain.Open(ain);
    m_frameSeq.SetChannel(port);
    m_anStatusWords = {Word(kRegStatus), Word(154), Word(155), Word(kRegLinks), Word(kRegRevision)};
    m_anAlarmWords = {Word(kRegAlarms)};
    m_anCounterWords = {Word(kRegRevision), Word(kRegCounterLow), Word(kRegCounterHigh)};
}

bool CSafetyMonitor::WriteWord(uint8_t reg, uint8_t value) {
    const std::array<uint16_t, 1> word{Word(reg, value)};
    return m_pPort != nullptr && m_pPort->Write(word);
}

void CSafetyMonitor::Log(const std::wstring& text) {
    if (m_pLog != nullptr) {
        m_pLog->Add(text);
    }
}

bool CSafetyMonitor::Init() {
    const bool ok = WriteWord(kRegOutputs, kOutputsInit);
    m_bTapFeedback.store(false);
    return ok;
}

void CSafetyMonitor::SetOutputA(bool on) {
    m_bOutputA.store(on);
    WriteOutputs();
}

void CSafetyMonitor::SetOutputB(bool on) {
    m_bOutputB.store(on);
    WriteOutputs();
}

// Builds the whole register from the stored flags, so a setter must store its flag before calling
// this. A running pulse holds A on whatever was requested. Both outputs off give 0x80 + 0x02 +
// 0x08 = 0x8A, both on give 0x85.
bool CSafetyMonitor::WriteOutputs() {
    const bool a = m_bOutputA.load() || m_bPulseActive.load();
    const uint8_t value = kOutputsBase + (a ? 0x01 : 0x02) + (m_bOutputB.load() ? 0x04 : 0x08);
    return WriteWord(kRegOutputs, value);
}

// Only leaves a request; the register is written by UpdateBlink when it next finds itself idle.
// The over-voltage count starts afresh for the new pulse.
void CSafetyMonitor::StartBlink1() {
    ResetOvpCount();
    m_bRaiseRequest.store(true);
}

void CSafetyMonitor::StartBlink2() {
    ResetOvpCount();
    m_bLowerRequest.store(true);
}

// Advances the pulse by one step per call, so its length depends on how often it is called. The
// raise request is looked at first; a lower request made meanwhile stays pending until the state
// is back to 0.
void CSafetyMonitor::UpdateBlink() {
    switch (m_nBlinkState) {
        case 0:
            m_nBlinkTick = 0;
            if (m_bRaiseRequest.exchange(false)) {
                m_bPulseActive.store(true);
                WriteOutputs();
                m_nBlinkState = 1;
            } else if (m_bLowerRequest.exchange(false)) {
                m_bPulseActive.store(true);
                WriteOutputs();
                m_nBlinkState = 2;
            }
            break;
        case 1:
        case 2:
            // The pulse byte goes out one call after output A was switched on, and only once.
            if (m_nBlinkTick == 0) {
                WriteWord(kRegOutputs, m_nBlinkState == 1 ? kPulseRaise : kPulseLower);
            }
            // The tick is 0 on the first call of the pulse and the test passes at 7, so the eighth
            // call restores the outputs as requested.
            if (m_nBlinkTick > kPulseTicks) {
                m_bPulseActive.store(false);
                WriteOutputs();
                m_nBlinkState = 0;
            }
            ++m_nBlinkTick;
            break;
        default:
            m_nBlinkState = 0;
            break;
    }
}

// Writes the full sequence even if one of its writes fails, then switches output B on and rewrites
// the outputs register from the flags. The result is true if either of the first two writes
// succeeded.
bool CSafetyMonitor::ResetHardware() {
    std::array<bool, kResetSequence.size()> ok{};
    for (size_t i = 0; i < kResetSequence.size(); ++i) {
        ok[i] = WriteWord(kRegReset, kResetSequence[i]);
    }
    m_bOutputB.store(true);
    WriteOutputs();
    return ok[0] || ok[1];
}

// Unlike the acknowledge inside Evaluate, this one also forgets the event count, so the too-many
// limit starts again from zero.
bool CSafetyMonitor::ResetAlerts() {
    m_nOvpEventCount.store(0);
    m_bTooMany.store(false);
    return AcknowledgeAlerts();
}

// Clears the latches at once, without waiting for a new reading, and grants the permission until
// ReadStatus next works it out.
bool CSafetyMonitor::AcknowledgeAlerts() {
    const bool ok = WriteWord(kRegReset, kAcknowledge);
    m_bAlertsAck.store(true);
    m_bReady.store(true);
    // Forgetting the line's state makes a line that is still high look like a new rising edge to
    // Evaluate, which counts it again. This is how a persisting over-voltage reaches the too-many
    // limit.
    m_bOvpEventLine = false;
    m_nPassThroughCount = 0;
    m_bOvpLatched.store(false);
    // The cooler is read once a second only: a latch cleared while it is still too hot would
    // let the instrument into standby until the next reading.
    m_bCoolerLatched.store(m_bCoolerNow.load());
    m_bEmergency.store(false);
    m_bSupplyFail.store(false);
    m_bOverCurrentLatched.store(false);
    Log(L"Reset Alerts");
    return ok;
}

void CSafetyMonitor::ResetOvpCount() {
    m_nOvpEventCount.store(0);
    m_bTooMany.store(false);
    Log(L"Reset OVP Count");
}

void CSafetyMonitor::SetConverterPairFlags(bool pair01, bool pair23) {
    m_bPair01.store(pair01);
    m_bPair23.store(pair23);
}

// The flags are worked out even when the read fails; the result tells the caller about the read
// alone.
bool CSafetyMonitor::ReadStatus() {
    const bool ok = m_pPort != nullptr && m_pPort->Read(m_anStatusWords);
    const uint8_t status = Value(m_anStatusWords[0]);
    const uint8_t links = Value(m_anStatusWords[3]);
    const uint8_t revision = Value(m_anStatusWords[4]);

    m_bStatusA.store(Bit(status, 0));
    m_bStatusB.store(Bit(status, 1));
    m_bStatusC.store(Bit(status, 2));
    m_bWatchdog.store(Bit(status, 6));
    m_bTapFeedback.store(Bit(status, 7));
    m_abLink[0].store(Bit(links, 0));
    m_abLink[1].store(Bit(links, 1));
    for (int i = 0; i < 3; ++i) {
        m_abConverterLink[i].store(Bit(links, 2 + i));
    }
    // The mask 0x1C covers bits 2 to 4, the three converter links; one missing link is enough to
    // fail the test.
    m_bConverterLinksPresent.store((links & 0x1C) == 0x1C);

    const bool linkOk = m_bConverterLinksPresent.load() && m_bPair01.load() && m_bPair23.load();
    m_bConverterLinkOk.store(linkOk);
    if (linkOk) {
        m_nAdcFailCount = 0;
        m_bAdcFail.store(false);
    } else if (m_nAdcFailCount < kAdcFailReads) {
        ++m_nAdcFailCount;
    } else {
        m_bAdcFail.store(true);
    }

    // The byte holds two fields: 0xA3 gives revision 3 and board code 0xA0, the code accepted
    // here.
    m_nRevision.store(revision & 0x1F);
    m_nBoardCode.store(revision & 0xE0);
    m_bBoardCodeOk.store((revision & 0xE0) == 0xA0);

    // An over-voltage event still being judged has cleared the acknowledge with its rising
    // edge. Within four passes it is either suppressed and acknowledged, or latched, and the
    // latch then withholds the permission and names itself; until then the permission holds,
    // so that a run is not ended on an event the monitor suppresses, as a lost permission with
    // nothing to name.
    const bool judging = m_bOvpEventLine && !m_bOvpLatched.load();
    // The permission looks at the latches for over-voltage, cooler and over-current, so it stays
    // withheld after the cause has gone. The alarm-free flag below looks at the present state of
    // those three instead.
    m_bReady.store(!m_bOvpLatched.load() && !m_bSupplyFail.load() &&
                   (m_bAlertsAck.load() || judging) && !m_bEmergency.load() &&
                   !m_bCoolerLatched.load() && !m_bAdcFail.load() && !m_bOverCurrentLatched.load());
    // Emergency and supply-fail count here too: without them a pressed emergency button or a
    // failed supply would let the core go from the interlock step to standby and back, and a
    // start could slip in between.
    m_bAlarmFree.store(!m_bAlarmLineB.load() && !m_bOvpActive.load() &&
                       !m_bSupplyFaultLine.load() && !m_bAdcFail.load() && !m_bWatchdog.load() &&
                       !m_bCoolerNow.load() && !m_bOverCurrentInput.load() &&
                       !m_bEmergency.load() && !m_bSupplyFail.load());
    return ok;
}

bool CSafetyMonitor::ReadCounter() {
    const bool ok = m_pPort != nullptr && m_pPort->Read(m_anCounterWords);
    m_nEventCounter.store(
        static_cast<uint16_t>(Value(m_anCounterWords[2]) << 8 | Value(m_anCounterWords[1])));
    return ok;
}

// The new-event flag must be taken before the latch is overwritten, or it would never be set. The
// latch follows the event line, so it also falls here once the line is low. The result is the
// pass-through line, which becomes the over-voltage active flag.
bool CSafetyMonitor::LatchStep() {
    m_bNewOvp = m_bOvpEventLine && !m_bOvpLatched.load();
    m_bOvpLatched.store(m_bOvpEventLine);
    return m_bPassThrough;
}

// Judges the alarm byte of the last Evaluate without reading anew. The mask 0x7E leaves out bit 0,
// the acknowledge, which is no alarm.
bool CSafetyMonitor::IsQuiet() const {
    constexpr uint8_t kAlarmLines = 0x7E;
    return (Value(m_anAlarmWords[0]) & kAlarmLines) == 0 && m_nPassThroughCount == 0 &&
           !m_bOverCurrentInput.load() && !m_bOverCurrentLatched.load() && !m_bOvpLatched.load() &&
           !m_bTooMany.load() && !m_bOvpActive.load();
}

// One pass of the alarm judgement. An over-voltage event is not latched at once: if pass-through
// falls within the first passes it is suppressed and acknowledged, and if it lasts for four passes
// it is latched.
bool CSafetyMonitor::Evaluate() {
    const bool ok = m_pPort != nullptr && m_pPort->Read(m_anAlarmWords);
    ReadCounter();
    const uint8_t b = Value(m_anAlarmWords[0]);
    const int n = m_nEventCounter.load();

    m_bAlertsAck.store(Bit(b, 0));
    m_bAlarmLineB.store(Bit(b, 1));
    // An edge compares the new bit with the stored one, so it has to be computed before the store
    // that follows.
    const bool emergencyEdge = Bit(b, 2) && !m_bEmergency.load();
    m_bEmergency.store(Bit(b, 2));
    const bool passThroughFall = m_bPassThrough && !Bit(b, 3);
    m_bPassThrough = Bit(b, 3);
    const bool ovpEventEdge = Bit(b, 4) && !m_bOvpEventLine;
    m_bOvpEventLine = Bit(b, 4);
    m_bSupplyFaultLine.store(Bit(b, 5));
    const bool supplyFailEdge = Bit(b, 6) && !m_bSupplyFail.load();
    m_bSupplyFail.store(Bit(b, 6));

    const bool overCurrent = m_bOverCurrentInput.load();
    m_bOverCurrentEdge.store(overCurrent && !m_bOverCurrentLatched.load());
    // This latch does not follow its input down; it holds until AcknowledgeAlerts, which keeps the
    // edge above to a single pass.
    m_bOverCurrentLatched.store(m_bOverCurrentLatched.load() || overCurrent);

    bool ovpActive = false;
    m_bNewOvp = false;

    if (ovpEventEdge) {
        const int count = m_nOvpEventCount.load() + 1;
        m_nOvpEventCount.store(count);
        m_nPassThroughCount = 0;
        Log(plat::Sprintf(L"OVP Int Event - %i (%i)", count, n));
        m_bTooMany.store(count > kOvpTooMany);
    }

    const bool alarm = m_bEmergency.load() || m_bSupplyFail.load() ||
                       m_bOverCurrentLatched.load() || m_bOvpLatched.load();
    // With another alarm standing, or too many events, nothing is suppressed: the event is latched
    // on this very pass.
    if (alarm || m_bTooMany.load()) {
        ovpActive = LatchStep();
    } else if (m_bOvpEventLine) {
        // For example, pass-through high for two passes and then low logs a suppress with count 2.
        // High for four, the count reaches the limit and the event is latched; from the next pass
        // on the latch itself leads into the branch above.
        if (m_bPassThrough) {
            ++m_nPassThroughCount;
            if (m_nPassThroughCount == kPassThroughLimit) {
                Log(plat::Sprintf(L"OVP Int Passthrough (%i)", n));
                ovpActive = LatchStep();
            }
        } else if (m_nPassThroughCount < kPassThroughLimit) {
            Log(plat::Sprintf(L"OVP Int Suppress - %i (%i)", m_nPassThroughCount, n));
            m_nPassThroughCount = 0;
            // The event count survives this acknowledge: were it cleared here, an over-voltage
            // that comes back on every pass would be acknowledged for ever, never reach the
            // too-many limit, and the run would go on with its outputs cut again and again.
            AcknowledgeAlerts();
        }
    }
    // Stays false while an event is still being judged, so the alarm-free flag is not lost to an
    // event that ends up suppressed.
    m_bOvpActive.store(ovpActive);

    if (passThroughFall) {
        Log(plat::Sprintf(L"OVP Int Deassert (%i)", n));
    }
    if (emergencyEdge) {
        Log(plat::Sprintf(L"Emergency Button (%i)", n));
    }
    if (m_bNewOvp) {
        Log(plat::Sprintf(L"OVP (%i)", n));
    }
    if (supplyFailEdge) {
        Log(plat::Sprintf(L"Supply Fail (%i)", n));
    }
    if (m_bOverCurrentEdge.load()) {
        Log(plat::Sprintf(L"OCP (%i)", n));
    }
    return ok;
}

// Works on a copy because the read puts its replies into the same words. On a skip or a failed
// read it returns before any member is touched, so the previous readings stay in use.
bool CSafetyMonitor::ReadChannelTable(bool skip) {
    if (skip || m_pPort == nullptr) {
        return false;
    }
    std::array<uint16_t, kTableWords> words = kTableRequest;
    if (!m_pPort->Read(words)) {
        return false;
    }
    for (int g = 0; g < MODULE_GROUPS; ++g) {
        for (int i = 0; i < MODULE_READINGS; ++i) {
            // Skips the leading word; each reading takes two words, low byte first. Reading 3 of
            // group 0 is in words 7 and 8. The cast restores the sign, so bytes 0xFF and 0xFF give
            // -1.
            const int word = 1 + 2 * (MODULE_READINGS * g + i);
            m_anModule[g][i] =
                static_cast<int16_t>(Value(words[word]) | Value(words[word + 1]) << 8);
        }
    }
    for (int k = 0; k < TEMPERATURE_RAWS; ++k) {
        // Finds the triple across both blocks, stepping over the four single words between them: k
        // = 5 gives 65 + 3 * 1 = 68. The 24-bit value is then put together low byte first.
        const int word = (k < 4 ? kTableTriples1 : kTableTriples2) + 3 * (k % 4);
        m_anTemperatureRaw[k] = uint32_t{Value(words[word])} |
                                uint32_t{Value(words[word + 1])} << 8 |
                                uint32_t{Value(words[word + 2])} << 16;
    }
    return true;
}

float CSafetyMonitor::GetModuleTemperature(int group) const {
    return m_anModule.at(group).at(kTemperatureReading) * kModuleTemperatureScale;
}

// Evaluates the module readings stored last, so ReadChannelTable must have run for the
// temperatures and rails to be current.
void CSafetyMonitor::CheckCooler() {
    const std::array<float, AUX_VALUES> input{
        (m_ain.GetValue(3) * 0.4756f + 0.373f) * 181.3f,
        m_ain.GetValue(1) * 4.33224f,
        m_ain.GetValue(0) * 1.74975f,
        m_ain.GetValue(2) * 1.13051f,
    };
    for (int i = 0; i < AUX_VALUES; ++i) {
        const float y = m_afAux[i].load();
        // Moves halfway to the new input on each call: from 0 towards a steady 8 the value goes 4,
        // 6, 7.
        m_afAux[i].store(y + (input[i] - y) * kSmoothing);
    }

    for (int g = 0; g < MODULE_GROUPS; ++g) {
        for (int i = 0; i < 4; ++i) {
            m_afRail[4 * g + i] = m_anModule[g][kRailReading[i]] * kRailScale;
        }
    }

    const float t1 = m_anModule[kGroup1a][kTemperatureReading] * kModuleTemperatureScale;
    const float t2 = m_anModule[kGroup2a][kTemperatureReading] * kModuleTemperatureScale;
    const float tMax = std::max(t1, t2);
    m_fCoolerTemp1.store(t1);
    m_fCoolerTemp2.store(t2);
    m_fCoolerTempMax.store(tMax);

    const bool now = t1 > kOverTemperature || t2 > kOverTemperature;
    // Taken before the latch is set below, so the log names an over-temperature once per latch and
    // not on every call.
    const bool edge = now && !m_bCoolerLatched.load();
    m_bCoolerNow.store(now);
    m_bCoolerLatched.store(m_bCoolerLatched.load() || now);

    // The gap between the two thresholds keeps the flag from toggling: between 44 and 46 it holds
    // its last value.
    if (tMax < 44.0f) {
        m_bFanStage2.store(true);
    } else if (tMax > 46.0f) {
        m_bFanStage2.store(false);
    }
    // Without the enable the flag is cleared at any temperature; with it, the flag holds between
    // 34 and 36.
    if (!m_bFanEnable.load() || tMax > 36.0f) {
        m_bFanStage1.store(false);
    } else if (tMax < 34.0f) {
        m_bFanStage1.store(true);
    }

    const uint8_t value =
        static_cast<uint8_t>((m_bCoreStep.load() ? 0x10 : 0) | (m_bFanStage1.load() ? 0x40 : 0) |
                             (m_bFanStage2.load() ? 0x80 : 0));
    WriteWord(kRegCooler, value);
    if (edge) {
        Log(L"Cooler OTP");
    }
}

// Returns the first cause that applies, present causes before latches. The mask may be null and is
// written only for a converter failure; otherwise the caller's string is left as it was.
int CSafetyMonitor::GetLockReason(std::string* mask) const {
    // Causes come before what follows from them: the interlock loop (which the emergency button
    // opens too), a failed supply and the watchdog cut the outputs off, and the winding's current
    // they interrupt drives the over-voltage protection.
    if (IsInterlockOpen()) {
        return LOCK_INTERLOCK;
    }
    if (m_bSupplyFail.load() || m_bSupplyFaultLine.load()) {
        return LOCK_SUPPLY_FAULT;
    }
    if (m_bAdcFail.load()) {
        if (mask != nullptr) {
            // One character per flag in this order, so a missing pair 01 alone reads 1111101. The
            // first two links are reported here although they play no part in the failure test of
            // ReadStatus.
            const std::array<bool, 7> bits{m_abLink[0].load(),
                                           m_abLink[1].load(),
                                           m_abConverterLink[0].load(),
                                           m_abConverterLink[1].load(),
                                           m_abConverterLink[2].load(),
                                           m_bPair01.load(),
                                           m_bPair23.load()};
            mask->clear();
            for (bool bit : bits) {
                mask->push_back(bit ? '1' : '0');
            }
        }
        return LOCK_ADC_FAIL;
    }
    if (m_bWatchdog.load()) {
        return LOCK_WATCHDOG;
    }
    if (m_bOvpActive.load()) {
        return LOCK_OVP;
    }
    if (m_bCoolerNow.load()) {
        return LOCK_COOLER_OTP;
    }
    if (m_bOverCurrentInput.load()) {
        return LOCK_OVER_CURRENT;
    }
    // The cause has passed but its latch still locks the instrument: it is named.
    if (m_bOvpLatched.load()) {
        return LOCK_OVP;
    }
    if (m_bCoolerLatched.load()) {
        return LOCK_COOLER_OTP;
    }
    if (m_bOverCurrentLatched.load()) {
        return LOCK_OVER_CURRENT;
    }
    // With no cause left to name, the interlock is the answer, so the caller gets a reason in
    // every case.
    return LOCK_INTERLOCK;
}
