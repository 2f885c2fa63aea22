/*
 * Decides whether the UI has come to rest by asking the window system first, then the virtual
 * clock when there is one, then the added checks, and stopping at the first that is not idle. Wait
 * repeats that look with growing pauses until it succeeds or the real-time limit passes.
 */
#include "platform/ui/testing/Idle.h"

#include <algorithm>
#include <thread>

#include "platform/base/VirtualClock.h"
#include "platform/ui/core/WindowSystem.h"

namespace ui {

void Idle::AddCheck(std::string name, std::function<bool()> isIdle) {
    m_checks.push_back({std::move(name), std::move(isIdle)});
}

bool Idle::IsIdle(std::string* busy) const {
    const auto say = [&](const std::string& what) {
        if (busy != nullptr) {
            *busy = what;
        }
        return false;
    };
    // Read before everything else, so that a wake-up during the checks shows as a changed value at
    // the end.
    const uint64_t activity = m_system.Activity();
    if (!m_system.IsWaitingIdle()) {
        const std::string handlers = m_system.DescribeBusy();
        return say(handlers.empty() ? "the UI thread has work queued"
                                    : "the UI thread is busy in " + handlers);
    }
    if (m_clock != nullptr) {
        if (!m_clock->IsSettled()) {
            return say("threads on the virtual clock have not settled");
        }
        // A wake time equal to now counts as due: that sleeper still has work to do without the
        // clock moving.
        if (const auto next = m_clock->NextWakeNs(); next && *next <= m_clock->MonotonicNs()) {
            return say("a virtual-clock sleeper is due now");
        }
    }
    for (const Check& check : m_checks) {
        if (!check.isIdle()) {
            return say(check.name + " is busy");
        }
    }
    // Nothing woke the UI thread while we looked.
    if (!m_system.IsWaitingIdle() || m_system.Activity() != activity) {
        return say("the UI thread woke up");
    }
    return true;
}

std::optional<std::string> Idle::Wait(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::chrono::microseconds pause{50};
    std::string busy;
    for (;;) {
        if (IsIdle(&busy)) {
            return std::nullopt;
        }
        // Tested after a look, so a limit of zero still gets one, and `busy` holds the latest
        // reason.
        if (std::chrono::steady_clock::now() >= end) {
            return busy;
        }
        std::this_thread::sleep_for(pause);
        // The pauses run 50, 100, 200, 400, 800, 1600 and then 2000 microseconds.
        pause = std::min(pause * 2, std::chrono::microseconds{2000});
    }
}

}  // namespace ui
