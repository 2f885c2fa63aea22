// The instrument core's hardware thread against the simulated board, on the virtual clock:
// what one 2 ms pass costs, and how fast standby runs compared with real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <stdlib.h>

#include "instrument/InstrCore.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/VirtualClock.h"
#include "sim/Hardware.h"

namespace {

using namespace std::chrono_literals;

// The board in standby after power-up, with its own data root for the calibration file.
class StandbyRig {
public:
    StandbyRig()
        : m_folder(MakeFolder()),
          m_root(m_folder),
          m_rootScope(m_root),
          m_clockScope(m_clock),
          m_hw(m_clock, sim::HardwareConfig{}),
          m_core(m_hw.Pif(), &m_hw.Ain(), &m_hw.CalibratorLink()) {
        (void)m_root.Prepare();
        m_core.Start(CInstrCore::Thread::None);
        m_core.EnableThreadLoop();
        while (m_core.GetStatus() != CInstrCore::STATUS_STANDBY && Now() < 20'000) {
            Pass();
        }
    }
    ~StandbyRig() { (void)plat::RemoveTree(m_folder); }

    void Pass() {
        (void)m_clock.AdvanceBy(2ms);
        m_core.RunPass(m_clock.Tick32());
    }
    int64_t Now() const { return m_clock.MonotonicNs() / 1'000'000; }
    int Status() const { return m_core.GetStatus(); }

private:
    static std::filesystem::path MakeFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-core-XXXXXX");
        return mkdtemp(pattern.data()) != nullptr ? pattern : std::string(".");
    }

    std::filesystem::path m_folder;
    plat::DataRoot m_root;
    plat::DataRootScope m_rootScope;
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope;
    sim::Hardware m_hw;
    CInstrCore m_core;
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
