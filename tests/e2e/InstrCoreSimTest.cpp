// The instrument core on the simulated board, driven pass by pass on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <vector>

#include "instrument/assembly/InstrCoreLink.h"
#include "instrument/core/InstrCore.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/DataRoot.h"
#include "platform/base/VirtualClock.h"
#include "platform/devices/PifDriver.h"
#include "sim/Hardware.h"
#include "testkit/MeasSystemProbe.h"
#include "testkit/TempFolder.h"
#include "tests/e2e/MeasRig.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using namespace std::chrono_literals;

sim::HardwareConfig IdealBoard() {
    sim::HardwareConfig config;
    config.noise = sim::NoiseProfile::Ideal;
    return config;
}

// A status and how many 200 ms ticks in a row it held.
struct StatusRun {
    int status;
    int ticks;
    friend bool operator==(const StatusRun&, const StatusRun&) = default;
};

class CoreOnSim : public ::testing::Test {
protected:
    CoreOnSim() {
        EXPECT_TRUE(m_root.Prepare());
        m_core.Start(CInstrCore::Thread::None);
        m_core.EnableThreadLoop();
    }

    // Passes every 2 ms, as the hardware thread runs them; `each` sees every 200 ms tick.
    void RunMs(int64_t ms, const std::function<void()>& each = {}) {
        for (int64_t t = 0; t < ms; t += 2) {
            ASSERT_TRUE(m_clock.AdvanceBy(2ms));
            const uint32_t now = m_clock.Tick32();
            m_core.RunPass(now);
            // The first pass runs every job; from then on the 200 ms job comes at 4 ms past.
            if (each && (t == 0 || (now > 200 && now % 200 == 4))) {
                each();
            }
        }
    }

    // Runs until `done` holds at a tick; false when the time limit passes first.
    bool RunUntil(const std::function<bool()>& done, int64_t limitMs) {
        for (int64_t t = 0; t < limitMs; t += 200) {
            RunMs(200);
            if (done()) {
                return true;
            }
        }
        return false;
    }

    bool InStandby() { return m_core.GetStatus() == CInstrCore::STATUS_STANDBY; }

    int64_t NowMs() const { return m_clock.MonotonicNs() / 1'000'000; }

    testkit::TempFolder m_folder;
    plat::DataRoot m_root{m_folder.Path()};
    plat::DataRootScope m_rootScope{m_root};
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    sim::Hardware m_hw{m_clock, IdealBoard()};
    CInstrCore m_core{m_hw.Pif(), &m_hw.Ain(), &m_hw.CalibratorLink()};
};

TEST_F(CoreOnSim, PowerUpRunsThroughSafeStateInterlockDischargeAndNullingToStandby) {
    std::vector<StatusRun> runs;
    RunMs(10'000, [&] {
        const int status = m_core.GetStatus();
        if (!runs.empty() && runs.back().status == status) {
            ++runs.back().ticks;
        } else {
            runs.push_back({status, 1});
        }
    });
    ASSERT_GE(runs.size(), 6u) << ::testing::PrintToString(runs);
    // Step 5 and seven ticks of step 16.
    EXPECT_EQ(runs[0], (StatusRun{CInstrCore::STATUS_DISCHARGING, 8}));
    EXPECT_EQ(runs[1], (StatusRun{CInstrCore::STATUS_INTERLOCK, 1}));
    EXPECT_EQ(runs[2].status, CInstrCore::STATUS_DISCHARGING);
    EXPECT_EQ(runs[3], (StatusRun{CInstrCore::STATUS_RESET, 4}));
    // Standby comes with the converters' offsets nulled, not two minutes later.
    EXPECT_EQ(runs[4].status, CInstrCore::STATUS_OFFSET_NULLING);
    EXPECT_EQ(runs[5].status, CInstrCore::STATUS_STANDBY);
    EXPECT_EQ(runs.size(), 6u) << ::testing::PrintToString(runs);
    EXPECT_TRUE(m_core.GetAdc().IsNullingDone());
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    EXPECT_EQ(m_hw.ProtocolErrorCount(), 0u) << ::testing::PrintToString(m_hw.ProtocolErrors());
}

