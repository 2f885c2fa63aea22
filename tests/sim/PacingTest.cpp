// The simulated hardware on a real clock that a caller cannot keep up with: it never skips a
// sample; while the program drives it, it holds the clock a little ahead of what it has
// computed, so time slows down instead, and its log says so once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/RealClock.h"
#include "sim/src/bus/SimBoard.h"
#include "sim/src/frontend/SampleFifo.h"
#include "sim/src/util/SampleClock.h"
#include "tests/sim/SimTestSupport.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

// A hundred clock milliseconds go by in every real one.
constexpr double kScale = 100.0;
constexpr std::string_view kBehind = "simulated hardware cannot keep up";
// How far a held clock may move in a stalled call: a small part of the 40 s it would run free.
constexpr int64_t kHeldNs = 10 * SimBoard::kLeadNs;

class Pacing : public ::testing::Test {
protected:
    Pacing() : m_rig(Config(), m_clock) {}

    HardwareConfig Config() {
        HardwareConfig config = testing::Rig::IdealConfig();
        config.log = [this](std::string_view line) {
            std::lock_guard lock(m_mutex);
            m_log.emplace_back(line);
        };
        return config;
    }

    void StartConverters() {
        testing::StartConverters(m_rig, {2, 2, 5, 5}, {0x78, 0x78, 0x10, 0x10});
    }

    struct Call {
        // The clock as the test read it while the call ran.
        int64_t clockNs = 0;
        // The sample the call caught up to.
        int64_t sample = 0;
    };

    // A call from another thread, the clock read `after` that long of real time.
    Call ACallFromAnotherThread(std::chrono::milliseconds after) {
        Call call;
        std::thread caller([this, &call] { call.sample = m_rig.hardware->SampleIndex(); });
        std::this_thread::sleep_for(after);
        call.clockNs = m_clock.MonotonicNs();
        caller.join();
        return call;
    }

    // A call that the simulator holds for `stall` of real time before it computes; the clock
    // halfway through the stall.
    int64_t ClockDuringAStalledCall(std::chrono::milliseconds stall) {
        m_rig.hardware->StallNextCall(stall);
        return ACallFromAnotherThread(stall / 2).clockNs;
    }

    // Every sample since the test began went through the circuit, one by one.
    void ExpectNoSampleSkipped() {
        EXPECT_EQ(m_rig.fake->steps - m_firstStep, m_rig.hardware->SampleIndex() - m_firstSample);
    }

    [[nodiscard]] int LinesSayingBehind() {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count_if(m_log.begin(), m_log.end(), [](const auto& line) {
            return line.find(kBehind) != std::string::npos;
        }));
    }

    plat::RealClock m_clock{plat::RealClock::Options{.scale = kScale}};
    std::mutex m_mutex;
    std::vector<std::string> m_log;
    testing::Rig m_rig;
    int64_t m_firstSample = m_rig.hardware->SampleIndex();
    int64_t m_firstStep = m_rig.fake->steps;
};

TEST_F(Pacing, AStalledCallHoldsTheClockAndNoSampleIsSkipped) {
    StartConverters();
    for (int stall = 0; stall < 2; ++stall) {
        const int64_t before = m_clock.MonotonicNs();
        // 0.4 s of real time would be 40 s on the clock; held, it moves by the lead and what
        // the simulator computed before the stall began, which a loaded machine stretches.
        const int64_t during = ClockDuringAStalledCall(400ms);
        EXPECT_LE(during - before, kHeldNs);
        EXPECT_LE(m_clock.MonotonicNs() - before, kHeldNs);
    }
    ExpectNoSampleSkipped();
    EXPECT_EQ(LinesSayingBehind(), 1);
}

