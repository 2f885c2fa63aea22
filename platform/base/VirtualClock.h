#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <sched.h>

#include "platform/base/Clock.h"
#include "platform/base/Result.h"

namespace plat {

// A clock for tests: time stands still until the test moves it with AdvanceTo or AdvanceBy.
//
// Advancing visits every deadline that threads sleep or wait for, up to the target, in time
// order (equal deadlines in the order they were registered). At each it sets the time to the
// deadline, wakes that one thread and waits until the clock has settled before it goes on:
//  - every thread declared with ClockThread is back in a clock sleep, or in a clock wait whose
//    ready() is false, or has left its scope;
//  - the woken thread, if it is not declared, has returned from its sleep or wait.
// It also settles before the first step. So a hardware thread on a 10 ms grid and a UI loop with
// a 100 ms timer run in exact time order, and the work of one instant is finished before the
// next begins. The settling has a real-time limit; a thread that does not settle within it makes
// AdvanceTo fail with a Status that names it, instead of hanging the test.
//
// A declared thread that goes back to a sleep or wait while everyone else is settled takes the
// next step of the advance under way itself: with the earliest deadline of all it returns at
// once, the time moved to its deadline; otherwise it wakes the thread whose deadline comes next
// within the target, as the advancing thread would have. Threads so hand the clock on to each
// other without the advancing thread; the order and the settling stay exactly as above.
//
// As only one of them works at a time, a thread that hands the clock on also places the next
// one on its own CPU (its affinity), which it leaves for its wait at once: the wake is then a
// switch on that CPU, where a wake across to another, idle one costs several times as much on
// a virtual machine. One hand-off in 64 wakes the next thread wherever the scheduler puts it,
// so that the threads leave a CPU that others have come to share. A declared thread gets back
// the CPUs of the thread that made the clock when it leaves its scope; a thread that it starts
// while placed inherits the one CPU. Where threads run never changes what they see of the
// clock.
//
// The thread that advances the clock (the last one that called AdvanceTo or AdvanceBy) must not
// wait for time on it: nobody else would move time. Its sleep to a deadline that has come
// returns at once; any other sleep aborts the program with a message. Its WaitUntil ends only
// when ready() holds; if that has not happened within the settle limit, it aborts as well.
//
// To tell whether a declared waiter has work, the advancing thread calls its ready() under the
// waiter's own mutex; ready() must therefore read only what that mutex guards, and the
// advancing thread must not hold a waiter's mutex while it advances.
//
// Threads start asynchronously: after starting one, wait until it has reached its first clock
// wait (WaitForSleepers) before advancing, or its first deadline may be passed by.
//
// All threads must have left the clock's waits and their ClockThread scopes before the clock is
// destroyed; otherwise the destructor aborts with a message.
class VirtualClock final : public Clock {
public:
    struct Options {
        // Tick32() at time 0, so that tests can start just below the wrap.
        uint32_t firstTick = 0;
        // WallNs() at time 0 in UTC nanoseconds; fixed so that dates in tests do not change.
        int64_t wallStartNs = 1'767'225'600'000'000'000;  // 2026-01-01T00:00:00Z
        // Real time that advancing waits for threads to settle before it reports a hang.
        std::chrono::milliseconds settleLimit{10'000};
    };

    VirtualClock();
    explicit VirtualClock(Options options);
    ~VirtualClock() override;
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    uint32_t Tick32() const override;
    int64_t MonotonicNs() const override;
    void SleepUntilNs(int64_t deadlineNs) override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   int64_t deadlineNs, const std::function<bool()>& ready) override;
    int64_t WallNs() const override;

    // Moves time to targetNs through every deadline on the way (see above). A target that is
    // not ahead of now only settles.
    [[nodiscard]] Status AdvanceTo(int64_t targetNs);
    [[nodiscard]] Status AdvanceBy(std::chrono::nanoseconds step);
    // Settles, then moves time on by `step` at once and wakes nobody on the way: the threads on
    // the clock stand still as in a stopped process or on a machine too loaded to run them,
    // while what only reads the time goes on. A hold (HoldAt) keeps it from passing the limit,
    // as the real clock stands at it while the process does not run: the simulated hardware,
    // which holds the clock for its reader, then waits for the program as it does there. The
    // sleeps and waits that it passed then end, late, in their order, and the clock settles
    // again.
    [[nodiscard]] Status Stall(std::chrono::nanoseconds step);
    // Only a stall honours the limit: when the clock is advanced, every thread has done its
    // work before time moves on, so nobody falls behind a holder.
    void HoldAt(int64_t limitNs) override;
    // Ends the advance under way at `targetNs` instead of its own target, when that comes
    // earlier; at now if `targetNs` has passed. For a thread on the clock that sees, at work,
    // that whoever advances must look at the program at that time. No advance under way:
    // nothing.
    void EndAdvanceAt(int64_t targetNs);

