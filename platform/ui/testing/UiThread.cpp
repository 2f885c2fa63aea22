/*
 * Runs a window system on its own thread and tears it down there too. The constructor returns only
 * once the system exists, so Run and Make can use it at once. The destructor asks the loop to
 * quit, then joins.
 */
#include "platform/ui/testing/UiThread.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/base/Clock.h"

namespace ui {

UiThread::UiThread(Screen& screen, WindowSystem::Options options) {
    std::mutex mutex;
    std::condition_variable ready;
    bool started = false;
    m_thread = std::thread([this, &mutex, &ready, &started, screen = &screen, options] {
        plat::ClockThread declared("ui");
        m_system = std::make_unique<WindowSystem>(*screen, options);
        {
            std::lock_guard lock(mutex);
            started = true;
            // Notified with the mutex held: both are locals of the constructor, which cannot
            // return before the lock is released.
            ready.notify_all();
        }
        m_system->Run();
        // After Quit no loop runs any more, so no dialog is destroyed under its own loop.
        while (!m_kept.empty()) {
            m_kept.pop_back();
        }
        // Under this lock the destructor finds either a live system or null.
        std::lock_guard lock(m_systemMutex);
        m_system.reset();
    });
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return started; });
}

UiThread::~UiThread() {
    {
        std::lock_guard lock(m_systemMutex);
        if (m_system != nullptr) {
            m_system->Quit(0);
        }
    }
    m_thread.join();
}

void UiThread::Run(const std::function<void()>& fn) {
    if (m_system->Invoke(fn) != InvokeResult::Ran) {
        std::fprintf(stderr, "UiThread: the UI thread has stopped; nothing runs on it\n");
        std::abort();
    }
}

}  // namespace ui
