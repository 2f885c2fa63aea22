#pragma once

#include <cstdint>
#include <optional>

namespace sim {

// The relay board's register image: 40 relays in registers 0x1A..0x1E, the control bits and the
// range bit in 0x62. Every change of what the relays actually do raises the topology version.
class SwitchBoardModel {
public:
    // Registers 0x1A..0x1E and 0x62; false for any other.
    bool Write(uint8_t reg, uint8_t value);

    // Bit r = relay r closed, after stuck relays.
    uint64_t RelayImage() const { return m_effective; }
    bool RangeBit() const { return (m_control & 0x10) != 0; }
    uint8_t ControlBits() const { return m_control & 0x07; }
    uint64_t TopologyVersion() const { return m_version; }

    // A relay that ignores writes and stays open or closed; nullopt frees it again.
    void SetStuckRelay(int relay, std::optional<bool> closed);

private:
    void Refresh();

    uint64_t m_written = 0;
    uint64_t m_stuckMask = 0;
    uint64_t m_stuckClosed = 0;
    uint64_t m_effective = 0;
    uint8_t m_control = 0;
    bool m_effectiveRange = false;
    uint64_t m_version = 0;
};

}  // namespace sim
