#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/CircuitPort.h"
#include "sim/HardwareConfig.h"
#include "sim/src/frontend/SampleFifo.h"
#include "sim/src/util/GaussianRows.h"
#include "sim/src/util/ProtocolTrace.h"

namespace sim {

// The four sigma-delta converters with their set-up registers, the voltage multiplexer and
// gain latch, the 24-bit encoding and the shared FIFO. Channels 0 and 1 measure the selected
// terminal pairs, channels 2 and 3 a shunt segment of line A and line B.
class AdcFrontEnd {
public:
    static constexpr std::size_t kChannels = 4;
    static constexpr int32_t kFullScaleCount = 8388607;
    // Full scale of the voltage channels by range (0x1F code 1, 3, 0, 2).
    static constexpr std::array<double, 4> kVoltageFullScale{125.0, 12.5, 1.25, 1.25 / 21.0};
    // Shunt segments selected by the current channels' input byte 0x10, 0x32, 0x54.
    static constexpr std::array<double, 3> kShuntOhms{0.005, 0.2, 100.0 / 3.0};
    static constexpr double kReferenceVolts = 5.0;

    AdcFrontEnd(const HardwareConfig& config, ProtocolTrace& trace);

    // Registers 0x1F..0x21, 0x24..0x2F, 0x60 and 0x63. False for any other register.
    bool Write(int64_t n, uint8_t reg, uint8_t value);

    // Read side: sample counts, the FIFO pop and the bytes of the row last popped.
    uint8_t SampleCount(std::size_t channel) const {
        if (((m_countMask >> channel) & 1) == 0)
            return 0;
        return static_cast<uint8_t>(std::min<std::size_t>(255, m_fifo.Size() / 2));
    }
    uint8_t PopRow(int64_t n);
    uint8_t RowByte(std::size_t channel, std::size_t byteIndex) const {
        return static_cast<uint8_t>(m_rowCodes[channel] >> (8 * byteIndex));
    }
    // Every channel's 24-bit code of that row (in the low three bytes, as its bytes answer it).
    const std::array<uint32_t, kChannels>& RowCodes() const { return m_rowCodes; }
    // Bits 2..4 of register 151: links of channels 0+1, 2 and 3.
    uint8_t LinkBits() const;

    // Acquires sample n from the circuit's state at that sample.
    void Sample(int64_t n, const CircuitOutputs& circuit);

    // The terminals the latched multiplexer puts on voltage channels 0 and 1.
    std::array<VoltageInputSelection, 2> VoltageInputs() const { return m_voltageInputs; }

    // Converter links that fail, bit c for channel c: they answer count 0 and zero bytes.
    void SetLinkFault(uint8_t channelMask) {
        m_linkFault = channelMask;
        UpdateRunMask();
    }
    // A zero of the current converters that drifted by `amps` after their last nulling: both
    // read that much more than flows through their shunt (fault.current_drift=A).
    void SetCurrentDrift(double amps) { m_currentDriftAmps = amps; }

    // Started (0x4F) and not stopped since: samples flow to whoever reads them.
    bool Started() const { return m_started; }
    std::size_t RowsWaiting() const { return m_fifo.Size(); }
    uint64_t DroppedRows() const { return m_fifo.Dropped(); }

private:
    struct Converter {
        std::array<uint8_t, 3> registers{};  // command, data high, data low as written
        bool configured = false;             // 0x50 with 0x0006 transferred
        bool filterSet = false;              // 0x53 with 0x00D0 transferred
        uint8_t gainExponent = 0;
        uint8_t inputByte = 0;
    };

    // What a channel converts, as its latched multiplexer and set-up registers have it: worked
    // out again only when one of them changes.
    struct InputPath {
        enum class Source : uint8_t { None, Terminals, Shunt };
        Source source = Source::None;
        std::size_t plus = 0;  // Terminals: the terminals read, plus minus minus
        std::size_t minus = 0;
        std::size_t segment = 0;  // Shunt: the segment of the channel's line
        double fullScale = 0.0;
        double offsetSpan = 0.0;
        uint64_t offsetKey = 0;
        double offsetCounts = 0.0;  // drawn for the key when the noise is realistic
    };

    void TransferSetup(int64_t n);
    // Works out the voltage inputs and every channel's path from the registers.
    void UpdatePaths();
    InputPath VoltagePath(std::size_t channel) const;
    InputPath CurrentPath(std::size_t channel) const;
    bool Runs(std::size_t channel) const;
    // Works out which channels convert, and which answer their sample count, bit c for channel c.
    void UpdateRunMask();
    // The codes the row last popped answers: zero for a faulted link.
    void SetRowCodes();
    // The voltage at the channel's input for the circuit's state.
    [[gnu::always_inline]] double Volts(std::size_t channel, const CircuitOutputs& circuit) const;
    // The channel's offset for the key of its range, in counts.
    double Offset(std::size_t channel, uint64_t offsetKey, double offsetSpan);

    ProtocolTrace& m_trace;
    uint64_t m_seed;
    NoiseProfile m_noise;
    std::array<double, kChannels> m_gainErrors;
    std::array<Converter, kChannels> m_converters{};
    std::array<VoltageInputSelection, 2> m_voltageInputs{};
    std::array<InputPath, kChannels> m_paths{};
    // Per channel, as the paths have them: full scale, the gain's factor 1 + error, and the
    // offset in counts (zero unless the noise is realistic).
    std::array<double, kChannels> m_fullScale{};
    std::array<double, kChannels> m_gainFactor{};
    std::array<double, kChannels> m_offsetCounts{};
    // Each channel's noise, drawn a block of samples ahead.
    GaussianRows m_noiseRows;
    // Each channel's offset, drawn anew only when its range key changes.
    struct OffsetDraw {
        uint64_t key = ~uint64_t{0};
        double counts = 0.0;
    };
    std::array<OffsetDraw, kChannels> m_offsets{};
    // Multiplexer registers as written, and as latched by 0x63.
    uint8_t m_gainWritten = 0;
    uint8_t m_pairAWritten = 0x04;
    uint8_t m_pairBWritten = 0x04;
    uint8_t m_gainLatched = 0;
    uint8_t m_pairALatched = 0x04;
    uint8_t m_pairBLatched = 0x04;
    uint8_t m_linkFault = 0;
    double m_currentDriftAmps = 0.0;
    bool m_started = false;
    // The channels that convert (Runs), and those that answer their sample count (linked and
    // set up), bit c for channel c.
    uint8_t m_runMask = 0;
    uint8_t m_countMask = 0;
    // Conversions in flight: a row leaves the converters two samples after it was taken. The
    // oldest is at m_pipelineHead.
    std::array<std::array<int32_t, kChannels>, 2> m_pipeline{};
    std::size_t m_pipelineFill = 0;
    std::size_t m_pipelineHead = 0;
    uint32_t m_nextSequence = 0;
    SampleFifo m_fifo;
    SampleFifo::Row m_current{};
    std::array<uint32_t, kChannels> m_rowCodes{};
};

}  // namespace sim
