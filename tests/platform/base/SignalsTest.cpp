#include "platform/base/Signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

using Seen = std::vector<plat::ProgramSignal>;

// In a process of its own (the signals' default actions end it): the program's signals sent
// after BlockProgramSignals and before the watcher exists wait for it and are handed over in
// signal order, and one sent while it watches follows. Exits 0 when the watcher saw `expected`.
[[noreturn]] void SignalsBeforeAndAfterTheWatcher(const Seen& expected) {
    plat::BlockProgramSignals();
    for (int signal : {SIGTERM, SIGUSR1, SIGINT}) {
        kill(getpid(), signal);
    }
    std::mutex mutex;
    std::condition_variable changed;
    Seen seen;
    {
        plat::SignalWatcher watcher([&](plat::ProgramSignal signal) {
            std::lock_guard lock(mutex);
            seen.push_back(signal);
            changed.notify_all();
        });
        std::unique_lock lock(mutex);
        // Only a guard against a watcher that never hands anything over.
        const auto patience = std::chrono::seconds(30);
        changed.wait_for(lock, patience, [&] { return seen.size() == 3; });
        lock.unlock();
        kill(getpid(), SIGUSR1);
        lock.lock();
        changed.wait_for(lock, patience, [&] { return seen.size() == expected.size(); });
    }
    std::_Exit(seen == expected ? 0 : 1);
}

TEST(SignalsDeathTest, SignalsBeforeTheWatcherWaitForItAndAreNotFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using plat::ProgramSignal;
    EXPECT_EXIT(SignalsBeforeAndAfterTheWatcher({ProgramSignal::Stop, ProgramSignal::Screenshot,
                                                 ProgramSignal::Stop, ProgramSignal::Screenshot}),
                testing::ExitedWithCode(0), "");
}

}  // namespace
