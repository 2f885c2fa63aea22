/*
 * A ring buffer over a fixed array, where head plus size locates the next free slot.
 */
#include "sim/src/frontend/SampleFifo.h"

namespace sim {

void SampleFifo::Push(uint32_t sequence, const std::array<int32_t, 4>& codes) {
    if (m_size == kCapacity) {
        ++m_dropped;
        return;
    }
    std::size_t at = m_head + m_size;
    // Head 500 with 20 rows gives 520, which wraps to slot 10.
    if (at >= kCapacity)
        at -= kCapacity;
    m_rows[at] = {sequence, codes};
    ++m_size;
}

bool SampleFifo::Pop(Row& row) {
    if (m_size == 0)
        return false;
    row = m_rows[m_head];
    if (++m_head == kCapacity)
        m_head = 0;
    --m_size;
    return true;
}

}  // namespace sim
