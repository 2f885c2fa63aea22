// The real clock held back by a part that cannot keep up with it: it stands at the limit,
// goes on from there at its own rate once the limit moves, and never jumps or goes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/RealClock.h"

namespace plat {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kMs = 1'000'000;
// A hundred clock milliseconds go by in every real one.
constexpr double kScale = 100.0;

enum class Rest { Sleep, Wait };

// The real time the calling thread stands in a sleep, or in a wait for a condition that never
// comes, until the clock shows `deadlineNs`.
std::chrono::steady_clock::duration RealTimeToReach(RealClock& clock, int64_t deadlineNs,
                                                    Rest rest) {
    const auto begin = std::chrono::steady_clock::now();
    if (rest == Rest::Wait) {
        std::mutex mutex;
        std::condition_variable cv;
        std::unique_lock lock(mutex);
        EXPECT_FALSE(clock.WaitUntil(lock, cv, deadlineNs, [] { return false; }));
    } else {
        clock.SleepUntilNs(deadlineNs);
    }
    return std::chrono::steady_clock::now() - begin;
}

TEST(ClockHold, StandsAtTheLimitAndGoesOnFromThereWithoutAJump) {
    RealClock clock(RealClock::Options{.scale = kScale});
    const int64_t limit = clock.MonotonicNs() + 50 * kMs;
    clock.HoldAt(limit);
    // 100 ms of real time are ten seconds of clock time, of which the hold lets 50 ms pass.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(clock.MonotonicNs(), limit);
    EXPECT_EQ(clock.Tick32(), static_cast<uint32_t>(limit / kMs));
    const int64_t wallAtLimit = clock.WallNs();
    clock.HoldAt(Clock::kNoDeadlineNs);
    const auto freed = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(20ms);
    const int64_t later = clock.MonotonicNs();
    const auto real = std::chrono::steady_clock::now() - freed;
    // Free again, it runs at its scale from where it stood: the time held back stays dropped.
    EXPECT_GE(later - limit, 20 * kMs * static_cast<int64_t>(kScale));
    EXPECT_LE(later - limit,
              static_cast<int64_t>(std::chrono::nanoseconds(real).count() * kScale) + kMs);
    EXPECT_LT(clock.WallNs() - wallAtLimit, 10'000 * kMs);
}

// A limit below the time shown, as a holder sets whose reader has left rows unread for longer
// than the lead: the clock stands where it is, and once the limit moves on it goes on from there
// at its rate, however far below the limit was. Had it dropped the time down to the old limit,
// it would stand until real time had made up all of that again.
TEST(ClockHold, ALimitBelowTheTimeShownHoldsTheClockWhereItIs) {
    for (const bool farBelow : {false, true}) {
        SCOPED_TRACE(farBelow ? "far below" : "just below");
        RealClock clock(RealClock::Options{.scale = kScale});
        // Five clock seconds shown; the sleep after the hold makes up one.
        std::this_thread::sleep_for(50ms);
        const int64_t shown = clock.MonotonicNs();
        clock.HoldAt(farBelow ? 0 : shown - kMs);
        std::this_thread::sleep_for(10ms);
        EXPECT_EQ(clock.MonotonicNs(), shown);
        clock.HoldAt(shown + 30 * kMs);
        std::this_thread::sleep_for(10ms);
        EXPECT_EQ(clock.MonotonicNs(), shown + 30 * kMs);
    }
}

TEST(ClockHold, ASleepBeyondTheLimitEndsOnceTheLimitHasMovedPastItsDeadline) {
    RealClock clock(RealClock::Options{.scale = kScale});
    const int64_t start = clock.MonotonicNs();
    clock.HoldAt(start + 10 * kMs);
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        clock.SleepUntilNs(start + 500 * kMs);
        woke = true;
    });
    // Unheld, the deadline would be five real milliseconds away.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(woke.load());
    clock.HoldAt(start + 400 * kMs);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(woke.load());
    clock.HoldAt(start + 600 * kMs);
    sleeper.join();
    EXPECT_TRUE(woke.load());
    EXPECT_GE(clock.MonotonicNs(), start + 500 * kMs);
}

// A limit that nobody moves any more (the part that set it hangs) lets go after a while, so
// that the program does not hang with it.
TEST(ClockHold, AHoldWhoseLimitStopsMovingLetsGoAfterTheLongestHold) {
    RealClock clock(RealClock::Options{.scale = kScale});
    const int64_t limit = clock.MonotonicNs() + 10 * kMs;
    clock.HoldAt(limit);
    const auto start = std::chrono::steady_clock::now();
    clock.SleepUntilNs(limit + 100 * kMs);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, RealClock::kLongestHold);
    EXPECT_LT(waited, RealClock::kLongestHold + 2s);
}

