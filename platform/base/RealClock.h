#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/base/Clock.h"

namespace plat {

// The host's time, optionally sped up or slowed down (--time-scale). Everything the program
// sees moves at the scaled rate: ticks, sleeps, waits and the wall clock alike, so a run at
// scale 10 looks to the program exactly like a run ten times as long.
class RealClock final : public Clock {
public:
    struct Options {
        // Virtual seconds per real second. The option parser range-checks it; anything that
        // is not a positive finite number runs at real speed.
        double scale = 1.0;
        // Tick32() at construction, so that tests can start just below the wrap.
        uint32_t firstTick = 0;
    };

    RealClock();
    explicit RealClock(Options options);

    uint32_t Tick32() const override;
    int64_t MonotonicNs() const override;
    void SleepUntilNs(int64_t deadlineNs) override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   int64_t deadlineNs, const std::function<bool()>& ready) override;
    int64_t WallNs() const override;

    double Scale() const { return m_scale; }

private:
    int64_t ScaledNs(int64_t realNs) const;
    // The earliest steady-clock instant at which MonotonicNs() reaches the deadline.
    std::chrono::steady_clock::time_point RealDeadline(int64_t deadlineNs) const;

    double m_scale = 1.0;
    uint32_t m_firstTick = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    int64_t m_wallStartNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
};

}  // namespace plat
