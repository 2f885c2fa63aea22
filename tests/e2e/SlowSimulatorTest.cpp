// The instrument with its own hardware thread on a real clock sped up, and a simulator that the
// machine stalls for 0.4 s during a measurement: the clock stands instead of running on without
// the simulator, the run goes on with every sample simulated and ends with its result, and the
// event log tells once that time ran slower. On a clock sped up beyond what the hardware thread
// can follow, the clock waits for that thread's reads, so the converters' FIFO never runs over
// while it measures, as on the hardware, where the thread keeps up.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "instrument/assembly/Instrument.h"
#include "platform/base/DataRoot.h"
#include "platform/base/RealClock.h"
#include "platform/base/TextCodec.h"
#include "sim/Hardware.h"
#include "testkit/TempFolder.h"
#include "tests/e2e/MeasRig.h"

namespace {

using namespace std::chrono_literals;

constexpr double kScale = 10.0;
// The hardware thread's 10 ms of reading in 100 real microseconds: unheld, it read less than a
// tenth of the rows that came, and the FIFO ran over again and again.
constexpr double kBeyondScale = 100.0;
// How far the simulator lets the clock run ahead of the samples it has computed.
constexpr int64_t kLeadNs = 20'000'000;

class SlowSimulator : public ::testing::Test {
protected:
    explicit SlowSimulator(double scale = kScale)
        : m_clock(plat::RealClock::Options{.scale = scale}) {
        m_hw->SetLog(
            [&log = m_core.GetLog()](std::string_view line) { log.Add(plat::DecodeUtf8(line)); });
    }
    // Polls every CInstrument::kPollMs of the clock; false when `done` has not come within
    // `limitMs` of the clock.
    bool PollUntil(CInstrument::Poll poll, const std::function<bool()>& done, int64_t limitMs) {
        const int64_t end = m_clock.MonotonicMs() + limitMs;
        while (m_clock.MonotonicMs() < end) {
            (m_system.*poll)();
            if (done()) {
                return true;
            }
            m_clock.SleepMs(CInstrument::kPollMs);
        }
        return false;
    }

    // The instrument to standby, and a resistance run of the box started and measuring.
    void StartMeasuring() {
        ASSERT_TRUE(m_bRootReady);
        ASSERT_TRUE(PollUntil(
            &CMeasSystem::UpdateRunState,
            [&] { return m_core.GetStatus() == CInstrCore::STATUS_STANDBY; }, 30'000))
            << Whereabouts();
        m_system.SetCoreOption(0.003f);
        ASSERT_EQ(m_system.StartResistance(1, 5.0f, false), 1);
        ASSERT_TRUE(PollUntil(
            &CMeasSystem::UpdateRunStateRes,
            [&] { return m_system.GetRunState() == RUN_MEASURING; }, 60'000));
    }

    // The run measures until its reading is stable, which is the box's 10 mOhm (`atStable`
    // looks on then), and is ended: back in standby, without an error.
    void MeasureTheResistorToTheEnd(const std::function<void()>& atStable = {}) {
        ASSERT_TRUE(PollUntil(
            &CMeasSystem::UpdateRunStateRes,
            [&] { return m_system.GetRunState() == RUN_MEASURING && m_system.IsStable(); },
            120'000));
        m_system.CopyLiveValues();
        EXPECT_NEAR(m_system.GetLive().resistance[0], 0.010f, 0.010f * 0.0005f);
        if (atStable) {
            atStable();
        }
        m_system.RequestNext();
        ASSERT_TRUE(PollUntil(
            &CMeasSystem::UpdateRunStateRes, [&] { return m_system.GetRunState() == RUN_STANDBY; },
            60'000));
        EXPECT_EQ(m_core.GetErrorBits(), 0);
    }

    // Where the instrument stands, its step, how far the clock and the simulated samples have
    // come, and the event log so far: what a failed wait is to be read against.
    std::string Whereabouts() {
        std::wstring log;
        m_core.GetLog().TakeText(log);
        return std::string(CInstrCore::StatusName(m_core.GetStatus())) + " at step " +
               std::to_string(m_core.GetStep()) + ", clock " +
               std::to_string(m_clock.MonotonicMs()) + " ms\n" + plat::EncodeUtf8(log);
    }

    testkit::TempFolder m_folder{"slow-sim"};
    plat::DataRoot m_root{m_folder.Path()};
    bool m_bRootReady = static_cast<bool>(m_root.Prepare());
    plat::DataRootScope m_rootScope{m_root};
    plat::RealClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    std::unique_ptr<sim::Hardware> m_hw =
        e2e::BuildScenario(m_clock, "preset=resistor_box\nsim.noise=ideal\n");
    CInstrument m_instrument{{m_hw->Pif(), &m_hw->Ain(), &m_hw->CalibratorLink()},
                             CInstrument::Drive::HardwareThread};
    CInstrCore& m_core = m_instrument.Core();
    CMeasSystem& m_system = m_instrument.System();
};

TEST_F(SlowSimulator, AStallDuringAResistanceRunSlowsTimeAndTheRunEndsWithItsResult) {
    ASSERT_NO_FATAL_FAILURE(StartMeasuring());

    // The clock is read once the stall is set: until then the hardware thread's calls may take
    // the board first and move the hold on, for as long as a loaded machine keeps this thread
    // waiting; from then the hold stands until the stalled call has computed.
    m_hw->StallNextCall(400ms);
    const int64_t before = m_clock.MonotonicNs();
    std::this_thread::sleep_for(200ms);
    // Without the hold, 0.2 s of real time would be 2 s on the clock; with it the clock stands
    // at most a lead ahead of what the simulator had computed when it stalled.
    EXPECT_LE(m_clock.MonotonicNs() - before, 2 * kLeadNs);

    ASSERT_NO_FATAL_FAILURE(MeasureTheResistorToTheEnd());

    std::wstring log;
    m_core.GetLog().TakeText(log);
    const std::wstring line = L"simulated hardware cannot keep up";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::wstring::npos) << plat::EncodeUtf8(log);
    EXPECT_EQ(log.find(line, first + 1), std::wstring::npos);
}

class BeyondTheThread : public SlowSimulator {
protected:
    BeyondTheThread() : SlowSimulator(kBeyondScale) {}
};

TEST_F(BeyondTheThread, AResistanceRunReadsEveryRowOfTheConvertersAndEndsWithItsResult) {
    ASSERT_NO_FATAL_FAILURE(StartMeasuring());
    // What the log said before the measurement: the converters may run unread before it.
    std::wstring log;
    m_core.GetLog().TakeText(log);

    ASSERT_NO_FATAL_FAILURE(MeasureTheResistorToTheEnd([&] {
        log.clear();
        m_core.GetLog().TakeText(log);
        EXPECT_EQ(log.find(L"ADC: Samples lost"), std::wstring::npos) << plat::EncodeUtf8(log);
    }));
}

}  // namespace
