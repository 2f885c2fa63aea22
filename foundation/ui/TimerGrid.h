#pragma once

#include <cstdint>

#include "platform/ui/core/Window.h"
#include "platform/ui/core/WindowSystem.h"

// The periodic timers the user-interface thread keeps while the program idles (the active
// application's poll, the start-up warning's check, the main dialog's timer, the instrument
// watch) fall due on one grid of the platform clock's milliseconds, so that the thread wakes
// once for all those due at the same moment instead of once for each. A timer on the grid
// runs at its period as any other, counted from the last line of the grid before it was set:
// its first tick comes at most one period after it is set and at least one grid step less.
inline constexpr uint32_t kTimerGridMs = 50;

// SetTimer on the grid; a period that is not a multiple of the grid starts from now.
inline void SetGridTimer(ui::Window& window, uintptr_t id, uint32_t periodMs) {
    if (!window.IsCreated()) {
        return;
    }
    if (periodMs == 0 || periodMs % kTimerGridMs != 0) {
        window.SetTimer(id, periodMs);
        return;
    }
    ui::WindowSystem& system = *window.System();
    const int64_t now = system.NowMs();
    const int64_t line = now - now % kTimerGridMs;
    system.Timers().Set(window.Id(), id, periodMs, line);
}
