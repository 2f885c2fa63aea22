#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CoreTestWindows.h"
#include "platform/ui/testing/TestDriver.h"
#include "platform/ui/testing/UiThread.h"

namespace ui::testing {
namespace {

using TimerLog = std::vector<std::string>;

constexpr uint32_t kTick = msg::kPrivateBase + 5;

// The UI loop on its own thread, waiting on the virtual clock like the program's.
class CoreTimers : public ::testing::Test {
protected:
    plat::VirtualClock clock;
    plat::ClockScope clockScope{clock};
    HeadlessScreen screen;
    std::vector<std::string> log;  // written on the UI thread only
    UiThread ui{screen};
    TestDriver driver{ui.System(), &clock};

    Probe& MakeProbe(const std::string& name) {
        Probe& p = ui.Make<Probe>(name, log);
        ui.Run([&] { EXPECT_TRUE(p.Make(ui.System(), nullptr, {0, 0, 10, 10}).ok()); });
        driver.Settle();
        ui.Run([&] { log.clear(); });
        return p;
    }
    TimerLog Read() {
        return driver.Read<TimerLog>([&] { return log; });
    }
};

TEST_F(CoreTimers, TenSecondsAtFiftyMillisecondsAreExactlyTwoHundredTicks) {
    Probe& w = MakeProbe("w");
    ui.Run([&] { w.SetTimer(1, 50); });
    driver.Advance(10'000);
    EXPECT_EQ(Read().size(), 200u);
    driver.Advance(49);
    EXPECT_EQ(Read().size(), 200u);
    driver.Advance(1);
    EXPECT_EQ(Read().size(), 201u);
}

TEST_F(CoreTimers, TimersInterleaveByDueTimeAndSetTimerReplaces) {
    Probe& w = MakeProbe("w");
    ui.Run([&] {
        w.OnMessage(msg::kTimer, [&](const Message& m) {
            log.push_back(std::to_string(m.w) + "@" + std::to_string(ui.System().NowMs()));
            return 0;
        });
        w.SetTimer(1, 30);
        w.SetTimer(2, 50);
    });
    driver.Advance(100);
    EXPECT_EQ(Read(), (TimerLog{"1@30", "2@50", "1@60", "1@90", "2@100"}));
    ui.Run([&] {
        log.clear();
        // Restarted from now: next due 100 + 40.
        w.SetTimer(2, 40);
        w.KillTimer(1);
    });
    driver.Advance(100);
    EXPECT_EQ(Read(), (TimerLog{"2@140", "2@180"}));
}

TEST_F(CoreTimers, AdvanceStopsAtEverySleeperAndTimerInTimeOrder) {
    Probe& w = MakeProbe("w");
    ui.Run([&] {
        w.OnMessage(msg::kTimer, [&](const Message&) {
            log.push_back("t" + std::to_string(ui.System().NowMs()));
            return 0;
        });
        w.OnMessage(kTick, [&](const Message&) {
            log.push_back("p" + std::to_string(ui.System().NowMs()));
            return 0;
        });
        w.SetTimer(1, 50);
    });
    const WindowId target = w.Id();
    std::atomic<bool> stop{false};
    WindowSystem& system = ui.System();
    // A hardware-like thread on a 70 ms grid that posts to the UI at each step.
    std::thread grid([&] {
        plat::ClockThread declared("grid");
        int64_t next = 70'000'000;
        while (true) {
            plat::TheClock().SleepUntilNs(next);
            if (stop) {
                return;
            }
            system.Post(target, kTick);
            next += 70'000'000;
        }
    });
    ASSERT_TRUE(clock.WaitForSleepers(2, std::chrono::seconds(10)));
    driver.Advance(340);
    EXPECT_EQ(Read(), (TimerLog{"t50", "p70", "t100", "p140", "t150", "t200", "p210", "t250",
                                "p280", "t300"}));
    stop = true;
    driver.Advance(70);
    grid.join();
}

// AdvanceUntil ends where moving on step by step and reading after each step would: at the
// first end of a step after which the condition holds, or at the limit in whole steps; what holds
// only between two ends of steps does not count.
TEST_F(CoreTimers, AdvanceUntilEndsAtTheFirstStepAfterWhichTheConditionHolds) {
    struct Case {
        const char* name;
        int holdsFromTick;   // done(): at least this many ticks...
        int holdsUntilTick;  // ...and fewer than this many
        int64_t limitMs;
        bool held;
        int64_t endMs;
    };
    // A tick every 30 ms, steps of 200 ms.
    const Case cases[] = {
        {"from the seventh tick (210 ms)", 7, 1000, 2000, true, 400},
        {"from the start", 0, 1000, 2000, true, 200},
        {"from the twentieth tick, at the end of a step (600 ms)", 20, 1000, 2000, true, 600},
        {"only from 150 to 180 ms", 5, 6, 1000, false, 1000},
        {"never, with a limit of two and a half steps", 1000, 1000, 500, false, 600},
    };
    Probe& w = MakeProbe("w");
    int ticks = 0;  // UI thread
    ui.Run([&] {
        w.OnMessage(msg::kTimer, [&](const Message&) {
            ++ticks;
            return 0;
        });
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.Run([&] {
            ticks = 0;
            w.SetTimer(1, 30);
        });
        const int64_t startMs = clock.MonotonicMs();
        const bool held = driver.AdvanceUntil(
            [&] { return ticks >= c.holdsFromTick && ticks < c.holdsUntilTick; }, c.limitMs, 200);
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(clock.MonotonicMs() - startMs, c.endMs);
        EXPECT_EQ(driver.Read<int>([&] { return ticks; }), c.endMs / 30);
    }
}

// A value that changes with every tick of a 50 ms timer, shown by a window: at real time every
// change is painted as it comes; on a clock fifty times fast the loop paints once per 20 ms of
// real time (1 s of the clock), and each pass shows the value of that moment.
class CoreFramesOnAFastClock : public ::testing::TestWithParam<double> {
protected:
    plat::VirtualClock clock;
    plat::ClockScope clockScope{clock};
    HeadlessScreen screen;
    std::vector<std::string> log;  // written on the UI thread only
    UiThread ui{screen, WindowSystem::Options{.timeScale = GetParam()}};
    TestDriver driver{ui.System(), &clock};
};

// The colour of tick n.
Colorref TickColour(int n) {
    return Rgb(static_cast<uint8_t>(n), 0, 255);
}

TEST_P(CoreFramesOnAFastClock, PaintPassesKeepAFrameApartAndShowTheValueOfTheirMoment) {
    const double scale = GetParam();
    Probe& w = ui.Make<Probe>("w", log);
    int ticks = 0;
    std::vector<int> shownAtPaint;  // the tick each paint pass showed
    ui.Run([&] {
        EXPECT_TRUE(w.Make(ui.System(), nullptr, {0, 0, 10, 10}).ok());
        w.paint = [&](Dc&) { shownAtPaint.push_back(ticks); };
        w.OnMessage(msg::kTimer, [&](const Message&) {
            ++ticks;
            w.background = TickColour(ticks);
            w.Invalidate();
            return 0;
        });
        w.SetTimer(1, 50);
    });
    driver.Settle();
    ui.Run([&] { shownAtPaint.clear(); });

    driver.Advance(2000);
    std::vector<int> expected;
    if (scale > 1.0) {
        // At 1000 the pass is due with the damage of tick 19 (950); at 2000 it comes before
        // that instant's tick.
        expected = {19, 39};
    } else {
        for (int n = 1; n <= 40; ++n) {
            expected.push_back(n);
        }
    }
    EXPECT_EQ(driver.Read<std::vector<int>>([&] { return shownAtPaint; }), expected);
    if (scale > 1.0) {
        // The last change is not lost: the next frame shows it.
        ui.Run([&] { w.KillTimer(1); });
        driver.Advance(1000);
        EXPECT_EQ(driver.Read<std::vector<int>>([&] { return shownAtPaint; }),
                  (std::vector<int>{19, 39, 40}));
    }
    EXPECT_EQ(driver.Read<Colorref>([&] {
        return screen.ShownPixel({5, 5}).value_or(kNoColor);
    }),
              TickColour(40));
}

INSTANTIATE_TEST_SUITE_P(Scales, CoreFramesOnAFastClock, ::testing::Values(1.0, 50.0));

}  // namespace
}  // namespace ui::testing
