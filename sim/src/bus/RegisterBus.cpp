#include "sim/src/bus/RegisterBus.h"

#include <fmt/format.h>

#include <cstring>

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

// The words of the row the program reads with every sample: the pop, channel 0's sample count,
// then the three bytes of channels 0..3 in turn, least significant first.
constexpr std::array<uint8_t, 14> kRowWords{149, 137, 138, 139, 140, 134, 135,
                                            136, 142, 143, 144, 146, 147, 148};
constexpr std::size_t kRowBytesAt = 2;

// The row's words as the program sends them, each with a zero high byte.
constexpr std::array<uint16_t, kRowWords.size()> kRowRequest = [] {
    std::array<uint16_t, kRowWords.size()> words{};
    for (std::size_t k = 0; k < kRowWords.size(); ++k)
        words[k] = kRowWords[k];
    return words;
}();

bool IsRowRead(const uint16_t* words) {
    if (std::memcmp(words, kRowRequest.data(), sizeof kRowRequest) == 0)
        return true;
    bool row = true;
    for (std::size_t k = 0; k < kRowWords.size(); ++k)
        row &= static_cast<uint8_t>(words[k] & 0xFF) == kRowWords[k];
    return row;
}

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
    AdcFrontEnd& adc = m_models.frontEnd;
    const std::size_t count = words.size();
    std::size_t i = 0;
    while (i < count) {
        uint16_t& word = words[i];
        const auto reg = static_cast<uint8_t>(word & 0xFF);
        // A whole row in the program's order is answered in one go, word by word as the
        // registers one by one would.
        if (reg == kRowWords[0] && count - i >= kRowWords.size() && IsRowRead(&word)) {
            uint16_t* row = &word;
            row[0] = static_cast<uint16_t>(reg | (adc.PopRow(n) << 8));
            row[1] = static_cast<uint16_t>(kRowWords[1] | (adc.SampleCount(0) << 8));
            const std::array<uint32_t, AdcFrontEnd::kChannels>& codes = adc.RowCodes();
            // Each byte of a code into the high byte of its word.
#pragma GCC unroll 4
            for (std::size_t c = 0; c < AdcFrontEnd::kChannels; ++c) {
                const uint32_t code = codes[c];
                uint16_t* at = row + kRowBytesAt + 3 * c;
                const uint8_t* regs = kRowWords.data() + kRowBytesAt + 3 * c;
                at[0] = static_cast<uint16_t>(regs[0] | ((code & 0xFFu) << 8));
                at[1] = static_cast<uint16_t>(regs[1] | (code & 0xFF00u));
                at[2] = static_cast<uint16_t>(regs[2] | ((code >> 8) & 0xFF00u));
            }
            i += kRowWords.size();
            continue;
        }
        const RowRead read = kRowReads[reg];
        uint8_t value = 0;
        if (read.kind == RowRead::Byte)
            value = adc.RowByte(read.channel, read.byte);
        else if (read.kind == RowRead::Count)
            value = adc.SampleCount(read.channel);
        else
            value = Answer(n, reg, cursor);
        word = static_cast<uint16_t>(reg | (value << 8));
        ++i;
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
