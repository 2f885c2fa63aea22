/*
 * Turns circuit voltages and shunt currents into rows of 24-bit codes, the way a
 * register-programmed four-channel converter does. Register writes are only staged at first: 0x63
 * latches the gain and multiplexer bytes, 0x60 := 0x1F hands each converter its staged command,
 * and 0x60 := 0x4F starts conversion. Each of these steps refreshes cached state (signal paths,
 * run masks), and that cache is what Sample works from. Sample sends its rows through a short
 * delay pipeline into the FIFO, and PopRow takes them out and applies link faults to the codes.
 */
#include "sim/src/frontend/AdcFrontEnd.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "sim/src/util/CounterRng.h"

namespace sim {
namespace {

// Set-up register triples in register order 0x24..0x2F: channels 1, 0, 2, 3.
constexpr std::array<std::size_t, 4> kChannelOfTriple{1, 0, 2, 3};

// 0x1F nibble -> range; 4 marks a code without a range.
constexpr std::array<int, 16> kRangeOfGainCode{2, 0, 3, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};

// Half-widths of the offset draw: 200 means an offset between -200 and +200 counts.
constexpr double kVoltageOffsetCounts = 200.0;
constexpr double kCurrentOffsetCounts = 50.0;
constexpr double kNoiseCounts = 20.0;

// Terminal of a multiplexer nibble: 0..3 select the side's terminal 3..0, anything else is open.
int8_t TerminalOfNibble(unsigned nibble, int8_t sideBase) {
    // The order is reversed within a side: nibble 1 with base 4 gives terminal 4 + 3 - 1 = 6. The
    // -1 for an open input has to be tested before the result serves as an index.
    return nibble < 4 ? static_cast<int8_t>(sideBase + 3 - static_cast<int8_t>(nibble)) : -1;
}

// Any unlisted byte gives 3, which CurrentPath compares with the number of shunts before it
// indexes with it.
std::size_t SegmentOfInput(uint8_t inputByte) {
    switch (inputByte) {
        case 0x10:
            return 0;
        case 0x32:
            return 1;
        case 0x54:
            return 2;
        default:
            return 3;
    }
}

// The nearest 24-bit code, halves away from zero, as std::round and a clamp to the code range
// give it, without the library call and without a branch (the noise makes any branch on the
// fraction a coin toss): a value within the range is cut to its integer part, and the part cut
// off (exact in double) says whether the magnitude rounds up.
int32_t RoundToCode(double counts) {
    constexpr double kMin = -8388608.0;
    constexpr double kMax = 8388607.0;
    // The clamp has to precede the cast, because converting a double outside the int32_t range is
    // undefined. Rounding cannot leave the code range afterwards, since both limits are whole
    // numbers. Example: -2.5 is cut to -2, the part cut off is -0.5, and the result is -3.
    const double clamped = std::min(std::max(counts, kMin), kMax);
    const auto code = static_cast<int32_t>(clamped);
    const double cut = clamped - static_cast<double>(code);
    return code + static_cast<int32_t>(cut >= 0.5) - static_cast<int32_t>(cut <= -0.5);
}

// Each channel's noise stream, its seed and stream mixed once.
std::array<uint64_t, AdcFrontEnd::kChannels> NoiseKeys(uint64_t seed) {
    std::array<uint64_t, AdcFrontEnd::kChannels> keys{};
    for (std::size_t c = 0; c < keys.size(); ++c)
        keys[c] = CounterRng::StreamKey(seed, CounterRng::kConverterNoise + c);
    return keys;
}

}  // namespace

AdcFrontEnd::AdcFrontEnd(const HardwareConfig& config, ProtocolTrace& trace)
    : m_trace(trace),
      m_seed(config.seed),
      m_noise(config.noise),
      m_gainErrors(config.converterGainErrors),
      m_noiseRows(NoiseKeys(config.seed)) {
    for (std::size_t c = 0; c < kChannels; ++c) {
        m_gainFactor[c] = 1.0 + m_gainErrors[c];
    }
    // Offsets are drawn in here, so the seed and the noise profile must already be set.
    UpdatePaths();
}

// True means the register belongs to this front end, even when the value is ignored and only
// traced; false means it is not handled here.
bool AdcFrontEnd::Write(int64_t n, uint8_t reg, uint8_t value) {
    if (reg >= 0x24 && reg <= 0x2F) {
        const unsigned offset = reg - 0x24u;
        // Example: 0x28 is offset 4, so triple 1 (channel 0), byte 1, the high data byte. Nothing
        // reaches the converter until the next transfer.
        m_converters[kChannelOfTriple[offset / 3]].registers[offset % 3] = value;
        return true;
    }
    switch (reg) {
        case 0x1F:
            m_gainWritten = value;
            return true;
        case 0x20:
            m_pairBWritten = value;
            return true;
        case 0x21:
            m_pairAWritten = value;
            return true;
        case 0x63:
            if (value != 0x01) {
                m_trace.Add(n, fmt::format("multiplexer latch 0x63 := 0x{:02X} ignored", value));
                return true;
            }
            // The high nibble is channel 0's gain, the low one channel 1's. A code without a range
            // is latched all the same, and VoltagePath then gives that channel no terminals to
            // read.
            if (kRangeOfGainCode[m_gainWritten >> 4] == 4 ||
                kRangeOfGainCode[m_gainWritten & 15] == 4)
                m_trace.Add(n, fmt::format("gain code 0x{:02X} selects no range", m_gainWritten));
            m_gainLatched = m_gainWritten;
            m_pairALatched = m_pairAWritten;
            m_pairBLatched = m_pairBWritten;
            // Must follow the three copies, as the paths are derived from the latched bytes.
            UpdatePaths();
            return true;
        case 0x60:
            switch (value) {
                case 0x1F:
                    TransferSetup(n);
                    break;
                case 0x4F:
                    // Rows left from an earlier run are dropped, both queued and still in the
                    // pipeline. The sequence number is not reset, so it runs on across restarts.
                    m_fifo.Clear();
                    m_pipelineFill = 0;
                    m_pipelineHead = 0;
                    m_started = true;
                    UpdateRunMask();
                    break;
                case 0x0F:
                    // Stopping discards the rows in the pipeline but leaves those already in the
                    // FIFO to be read.
                    m_started = false;
                    m_pipelineFill = 0;
                    m_pipelineHead = 0;
                    UpdateRunMask();
                    break;
                default:
                    m_trace.Add(n,
                                fmt::format("converter control 0x60 := 0x{:02X} ignored", value));
            }
            return true;
        default:
            return false;
    }
}

// Each converter carries out one command per transfer, so a full set-up takes several transfers.
// The staged triples are not cleared: a transfer without new writes repeats the same commands.
void AdcFrontEnd::TransferSetup(int64_t n) {
    for (std::size_t c = 0; c < kChannels; ++c) {
        Converter& conv = m_converters[c];
        const uint8_t command = conv.registers[0];
        // High byte first: 0x00 then 0xD0 gives 0x00D0.
        const unsigned data = (unsigned{conv.registers[1]} << 8) | conv.registers[2];
        switch (command) {
            case 0x50:
                // A refused word clears the flag, which takes the converter out of the run mask
                // until a valid one arrives. The filter command works the same way, whereas a
                // refused gain leaves the old one in force.
                conv.configured = data == 0x0006;
                if (!conv.configured)
                    m_trace.Add(
                        n, fmt::format("converter {} configuration 0x{:04X} refused", c, data));
                break;
            case 0x53:
                // 7519.53125 S/s is the only rate the program's processing is built for.
                conv.filterSet = data == 0x00D0;
                if (!conv.filterSet)
                    m_trace.Add(n, fmt::format("converter {} filter 0x{:04X} refused", c, data));
                break;
            case 0x52:
                // The limit keeps the divisor 1 << gainExponent in CurrentPath between 1 and 128.
                if (data <= 7)
                    conv.gainExponent = static_cast<uint8_t>(data);
                else
                    m_trace.Add(n, fmt::format("converter {} gain 0x{:04X} refused", c, data));
                break;
            case 0x51:
                conv.inputByte = conv.registers[2];
                break;
            case 0x00:
                break;  // interface reset: resynchronises the serial link, keeps the set-up
            default:
                m_trace.Add(n, fmt::format("converter {} command 0x{:02X} unknown", c, command));
        }
    }
    UpdatePaths();
    UpdateRunMask();
}

bool AdcFrontEnd::Runs(std::size_t channel) const {
    const Converter& conv = m_converters[channel];
    return m_started && conv.configured && conv.filterSet && ((m_linkFault >> channel) & 1) == 0;
}

// Must run after a change to any condition in Runs, since Sample looks only at the mask. The count
// mask uses the same conditions except m_started, so it also holds channels that are ready but not
// started.
void AdcFrontEnd::UpdateRunMask() {
    m_runMask = 0;
    m_countMask = 0;
    for (std::size_t c = 0; c < kChannels; ++c) {
        const Converter& conv = m_converters[c];
        const auto bit = static_cast<uint8_t>(1u << c);
        if (Runs(c))
            m_runMask |= bit;
        if (((m_linkFault >> c) & 1) == 0 && conv.configured && conv.filterSet)
            m_countMask |= bit;
    }
}

uint8_t AdcFrontEnd::PopRow(int64_t n) {
    if (!m_fifo.Pop(m_current)) {
        m_trace.Add(n, "FIFO read while empty");
        // An empty FIFO yields zero codes; the sequence number is not touched here.
        m_current.codes = {};
    }
    SetRowCodes();
    // Only the low eight bits go out, so sequence 256 reads as 0.
    return static_cast<uint8_t>(m_current.sequence & 0xFF);
}

// Codes become 24-bit two's complement: -1 reads as 0xFFFFFF. The fault mask is applied on
// reading, so a row converted before the fault also reads 0 on that channel.
void AdcFrontEnd::SetRowCodes() {
    for (std::size_t c = 0; c < kChannels; ++c) {
        const uint32_t keep = ((m_linkFault >> c) & 1) != 0 ? 0u : 0xFFFFFFu;
        m_rowCodes[c] = static_cast<uint32_t>(m_current.codes[c]) & keep;
    }
}

// A set bit means a working link. Channels 0 and 1 share 0x04, so a fault on either clears it: no
// faults gives 0x1C, a fault on channel 1 alone 0x18.
uint8_t AdcFrontEnd::LinkBits() const {
    uint8_t bits = 0;
    if ((m_linkFault & 0x03) == 0)
        bits |= 0x04;
    if ((m_linkFault & 0x04) == 0)
        bits |= 0x08;
    if ((m_linkFault & 0x08) == 0)
        bits |= 0x10;
    return bits;
}

void AdcFrontEnd::UpdatePaths() {
    // Pair A selects among terminals 0..3, pair B among 4..7. This comes before the loop because
    // VoltagePath reads the selections.
    m_voltageInputs = {VoltageInputSelection{TerminalOfNibble(m_pairALatched >> 4u, 0),
                                             TerminalOfNibble(m_pairALatched & 15u, 0)},
                       VoltageInputSelection{TerminalOfNibble(m_pairBLatched >> 4u, 4),
                                             TerminalOfNibble(m_pairBLatched & 15u, 4)}};
    for (std::size_t c = 0; c < kChannels; ++c) {
        InputPath& path = m_paths[c];
        path = c < 2 ? VoltagePath(c) : CurrentPath(c);
        if (m_noise == NoiseProfile::Realistic)
            path.offsetCounts = Offset(c, path.offsetKey, path.offsetSpan);
        // Flat copies for the arithmetic loops in Sample.
        m_fullScale[c] = path.fullScale;
        m_offsetCounts[c] = path.offsetCounts;
    }
}

AdcFrontEnd::InputPath AdcFrontEnd::VoltagePath(std::size_t channel) const {
    const unsigned code = channel == 0 ? m_gainLatched >> 4u : m_gainLatched & 15u;
    const int range = kRangeOfGainCode[code];
    InputPath path;
    // The full scale is set even for a channel that will read nothing, because Sample divides by
    // it for all four. The min keeps the no-range mark 4 from being used as an index.
    path.fullScale = kVoltageFullScale[static_cast<std::size_t>(std::min(range, 3))];
    path.offsetSpan = kVoltageOffsetCounts;
    path.offsetKey = static_cast<uint64_t>(range);
    const Converter& conv = m_converters[channel];
    // A voltage converter set up for anything but its input amplifier reads nothing.
    if (range == 4 || conv.gainExponent != 2 || (conv.inputByte != 0x78 && conv.inputByte != 0x58))
        return path;
    const VoltageInputSelection sel = m_voltageInputs[channel];
    // One open input is enough to leave the channel without a source.
    if (sel.plusTerminal < 0 || sel.minusTerminal < 0)
        return path;
    path.source = InputPath::Source::Terminals;
    path.plus = static_cast<std::size_t>(sel.plusTerminal);
    path.minus = static_cast<std::size_t>(sel.minusTerminal);
    return path;
}

AdcFrontEnd::InputPath AdcFrontEnd::CurrentPath(std::size_t channel) const {
    const Converter& conv = m_converters[channel];
    const std::size_t segment = SegmentOfInput(conv.inputByte);
    InputPath path;
    if (segment < kShuntOhms.size()) {
        path.source = InputPath::Source::Shunt;
        path.segment = segment;
    }
    path.fullScale = kReferenceVolts / static_cast<double>(1u << conv.gainExponent);
    path.offsetSpan = kCurrentOffsetCounts;
    // The exponent stays below 8, so each pair of segment and gain has its own key: segment 2 with
    // exponent 5 gives 21.
    path.offsetKey = segment * 8 + conv.gainExponent;
    return path;
}

// Draws again only when the key changes. The draw depends on seed, channel and key alone, so going
// back to an earlier range brings back the same offset. Example: u = 0.25 with span 200 gives -100
// counts.
double AdcFrontEnd::Offset(std::size_t channel, uint64_t offsetKey, double offsetSpan) {
    OffsetDraw& draw = m_offsets[channel];
    if (draw.key != offsetKey) {
        const double u =
            CounterRng::Uniform(m_seed, CounterRng::kConverterOffset + channel, offsetKey);
        draw.key = offsetKey;
        draw.counts = (2.0 * u - 1.0) * offsetSpan;
    }
    return draw.counts;
}

inline double AdcFrontEnd::Volts(std::size_t channel, const CircuitOutputs& circuit) const {
    const InputPath& path = m_paths[channel];
    switch (path.source) {
        case InputPath::Source::Terminals:
            return circuit.terminalVolts[path.plus] - circuit.terminalVolts[path.minus];
        case InputPath::Source::Shunt:
            // Only channels 2 and 3 are given a shunt source, which keeps channel - 2 from
            // wrapping.
            return (circuit.shuntAmps[channel - 2][path.segment] + m_currentDriftAmps) *
                   kShuntOhms[path.segment];
        case InputPath::Source::None:
            break;
    }
    return 0.0;
}

void AdcFrontEnd::Sample(int64_t n, const CircuitOutputs& circuit) {
    const unsigned runs = m_runMask;
    // With no channel running, no row is made and the pipeline stands still. One running channel
    // is enough for a full row, with code 0 for the others.
    if (runs == 0)
        return;
    // The inputs of the channels that convert, then the same arithmetic for all four in turn,
    // so that the channels' work overlaps (a channel that does not convert reads 0 V here and
    // its code is left out below).
    std::array<double, kChannels> volts{};
    for (std::size_t c = 0; c < kChannels; ++c) {
        if ((runs >> c) & 1u)
            volts[c] = Volts(c, circuit);
    }
    std::array<double, kChannels> counts{};
    for (std::size_t c = 0; c < kChannels; ++c)
        counts[c] = volts[c] / m_fullScale[c] * kFullScaleCount * m_gainFactor[c];
    if (m_noise == NoiseProfile::Realistic) {
        // Every channel's noise, whether it converts or not: a channel that does not makes no
        // code of it.
        const auto noise = m_noiseRows.At(static_cast<uint64_t>(n));
        for (std::size_t c = 0; c < kChannels; ++c)
            counts[c] = (counts[c] + m_offsetCounts[c]) + kNoiseCounts * noise[c];
    }
    std::array<int32_t, kChannels> codes{};
    for (std::size_t c = 0; c < kChannels; ++c) {
        if ((runs >> c) & 1u)
            codes[c] = RoundToCode(counts[c]);
    }
    // The first samples after a start only fill the pipeline and push nothing, so rows reach the
    // FIFO late by the pipeline's length.
    if (m_pipelineFill < m_pipeline.size()) {
        m_pipeline[m_pipelineFill++] = codes;
        return;
    }
    std::array<int32_t, kChannels>& oldest = m_pipeline[m_pipelineHead];
    // The oldest row must be pushed before its slot is overwritten, as oldest is a reference into
    // the pipeline. The sequence number advances only here, once per row pushed.
    m_fifo.Push(m_nextSequence++, oldest);
    oldest = codes;
    // Steps between slots 0 and 1, so it fits a pipeline of two rows only.
    m_pipelineHead ^= 1u;
}

}  // namespace sim
