/*
 * Models the board's alarm lines, over-voltage latch, watchdog, safety outputs and heat sink. The
 * fault setters and Sample change the conditions, and UpdateLines turns them into a line image
 * whose rising edges withdraw the acknowledge and advance the event counter. Write handles the
 * program's side: an acknowledge or the reset sequence clears what has latched. The alarm and
 * status registers and OutputsDisabled are worked out from this shared state on each call.
 */
#include "sim/src/board/SafetyBoardModel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "sim/src/util/SampleClock.h"

namespace sim {
namespace {

constexpr std::array<uint8_t, 4> kResetSequence{0xFF, 0x0F, 0x22, 0x21};
constexpr uint8_t kAcknowledge = 0x09;
constexpr int64_t kWatchdogNs = 1'000'000'000;
constexpr int64_t kPulseNs = 500'000'000;
constexpr double kOverheatedCelsius = 105.0;
constexpr double kHeatSinkTau = 300.0;
// Heat-sink thermal resistance with no, one or two fan stages running (K/W).
constexpr std::array<double, 3> kHeatSinkKPerW{0.08, 0.04, 0.024};
constexpr double kPt100OhmsPerCount = 8.9406974e-5;
constexpr uint32_t kReferenceRaw = 1118481;  // the 100.000 ohm references of channels 6 and 7
// Alarm inputs whose rising edge the event counter counts (bit 4 is counted where it latches).
constexpr uint8_t kCountedLines = 0x02 | 0x04 | 0x20 | 0x40;

}  // namespace

SafetyBoardModel::SafetyBoardModel(const HardwareConfig& config, ProtocolTrace& trace,
                                   SupplyModel& supply)
    : m_trace(trace),
      m_supply(supply),
      m_ambient(config.ambientCelsius),
      m_heatSink(config.ambientCelsius) {
    // Starts the watchdog at time 0, which leaves the program one second for its first transfer.
    NoteTransfer(0);
}

// A parabola in temperature: 0 degrees gives about 100 ohms, 100 degrees about 138.5.
double SafetyBoardModel::Pt100Ohms(double celsius) {
    const double d = 3367.820068359375 - celsius;
    return 100.0 + (1.13422e7 - d * d) / 17235.400390625;
}

// 100 ohms rounds to 1118481 counts, the same as kReferenceRaw.
uint32_t SafetyBoardModel::Pt100Raw(double ohms) {
    return static_cast<uint32_t>(std::lround(ohms / kPt100OhmsPerCount));
}

uint8_t SafetyBoardModel::LiveLines() const {
    uint8_t lines = 0;
    // An emergency stop raises line B besides its own line, so releasing it while the interlock is
    // open still leaves line B set.
    if (m_interlockOpen || m_emergency)
        lines |= kLineB;
    if (m_emergency)
        lines |= kEmergency;
    if (m_overVoltage || m_ovpFault == OvpFault::Sustained)
        lines |= kPassThrough;
    if (m_supplyFault)
        lines |= kSupplyFault;
    if (m_supplyFail)
        lines |= kSupplyFail;
    return lines;
}

// Withdraws the acknowledge even if an event is already latched, but counts only the change to
// latched, so further events before the latch clears do not move the counter.
void SafetyBoardModel::LatchOvpEvent() {
    m_acknowledged = false;
    if (!m_ovpLatched) {
        m_ovpLatched = true;
        ++m_eventCounter;
    }
}

void SafetyBoardModel::UpdateLines() {
    const uint8_t live = LiveLines();
    // Only lines that were low at the last update count: 0x02 followed by 0x06 gives rising 0x04,
    // one event. A falling line changes the image and nothing else.
    const auto rising = static_cast<uint8_t>(live & ~m_lines);
    m_lines = live;
    if (rising == 0)
        return;
    m_acknowledged = false;
    for (uint8_t bit = 0x02; bit != 0x80; bit = static_cast<uint8_t>(bit << 1))
        if ((rising & bit & kCountedLines) != 0)
            ++m_eventCounter;
    if ((rising & kPassThrough) != 0)
        LatchOvpEvent();
}

// A supply fault alone does not disable the outputs. An over-voltage does so through its latched
// event, which outlasts the line itself.
bool SafetyBoardModel::OutputsDisabled() const {
    return (m_lines & (kLineB | kEmergency | kSupplyFail)) != 0 || m_ovpLatched ||
           WatchdogTripped();
}

uint8_t SafetyBoardModel::AlarmRegister() const {
    uint8_t value = m_lines;
    if (m_acknowledged)
        value |= kAcknowledged;
    if (m_ovpLatched)
        value |= kOvpEvent;
    return value;
}

uint8_t SafetyBoardModel::StatusRegister() const {
    // The low three bits are set while there is no supply fault: 0x07 normally, 0x47 with the
    // watchdog tripped as well.
    uint8_t value = m_supplyFault ? 0x00 : 0x07;
    if (WatchdogTripped())
        value |= 0x40;
    if (m_tapLatch)
        value |= 0x80;
    return value;
}

// The fault replaces only the reported value; the modelled temperature goes on underneath and
// shows again once the fault is off.
double SafetyBoardModel::HeatSinkCelsius() const {
    return m_overtemp ? kOverheatedCelsius : m_heatSink;
}

uint32_t SafetyBoardModel::InternalPt100Raw(std::size_t channel) const {
    if (channel >= m_probes.size())
        return kReferenceRaw;
    const std::optional<double>& probe = m_probes[channel];
    return probe ? Pt100Raw(Pt100Ohms(*probe)) : kUnpluggedRaw;
}

// Clears the event latch whatever the pass-through line shows, unlike the acknowledge. The tap
// latch and the event counter keep their values.
void SafetyBoardModel::BoardReset() {
    m_ovpLatched = false;
    m_acknowledged = false;
    m_outputA = false;
    m_outputB = false;
    m_supply.DisableOutputs();
}

// The result says whether the register is handled here, not whether the value was accepted: an
// ignored value is traced and still returns true.
bool SafetyBoardModel::Write(int64_t n, uint8_t reg, uint8_t value) {
    switch (reg) {
        case 0x22:
            m_cooler = value;
            return true;
        case 0x66:
            if (value == 0xC0) {
                m_outputA = false;
                m_outputB = false;
                m_tapLatch = false;
            } else if (value == 0x90) {
                m_raiseUntil = n + SampleClock::SamplesInNs(kPulseNs);
            } else if (value == 0xA0) {
                m_lowerUntil = n + SampleClock::SamplesInNs(kPulseNs);
            } else if ((value & 0xF0) == 0x80) {
                // Bits 0 and 1 switch output A on and off, bits 2 and 3 output B. 0x86 turns A off
                // and B on; with both bits of a pair set, off wins because it is tested last.
                if ((value & 0x01) != 0)
                    m_outputA = true;
                if ((value & 0x02) != 0)
                    m_outputA = false;
                if ((value & 0x04) != 0)
                    m_outputB = true;
                if ((value & 0x08) != 0)
                    m_outputB = false;
            } else {
                m_trace.Add(n, fmt::format("safety output 0x66 := 0x{:02X} ignored", value));
            }
            return true;
        case 0x67:
            if (value == kResetSequence[m_resetStep]) {
                if (++m_resetStep == kResetSequence.size()) {
                    m_resetStep = 0;
                    BoardReset();
                }
                return true;
            }
            // A wrong byte abandons the sequence, but 0xFF counts as a new first byte, so FF 0F FF
            // 0F 22 21 still resets the board.
            m_resetStep = value == kResetSequence[0] ? 1 : 0;
            if (value == kAcknowledge) {
                // The latch is cleared first so that one write can both clear it and acknowledge.
                // With the interlock still open the latch clears, but the acknowledge is not
                // given.
                if ((m_lines & kPassThrough) == 0)
                    m_ovpLatched = false;
                if (m_lines == 0 && !m_ovpLatched && !WatchdogTripped())
                    m_acknowledged = true;
            } else if (value != kResetSequence[0]) {
                m_trace.Add(n, fmt::format("safety reset 0x67 := 0x{:02X} out of sequence", value));
            }
            return true;
        default:
            return false;
    }
}

void SafetyBoardModel::NoteTransfer(int64_t ns) {
    // Sample n trips the watchdog when it exists only after ns + kWatchdogNs, that is when it
    // comes after the last sample at or before that time.
    m_watchdogLastSample = SampleClock::SampleAtNs(ns + kWatchdogNs);
    // Cleared at once, without waiting for the next sample to work it out again.
    m_watchdog = false;
}

void SafetyBoardModel::Sample(int64_t n, const CircuitOutputs& circuit,
                              const std::array<VoltageInputSelection, 2>& inputs) {
    m_watchdog = n > m_watchdogLastSample;
    // A watchdog trip disables the outputs like an alarm input, so it takes a new acknowledge.
    if (WatchdogTripped() && !m_watchdogWasTripped)
        m_acknowledged = false;
    m_watchdogWasTripped = WatchdogTripped();
    bool over = false;
    for (double v : circuit.busVolts)
        over = over || std::fabs(v) > kOverVoltage;
    // An input with a negative terminal index on either side has no voltage to judge and is passed
    // over.
    for (const VoltageInputSelection& sel : inputs) {
        if (sel.plusTerminal >= 0 && sel.minusTerminal >= 0) {
            const double v = circuit.terminalVolts[static_cast<std::size_t>(sel.plusTerminal)] -
                             circuit.terminalVolts[static_cast<std::size_t>(sel.minusTerminal)];
            over = over || std::fabs(v) > kOverVoltage;
        }
    }
    m_overVoltage = over;
    UpdateLines();
    // An acknowledge or reset that clears the latch is answered by a new event at the next sample.
    if (m_ovpFault == OvpFault::Recurring && !m_ovpLatched)
        LatchOvpEvent();
    // Stays set after the step has ended, until 0xC0 is written to register 0x66.
    if (circuit.tapStepEnded)
        m_tapLatch = true;

    m_lossSum += m_supply.StageLossWatts();
    ++m_lossSamples;
    if (n % SampleClock::kSlowStepSamples == 0) {
        // The fan bits are active low: 0x00 runs both stages, 0x40 one and 0xC0 none, which keeps
        // the index within the three resistances.
        const int fans = ((m_cooler & 0x40) == 0 ? 1 : 0) + ((m_cooler & 0x80) == 0 ? 1 : 0);
        const double watts = m_lossSum / static_cast<double>(m_lossSamples);
        const double target = m_ambient + kHeatSinkKPerW[static_cast<std::size_t>(fans)] * watts;
        const double step = static_cast<double>(SampleClock::kSlowStepSamples) *
                            SampleClock::kSamplePeriod / kHeatSinkTau;
        // The exact first-order response to the average loss since the last slow step, so it
        // cannot overshoot the target. At 100 W with one fan stage the target is 4 K above
        // ambient.
        m_heatSink += (target - m_heatSink) * (1.0 - std::exp(-step));
        m_lossSum = 0.0;
        m_lossSamples = 0;
    }
}

void SafetyBoardModel::SetInterlockOpen(bool open) {
    // The lines are refreshed here rather than at the next sample, so an opening and closing
    // between two samples still counts as an event.
    m_interlockOpen = open;
    UpdateLines();
}

void SafetyBoardModel::SetEmergency(bool pressed) {
    m_emergency = pressed;
    UpdateLines();
}

void SafetyBoardModel::SetOvpFault(OvpFault fault) {
    if (fault == OvpFault::Pulse) {
        // Over before the pass-through line could show it: only the event latches.
        m_ovpFault = OvpFault::Off;
        LatchOvpEvent();
    } else {
        m_ovpFault = fault;
        if (fault == OvpFault::Recurring)
            LatchOvpEvent();
    }
    // Sustained raises the pass-through line here, and that edge latches the event. Leaving it can
    // drop the line, but the latch waits for an acknowledge or reset.
    UpdateLines();
}

void SafetyBoardModel::SetSupplyFail(bool on) {
    m_supplyFail = on;
    UpdateLines();
}

void SafetyBoardModel::SetSupplyFault(bool on) {
    m_supplyFault = on;
    UpdateLines();
}

void SafetyBoardModel::SetInternalProbe(std::size_t socket, std::optional<double> celsius) {
    // Sockets beyond the array are ignored, as InternalPt100Raw answers those channels with the
    // fixed reference.
    if (socket < m_probes.size())
        m_probes[socket] = celsius;
}

}  // namespace sim
