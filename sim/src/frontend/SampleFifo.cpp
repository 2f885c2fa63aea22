#include "sim/src/frontend/SampleFifo.h"

namespace sim {

void SampleFifo::Push(const Row& row) {
    if (m_size == kCapacity) {
        ++m_dropped;
        return;
    }
    m_rows[(m_head + m_size) % kCapacity] = row;
    ++m_size;
}

bool SampleFifo::Pop(Row& row) {
    if (m_size == 0)
        return false;
    row = m_rows[m_head];
    m_head = (m_head + 1) % kCapacity;
    --m_size;
    return true;
}

}  // namespace sim