// A process that is stopped (SIGSTOP), or that a loaded machine does not run, looks at the clock
// no more than its holder moves the limit: the time it did not run is no hang of the holder, and
// the clock stands on at the limit when it runs again, however long it was stopped, instead of
// running away from what the holder has computed.
TEST(ClockHold, AHoldOutlastsATimeInWhichTheProcessDidNotRun) {
    RealClock clock(RealClock::Options{.scale = kScale});
    const int64_t limit = clock.MonotonicNs() + 10 * kMs;
    clock.HoldAt(limit);
    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(clock.MonotonicNs(), limit);
    std::this_thread::sleep_for(RealClock::kLongestHold + 500ms);
    EXPECT_EQ(clock.MonotonicNs(), limit);
}

// A sleeper beyond the limit has the holder compute on, as the hardware goes on by itself,
// instead of waiting for the holder's next caller or the longest hold; with no holder it waits,
// in a sleep and in a wait alike.
TEST(ClockHold, ASleeperBeyondTheLimitHasTheHolderComputeOn) {
    for (const bool holder : {true, false}) {
        for (const Rest rest : {Rest::Sleep, Rest::Wait}) {
            SCOPED_TRACE(::testing::Message()
                         << "holder " << holder << ", wait " << (rest == Rest::Wait));
            RealClock clock(RealClock::Options{.scale = kScale});
            const int64_t start = clock.MonotonicNs();
            clock.HoldAt(start + 10 * kMs);
            const int64_t deadline = start + 2000 * kMs;
            std::atomic<int> calls{0};
            std::atomic<int> otherDeadlines{0};
            if (holder) {
                clock.SetHolder([&](int64_t deadlineNs) {
                    ++calls;
                    otherDeadlines += deadlineNs != deadline ? 1 : 0;
                    clock.HoldAt(clock.MonotonicNs() + 20 * kMs);
                });
            }
            // Two seconds of clock time: twenty real milliseconds at the scale.
            const auto waited = RealTimeToReach(clock, deadline, rest);
            clock.SetHolder({});
            if (holder) {
                EXPECT_GE(calls.load(), 99);
                // The holder is told how long the sleeper means to sleep.
                EXPECT_EQ(otherDeadlines.load(), 0);
                EXPECT_LT(waited, RealClock::kLongestHold);
            } else {
                EXPECT_GE(waited, RealClock::kLongestHold);
            }
        }
    }
}

// Only the thread that the hold concerns, the one whose sleep the holder computes on, is woken
// at the limit to have it do so; another sleeper beyond the limit could not move it on, and
// waits for the holder's own callers (here none, so the hold lets go after its longest time).
TEST(ClockHold, OnlyTheHoldsMoverHasTheHolderComputeOn) {
    for (const bool mover : {true, false}) {
        for (const Rest rest : {Rest::Sleep, Rest::Wait}) {
            SCOPED_TRACE(::testing::Message()
                         << "mover " << mover << ", wait " << (rest == Rest::Wait));
            RealClock clock(RealClock::Options{.scale = kScale});
            const int64_t start = clock.MonotonicNs();
            clock.HoldAt(start + 10 * kMs);
            std::atomic<int> calls{0};
            clock.SetHolder([&](int64_t) {
                ++calls;
                clock.HoldAt(clock.MonotonicNs() + 20 * kMs);
            });
            std::thread other([] {});
            clock.SetHoldMover(mover ? std::this_thread::get_id() : other.get_id());
            other.join();
            // Two seconds of clock time: twenty real milliseconds at the scale.
            const int64_t deadline = start + 2000 * kMs;
            const auto waited = RealTimeToReach(clock, deadline, rest);
            clock.SetHolder({});
            EXPECT_GE(clock.MonotonicNs(), deadline);
            if (mover) {
                EXPECT_GE(calls.load(), 99);
                EXPECT_LT(waited, RealClock::kLongestHold);
            } else {
                EXPECT_EQ(calls.load(), 0);
                EXPECT_GE(waited, RealClock::kLongestHold);
            }
        }
    }
}

