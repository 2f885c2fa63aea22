#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

#include "platform/base/Clock.h"
#include "platform/ui/base/Input.h"
#include "platform/ui/base/Message.h"

namespace ui {

// The UI thread's two queues: posted messages and tasks in one FIFO, input events in another.
// Any thread may add; only the UI thread takes and waits. Waiting goes through the platform
// clock, so on the virtual clock the UI thread counts as idle exactly while it waits here.
class MessageQueue {
public:
    using Task = std::function<void()>;

    // A posted message, or a task (then message.id is msg::kTask).
    struct Posted {
        Message message;
        Task task;
    };

    // False, and nothing queued, once the queue is closed.
    bool Post(const Message& message);
    // Several messages as one step, so no other post falls between them.
    bool PostAll(std::span<const Message> messages);
    bool PostTask(Task task);
    bool PostInput(const InputEvent& event);

    std::optional<Posted> TakePosted();
    std::optional<InputEvent> TakeInput();
    bool HasPosted() const;
    bool HasInput() const;

    // Blocks on `clock` until something is queued, Wake() is called or the clock reaches the
    // deadline (Clock::kNoDeadlineNs for none). Returns at once if a wake is pending.
    void Wait(plat::Clock& clock, int64_t deadlineNs);
    // Ends the current or next Wait without queueing anything.
    void Wake();

    // Drops everything queued (tasks destroyed unrun) and refuses later posts.
    void Close();
    bool IsClosed() const;

    // True while the UI thread waits with nothing queued and its deadline ahead; Activity() counts
    // its wake-ups, so a reader can tell that it stayed idle between two looks.
    bool IsWaiting() const;
    uint64_t Activity() const;

private:
    bool ReadyLocked() const;
    void NotifyLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Posted> m_posted;
    std::deque<InputEvent> m_input;
    bool m_wakeRequested = false;
    bool m_closed = false;
    bool m_waiting = false;
    plat::Clock* m_waitClock = nullptr;
    int64_t m_waitDeadlineNs = 0;
    uint64_t m_activity = 0;
};

}  // namespace ui