TEST_F(CoreOnSim, OffsetNullingRunsAtPowerUpThenEveryTwoMinutesFromTheEndOfTheLast) {
    std::vector<int64_t> starts;
    std::vector<int64_t> ends;
    bool nulling = false;
    RunMs(400'000, [&] {
        const bool now = m_core.GetStatus() == CInstrCore::STATUS_OFFSET_NULLING;
        if (now && !nulling) {
            starts.push_back(NowMs());
        } else if (!now && nulling) {
            ends.push_back(NowMs());
        }
        nulling = now;
    });
    ASSERT_EQ(starts.size(), 4u);
    ASSERT_GE(ends.size(), 3u);
    // Before the first standby.
    EXPECT_LT(starts[0], 5'000);
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        // The nulling itself takes a few seconds; the next starts two minutes after it ended.
        EXPECT_LT(ends[i] - starts[i], 5'000);
        EXPECT_GT(starts[i + 1] - ends[i], 119'000);
        EXPECT_LT(starts[i + 1] - ends[i], 121'000);
    }
    EXPECT_TRUE(m_core.GetAdc().IsNullingDone());
}

// The measurement layer refuses starts while it shows the lock, but it reads the status only
// every 200 ms: a start placed in between must not wait for the interlock and then energise
// the terminals on its own.
TEST_F(CoreOnSim, AStartPlacedWhileLockedIsDroppedNotRunLater) {
    ASSERT_TRUE(RunUntil([&] { return InStandby(); }, 10'000));
    m_hw.SetInterlockOpen(true);
    ASSERT_TRUE(
        RunUntil([&] { return m_core.GetStatus() == CInstrCore::STATUS_INTERLOCK; }, 2'000));
    ASSERT_TRUE(m_core.SetPendingStep(CInstrCore::STEP_START_RESISTANCE, 1));
    RunMs(1'000);
    m_hw.SetInterlockOpen(false);
    bool energised = false;
    RunMs(20'000, [&] {
        energised =
            energised || m_core.GetMainSupply().GetEnable1() || m_core.GetMainSupply().GetEnable2();
    });
    EXPECT_FALSE(energised);
    EXPECT_TRUE(InStandby());
}

// The measurement system reads the status every 200 ms: it may still show standby when the core
// has gone to the interlock step. The start it places then is dropped, and the application must
// learn that its run never began, not take the return to standby for the end of it.
class LockedStart : public ::testing::Test, protected e2e::MeasRig {
protected:
    LockedStart() : e2e::MeasRig("resistor_box") {}
};

TEST_F(LockedStart, ADroppedStartIsReportedAndTheNextStartRuns) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    Switch("interlock=open");
    ASSERT_TRUE(
        RunUntil([&] { return m_core.GetStatus() == CInstrCore::STATUS_INTERLOCK; }, 2'000));
    // As last read, before the interlock opened.
    MeasSystemProbe::RunState(m_system) = RUN_STANDBY;
    ASSERT_EQ(m_system.StartResistance(1, 5.0f, false), 1);
    EXPECT_EQ(m_system.IsStartDropped(), 0);
    ASSERT_TRUE(RunUntil([&] { return m_system.IsStartDropped(); }, 1'000));
    EXPECT_EQ(m_system.GetRunState(), RUN_LOCKED);
    EXPECT_EQ(m_core.GetPendingStep(), 0);
    EXPECT_EQ(m_system.GetLockReason(nullptr), LOCK_INTERLOCK);

    Switch("interlock=closed");
    bool ran = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            ran = ran || m_core.GetStep() >= CInstrCore::STEP_FIRST_FAMILY;
            return m_system.GetRunState() == RUN_STANDBY && InStandby();
        },
        60'000));
    EXPECT_FALSE(ran);
    EXPECT_EQ(m_system.IsStartDropped(), 1);
    ExpectHardwareReset();

    ASSERT_EQ(m_system.StartResistance(1, 5.0f, false), 1);
    EXPECT_EQ(m_system.IsStartDropped(), 0);
    ASSERT_TRUE(RunState(RUN_MEASURING, 60'000));
    EXPECT_EQ(m_system.IsStartDropped(), 0);
    m_system.RequestStop();
    ASSERT_TRUE(RunState(RUN_STANDBY, 60'000));
}

// The real hardware thread on the virtual clock, with another thread reading what the
// measurement layer reads; clean under ThreadSanitizer.
TEST(CoreThread, RunsTheGridUntilStoppedAndJoined) {
    testkit::TempFolder folder;
    plat::DataRoot root(folder.Path());
    ASSERT_TRUE(root.Prepare());
    plat::DataRootScope rootScope(root);
    plat::VirtualClock clock;
    plat::ClockScope clockScope(clock);
    sim::Hardware hw(clock, IdealBoard());
    CInstrCore core(hw.Pif(), &hw.Ain(), &hw.CalibratorLink());
    std::atomic<int> keepalives{0};
    core.SetBroadcast(
        [&](InstrEvent event) { keepalives += event == InstrEvent::CoreKeepAlive ? 1 : 0; });
    core.Start();
    ASSERT_TRUE(clock.WaitForSleepers(1, 10s));
    core.EnableThreadLoop();

    CInstrCoreLink link(core);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            (void)core.GetStatus();
            (void)core.GetErrorBits();
            (void)core.GetSafety().IsReady();
            (void)core.GetAdc().GetCurrentA();
            // The acquisition settings of a request, queued to the hardware thread.
            link.ConfigureRanges({.configA = {2, 4, 32, 64}});
            link.EnableVoltageOutputs(true, false);
            link.ClearAcqHistory();
            std::this_thread::yield();
        }
    });
    int64_t elapsed = 0;
    while (core.GetStatus() != CInstrCore::STATUS_STANDBY && elapsed < 20'000) {
        ASSERT_TRUE(clock.AdvanceBy(100ms));
        elapsed += 100;
    }
    EXPECT_EQ(core.GetStatus(), CInstrCore::STATUS_STANDBY);
    ASSERT_TRUE(core.SetPendingStep(0x8000, 0));
    ASSERT_TRUE(clock.AdvanceBy(400ms));
    EXPECT_EQ(core.GetPendingStep(), 0);
    ASSERT_TRUE(clock.AdvanceBy(30s));
    EXPECT_GE(keepalives.load(), 1);
    done = true;
    reader.join();
    core.Stop();
    EXPECT_FALSE(core.GetMainSupply().GetEnable1());
    EXPECT_EQ(core.GetSwitchBoard().GetMode(), 0);
}

// Every transfer of the core: the tick of the pass it came in, the code, and the words as the
// transfer left them (the request, and a read's reply).
struct PifTransfer {
    uint32_t tick;
    uint32_t code;
    std::vector<uint16_t> words;
    friend bool operator==(const PifTransfer&, const PifTransfer&) = default;
};

class RecordingPif : public plat::IPifDriver {
public:
    RecordingPif(plat::IPifDriver& inner, plat::Clock& clock) : m_inner(inner), m_clock(clock) {}
    bool Open() override { return m_inner.Open(); }
    void Close() override { m_inner.Close(); }
    int Transfer(uint32_t code, std::span<uint16_t> words) override {
        const int result = m_inner.Transfer(code, words);
        transfers.push_back({m_clock.Tick32(), code, {words.begin(), words.end()}});
        return result;
    }
    std::vector<PifTransfer> transfers;

private:
    plat::IPifDriver& m_inner;
    plat::Clock& m_clock;
};

// The core on the realistic board from power-up through 140 s, the first two minutes of
// standby and the offset nulling after them, with an acquisition setting queued at 60.001 s:
// passes every 2 ms as the hardware thread ran them before it learnt to sleep through quiet
// standby, or as NextPassGapMs says.
struct StandbyRecord {
    std::vector<PifTransfer> transfers;
    std::vector<uint32_t> passes;
    uint32_t skipped = 0;
};

StandbyRecord RecordStandby(bool followGaps) {
    testkit::TempFolder folder;
    plat::DataRoot root{folder.Path()};
    EXPECT_TRUE(root.Prepare());
    plat::DataRootScope rootScope{root};
    plat::VirtualClock clock;
    plat::ClockScope clockScope{clock};
    sim::Hardware hw{clock, sim::HardwareConfig{}};
    RecordingPif pif{hw.Pif(), clock};
    CInstrCore core{pif, &hw.Ain(), &hw.CalibratorLink()};
    core.Start(CInstrCore::Thread::None);
    core.EnableThreadLoop();
    StandbyRecord record;
    constexpr uint32_t kRequestAt = 60'001;
    uint32_t next = 0;
    for (uint32_t t = 2; t <= 140'000; t += CInstrCore::kPassMs) {
        EXPECT_TRUE(clock.AdvanceBy(std::chrono::milliseconds(CInstrCore::kPassMs)));
        if (t == kRequestAt + 1) {
            // Queued just after the pass at 60.000 s; the thread wakes for the next pass.
            core.RequestClearAcqHistory();
            next = std::min(next, t);
        }
        if (followGaps && t < next) {
            ++record.skipped;
            continue;
        }
        EXPECT_EQ(clock.Tick32(), t);
        core.RunPass(t);
        record.passes.push_back(t);
        next = t + core.NextPassGapMs(t);
    }
    record.transfers = std::move(pif.transfers);
    EXPECT_EQ(core.GetStatus(), CInstrCore::STATUS_STANDBY);
    EXPECT_EQ(core.GetErrorBits(), 0);
    return record;
}

// In quiet standby the hardware thread runs only the passes of its 2 ms grid at which a job is
// due, and those read and write exactly what they did when it ran every pass: the same
// transfers at the same ticks with the same replies, converter rows and noise included.
TEST(CoreStandbyPasses, QuietStandbySkipsOnlyPassesThatWouldReadTheAlarmRegisterAgain) {
    const StandbyRecord every = RecordStandby(false);
    const StandbyRecord gaps = RecordStandby(true);
    ASSERT_GT(gaps.skipped, 0u) << "standby never went quiet";
    EXPECT_EQ(every.skipped, 0u);
    // The passes that ran in both: what the skipping run did there is what the other did.
    std::vector<PifTransfer> shared;
    std::size_t p = 0;
    for (const PifTransfer& transfer : every.transfers) {
        while (p < gaps.passes.size() && gaps.passes[p] < transfer.tick) {
            ++p;
        }
        if (p < gaps.passes.size() && gaps.passes[p] == transfer.tick) {
            shared.push_back(transfer);
        }
    }
    ASSERT_EQ(shared.size(), gaps.transfers.size());
    for (std::size_t i = 0; i < shared.size(); ++i) {
        ASSERT_EQ(shared[i], gaps.transfers[i])
            << "transfer " << i << " at tick " << shared[i].tick;
    }
    // Every skipped pass is one that only read the alarm register and the event counter.
    std::size_t skippedTransfers = 0;
    for (const PifTransfer& transfer : every.transfers) {
        if (!std::binary_search(gaps.passes.begin(), gaps.passes.end(), transfer.tick)) {
            ++skippedTransfers;
            EXPECT_EQ(transfer.code, plat::IPifDriver::kReadCode) << "at tick " << transfer.tick;
        }
    }
    EXPECT_EQ(skippedTransfers, 2 * gaps.skipped);
}

}  // namespace
