// The instrument core's hardware thread against the simulated board, on the virtual clock:
// what one 2 ms pass costs, and how fast standby runs compared with real time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/SimInstrument.h"
#include "instrument/core/InstrCore.h"
#include "sim/Hardware.h"

namespace {

// The board in standby after power-up, nothing at its terminals.
class StandbyRig : public bench::SimInstrument {
public:
    StandbyRig() : SimInstrument(&Build) {
        while (!InStandby() && Now() < 20'000) {
            Pass();
        }
    }

    void Pass() { (void)Instrument().StepPass(Clock()); }
    int64_t Now() { return Clock().MonotonicNs() / 1'000'000; }
    int Status() { return Instrument().Core().GetStatus(); }

private:
    static std::unique_ptr<sim::Hardware> Build(plat::Clock& clock) {
        return std::make_unique<sim::Hardware>(clock, sim::HardwareConfig{});
    }
};

// One pass of the hardware thread, the simulator's catching up on the 2 ms included.
void BM_HardwarePass(benchmark::State& state) {
    StandbyRig rig;
    for (auto _ : state) {
        rig.Pass();
    }
    // Standby with its nullings; 1 would mean the board locked during the run.
    state.counters["locked"] = rig.Status() == CInstrCore::STATUS_INTERLOCK ? 1 : 0;
}
BENCHMARK(BM_HardwarePass);

// Ten minutes of standby (with its offset nullings), program plus simulator.
void BM_StandbyTenMinutes(benchmark::State& state) {
    constexpr int64_t kSimulatedMs = 10 * 60 * 1000;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<StandbyRig>();
        const int64_t start = rig->Now();
        state.ResumeTiming();
        const auto wallStart = std::chrono::steady_clock::now();
        while (rig->Now() - start < kSimulatedMs) {
            rig->Pass();
        }
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        state.counters["sim_s_per_wall_s"] = kSimulatedMs / 1000.0 / wall.count();
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StandbyTenMinutes)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
