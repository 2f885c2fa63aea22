/*
 * Register writes build a frame byte by byte, and a run interprets the stored frame against the
 * nodes and gathers their answers into one reply buffer. Control 0x20 opens an empty frame, writes
 * to 0x31 append to it, and 0x06 closes, stores and runs it. A run replaces the previous reply, so
 * the positions read back refer to the latest one.
 */
#include "sim/src/nodebus/NodeBusModel.h"

#include <fmt/format.h>

namespace sim {

NodeBusModel::NodeBusModel(ProtocolTrace& trace) : m_trace(trace) {}

bool NodeBusModel::Write(int64_t n, uint8_t reg, uint8_t value) {
    if (reg == 0x31) {
        if (!m_collecting)
            m_trace.Add(n, fmt::format("node frame byte 0x{:02X} outside a frame", value));
        else if (m_frame.size() == kMaxFrame)
            m_trace.Add(n, "node frame longer than 512 bytes, byte dropped");
        else
            m_frame.push_back(value);
        return true;
    }
    if (reg != 0x30)
        return false;
    switch (value) {
        case 0x00:
            break;
        case 0x20:
            m_frame.clear();
            m_collecting = true;
            break;
        case 0x40:
            m_collecting = false;
            break;
        case 0x04:
            // Repeats the frame stored by the last 0x06; bytes collected since then play no part.
            Run(n);
            break;
        case 0x06:
            m_collecting = false;
            m_lastFrame = m_frame;
            Run(n);
            break;
        default:
            m_trace.Add(n, fmt::format("node bus control 0x30 := 0x{:02X} ignored", value));
    }
    return true;
}

void NodeBusModel::Run(int64_t n) {
    m_reply.clear();
    const std::vector<uint8_t>& f = m_lastFrame;
    for (std::size_t i = 0; i < f.size();) {
        const uint8_t byte = f[i];
        // For example, 0xA9 has bit 7 set and means a write to node 1, register 9.
        const std::size_t address = (byte >> 5) & 3;
        const std::size_t reg = byte & 0x1F;
        const TempNode& node = m_nodes[address];
        if ((byte & 0x80) == 0) {
            ++i;
            if (reg > 25 && reg != 0x1F) {
                m_trace.Add(n, fmt::format("node bus byte 0x{:02X} reads no register", byte));
                continue;
            }
            // An absent node still contributes four zero bytes, so the answers behind it keep
            // their positions in the reply.
            std::array<uint8_t, 4> answer{};
            if (node.Plugged())
                answer = reg == 0x1F ? node.PollAnswer() : node.ReadRegister(reg);
            m_reply.insert(m_reply.end(), answer.begin(), answer.end());
            continue;
        }
        // A sequence start or a register write: the command byte and four data bytes.
        if (i + 5 > f.size()) {
            m_trace.Add(n, fmt::format("node bus byte 0x{:02X} lacks its four data bytes", byte));
            // The bytes left belong to the cut command and must not be taken for new ones; answers
            // gathered so far stay.
            break;
        }
        const uint32_t data = (uint32_t{f[i + 1]} << 24) | (uint32_t{f[i + 2]} << 16) |
                              (uint32_t{f[i + 3]} << 8) | f[i + 4];
        i += 5;
        if (reg == 0x1F || !node.Plugged())
            continue;  // a sequence start needs no answer; an absent node hears nothing
        if (!m_nodes[address].WriteRegister(reg, data))
            m_trace.Add(n, fmt::format("node {} register {} is not writable", address, reg));
    }
}

uint8_t NodeBusModel::ReplyByte(std::size_t position) const {
    return position < m_reply.size() ? m_reply[position] : 0;
}

}  // namespace sim
