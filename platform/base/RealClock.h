#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/base/Clock.h"

namespace plat {

// The host's time, optionally sped up or slowed down (--time-scale). Everything the program
// sees moves at the scaled rate: ticks, sleeps, waits and the wall clock alike, so a run at
// scale 10 looks to the program exactly like a run ten times as long. The scale is the most it
// runs at: a part that cannot keep up holds it back (HoldAt).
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
    void HoldAt(int64_t limitNs) override;
    void SetHolder(std::function<void(int64_t deadlineNs)> catchUp) override;
    void SetHoldMover(std::thread::id mover) override;

    double Scale() const { return m_scale; }

    // The longest real time a hold whose limit does not move keeps the clock standing: whoever
    // set it has stopped moving it (a thread that hangs), and the program must not hang on it.
    static constexpr std::chrono::seconds kLongestHold{2};
    // The most that one span between two looks at a standing clock adds to the hold's age. The
    // threads of a running program look at the clock every few milliseconds; a longer span is a
    // process that did not run at all (stopped, or on a machine too loaded to run it), in which
    // the holder could not move its limit either, and must not count as a holder that hangs.
    static constexpr std::chrono::milliseconds kLongestLook{100};

private:
    int64_t RealElapsedNs() const;
    int64_t ScaledNs(int64_t realNs) const;
    // True once the clock has stood at the present limit for kLongestHold, counted in the spans
    // between looks at it, each up to kLongestLook.
    bool HoldExpired(int64_t realNs) const;
    // The earliest steady-clock instant at which MonotonicNs() reaches the deadline, if the
    // clock runs free until then. For a deadline beyond a limit: the limit, for the thread that
    // moves the hold on (see SetHoldMover); while the clock stands at the limit, no sooner than
    // a millisecond from now.
    std::chrono::steady_clock::time_point RealDeadline(int64_t deadlineNs) const;
    // The calling thread is the one whose wait the holder computes on.
    bool MovesHold() const;
    // Has the holder compute on when the clock stands at a limit short of the deadline, if the
    // calling thread moves the hold; true when that moved the limit.
    bool CatchUp(int64_t deadlineNs);

    // The scaled time the holds have dropped, the time last shown, the limit, the real time of
    // the last look that found the clock standing at the present limit (-1: none yet) and how
    // long it has stood there. Reading the time moves them on, so they change in const calls.
    mutable std::atomic<int64_t> m_droppedNs{0};
    mutable std::atomic<int64_t> m_shownNs{0};
    std::atomic<int64_t> m_limitNs{kNoDeadlineNs};
    mutable std::atomic<int64_t> m_lastLookRealNs{-1};
    mutable std::atomic<int64_t> m_heldForNs{0};
    std::mutex m_holderMutex;
    std::function<void(int64_t deadlineNs)> m_holder;
    std::atomic<bool> m_hasHolder{false};
    std::atomic<std::thread::id> m_mover{};
    double m_scale = 1.0;
    uint32_t m_firstTick = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    int64_t m_wallStartNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
};

}  // namespace plat
