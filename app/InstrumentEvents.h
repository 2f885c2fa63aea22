#pragma once

#include <cstdint>
#include <mutex>

#include "instrument/InstrEvent.h"

namespace ui {
class WindowSystem;
}

namespace app {

// The window message each of the instrument's events becomes.
[[nodiscard]] uint32_t WindowMessageOf(InstrEvent event);

// Takes the instrument's events on whatever thread raises them and posts each, as its window
// message, to every top-level window of the window system attached (the core's own events only to
// those that have a handler for them). Events without a window
// system (before the user-interface thread has built it, after it has gone) are dropped.
class InstrumentEvents {
public:
    InstrumentEvents() = default;
    InstrumentEvents(const InstrumentEvents&) = delete;
    InstrumentEvents& operator=(const InstrumentEvents&) = delete;

    // The sink to give the instrument; valid while this object lives.
    [[nodiscard]] InstrEventSink Sink() {
        return [this](InstrEvent event) { Post(event); };
    }
    void Post(InstrEvent event);

    // The user-interface thread attaches its window system once it exists and detaches it
    // before it goes; a detach waits for a post under way.
    void Attach(ui::WindowSystem& system);
    void Detach();

private:
    std::mutex m_mutex;
    ui::WindowSystem* m_pSystem = nullptr;
};

}  // namespace app
