/*
 * Counts each entry added, hands its text to the optional sink and keeps the newest ones.
 */
#include "sim/src/util/ProtocolTrace.h"

#include <utility>

namespace sim {

ProtocolTrace::ProtocolTrace(std::function<void(std::string_view)> sink)
    : m_sink(std::move(sink)) {}

void ProtocolTrace::Add(int64_t sampleIndex, std::string text) {
    ++m_count;
    if (m_sink)
        m_sink(text);
    if (m_entries.size() == kKeptEntries)
        m_entries.pop_front();
    // Moved last, since the sink above still reads the text.
    m_entries.push_back({sampleIndex, std::move(text)});
}

std::vector<ProtocolTrace::Entry> ProtocolTrace::Entries() const {
    return {m_entries.begin(), m_entries.end()};
}

}  // namespace sim
