#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/src/nodebus/TempNode.h"
#include "sim/src/util/ProtocolTrace.h"

namespace sim {

// The node bus master on the board: collects a frame through registers 0x30/0x31, runs it on
// the bus and keeps the reply bytes for positional reads of register 0xC5.
class NodeBusModel {
public:
    static constexpr std::size_t kNodes = 4;
    static constexpr std::size_t kMaxFrame = 512;

    explicit NodeBusModel(ProtocolTrace& trace);

    // Registers 0x30 and 0x31; false for any other.
    bool Write(int64_t n, uint8_t reg, uint8_t value);
    // Reply byte `position` of the last frame run; 0 beyond its end.
    uint8_t ReplyByte(std::size_t position) const;

    TempNode& Node(std::size_t n) { return m_nodes[n]; }
    const std::vector<uint8_t>& LastFrame() const { return m_lastFrame; }

private:
    void Run(int64_t n);

    ProtocolTrace& m_trace;
    std::array<TempNode, kNodes> m_nodes{TempNode{0}, TempNode{1}, TempNode{2}, TempNode{3}};
    bool m_collecting = false;
    std::vector<uint8_t> m_frame;
    std::vector<uint8_t> m_lastFrame;
    std::vector<uint8_t> m_reply;
};

}  // namespace sim
