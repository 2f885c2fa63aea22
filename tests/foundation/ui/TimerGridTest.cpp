/*
 * Checks that timers started through SetGridTimer at uneven moments still fire at shared moments.
 * Run starts one hidden window per timer, each a little later than the one before, and moves the
 * simulated clock on; each window notes the time of its ticks. The tests then compare those times,
 * for periods that fit the grid and for one that does not.
 */
#include "foundation/ui/TimerGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/foundation/ui/FoundationUiFixture.h"

namespace foundation_ui_test {
namespace {

// A hidden window that notes when its timer fires.
class Ticker final : public ui::Window {
public:
    Ticker() : Window("Ticker") {}
    std::vector<int64_t> ticks;

protected:
    // Times come from the simulated clock, so they can be compared for exact equality.
    void OnTimer(uintptr_t) override { ticks.push_back(System()->NowMs()); }
};

class TimerGridTest : public FoundationUiTest {
protected:
    struct Timer {
        uint32_t periodMs;
        int64_t setAfterMs;  // after the one before
        // Filled in by Run together with setAtMs; the test's table gives just the first two
        // values.
        Ticker* window = nullptr;
        int64_t setAtMs = 0;
    };

    // Starts each timer in turn, off the grid, and runs the clock a second past the last.
    void Run(std::vector<Timer>& timers) {
        // The delays add up: 7, 24, 57 and 13 start the timers 7, 31, 88 and 101 ms into the run.
        for (Timer& t : timers) {
            t.window = &ui.Make<Ticker>();
            driver.Advance(t.setAfterMs);
            driver.Do([&] {
                ASSERT_TRUE(t.window->Create(ui.System(), {}).ok());
                t.setAtMs = ui.System().NowMs();
                SetGridTimer(*t.window, 1, t.periodMs);
            });
        }
        // Long enough for the slowest period, 200 ms, to give the four ticks that the test asks
        // for.
        driver.Advance(1000);
    }
};

TEST_F(TimerGridTest, TimersSetAtDifferentMomentsFireTogetherEachAtItsPeriod) {
    std::vector<Timer> timers = {{50, 7}, {100, 24}, {200, 57}, {100, 13}};
    Run(timers);
    // The 50 ms timer starts first and the other periods are multiples of 50, so on a shared grid
    // its ticks include all the others.
    const std::vector<int64_t> fastest =
        driver.Read<std::vector<int64_t>>([&] { return timers[0].window->ticks; });
    for (const Timer& t : timers) {
        SCOPED_TRACE(t.periodMs);
        const std::vector<int64_t> ticks =
            driver.Read<std::vector<int64_t>>([&] { return t.window->ticks; });
        ASSERT_GE(ticks.size(), 4U);
        EXPECT_LE(ticks[0] - t.setAtMs, t.periodMs) << "the first tick comes within a period";
        // Lining up may shorten the first wait, but by less than one grid step; later waits are
        // full periods.
        EXPECT_GT(ticks[0] - t.setAtMs, int64_t{t.periodMs} - kTimerGridMs);
        for (size_t i = 1; i < ticks.size(); ++i) {
            EXPECT_EQ(ticks[i] - ticks[i - 1], t.periodMs);
        }
        for (const int64_t tick : ticks) {
            EXPECT_TRUE(std::find(fastest.begin(), fastest.end(), tick) != fastest.end())
                << "a tick at " << tick << " ms wakes the thread on its own";
        }
    }
}

TEST_F(TimerGridTest, APeriodOffTheGridStartsFromNow) {
    std::vector<Timer> timers = {{30, 7}};
    Run(timers);
    const std::vector<int64_t> ticks =
        driver.Read<std::vector<int64_t>>([&] { return timers[0].window->ticks; });
    ASSERT_FALSE(ticks.empty());
    // 30 ms does not fit the grid, so the first wait is the plain period, counted from the moment
    // of setting.
    EXPECT_EQ(ticks[0] - timers[0].setAtMs, 30);
}

}  // namespace
}  // namespace foundation_ui_test
