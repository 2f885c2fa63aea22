#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "sim/src/circuit/DenseLu.h"

namespace sim {

// Factorisations by circuit configuration (topology version, segment states, core segments),
// least recently used first out. Switching back to a configuration seen before (a relay that
// returns, a channel that leaves constant current and comes back) costs no refactorisation.
class FactorCache {
public:
    using Key = std::vector<uint64_t>;

    explicit FactorCache(size_t capacity = 32) : m_capacity(capacity) {}

    // The cached factorisation of the key, made the most recent; nullptr when absent.
    const DenseLu* Find(const Key& key);
    // A slot for the key's factorisation, evicting the least recently used when full.
    DenseLu& Insert(const Key& key);
    void Erase(const Key& key);

    size_t Size() const { return m_entries.size(); }
    uint64_t Hits() const { return m_hits; }
    uint64_t Misses() const { return m_misses; }

private:
    struct Entry {
        Key key;
        DenseLu lu;
    };

    size_t m_capacity;
    std::list<Entry> m_entries;
    uint64_t m_hits = 0;
    uint64_t m_misses = 0;
};

}  // namespace sim
