#include "app/InstrumentEvents.h"

#include "foundation/ui/WindowMessages.h"
#include "platform/ui/core/WindowSystem.h"

namespace app {

uint32_t WindowMessageOf(InstrEvent event) {
    switch (event) {
        case InstrEvent::CoreTick:
            return WM_CORE_TICK;
        case InstrEvent::CoreKeepAlive:
            return WM_CORE_KEEPALIVE;
        case InstrEvent::CoreSequenceStep:
            return WM_CORE_SEQ_STEP;
        case InstrEvent::BusyChanged:
            return WM_BUSY_CHANGED;
        case InstrEvent::UnsavedDataChanged:
            return WM_UNSAVED_DATA_CHANGED;
    }
    return 0;
}

void InstrumentEvents::Post(InstrEvent event) {
    const uint32_t message = WindowMessageOf(event);
    std::lock_guard lock(m_mutex);
    if (m_pSystem == nullptr || message == 0) {
        return;
    }
    // The hardware thread's own announcements (its tick twice a second among them) have no
    // receiver in the program's windows: they go only to a window that takes them, and so do
    // not wake the user-interface thread for nobody.
    switch (event) {
        case InstrEvent::CoreTick:
        case InstrEvent::CoreKeepAlive:
        case InstrEvent::CoreSequenceStep:
            m_pSystem->BroadcastToHandlers(message);
            return;
        case InstrEvent::BusyChanged:
        case InstrEvent::UnsavedDataChanged:
            m_pSystem->Broadcast(message);
            return;
    }
}

void InstrumentEvents::Attach(ui::WindowSystem& system) {
    std::lock_guard lock(m_mutex);
    m_pSystem = &system;
}

void InstrumentEvents::Detach() {
    std::lock_guard lock(m_mutex);
    m_pSystem = nullptr;
}

}  // namespace app
