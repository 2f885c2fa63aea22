/*
 * Refills the block of 16 rows that At reads, starting at the requested index.
 */
#include "sim/src/util/GaussianRows.h"

#include "sim/src/util/CounterRng.h"

namespace sim {

void GaussianRows::Draw(uint64_t first) {
    CounterRng::KeyedGaussianRows(m_keys, first, kBlockRows, m_rows.data());
    m_first = first;
    m_rowsDrawn = kBlockRows;
}

}  // namespace sim
