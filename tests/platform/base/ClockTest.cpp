#include "platform/base/Clock.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <latch>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/RealClock.h"
#include "platform/base/VirtualClock.h"
#include "tests/platform/base/InstalledScopeTest.h"

namespace plat {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kClockMs = 1'000'000;
// Real-time limit for waits on other threads; generous for a loaded CI machine.
constexpr auto kLimit = 10s;

// What threads did, in the order they did it, as "what@ms".
class EventLog {
public:
    void Add(const std::string& what, int64_t ns) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(fmt::format("{}@{}", what, ns / kClockMs));
    }
    std::vector<std::string> Events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

std::string Text(const DateTime& t) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} day {}", t.year, t.month, t.day,
                       t.hour, t.minute, t.second, t.millisecond, t.dayOfWeek);
}

// A declared "hardware" thread that sleeps to each point of a 10 ms grid from 10 ms and does its
// pass there, until Stop, which moves the clock on to the next point, where the thread ends. Its
// leave runs on the thread once it has left the clock.
class GridThread {
public:
    explicit GridThread(
        std::function<void(int64_t nowNs)> pass, std::function<void()> leave = [] {})
        : m_thread([this, pass = std::move(pass), leave = std::move(leave)] {
              {
                  ClockThread declared("hardware");
                  for (int64_t next = 10 * kClockMs;; next += 10 * kClockMs) {
                      TheClock().SleepUntilNs(next);
                      if (m_stop) {
                          break;
                      }
                      pass(next);
                  }
              }
              leave();
          }) {}

