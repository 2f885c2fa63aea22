#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class VirtualClock;
}

namespace ui {

class WindowSystem;

// Tells when the UI has nothing left to do: its queues are empty, no damage waits, no timer is
// due at the current time (the UI thread waits on the clock), every virtual-clock thread waits
// for later, and every extra check (a remote executor with nothing queued...) agrees. A modal
// dialog waiting for the user counts as idle. Any thread but the UI thread.
class Idle {
public:
    Idle(WindowSystem& system, plat::VirtualClock* clock) : m_system(system), m_clock(clock) {}

    // `name` says what was busy when waiting for idle fails.
    void AddCheck(std::string name, std::function<bool()> isIdle);

    bool HasChecks() const { return !m_checks.empty(); }
    // One look; fills `busy` with what is not idle.
    bool IsIdle(std::string* busy = nullptr) const;
    // Waits (real time) for idle; on failure gives what stayed busy, naming the running
    // handlers.
    std::optional<std::string> Wait(std::chrono::milliseconds limit) const;

private:
    struct Check {
        std::string name;
        std::function<bool()> isIdle;
    };

    WindowSystem& m_system;
    plat::VirtualClock* m_clock;
    std::vector<Check> m_checks;
};

}  // namespace ui
