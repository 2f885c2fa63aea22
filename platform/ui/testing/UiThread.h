#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/core/WindowSystem.h"

namespace ui {

class Screen;

// A UI thread for tests: it declares itself a clock thread, builds a WindowSystem on the screen
// and runs its outermost loop until the test ends. Windows that tests make with Make live on it
// and are destroyed on it, last made first, before the loop ends.
class UiThread {
public:
    explicit UiThread(Screen& screen, WindowSystem::Options options = {});
    ~UiThread();
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    WindowSystem& System() { return *m_system; }

    // Runs fn on the UI thread and waits for it.
    void Run(const std::function<void()>& fn);

    // Makes an object on the UI thread and keeps it until the end.
    template <class T, class... Args>
    T& Make(Args&&... args) {
        T* made = nullptr;
        Run([&] {
            auto object = std::make_unique<T>(std::forward<Args>(args)...);
            made = object.get();
            m_kept.push_back(Kept(object.release(), [](void* p) { delete static_cast<T*>(p); }));
        });
        return *made;
    }

private:
    using Kept = std::unique_ptr<void, void (*)(void*)>;

    std::mutex m_systemMutex;  // the system's end against the destructor's Quit
    std::unique_ptr<WindowSystem> m_system;
    std::vector<Kept> m_kept;
    std::thread m_thread;
};

}  // namespace ui
