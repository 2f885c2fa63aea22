#pragma once

#include <atomic>

namespace plat {

// Installs one process-wide object of type T (the clock, the data root, the host services...)
// for the lifetime of the scope: the composition root installs the program's, a test its own.
// Scopes nest and restore the previous object; installing is not safe against another thread
// installing at the same time, reading is safe from any thread.
template <class T>
class InstalledScope {
public:
    explicit InstalledScope(T& object)
        : m_previous(Slot().exchange(&object, std::memory_order_acq_rel)) {}
    ~InstalledScope() { Slot().store(m_previous, std::memory_order_release); }
    InstalledScope(const InstalledScope&) = delete;
    InstalledScope& operator=(const InstalledScope&) = delete;

    // The installed object, or null when no scope is open.
    static T* Current() { return Slot().load(std::memory_order_acquire); }

private:
    static std::atomic<T*>& Slot() {
        static std::atomic<T*> slot{nullptr};
        return slot;
    }

    T* m_previous;
};

}  // namespace plat
