// Whole measurements, program plus simulator, against real time: the measurement system starts
// a run on the instrument core, the core's 2 ms passes drive the simulated `ynd11_oltc`
// transformer on the virtual clock, and the application's 200 ms timer polls the run state,
// from the start until the core is back in standby. "sim_s" is the run's own simulated
// duration; "sim_s_per_wall_s" how many simulated seconds one wall second gives.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <stdlib.h>

#include "instrument/InstrCore.h"
#include "instrument/InstrCoreLink.h"
#include "instrument/MeasSystem.h"
#include "instrument/RatioMeas.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/VirtualClock.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"

namespace {

using namespace std::chrono_literals;

// The measurement system on the preset's hardware, with a data root of its own, powered up
// to standby.
class MeasBench {
public:
    using Poll = bool (CMeasSystem::*)();

    explicit MeasBench(Poll poll) : m_poll(poll) {
        m_bReady =
            m_bReady && RunUntil([&] { return m_system.m_nRunState == RUN_STANDBY; }, 10'000);
    }
    ~MeasBench() { (void)plat::RemoveTree(m_folder); }
    MeasBench(const MeasBench&) = delete;
    MeasBench& operator=(const MeasBench&) = delete;

    // Passes every 2 ms; every 200 ms the run state is polled and `done` asked. False when the
    // simulated time limit passes first.
    bool RunUntil(const std::function<bool()>& done, int64_t limitMs) {
        for (int64_t t = 0; t < limitMs; t += 2) {
            (void)m_clock.AdvanceBy(2ms);
            m_core.RunPass(m_clock.Tick32());
            if (t % 200 == 0) {
                (m_system.*m_poll)();
                if (done()) {
                    return true;
                }
            }
        }
        return false;
    }

    bool RunState(int state, int64_t limitMs) {
        return RunUntil([&] { return m_system.m_nRunState == state; }, limitMs);
    }

    // Waits for a started run to leave standby and come back.
    bool RunToStandby(int64_t limitMs) {
        return RunUntil([&] { return !InStandby(); }, 10'000) &&
               RunUntil([&] { return InStandby(); }, limitMs);
    }

    [[nodiscard]] bool InStandby() const {
        return m_core.GetStatus() == CInstrCore::STATUS_STANDBY;
    }
    [[nodiscard]] bool Ready() const { return m_bReady && m_hw != nullptr; }
    [[nodiscard]] double SimSeconds() const {
        return static_cast<double>(m_clock.MonotonicNs()) * 1e-9;
    }
    [[nodiscard]] int ErrorBits() const { return m_core.GetErrorBits(); }
    CMeasSystem& System() { return m_system; }

private:
    static std::filesystem::path MakeFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-measure-XXXXXX");
        return mkdtemp(pattern.data()) != nullptr ? pattern : std::string(".");
    }
    static std::unique_ptr<sim::Hardware> Build(const plat::Clock& clock) {
        const sim::ScenarioResult loaded = sim::LoadScenario("ynd11_oltc");
        return loaded.spec ? sim::BuildHardware(clock, *loaded.spec) : nullptr;
    }

    // Members in construction order: data root and clock before the hardware, the hardware
    // before the core, the core before the measurement system.
    std::filesystem::path m_folder = MakeFolder();
    plat::DataRoot m_root{m_folder};
    bool m_bReady = static_cast<bool>(m_root.Prepare());
    plat::DataRootScope m_rootScope{m_root};
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    std::unique_ptr<sim::Hardware> m_hw = Build(m_clock);
    CInstrCore m_core{m_hw->Pif(), &m_hw->Ain(), &m_hw->CalibratorLink()};
    bool m_bStarted = m_core.Start(CInstrCore::Thread::None);
    CInstrCoreLink m_link{m_core};
    CMeasSystem m_system{m_link};
    Poll m_poll;
};

// Times `run` on a fresh bench (built and powered up outside the timing) and publishes the
// run's simulated duration and its speed against real time; `run` gives false when the
// measurement did not end as it should.
void Measure(benchmark::State& state, MeasBench::Poll poll,
             const std::function<bool(MeasBench&)>& run) {
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<MeasBench>(poll);
        if (!bench->Ready()) {
            state.SkipWithError("the bench does not reach standby");
            return;
        }
        const double simStart = bench->SimSeconds();
        state.ResumeTiming();
        const auto wallStart = std::chrono::steady_clock::now();
        const bool ended = run(*bench);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        state.PauseTiming();
        if (!ended || bench->ErrorBits() != 0) {
            state.SkipWithError("the measurement did not end in standby without error");
            return;
        }
        const double sim = bench->SimSeconds() - simStart;
        state.counters["sim_s"] = sim;
        state.counters["sim_s_per_wall_s"] = sim / wall.count();
        bench.reset();
        state.ResumeTiming();
    }
}

// One HV phase pair of the star winding at 5 A: charge, measure until stable, next,
// discharge, standby.
void BM_WindingResistance(benchmark::State& state) {
    double ohms = 0.0;
    Measure(state, &CMeasSystem::UpdateRunStateRes, [&](MeasBench& bench) {
        CMeasSystem& system = bench.System();
        system.SetCoreOption(0.0003f);
        if (system.StartResistance(1, 5.0f, false) != 1) {
            return false;
        }
        const bool stable = bench.RunUntil(
            [&] {
                system.CopyLiveValues();
                return system.m_nRunState == RUN_MEASURING && system.m_bStable;
            },
            600'000);
        ohms = system.m_afLiveR[0];
        system.RequestNext();
        return stable && bench.RunState(RUN_STANDBY, 600'000);
    });
    state.counters["ohms"] = ohms;
}
BENCHMARK(BM_WindingResistance)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The three phases' turns ratio of the YNd11 connection at 10 V, 50 Hz, to the end of the
// sequence.
void BM_TurnsRatio(benchmark::State& state) {
    double ratio = 0.0;
    Measure(state, &CMeasSystem::UpdateRunState, [&](MeasBench& bench) {
        CMeasSystem& system = bench.System();
        RatioSeq& t = system.GetRatio().m_template;
        t.fVoltage = 10.0f;
        t.fCurrent = 0.1f;
        t.fFrequency = 50.0f;
        t.bGrounded = 1;
        t.bAutoRecord = 1;
        t.nKindHV = RATIO_KIND_YN;
        t.nKindLV = RATIO_KIND_D;
        t.nClock = 11;
        if (!system.GetRatio().SelectConnections() || system.StartRatio1Ph() != 1 ||
            !bench.RunToStandby(300'000)) {
            return false;
        }
        system.EvaluateTrResults();
        ratio = system.m_afTrRatio[0];
        return true;
    });
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_TurnsRatio)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
