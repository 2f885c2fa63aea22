// Whole measurements, program plus simulator, against real time: the measurement system starts
// a run on the instrument core, the core's 2 ms passes drive the simulated `ynd11_oltc`
// transformer on the virtual clock, and the application's 200 ms timer polls the run state,
// from the start until the core is back in standby. "sim_s" is the run's own simulated
// duration; "sim_s_per_wall_s" how many simulated seconds one wall second gives,
// "sim_s_per_cpu_s" one second of the process's CPU time (the figure a loaded machine disturbs
// least).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

#include "bench/CpuSeconds.h"
#include "bench/SimInstrument.h"
#include "instrument/RatioMeas.h"
#include "instrument/meas/MeasSystem.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"
#include "testkit/RatioRuns.h"

namespace {

// The instrument on the preset's hardware, powered up to standby, and the application's
// run-state timer.
class MeasBench : public bench::SimInstrument {
public:
    explicit MeasBench(CInstrument::Poll poll) : SimInstrument(&Build), m_poll(poll) {
        m_bReady = HasDataRoot() &&
                   RunUntil([&] { return System().GetRunState() == RUN_STANDBY; }, 10'000);
    }

    [[nodiscard]] bool Ready() const { return m_bReady; }
    [[nodiscard]] int ErrorBits() { return Instrument().Core().GetErrorBits(); }
    CMeasSystem& System() { return Instrument().System(); }

    bool RunUntil(const std::function<bool()>& done, int64_t limitMs) {
        return Instrument().StepUntil(Clock(), m_poll, done, limitMs);
    }

private:
    static std::unique_ptr<sim::Hardware> Build(plat::Clock& clock) {
        const sim::ScenarioResult loaded = sim::LoadScenario("ynd11_oltc");
        return sim::BuildHardware(clock, *loaded.scenario);
    }

    CInstrument::Poll m_poll;
    bool m_bReady = false;
};

// Times `run` on a fresh bench (built and powered up outside the timing) and publishes the
// run's simulated duration and its speed against real time; `run` gives false when the
// measurement did not end as it should.
void Measure(benchmark::State& state, CInstrument::Poll poll,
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
        const double cpuStart = bench::ProcessCpuSeconds();
        const bool ended = run(*bench);
        const double cpu = bench::ProcessCpuSeconds() - cpuStart;
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        state.PauseTiming();
        if (!ended || bench->ErrorBits() != 0) {
            state.SkipWithError("the measurement did not end in standby without error");
            return;
        }
        const double sim = bench->SimSeconds() - simStart;
        state.counters["sim_s"] = sim;
        state.counters["sim_s_per_wall_s"] = sim / wall.count();
        state.counters["sim_s_per_cpu_s"] = sim / cpu;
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
                return system.GetRunState() == RUN_MEASURING && system.IsStable();
            },
            600'000);
        ohms = system.GetLive().resistance[0];
        system.RequestNext();
        return stable &&
               bench.RunUntil([&] { return system.GetRunState() == RUN_STANDBY; }, 600'000);
    });
    state.counters["ohms"] = ohms;
}
BENCHMARK(BM_WindingResistance)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The three phases' turns ratio of the YNd11 connection at 10 V, 50 Hz, grounded, at most
// 0.1 A, to the end of the sequence.
void BM_TurnsRatio(benchmark::State& state) {
    double ratio = 0.0;
    Measure(state, &CMeasSystem::UpdateRunState, [&](MeasBench& bench) {
        CMeasSystem& system = bench.System();
        if (!testkit::StartYNd11Ratio(system) ||
            !bench.RunUntil([&] { return !bench.InStandby(); }, 10'000) ||
            !bench.RunUntil([&] { return bench.InStandby(); }, 300'000)) {
            return false;
        }
        system.EvaluateTrResults();
        ratio = system.GetRatioResults().ratio[0];
        return true;
    });
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_TurnsRatio)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
