/*
 * Keeps factorisations in a list ordered by use, most recent first; list nodes move without
 * copying, so a hit leaves pointers to the entries valid.
 */
#include "sim/src/circuit/FactorCache.h"

#include <algorithm>

namespace sim {

const DenseLu* FactorCache::Find(const Key& key) {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry& entry) { return entry.key == key; });
    if (it == m_entries.end()) {
        ++m_misses;
        return nullptr;
    }
    ++m_hits;
    m_entries.splice(m_entries.begin(), m_entries, it);
    return &m_entries.front().lu;
}

// Expects a key that Find has just missed, since duplicates are not looked for. The slot comes
// back unfactored.
DenseLu& FactorCache::Insert(const Key& key) {
    if (m_entries.size() >= m_capacity) {
        m_entries.pop_back();
    }
    m_entries.push_front(Entry{key, DenseLu{}});
    return m_entries.front().lu;
}

void FactorCache::Erase(const Key& key) {
    m_entries.remove_if([&](const Entry& entry) { return entry.key == key; });
}

}  // namespace sim