    void Stop(VirtualClock& clock) {
        m_stop = true;
        EXPECT_TRUE(clock.AdvanceBy(10ms).ok());
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;  // last: it starts once the flag stands
};

class ClockVirtual : public ::testing::Test {
protected:
    VirtualClock m_clock;
    ClockScope m_scope{m_clock};
};

TEST_F(ClockVirtual, TickWrapsAndUnsignedDifferencesStayRight) {
    VirtualClock clock(VirtualClock::Options{.firstTick = 0xFFFF'FF00u});
    const uint32_t start = clock.Tick32();
    EXPECT_EQ(start, 0xFFFF'FF00u);
    ASSERT_TRUE(clock.AdvanceBy(255ms + 999'999ns).ok());
    EXPECT_EQ(clock.Tick32(), 0xFFFF'FFFFu);
    ASSERT_TRUE(clock.AdvanceBy(1ns).ok());
    EXPECT_EQ(clock.Tick32(), 0u);
    ASSERT_TRUE(clock.AdvanceBy(744ms).ok());
    EXPECT_EQ(clock.Tick32(), 744u);
    EXPECT_LT(clock.Tick32(), start);
    EXPECT_EQ(clock.Tick32() - start, 1000u);
    EXPECT_EQ(clock.MonotonicMs(), 1000);
}

TEST_F(ClockVirtual, SleepersWakeInTimeOrderAndTiesInRegistrationOrder) {
    struct Sleeper {
        const char* name;
        int64_t deadlineMs;
    };
    const std::vector<Sleeper> sleepers = {{"c", 30},  {"a", 10}, {"e", 50},
                                           {"b1", 20}, {"d", 40}, {"b2", 20}};
    EventLog log;
    std::vector<std::thread> threads;
    for (const Sleeper& sleeper : sleepers) {
        threads.emplace_back([&log, sleeper] {
            ClockThread declared(sleeper.name);
            TheClock().SleepUntilNs(sleeper.deadlineMs * kClockMs);
            log.Add(sleeper.name, TheClock().MonotonicNs());
        });
        // One at a time, so that the registration order is the order of the table.
        EXPECT_TRUE(m_clock.WaitForSleepers(threads.size(), kLimit));
    }
    EXPECT_EQ(m_clock.NextWakeNs(), 10 * kClockMs);

    EXPECT_TRUE(m_clock.AdvanceTo(100 * kClockMs).ok());

    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_THAT(log.Events(),
                ::testing::ElementsAre("a@10", "b1@20", "b2@20", "c@30", "d@40", "e@50"));
    EXPECT_EQ(m_clock.MonotonicNs(), 100 * kClockMs);
    EXPECT_EQ(m_clock.NextWakeNs(), std::nullopt);
}

TEST_F(ClockVirtual, PeriodicSleeperWakesOncePerGridPointWhateverTheSteps) {
    for (const auto step : {1000ms, 10ms, 7ms, 1ms}) {
        SCOPED_TRACE(fmt::format("steps of {} ms", step.count()));
        VirtualClock clock;
        ClockScope scope(clock);
        std::atomic<int> wakes{0};
        GridThread hardware([&](int64_t) { ++wakes; });
        EXPECT_TRUE(clock.WaitForSleepers(1, kLimit));
        while (clock.MonotonicNs() < 1000 * kClockMs) {
            EXPECT_TRUE(clock
                            .AdvanceTo(std::min(clock.MonotonicNs() + step.count() * kClockMs,
                                                1000 * kClockMs))
                            .ok());
        }
        EXPECT_EQ(wakes.load(), 100);
        EXPECT_EQ(clock.NextWakeNs(), 1010 * kClockMs);
        hardware.Stop(clock);
    }
}

// What a UI loop and a hardware thread of the tests below share, and their end: the UI loop at
// once, the hardware thread at its next grid point.
struct Turns {
    std::mutex mutex;
    std::condition_variable cv;
    bool stop = false;  // under mutex

    void End(VirtualClock& clock, std::thread& ui, GridThread& hardware) {
        {
            std::lock_guard lock(mutex);
            stop = true;
            cv.notify_one();
        }
        hardware.Stop(clock);
        ui.join();
    }
};

// A UI loop (posted messages and a 100 ms timer, both awaited on the clock) next to a hardware
// thread on a 10 ms grid that posts to it every 50 ms: one AdvanceTo must run them in exactly
// the same order every time, with each message handled at the instant it was posted.
TEST_F(ClockVirtual, TimerLoopAndTenMillisecondGridRunInExactTimeOrder) {
    EventLog log;
    Turns turns;
    int posted = 0;
    std::thread ui([&] {
        ClockThread declared("ui");
        std::unique_lock lock(turns.mutex);
        int64_t nextTimerNs = 100 * kClockMs;
        while (!turns.stop) {
            const bool hasWork = TheClock().WaitUntil(lock, turns.cv, nextTimerNs,
                                                      [&] { return posted > 0 || turns.stop; });
            if (!hasWork) {
                log.Add("timer", TheClock().MonotonicNs());
                nextTimerNs += 100 * kClockMs;
            } else if (posted > 0) {
                --posted;
                log.Add("message", TheClock().MonotonicNs());
            }
        }
    });
    GridThread hardware([&](int64_t next) {
        log.Add("grid", next);
        if (next % (50 * kClockMs) == 0) {
            std::lock_guard lock(turns.mutex);
            ++posted;
            turns.cv.notify_one();
        }
    });
    EXPECT_TRUE(m_clock.WaitForSleepers(2, kLimit));

    EXPECT_TRUE(m_clock.AdvanceTo(1000 * kClockMs).ok());

    // At a shared instant the UI's timer wait was registered first (after its last message),
    // so it goes before the grid point.
    std::vector<std::string> expected;
    for (int64_t ms = 10; ms <= 1000; ms += 10) {
        if (ms % 100 == 0) {
            expected.push_back(fmt::format("timer@{}", ms));
        }
        expected.push_back(fmt::format("grid@{}", ms));
        if (ms % 50 == 0) {
            expected.push_back(fmt::format("message@{}", ms));
        }
    }
    EXPECT_EQ(log.Events(), expected);

    turns.End(m_clock, ui, hardware);
}

// The CPUs the calling thread may use.
cpu_set_t OwnCpus() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    EXPECT_EQ(pthread_getaffinity_np(pthread_self(), sizeof cpus, &cpus), 0);
    return cpus;
}

// A UI loop with a 50 ms timer next to a hardware thread on a 10 ms grid: at each timer the
// hardware thread hands the clock on to the UI thread and back. The thread woken by a hand-off
// has been placed on the one CPU its waker was on, and runs there (from the second turn on: in
// the first, the waker's own CPU may still change); each thread leaves with the CPUs it came
// with.
TEST_F(ClockVirtual, ThreadsThatTakeTurnsRunOnTheCpuOfTheHandOffAndLeaveWithTheirCpus) {
    const cpu_set_t before = OwnCpus();
    if (CPU_COUNT(&before) < 2) {
        GTEST_SKIP() << "one CPU: nothing to place";
    }
    // Fewer turns than the hand-offs after which one goes wherever the scheduler puts it.
    constexpr int kTurns = 20;
    Turns turns;
    std::atomic<int> hardwareCpu{-1};
    std::vector<std::string> mismatches;  // the UI thread's, read after it has ended
    bool uiLeftWithItsCpus = false;
    bool hardwareLeftWithItsCpus = false;
    std::thread ui([&] {
        {
            ClockThread declared("ui");
            std::unique_lock lock(turns.mutex);
            int64_t nextTimerNs = 50 * kClockMs;
            for (int turn = 0; !turns.stop; ++turn) {
                if (TheClock().WaitUntil(lock, turns.cv, nextTimerNs, [&] { return turns.stop; })) {
                    break;
                }
                const cpu_set_t placed = OwnCpus();
                if (turn > 0 && (CPU_COUNT(&placed) != 1 || !CPU_ISSET(hardwareCpu, &placed) ||
                                 sched_getcpu() != hardwareCpu)) {
                    mismatches.push_back(fmt::format(
                        "timer at {} ms on CPU {} of {} it may use, handed on from CPU {}",
                        TheClock().MonotonicMs(), sched_getcpu(), CPU_COUNT(&placed),
                        hardwareCpu.load()));
                }
                nextTimerNs += 50 * kClockMs;
            }
        }
        const cpu_set_t after = OwnCpus();
        uiLeftWithItsCpus = CPU_EQUAL(&after, &before);
    });
    // The CPU each pass ends on, where it then hands the clock on.
    GridThread hardware([&](int64_t) { hardwareCpu = sched_getcpu(); },
                        [&] {
                            const cpu_set_t after = OwnCpus();
                            hardwareLeftWithItsCpus = CPU_EQUAL(&after, &before);
                        });
    EXPECT_TRUE(m_clock.WaitForSleepers(2, kLimit));

    EXPECT_TRUE(m_clock.AdvanceTo(kTurns * 50 * kClockMs).ok());

    turns.End(m_clock, ui, hardware);
    EXPECT_THAT(mismatches, ::testing::IsEmpty());
    EXPECT_TRUE(uiLeftWithItsCpus);
    EXPECT_TRUE(hardwareLeftWithItsCpus);
}

// Declared threads whose deadlines interleave hand the clock on to each other: each one that
// goes back to its wait wakes the next itself. Sleepers and waiters alike, the steps come in
// exactly the order of the deadlines, equal ones in the order they were registered, and no
// thread is woken before its deadline.
TEST_F(ClockVirtual, InterleavedThreadsWakeInDeadlineOrderWhateverWaitTheyUse) {
    struct Case {
        const char* name;
        bool waits[3];  // per thread: a WaitUntil on its own mutex, else SleepUntilNs
    };
    const Case cases[] = {
        {"all sleep", {false, false, false}},
        {"all wait", {true, true, true}},
        {"mixed", {true, false, true}},
    };
    // Thread i wakes every 20 ms from 10 * (i + 1) ms: t0 and t2 meet at 30, 50, 70...
    constexpr int64_t kPeriodMs = 20;
    constexpr int64_t kEndMs = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        ClockScope scope(clock);
        EventLog log;
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < 3; ++i) {
            threads.emplace_back([&, i] {
                const std::string name = fmt::format("t{}", i);
                ClockThread declared(name);
                std::mutex mutex;
                std::condition_variable cv;
                for (int64_t next = 10 * (i + 1) * kClockMs;; next += kPeriodMs * kClockMs) {
                    if (c.waits[i]) {
                        std::unique_lock lock(mutex);
                        EXPECT_FALSE(TheClock().WaitUntil(lock, cv, next, [] { return false; }));
                    } else {
                        TheClock().SleepUntilNs(next);
                    }
                    if (stop) {
                        return;
                    }
                    EXPECT_EQ(TheClock().MonotonicNs(), next);
                    log.Add(name, TheClock().MonotonicNs());
                }
            });
            // One at a time, so that the registration order is the threads' order.
            ASSERT_TRUE(clock.WaitForSleepers(threads.size(), kLimit));
        }

        EXPECT_TRUE(clock.AdvanceTo(kEndMs * kClockMs).ok());

        // Where t0 and t2 meet, t2 registered first: at the start, then always woken first.
        std::vector<std::string> expected;
        for (int64_t ms = 10; ms <= kEndMs; ms += 10) {
            if (ms % 20 == 0) {
                expected.push_back(fmt::format("t1@{}", ms));
                continue;
            }
            if (ms >= 30) {
                expected.push_back(fmt::format("t2@{}", ms));
            }
            expected.push_back(fmt::format("t0@{}", ms));
        }
        EXPECT_EQ(log.Events(), expected);
        stop = true;
        EXPECT_TRUE(clock.AdvanceBy(100ms).ok());
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
}

// A thread on the clock that sees at work that whoever advances must look now ends the advance
// early: at the time it names, at once if that has passed, never later than the advance's own
// target. Outside an advance it changes nothing.
TEST_F(ClockVirtual, AThreadOnTheClockEndsTheAdvanceAtTheTimeItNames) {
    struct Case {
        const char* name;
        int64_t endAtMs;  // named at the pass of 70 ms
        int64_t endsMs;
    };
    const Case cases[] = {
        {"later", 100, 100},
        {"passed", 40, 70},
        {"beyond the target", 2000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        ClockScope scope(clock);
        EventLog log;
        GridThread hardware([&](int64_t next) {
            log.Add("pass", next);
            if (next == 70 * kClockMs) {
                clock.EndAdvanceAt(c.endAtMs * kClockMs);
            }
        });
        ASSERT_TRUE(clock.WaitForSleepers(1, kLimit));
        clock.EndAdvanceAt(5 * kClockMs);

        EXPECT_TRUE(clock.AdvanceTo(1000 * kClockMs).ok());

        EXPECT_EQ(clock.MonotonicNs(), c.endsMs * kClockMs);
        const std::vector<std::string> events = log.Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), fmt::format("pass@{}", c.endsMs));
        EXPECT_EQ(events.size(), static_cast<size_t>(c.endsMs / 10));
        hardware.Stop(clock);
    }
}

// A stall stands for a program stopped from outside: a thread that sleeps from its last wake,
// as the instrument's hardware thread does, misses every deadline in the stall, wakes once at
// its end, late, and goes on from there.
TEST_F(ClockVirtual, StallMovesTimeWithoutWakingAndItsSleepersWakeLateAtTheNextAdvance) {
    EventLog log;
    std::atomic<bool> stop{false};
    std::thread hardware([&] {
        ClockThread declared("hardware");
        while (!stop) {
            TheClock().SleepUntilNs(TheClock().MonotonicNs() + 10 * kClockMs);
            log.Add("pass", TheClock().MonotonicNs());
        }
    });
    EXPECT_TRUE(m_clock.WaitForSleepers(1, kLimit));

    EXPECT_TRUE(m_clock.AdvanceTo(30 * kClockMs).ok());
    EXPECT_TRUE(m_clock.Stall(1000ms).ok());
    EXPECT_EQ(m_clock.MonotonicNs(), 1030 * kClockMs);
    EXPECT_THAT(log.Events(), ::testing::ElementsAre("pass@10", "pass@20", "pass@30", "pass@1030"));
    EXPECT_EQ(m_clock.NextWakeNs(), 1040 * kClockMs);

    EXPECT_TRUE(m_clock.AdvanceBy(20ms).ok());
    EXPECT_THAT(log.Events(), ::testing::ElementsAre("pass@10", "pass@20", "pass@30", "pass@1030",
                                                     "pass@1040", "pass@1050"));

    stop = true;
    EXPECT_TRUE(m_clock.AdvanceBy(10ms).ok());
    hardware.join();
}

// A thread alone on the clock takes its own deadlines in one advance; that it works for longer
// than the settle limit in all is not a hang, as long as each of its steps is shorter.
TEST_F(ClockVirtual, ThreadThatStepsItselfOnForLongerThanTheSettleLimitIsNoHang) {
    // 500 wakes of 3 ms each take 1.5 s of real time in all, longer than the limit, while each
    // one stays far inside it even on a loaded machine.
    VirtualClock clock(VirtualClock::Options{.settleLimit = 1000ms});
    ClockScope scope(clock);
    std::atomic<int> wakes{0};
    GridThread hardware([&](int64_t) {
        ++wakes;
        std::this_thread::sleep_for(3ms);
    });
    EXPECT_TRUE(clock.WaitForSleepers(1, kLimit));

    EXPECT_TRUE(clock.AdvanceTo(5000 * kClockMs).ok());

    EXPECT_EQ(wakes.load(), 500);
    EXPECT_EQ(clock.NextWakeNs(), 5010 * kClockMs);
    hardware.Stop(clock);
}

TEST_F(ClockVirtual, WaitUntilEndsByNotifyOrByDeadline) {
    struct Case {
        const char* name;
        int64_t deadlineMs;
        bool notify;
        bool expectedResult;
        int64_t expectedReturnMs;
    };
    const Case cases[] = {
        {"notified before the deadline", 1000, true, true, 0},
        {"deadline passes", 250, false, false, 250},
        {"no deadline, notified", -1, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        ClockScope scope(clock);
        std::mutex mutex;
        std::condition_variable cv;
        bool posted = false;
        bool result = false;
        int64_t returnedAtNs = -1;
        const int64_t deadlineNs =
            c.deadlineMs < 0 ? Clock::kNoDeadlineNs : c.deadlineMs * kClockMs;
        std::thread waiter([&] {
            ClockThread declared("waiter");
            std::unique_lock lock(mutex);
            result = TheClock().WaitUntil(lock, cv, deadlineNs, [&] { return posted; });
            returnedAtNs = TheClock().MonotonicNs();
        });
        EXPECT_TRUE(clock.WaitForSleepers(1, kLimit));
        EXPECT_EQ(clock.NextWakeNs(),
                  c.deadlineMs < 0 ? std::nullopt : std::optional<int64_t>(deadlineNs));
        if (c.notify) {
            std::lock_guard lock(mutex);
            posted = true;
            cv.notify_one();
        } else {
            EXPECT_TRUE(clock.AdvanceTo(1000 * kClockMs).ok());
        }
        waiter.join();
        EXPECT_EQ(result, c.expectedResult);
        EXPECT_EQ(returnedAtNs, c.expectedReturnMs * kClockMs);
        EXPECT_EQ(clock.SleeperCount(), 0u);
    }
}

// A declared waiter that has been handed work is busy even before it has woken; otherwise the
// test driver would look before the work is done.
TEST_F(ClockVirtual, DeclaredWaiterIsSettledOnlyOnceItHasTakenItsWork) {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<int> queue;
    std::vector<int> done;
    bool stop = false;
    std::thread worker([&] {
        ClockThread declared("worker");
        std::unique_lock lock(mutex);
        for (;;) {
            TheClock().WaitUntil(lock, cv, Clock::kNoDeadlineNs,
                                 [&] { return !queue.empty() || stop; });
            if (queue.empty()) {
                return;
            }
            done.push_back(queue.front());
            queue.pop_front();
        }
    });
    EXPECT_TRUE(m_clock.WaitForSleepers(1, kLimit));
    EXPECT_EQ(m_clock.SleeperCount(), 1u);
    EXPECT_EQ(m_clock.NextWakeNs(), std::nullopt);
    EXPECT_TRUE(m_clock.WaitSettled(kLimit));
    for (int i = 0; i < 20; ++i) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(i);
        }
        // Not notified yet, so only a spurious wake-up could have taken the work meanwhile.
        const bool settledBeforeNotify = m_clock.IsSettled();
        {
            std::lock_guard lock(mutex);
            EXPECT_TRUE(!settledBeforeNotify || done.size() == static_cast<std::size_t>(i + 1));
            cv.notify_one();
        }
        EXPECT_TRUE(m_clock.WaitSettled(kLimit));
        std::lock_guard lock(mutex);
        EXPECT_EQ(done.size(), static_cast<std::size_t>(i + 1));
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
        cv.notify_one();
    }
    worker.join();
}

TEST_F(ClockVirtual, AdvanceReportsADeclaredThreadThatDoesNotSettle) {
    VirtualClock clock(VirtualClock::Options{.settleLimit = 200ms});
    ClockScope scope(clock);
    std::mutex gate;
    std::unique_lock closed(gate);
    std::latch declared(1);
    std::thread stuck([&] {
        ClockThread declaredScope("stuck");
        declared.count_down();
        std::lock_guard blocked(gate);
    });
    declared.wait();
    EXPECT_FALSE(clock.IsSettled());

    const Status status = clock.AdvanceBy(5ms);

    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.error().message, ::testing::HasSubstr("thread 'stuck' is running"));
    EXPECT_EQ(clock.MonotonicNs(), 0);
    closed.unlock();
    stuck.join();
    EXPECT_TRUE(clock.IsSettled());
    EXPECT_TRUE(clock.AdvanceBy(5ms).ok());
    EXPECT_EQ(clock.MonotonicNs(), 5 * kClockMs);
}

TEST(ClockVirtualDeathTest, AdvancingThreadMustNotSleepOnTheClock) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    VirtualClock clock;
    ASSERT_TRUE(clock.AdvanceBy(5ms).ok());
    clock.SleepUntilNs(5 * kClockMs);
    clock.SleepMs(0);
    EXPECT_DEATH(clock.SleepMs(1), "the thread that advances the clock sleeps on it");
}

TEST(ClockReal, ScaledSleepAdvancesScaledTime) {
    RealClock clock(RealClock::Options{.scale = 20});
    const int64_t before = clock.MonotonicMs();
    const int64_t wallBefore = clock.WallNs();
    clock.SleepMs(2000);
    EXPECT_GE(clock.MonotonicMs() - before, 2000);
    EXPECT_GE(clock.WallNs() - wallBefore, 2000 * kClockMs);
}

TEST(ClockReal, ScaleThatIsNotPositiveRunsAtRealSpeed) {
    for (const double scale : {0.0, -2.0, std::nan(""), HUGE_VAL}) {
        EXPECT_EQ(RealClock(RealClock::Options{.scale = scale}).Scale(), 1.0) << scale;
    }
    EXPECT_EQ(RealClock(RealClock::Options{.scale = 0.5}).Scale(), 0.5);
}

TEST(ClockReal, TickStartsAtTheFirstValueAndWraps) {
    constexpr uint32_t kFirst = 0xFFFF'FFFBu;
    RealClock clock(RealClock::Options{.firstTick = kFirst});
    clock.SleepMs(20);
    const uint32_t now = clock.Tick32();
    EXPECT_LT(now, kFirst);
    EXPECT_GE(now - kFirst, 20u);
}

TEST(ClockReal, WaitUntilEndsByNotifyOrByDeadline) {
    RealClock clock(RealClock::Options{.scale = 10});
    std::mutex mutex;
    std::condition_variable cv;
    bool posted = false;
    std::unique_lock lock(mutex);

    const int64_t deadlineNs = clock.MonotonicNs() + 300 * kClockMs;
    EXPECT_FALSE(clock.WaitUntil(lock, cv, deadlineNs, [&] { return posted; }));
    EXPECT_GE(clock.MonotonicNs(), deadlineNs);

    std::thread poster([&] {
        std::lock_guard postLock(mutex);
        posted = true;
        cv.notify_one();
    });
    EXPECT_TRUE(clock.WaitUntil(lock, cv, Clock::kNoDeadlineNs, [&] { return posted; }));
    lock.unlock();
    poster.join();
}

using ClockScopeCase =
    InstalledScopeCase<ClockScope, RealClock, VirtualClock, VirtualClock, TheClock>;
INSTANTIATE_TYPED_TEST_SUITE_P(Clock, InstalledScopeTest, ClockScopeCase);

// Local time in a zone with daylight saving, set here so that no host setting leaks in. The
// environment is the whole process's: the tests set it while no other thread of theirs runs.
class ClockLocalTime : public ::testing::Test {
protected:
    // NOLINTBEGIN(concurrency-mt-unsafe)
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            m_savedTz = tz;
        }
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override {
        if (m_savedTz) {
            setenv("TZ", m_savedTz->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    // NOLINTEND(concurrency-mt-unsafe)

    std::optional<std::string> m_savedTz;
    VirtualClock m_clock;
};

TEST_F(ClockLocalTime, StartsAtTheFixedDate) {
    EXPECT_EQ(Text(m_clock.LocalTime()), Text({2026, 1, 1, 1, 0, 0, 0, 4}));
}

TEST_F(ClockLocalTime, SetLocalTimeRoundTrips) {
    const DateTime cases[] = {
        {2024, 2, 29, 12, 34, 56, 789, 4},  // leap day
        {2000, 2, 29, 0, 0, 0, 0, 2},       // leap day of a century divisible by 400
        {2026, 7, 1, 14, 5, 6, 7, 3},       // summer time
        {2026, 3, 29, 3, 0, 0, 0, 0},       // first minute of summer time
        {2026, 10, 25, 2, 30, 0, 0, 0},     // the hour that happens twice
        {2026, 12, 31, 23, 59, 59, 999, 4}, {1970, 1, 1, 0, 0, 0, 0, 4},  // before the epoch in UTC
        {2199, 12, 31, 23, 59, 59, 999, 2},
    };
    for (const DateTime& expected : cases) {
        DateTime wrongDay = expected;
        wrongDay.dayOfWeek = (expected.dayOfWeek + 3) % 7;
        EXPECT_TRUE(m_clock.SetLocalTime(wrongDay)) << Text(expected);
        EXPECT_EQ(Text(m_clock.LocalTime()), Text(expected));
    }
}

TEST_F(ClockLocalTime, SetTimeKeepsRunningWithTheClock) {
    ASSERT_TRUE(m_clock.SetLocalTime({2024, 2, 29, 23, 59, 59, 500, 0}));
    const int64_t monotonicBefore = m_clock.MonotonicNs();
    ASSERT_TRUE(m_clock.AdvanceBy(1500ms).ok());
    EXPECT_EQ(Text(m_clock.LocalTime()), Text({2024, 3, 1, 0, 0, 1, 0, 5}));
    EXPECT_EQ(m_clock.MonotonicNs() - monotonicBefore, 1500 * kClockMs);
}

TEST_F(ClockLocalTime, DatesThatDoNotExistAreRefusedAndChangeNothing) {
    const DateTime valid{2026, 5, 4, 3, 2, 1, 0, 1};
    ASSERT_TRUE(m_clock.SetLocalTime(valid));
    const int64_t offset = m_clock.WallOffsetNs();
    const DateTime cases[] = {
        {2026, 2, 29, 12, 0, 0, 0, 0},  // not a leap year
        {2100, 2, 29, 12, 0, 0, 0, 0},  // century not divisible by 400
        {2026, 4, 31, 12, 0, 0, 0, 0},  // April has 30 days
        {2026, 0, 1, 12, 0, 0, 0, 0},    {2026, 13, 1, 12, 0, 0, 0, 0},
        {2026, 1, 0, 12, 0, 0, 0, 0},    {2026, 1, 32, 12, 0, 0, 0, 0},
        {2026, 1, 1, 24, 0, 0, 0, 0},    {2026, 1, 1, -1, 0, 0, 0, 0},
        {2026, 1, 1, 12, 60, 0, 0, 0},   {2026, 1, 1, 12, 0, 60, 0, 0},
        {2026, 1, 1, 12, 0, 0, 1000, 0}, {2026, 1, 1, 12, 0, 0, -1, 0},
        {1969, 12, 31, 23, 0, 0, 0, 0},  {2200, 1, 1, 0, 0, 0, 0, 0},
        {2026, 3, 29, 2, 30, 0, 0, 0},  // skipped when summer time begins
    };
    for (const DateTime& date : cases) {
        EXPECT_FALSE(m_clock.SetLocalTime(date)) << Text(date);
    }
    EXPECT_EQ(m_clock.WallOffsetNs(), offset);
    EXPECT_EQ(Text(m_clock.LocalTime()), Text(valid));
}

TEST_F(ClockLocalTime, RealClockReadsTheTimeItWasSetTo) {
    RealClock clock;
    ASSERT_TRUE(clock.SetLocalTime({2030, 6, 15, 8, 0, 0, 0, 0}));
    const DateTime now = clock.LocalTime();
    EXPECT_EQ(Text({now.year, now.month, now.day, now.hour, now.minute, 0, 0, now.dayOfWeek}),
              Text({2030, 6, 15, 8, 0, 0, 0, 6}));
}

}  // namespace
}  // namespace plat
