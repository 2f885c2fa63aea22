#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/base/WindowId.h"

namespace ui {

// The windows' timers on the platform clock's 64-bit milliseconds, which never wrap. Due timers
// come out in due order, equal ones in the order they were set. A fired timer is next due at
// the first boundary of its period after now: a late timer fires once, not once per missed
// period, and on the virtual clock, which stops at every boundary, it fires at each of them.
class TimerTable {
public:
    struct Timer {
        WindowId window;
        uintptr_t id = 0;
        int64_t periodMs = 0;
        int64_t dueMs = 0;
        uint64_t order = 0;
    };

    // Starts a timer, or restarts the window's timer with the same id. Periods below 1 ms run at
    // 1 ms.
    void Set(WindowId window, uintptr_t id, int64_t periodMs, int64_t nowMs);
    // False when the window had no such timer.
    bool Kill(WindowId window, uintptr_t id);
    void KillAll(WindowId window);

    std::optional<int64_t> NextDueMs() const;
    // The first timer due at nowMs, already rescheduled; nothing when none is due.
    std::optional<Timer> TakeDue(int64_t nowMs);
    size_t Count() const { return m_timers.size(); }

private:
    std::vector<Timer>::const_iterator First() const;

    std::vector<Timer> m_timers;
    uint64_t m_nextOrder = 0;
};

}  // namespace ui
