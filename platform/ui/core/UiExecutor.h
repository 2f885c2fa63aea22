#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace ui {

class MessageQueue;

enum class InvokeResult { Ran, NotRun };

// Runs functions on the UI thread for other threads (the remote server's commands). A small
// copyable handle that shares the UI queue, so it stays safe to call after the window system has
// shut down: it then answers NotRun.
class UiExecutor {
public:
    UiExecutor(std::shared_ptr<MessageQueue> queue, std::thread::id uiThread)
        : m_queue(std::move(queue)), m_uiThread(uiThread) {}

    // Queues fn behind the posted messages; false when the queue is closed.
    bool PostTask(std::function<void()> fn) const;
    // Runs fn on the UI thread and waits for it: at once when called there, otherwise by
    // whichever loop runs, nested modal loops included. NotRun when the queue closes first.
    [[nodiscard]] InvokeResult Invoke(std::function<void()> fn) const;
    // Whether posted messages wait in the UI queue (tasks not counted).
    [[nodiscard]] bool HasPosted() const;

private:
    std::shared_ptr<MessageQueue> m_queue;
    std::thread::id m_uiThread;
};

}  // namespace ui
