#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// What the simulated board refused or found odd in the program's traffic: unknown registers,
// values outside their meaning, over-long frames. Kept for tests and forwarded to the log.
class ProtocolTrace {
public:
    struct Entry {
        int64_t sampleIndex = 0;
        std::string text;
    };
    static constexpr std::size_t kKeptEntries = 256;

    explicit ProtocolTrace(std::function<void(std::string_view)> sink = {});

    void Add(int64_t sampleIndex, std::string text);
    // Every entry since construction, also those no longer kept.
    std::size_t Count() const { return m_count; }
    std::vector<Entry> Entries() const;

private:
    std::function<void(std::string_view)> m_sink;
    std::deque<Entry> m_entries;
    std::size_t m_count = 0;
};

}  // namespace sim
