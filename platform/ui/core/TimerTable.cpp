/*
 * Keeps the running timers in an unsorted vector and searches it for the earliest one on demand.
 * NextDueMs tells how long a loop may sleep; TakeDue then hands out one timer per call, so a
 * caller repeats it until it gives nothing.
 */
#include "platform/ui/core/TimerTable.h"

#include <algorithm>

namespace ui {

void TimerTable::Set(WindowId window, uintptr_t id, int64_t periodMs, int64_t nowMs) {
    // Erasing first keeps each window and id pair unique; a restarted timer also gets a new order
    // number and goes behind its equals.
    Kill(window, id);
    const int64_t period = std::max<int64_t>(periodMs, 1);
    m_timers.push_back({window, id, period, nowMs + period, m_nextOrder++});
}

bool TimerTable::Kill(WindowId window, uintptr_t id) {
    const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                 [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == m_timers.end()) {
        return false;
    }
    m_timers.erase(it);
    return true;
}

void TimerTable::KillAll(WindowId window) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window; });
}

std::vector<TimerTable::Timer>::const_iterator TimerTable::First() const {
    return std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
        return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
    });
}

std::optional<int64_t> TimerTable::NextDueMs() const {
    if (m_timers.empty()) {
        return std::nullopt;
    }
    return First()->dueMs;
}

std::optional<TimerTable::Timer> TimerTable::TakeDue(int64_t nowMs) {
    if (m_timers.empty()) {
        return std::nullopt;
    }
    // First gives a const iterator; the offset turns it into a writable one.
    const auto first = m_timers.begin() + (First() - m_timers.cbegin());
    if (first->dueMs > nowMs) {
        return std::nullopt;
    }
    const Timer fired = *first;
    const int64_t missed = (nowMs - first->dueMs) / first->periodMs;
    // Due at 1000 with period 100 and taken at 1250, missed is 2 and the next due time 1300.
    first->dueMs += (missed + 1) * first->periodMs;
    return fired;
}

}  // namespace ui
