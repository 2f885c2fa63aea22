/*
 * Keeps the written relay states apart from the forced ones; each accepted change ends in Refresh,
 * which merges the two and raises the version only when the relays or the range bit come out
 * different.
 */
#include "sim/src/board/SwitchBoardModel.h"

namespace sim {

bool SwitchBoardModel::Write(uint8_t reg, uint8_t value) {
    if (reg >= 0x1A && reg <= 0x1E) {
        // Register 0x1C gives shift 16, so its lowest bit is relay 16.
        const unsigned shift = 8u * (reg - 0x1Au);
        m_written = (m_written & ~(uint64_t{0xFF} << shift)) | (uint64_t{value} << shift);
    } else if (reg == 0x62) {
        m_control = value;
    } else {
        return false;
    }
    Refresh();
    return true;
}

void SwitchBoardModel::SetStuckRelay(int relay, std::optional<bool> closed) {
    if (relay < 0 || relay >= 40)
        return;
    const uint64_t bit = uint64_t{1} << relay;
    if (closed) {
        m_stuckMask |= bit;
        m_stuckClosed = *closed ? (m_stuckClosed | bit) : (m_stuckClosed & ~bit);
    } else {
        m_stuckMask &= ~bit;
        m_stuckClosed &= ~bit;
    }
    Refresh();
}

void SwitchBoardModel::Refresh() {
    // m_stuckClosed holds only bits also in m_stuckMask; a freed relay returns to its last written
    // state.
    const uint64_t effective = (m_written & ~m_stuckMask) | m_stuckClosed;
    if (effective != m_effective || RangeBit() != m_effectiveRange)
        ++m_version;
    m_effective = effective;
    m_effectiveRange = RangeBit();
}

}  // namespace sim
