#include "sim/src/bus/RegisterBus.h"

#include <fmt/format.h>

namespace sim {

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
    for (uint16_t& word : words) {
        const auto reg = static_cast<uint8_t>(word & 0xFF);
        word = static_cast<uint16_t>(reg | (Answer(n, reg, cursor) << 8));
    }
}

uint8_t RegisterBus::Answer(int64_t n, uint8_t reg, ReadCursor& cursor) {
    AdcFrontEnd& adc = m_models.frontEnd;
    SafetyBoardModel& board = m_models.safetyBoard;
    switch (reg) {
        case 137:
            return adc.SampleCount(0);
        case 133:
            return adc.SampleCount(1);
        case 141:
            return adc.SampleCount(2);
        case 145:
            return adc.SampleCount(3);
        case 149:
            return adc.PopRow(n);
        case 138:
        case 139:
        case 140:
            return adc.RowByte(0, reg - 138u);
        case 134:
        case 135:
        case 136:
            return adc.RowByte(1, reg - 134u);
        case 142:
        case 143:
        case 144:
            return adc.RowByte(2, reg - 142u);
        case 146:
        case 147:
        case 148:
            return adc.RowByte(3, reg - 146u);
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