// A timer wait of another thread than the mover, beyond a hold that the mover keeps moving on
// ahead of the clock, as the hardware thread does at every pass: the waiter wakes at its
// deadline, not each time the clock comes near the limit of the moment.
TEST(ClockHold, AWaitBeyondAHoldThatMovesOnEndsAtItsDeadlineAndNotBefore) {
    constexpr int64_t kLead = 100 * kMs;
    struct Round {
        bool moverKeptAhead = true;
        int64_t ended = 0;
        int64_t deadline = 0;
        std::vector<int64_t> looks;
        int holderCalls = 0;
    };
    // A mover that the machine keeps off its processor for longer than the lead lets the clock
    // stand at the hold, and a waiter then rightly wakes to find its deadline put off: such a
    // round says nothing of the waiter, and is taken again.
    const auto round = [] {
        Round r;
        RealClock clock;
        const int64_t start = clock.MonotonicNs();
        clock.HoldAt(start + kLead);
        std::atomic<int> holderCalls{0};
        clock.SetHolder([&](int64_t) { ++holderCalls; });
        std::atomic<bool> stop{false};
        std::atomic<bool> keptAhead{true};
        std::thread mover([&] {
            int64_t held = start + kLead;
            while (!stop.load()) {
                if (clock.MonotonicNs() >= held)
                    keptAhead = false;
                held = clock.MonotonicNs() + kLead;
                clock.HoldAt(held);
                std::this_thread::sleep_for(5ms);
            }
        });
        clock.SetHoldMover(mover.get_id());
        std::mutex mutex;
        std::condition_variable cv;
        r.deadline = start + 500 * kMs;
        {
            std::unique_lock lock(mutex);
            EXPECT_FALSE(clock.WaitUntil(lock, cv, r.deadline, [&] {
                r.looks.push_back(clock.MonotonicNs());
                return false;
            }));
        }
        r.ended = clock.MonotonicNs();
        stop = true;
        mover.join();
        clock.SetHolder({});
        r.moverKeptAhead = keptAhead.load();
        r.holderCalls = holderCalls.load();
        return r;
    };
    Round r = round();
    for (int again = 0; again < 10 && !r.moverKeptAhead; ++again)
        r = round();
    ASSERT_TRUE(r.moverKeptAhead) << "the machine never let the mover keep the hold ahead";
    EXPECT_GE(r.ended, r.deadline);
    // The wait looks at its work twice before it first sleeps: before and after the holder's
    // turn.
    ASSERT_GE(r.looks.size(), 2U);
    const auto early = std::count_if(r.looks.begin() + 2, r.looks.end(),
                                     [&](int64_t look) { return look < r.deadline; });
    EXPECT_EQ(early, 0) << "the waiter was woken before its deadline";
    EXPECT_EQ(r.holderCalls, 0);
}

// A waiter gives up its lock while the holder computes on; work posted to it meanwhile, as by
// the holder itself, is notified while nobody waits, and must still end the wait.
TEST(ClockHold, AWaiterTakesWorkPostedWhileTheHolderComputed) {
    RealClock clock(RealClock::Options{.scale = kScale});
    std::mutex mutex;
    std::condition_variable cv;
    bool posted = false;
    const auto post = [&] {
        std::lock_guard lock(mutex);
        posted = true;
        cv.notify_all();
    };
    clock.HoldAt(clock.MonotonicNs());
    clock.SetHolder([&](int64_t) { post(); });
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        std::unique_lock lock(mutex);
        woke = clock.WaitUntil(lock, cv, Clock::kNoDeadlineNs, [&] { return posted; });
    });
    for (int i = 0; i < 1000 && !woke; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(woke) << "the work posted while the waiter's lock was given up went unseen";
    clock.SetHolder({});
    post();
    waiter.join();
}

// Readers on several threads while the limit moves on in steps: none ever sees the time go
// back, and the clock ends no further on than the last limit.
TEST(ClockHold, ReadersNeverSeeTimeGoBackWhileTheLimitMoves) {
    RealClock clock(RealClock::Options{.scale = kScale});
    const int64_t start = clock.MonotonicNs();
    clock.HoldAt(start);
    std::atomic<bool> stop{false};
    std::atomic<int> backwards{0};
    constexpr int kReaders = 4;
    std::vector<std::thread> readers;
    readers.reserve(kReaders);
    for (int t = 0; t < kReaders; ++t) {
        readers.emplace_back([&] {
            int64_t last = 0;
            while (!stop.load()) {
                const int64_t now = clock.MonotonicNs();
                if (now < last) {
                    ++backwards;
                }
                last = now;
            }
        });
    }
    int64_t limit = start;
    for (int step = 0; step < 200; ++step) {
        limit += kMs;
        clock.HoldAt(limit);
        std::this_thread::sleep_for(100us);
    }
    stop = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(backwards.load(), 0);
    EXPECT_LE(clock.MonotonicNs(), limit);
}

}  // namespace
}  // namespace plat
