// The simulated hardware on a real clock that a caller cannot keep up with: it never skips a
// sample; while its converters run it holds the clock a little ahead of what it has computed,
// so time slows down instead, and its log says so once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/RealClock.h"
#include "sim/src/bus/SimBoard.h"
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

    // A call from another thread that the simulator holds for `stall` of real time; the clock
    // as the test reads it halfway through the stall.
    int64_t ClockDuringAStalledCall(std::chrono::milliseconds stall) {
        m_rig.hardware->StallNextCall(stall);
        std::thread caller([this] { (void)m_rig.hardware->SampleIndex(); });
        std::this_thread::sleep_for(stall / 2);
        const int64_t during = m_clock.MonotonicNs();
        caller.join();
        return during;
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

}  // namespace
}  // namespace sim