    // The earliest deadline that a thread sleeps or waits for.
    std::optional<int64_t> NextWakeNs() const;
    // Threads that sleep or wait on this clock now, with or without a deadline.
    std::size_t SleeperCount() const;
    // Every declared thread waits with nothing to do, and every thread woken for its deadline
    // has returned from its wait.
    // False also while that cannot be told because someone holds a declared waiter's mutex
    // (as the waiter itself does on its way into the wait); WaitSettled waits that out.
    bool IsSettled() const;
    [[nodiscard]] bool WaitSettled(std::chrono::milliseconds limit) const;
    // Waits (real time) until at least `count` threads sleep or wait on this clock.
    [[nodiscard]] bool WaitForSleepers(std::size_t count, std::chrono::milliseconds limit) const;

protected:
    void BeginClockThread(const std::string& name) override;
    void EndClockThread() override;

private:
    struct Entry;
    struct DeclaredThread {
        std::string name;
        int depth = 1;  // nested ClockThread scopes on one thread
        Entry* entry = nullptr;
        // For the hand-offs that place it on the CPU of the thread that wakes it: its handle,
        // and the one CPU it has been placed on (-1: none, it may use the clock's m_cpus).
        pthread_t handle = 0;
        int placedOn = -1;
    };
    enum class Settled { Yes, No, Unknown };
    using Key = std::pair<int64_t, uint64_t>;  // deadline, registration number

    // AdvanceTo under both of its locks.
    Status AdvanceLocked(std::unique_lock<std::mutex>& lock, int64_t targetNs);
    // Takes the step to `deadlineNs` for the calling declared thread where it may (see above).
    bool StepSelfLocked(int64_t deadlineNs);
    void RegisterLocked(Entry& entry, int64_t deadlineNs);
    void UnregisterLocked(Entry& entry);
    std::size_t SleeperCountLocked() const;
    bool IsDriverLocked() const;
    Entry* FirstWaitingLocked() const;
    // After the calling thread registered `own`: if it is a declared thread, an advance is
    // under way and every other thread has settled, it takes the next step itself for the
    // thread whose deadline comes next within the target, as the advancing thread would once
    // it had seen the clock settle, and gives that entry if it is a waiter, for NotifyWoken once
    // m_mutex is let go; otherwise it tells whoever waits for the clock to change, unless
    // another thread still works and will tell in its turn.
    Entry* HandOffLocked(const Entry& own);
    // Moves time to the entry's deadline and marks it woken; a sleeper is notified at once, a
    // waiter's own mutex stays locked until NotifyWoken. False, and nothing done, while a
    // waiter's mutex is busy.
    bool MarkWokenLocked(Entry& entry);
    // Before a declared thread hands the clock on to the entry's declared thread: places that
    // thread on the calling thread's CPU, which the caller leaves for its own wait, so that the
    // wake is a switch on that CPU rather than a call across to another (see the class).
    void PlaceHereLocked(Entry& entry);
    // Lets the thread use the clock's m_cpus again, if it was placed.
    void RestoreCpus(DeclaredThread& thread) const;
    // Notifies a waiter (not a sleeper) marked woken and lets its mutex go; called without
    // m_mutex, so that the waiter does not wake only to wait for it.
    static void NotifyWoken(Entry& entry);
    void WakeLocked(std::unique_lock<std::mutex>& lock, Entry& entry);
    // `except`: a thread that is not counted, the one that asks.
    Settled SettledLocked(std::string* why, const DeclaredThread* except = nullptr) const;
    Settled ProbeLocked(const DeclaredThread& thread, std::string* why) const;
    bool WaitSettledLocked(std::unique_lock<std::mutex>& lock,
                           std::chrono::milliseconds limit) const;
    Status SettleLocked(std::unique_lock<std::mutex>& lock);

    std::atomic<int64_t> m_nowNs{0};
    std::atomic<int64_t> m_limitNs{kNoDeadlineNs};
    uint32_t m_firstTick = 0;
    int64_t m_wallStartNs = 0;
    std::chrono::milliseconds m_settleLimit{10'000};

    // Serialises advancing; taken before m_mutex.
    std::mutex m_advancing;
    mutable std::mutex m_mutex;
    // Signalled whenever a thread registers, leaves or returns to a wait, ends its declaration
    // or has been woken: anything that may settle the clock.
    mutable std::condition_variable m_changed;
    uint64_t m_nextNumber = 0;
    // In key order; a vector that keeps its capacity, so that a registration allocates nothing.
    std::vector<Entry*> m_entries;
    std::map<std::thread::id, DeclaredThread> m_threads;
    std::thread::id m_driver;
    // The target of the advance under way, if one is.
    std::optional<int64_t> m_targetNs;
    // Counts the moves of time, so that a settle wait while threads step themselves on is not
    // taken for a hang.
    uint64_t m_moves = 0;
    // Counts the hand-offs between declared threads, for PlaceHereLocked.
    uint64_t m_handOffs = 0;
    // The CPUs that the thread that made the clock may use: those a declared thread may be
    // placed on, and gets back (see the class). Empty: threads are not placed.
    cpu_set_t m_cpus{};
};

}  // namespace plat
