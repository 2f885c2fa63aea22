#include "platform/ui/core/MessageQueue.h"

#include <utility>

#include "platform/ui/base/MessageIds.h"

namespace ui {

bool MessageQueue::Post(const Message& message) {
    return PostAll({&message, 1});
}

bool MessageQueue::PostAll(std::span<const Message> messages) {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return false;
        }
        for (const Message& message : messages) {
            m_posted.push_back({message, {}});
        }
        NotifyLocked();
    }
    return true;
}

bool MessageQueue::PostTask(Task task) {
    // A refused task is destroyed outside the lock: its captures may do work when they go.
    Task refused;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            refused = std::move(task);
        } else {
            m_posted.push_back({Message{{}, msg::kTask, 0, 0}, std::move(task)});
            NotifyLocked();
        }
    }
    return !refused;
}

bool MessageQueue::PostInput(const InputEvent& event) {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return false;
        }
        m_input.push_back(event);
        NotifyLocked();
    }
    return true;
}

void MessageQueue::NotifyLocked() {
    // Under the lock: once the lock is released, what was posted may end the user-interface
    // thread, and with it the queue (a task that ends the program).
    m_cv.notify_all();
}

std::optional<MessageQueue::Posted> MessageQueue::TakePosted() {
    std::lock_guard lock(m_mutex);
    if (m_posted.empty()) {
        return std::nullopt;
    }
    Posted front = std::move(m_posted.front());
    m_posted.pop_front();
    return front;
}

std::optional<InputEvent> MessageQueue::TakeInput() {
    std::lock_guard lock(m_mutex);
    if (m_input.empty()) {
        return std::nullopt;
    }
    const InputEvent front = m_input.front();
    m_input.pop_front();
    return front;
}

bool MessageQueue::HasPosted() const {
    std::lock_guard lock(m_mutex);
    return !m_posted.empty();
}

bool MessageQueue::HasInput() const {
    std::lock_guard lock(m_mutex);
    return !m_input.empty();
}

bool MessageQueue::ReadyLocked() const {
    return m_wakeRequested || !m_posted.empty() || !m_input.empty();
}

void MessageQueue::Wait(plat::Clock& clock, int64_t deadlineNs) {
    std::unique_lock lock(m_mutex);
    if (!ReadyLocked()) {
        m_waiting = true;
        m_waitClock = &clock;
        m_waitDeadlineNs = deadlineNs;
        // The virtual clock calls ready() under our mutex to see whether we have work, so it
        // reads only what the mutex guards.
        clock.WaitUntil(lock, m_cv, deadlineNs, [this] { return ReadyLocked(); });
        m_waiting = false;
    }
    m_wakeRequested = false;
    ++m_activity;
}

void MessageQueue::Wake() {
    {
        std::lock_guard lock(m_mutex);
        m_wakeRequested = true;
        NotifyLocked();
    }
}

void MessageQueue::Close() {
    std::deque<Posted> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        dropped.swap(m_posted);
        m_input.clear();
        m_wakeRequested = true;
        NotifyLocked();
    }
}

bool MessageQueue::IsClosed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

bool MessageQueue::IsWaiting() const {
    std::lock_guard lock(m_mutex);
    // Between a wake-up and the UI thread taking the mutex back it still looks asleep; what
    // woke it (a post, or its deadline) tells the truth meanwhile.
    return m_waiting && !ReadyLocked() && m_waitClock->MonotonicNs() < m_waitDeadlineNs;
}

uint64_t MessageQueue::Activity() const {
    std::lock_guard lock(m_mutex);
    return m_activity;
}

}  // namespace ui
