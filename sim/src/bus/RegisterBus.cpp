#include "sim/src/bus/RegisterBus.h"

#include <fmt/format.h>

namespace sim {
namespace {

// How the registers that the program reads with every converter row are answered, without the
// call: a byte of the row last popped, or a channel's sample count.
struct RowRead {
    enum Kind : uint8_t { Other, Byte, Count };
    Kind kind = Other;
    uint8_t channel = 0;
    uint8_t byte = 0;
};

constexpr std::array<RowRead, 256> MakeRowReads() {
    std::array<RowRead, 256> reads{};
    // Least significant byte's register and count register of channels 0..3.
    constexpr std::array<uint8_t, 4> kLowByte{138, 134, 142, 146};
    constexpr std::array<uint8_t, 4> kCount{137, 133, 141, 145};
    for (uint8_t c = 0; c < 4; ++c) {
        for (uint8_t b = 0; b < 3; ++b)
            reads[kLowByte[c] + b] = {RowRead::Byte, c, b};
        reads[kCount[c]] = {RowRead::Count, c, 0};
    }
    return reads;
}

constexpr std::array<RowRead, 256> kRowReads = MakeRowReads();

}  // namespace

RegisterBus::RegisterBus(ProtocolTrace& trace, const Models& models, int revision)
    : m_trace(trace),
      m_models(models),
      m_moduleTable(models.supply, models.safetyBoard),
      m_revision(static_cast<uint8_t>(revision & 0x1F)) {}

void RegisterBus::Write(int64_t n, std::span<uint16_t> words) {
    for (const uint16_t word : words) {
        const auto reg = static_cast<uint8_t>(word & 0xFF);
        const auto value = static_cast<uint8_t>(word >> 8);
        m_shadow[reg] = value;
        const bool known =
            m_models.frontEnd.Write(n, reg, value) || m_models.supply.Write(n, reg, value) ||
            m_models.switchBoard.Write(reg, value) || m_models.safetyBoard.Write(n, reg, value) ||
            m_models.nodeBus.Write(n, reg, value);
        if (!known)
            m_trace.Add(n,
                        fmt::format("write of unknown register 0x{:02X} := 0x{:02X}", reg, value));
    }
    m_models.supply.EndTransfer();
}

void RegisterBus::Read(int64_t n, std::span<uint16_t> words) {
    ReadCursor cursor;
    const AdcFrontEnd& adc = m_models.frontEnd;
    for (uint16_t& word : words) {
        const auto reg = static_cast<uint8_t>(word & 0xFF);
        const RowRead read = kRowReads[reg];
        uint8_t value = 0;
        if (read.kind == RowRead::Byte)
            value = adc.RowByte(read.channel, read.byte);
        else if (read.kind == RowRead::Count)
            value = adc.SampleCount(read.channel);
        else
            value = Answer(n, reg, cursor);
        word = static_cast<uint16_t>(reg | (value << 8));
    }
}

// Everything but the rows' bytes and the sample counts (kRowReads).
uint8_t RegisterBus::Answer(int64_t n, uint8_t reg, ReadCursor& cursor) {
    AdcFrontEnd& adc = m_models.frontEnd;
    SafetyBoardModel& board = m_models.safetyBoard;
    switch (reg) {
        case 149:
            return adc.PopRow(n);
        case 151:
            return static_cast<uint8_t>(0x03 | adc.LinkBits());
        case 152:
            return board.AlarmRegister();
        case 153:
            return board.StatusRegister();
        case 157:
            return static_cast<uint8_t>(board.EventCounter() & 0xFF);
        case 158:
            return static_cast<uint8_t>(board.EventCounter() >> 8);
        case 159:
            return static_cast<uint8_t>(0xA0 | m_revision);
        case 128:
        case 130:
        case 131:
        case 132: {
            const std::size_t position = cursor.moduleTable++;
            if (ModuleTable::RegisterAt(position) != reg || position >= ModuleTable::kWords)
                m_trace.Add(n,
                            fmt::format("module table word {} read as register {}", position, reg));
            return m_moduleTable.ValueAt(position);
        }
        case 0xC5:
            return m_models.nodeBus.ReplyByte(cursor.nodeReply++);
        default:
            return 0;
    }
}

}  // namespace sim
