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

}  // namespace
}  // namespace ui::testing