// Before the converters start, and once the port is closed, no sample waits to be read: the
// clock runs free, and nothing that waits on it waits for the simulator.
TEST_F(Pacing, TheClockRunsFreeBeforeTheConvertersStartAndOnceThePortIsClosed) {
    const int64_t before = m_clock.MonotonicNs();
    EXPECT_GE(ClockDuringAStalledCall(100ms) - before, 1'000'000'000);
    StartConverters();
    m_rig.hardware->Pif().Close();
    const auto start = std::chrono::steady_clock::now();
    m_clock.SleepMs(1'000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, plat::RealClock::kLongestHold / 2);
    ExpectNoSampleSkipped();
    EXPECT_EQ(LinesSayingBehind(), 0);
}

// Once the program talks to the board, a caller that comes late holds the clock, converters or
// not: on the hardware it would have come in time, so neither the watchdog nor anything the
// program counts in ticks may see the time it was late.
TEST_F(Pacing, ACallerThatComesLateHoldsTheClockOnceTheProgramTalksToTheBoard) {
    constexpr uint8_t kAcknowledged = 0x01;
    m_rig.Write(0x67, 0x09);
    ASSERT_EQ(m_rig.Read(152), kAcknowledged);
    const int64_t before = m_clock.MonotonicNs();
    // 0.3 s of real time would be 30 s on the clock, thirty times the watchdog's time.
    EXPECT_LE(ACallFromAnotherThread(300ms).clockNs - before, kHeldNs);
    EXPECT_EQ(m_rig.Read(152), kAcknowledged);
    ExpectNoSampleSkipped();
}

// The hold begins with the program's first transfer, not its second: a program that
// acknowledges the alarms and is then late for its next call still finds them acknowledged.
TEST_F(Pacing, TheFirstTransferHoldsTheClock) {
    constexpr uint8_t kAcknowledged = 0x01;
    const int64_t before = m_clock.MonotonicNs();
    m_rig.Write(0x67, 0x09);
    // 0.1 s of real time would be 10 s on the clock, ten times the watchdog's time.
    std::this_thread::sleep_for(100ms);
    EXPECT_LE(m_clock.MonotonicNs() - before, kHeldNs);
    EXPECT_EQ(m_rig.Read(152), kAcknowledged);
    ExpectNoSampleSkipped();
}

// The thread that drives the board sleeping past the hold comes no sooner: the board computes on
// without it, as the hardware goes on by itself. Any other thread's sleep waits for the driver.
TEST_F(Pacing, TheDriversOwnSleepPastTheHoldHasTheBoardComputeOnAndOthersWaitForIt) {
    m_rig.Write(0x67, 0x09);
    (void)m_rig.Read(152);
    const int64_t before = m_clock.MonotonicNs();
    std::atomic<bool> otherWoke{false};
    std::thread other([&] {
        m_clock.SleepUntilNs(before + 1'000'000'000);
        otherWoke = true;
    });
    // 0.1 s of real time would be 10 s on the clock.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(otherWoke.load());
    EXPECT_LE(m_clock.MonotonicNs() - before, kHeldNs);
    const auto start = std::chrono::steady_clock::now();
    m_clock.SleepUntilNs(before + 2'000'000'000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, plat::RealClock::kLongestHold / 2);
    other.join();
    ExpectNoSampleSkipped();
}

// While the converters run, the clock waits for whoever reads their FIFO: a program that keeps
// calling without reading rows, however often, holds it a lead ahead of the oldest row it has
// left, so no row is dropped. Its own sleep past them moves the clock on, and the FIFO then runs
// over as it would on the hardware.
TEST_F(Pacing, TheClockWaitsForTheFifosReaderButNotForItsSleep) {
    constexpr uint8_t kFullCount = 255;
    StartConverters();
    // Rows go by while the converters start; these rows are read from here on.
    (void)testing::ReadRows(m_rig, m_rig.Read(137) * std::size_t{2});
    const int64_t before = m_clock.MonotonicNs();
    const auto end = std::chrono::steady_clock::now() + 200ms;
    int calls = 0;
    // 0.2 s of real time would be 20 s on the clock, 150,000 rows.
    while (std::chrono::steady_clock::now() < end) {
        (void)m_rig.Read(152);
        ++calls;
    }
    const int64_t held = m_clock.MonotonicNs() - before;
    // Within what the FIFO holds.
    EXPECT_LE(held, SampleClock::NsOfSample(SampleFifo::kCapacity)) << calls << " calls";
    const int waiting = m_rig.Read(137) * 2;
    EXPECT_LT(waiting / 2, kFullCount);
    const auto rows = testing::ReadRows(m_rig, static_cast<std::size_t>(waiting));
    for (std::size_t i = 1; i < rows.size(); ++i)
        ASSERT_EQ(rows[i].counter, static_cast<uint8_t>(rows[i - 1].counter + 1)) << "row " << i;

    const auto start = std::chrono::steady_clock::now();
    m_clock.SleepUntilNs(m_clock.MonotonicNs() + 1'000'000'000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, plat::RealClock::kLongestHold / 2);
    EXPECT_EQ(m_rig.Read(137), kFullCount);
    ExpectNoSampleSkipped();
}

// Catching up holds the clock, converters or not: a machine that computes the models slower
// than the clock's scale would otherwise leave every call more to compute than the one before,
// and time would run away before the program could start the converters.
TEST_F(Pacing, ACallThatCatchesUpSlowlyHoldsTheClockBeforeTheConvertersStart) {
    // A millisecond of real time leaves 100 ms of samples to catch up on, the first of them slow.
    std::this_thread::sleep_for(1ms);
    m_rig.fake->slowStep = 400ms;
    const Call call = ACallFromAnotherThread(200ms);
    EXPECT_LE(call.clockNs, SampleClock::NsOfSample(call.sample) + SimBoard::kLeadNs);
    ExpectNoSampleSkipped();
    EXPECT_EQ(LinesSayingBehind(), 0);
}

// A catch-up that takes longer than the clock's longest hold is no caller that hangs: the
// clock follows the samples it computes instead of running away from them.
TEST_F(Pacing, ACatchUpLongerThanTheLongestHoldKeepsTheClockWithItsSamples) {
    // 4 ms of real time leave 400 ms of samples, about 3000, to catch up on at 1 ms or more
    // each: at least 3 s.
    std::this_thread::sleep_for(4ms);
    m_rig.fake->everyStep = 1ms;
    int64_t sample = 0;
    std::thread caller([this, &sample] { sample = m_rig.hardware->SampleIndex(); });
    // The program's other threads read the clock meanwhile; the hold counts from the first.
    std::this_thread::sleep_for(500ms);
    (void)m_clock.MonotonicNs();
    std::this_thread::sleep_for(plat::RealClock::kLongestHold + 200ms);
    const int64_t clockNs = m_clock.MonotonicNs();
    caller.join();
    m_rig.fake->everyStep = 0ms;
    EXPECT_LE(clockNs, SampleClock::NsOfSample(sample) + SimBoard::kLeadNs);
    EXPECT_EQ(m_rig.fake->steps - m_firstStep, sample - m_firstSample);
}

// The real clock, telling which thread the board last named as the one whose sleep moves its
// hold.
class MoverWatch final : public plat::Clock {
public:
    uint32_t Tick32() const override { return m_clock.Tick32(); }
    int64_t MonotonicNs() const override { return m_clock.MonotonicNs(); }
    void SleepUntilNs(int64_t deadlineNs) override { m_clock.SleepUntilNs(deadlineNs); }
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   int64_t deadlineNs, const std::function<bool()>& ready) override {
        return m_clock.WaitUntil(lock, cv, deadlineNs, ready);
    }
    int64_t WallNs() const override { return m_clock.WallNs(); }
    void HoldAt(int64_t limitNs) override { m_clock.HoldAt(limitNs); }
    void SetHolder(std::function<void(int64_t deadlineNs)> catchUp) override {
        m_clock.SetHolder(std::move(catchUp));
    }
    void SetHoldMover(std::thread::id mover) override {
        m_mover.store(mover);
        m_clock.SetHoldMover(mover);
    }
    std::thread::id Mover() const { return m_mover.load(); }

private:
    plat::RealClock m_clock;
    std::atomic<std::thread::id> m_mover{};
};

// The board tells the clock whose sleep moves its hold on, so that the clock wakes no other
// thread when it reaches the hold: the last thread to transfer, and while the converters run,
// the one that reads them, whoever else has a word with the board meanwhile.
TEST(PacingMover, TheBoardTellsTheClockWhichThreadMovesItsHold) {
    MoverWatch clock;
    testing::Rig rig(testing::Rig::IdealConfig(), clock);
    const auto transferFromAnotherThread = [&rig] {
        std::thread::id id;
        std::thread other([&rig, &id] {
            id = std::this_thread::get_id();
            rig.Write(0x67, 0x09);
        });
        other.join();
        return id;
    };
    const std::thread::id self = std::this_thread::get_id();
    EXPECT_EQ(clock.Mover(), transferFromAnotherThread());
    rig.Write(0x67, 0x09);
    EXPECT_EQ(clock.Mover(), self);
    testing::StartConverters(rig, {2, 2, 5, 5}, {0x78, 0x78, 0x10, 0x10});
    std::this_thread::sleep_for(20ms);
    const std::size_t waiting = rig.Read(137) * std::size_t{2};
    ASSERT_GT(waiting, 0U);
    (void)testing::ReadRows(rig, waiting);
    (void)transferFromAnotherThread();
    EXPECT_EQ(clock.Mover(), self) << "the reader of the converters' FIFO moves the hold";
}

}  // namespace
}  // namespace sim
