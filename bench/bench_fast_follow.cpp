// The program at a fast time scale, as `--time-scale 50` runs it: headless on real time sped up
// fifty times, on the simulator, in this process as it builds itself. A remote client chooses
// winding resistance and starts a run of the default preset's three HV phases, which measures
// until it is stopped; the figures are taken over ten seconds of wall time at the main dialog in
// standby and again while the run measures:
//  - "cpu_percent": the whole program's CPU time, in percent of one core;
//  - "ui_percent": the user-interface thread's share of it (the poll timers, the live values
//    and the repaint), in percent of one core;
//  - "x_real_time": clock seconds per wall second, what the program reached of the scale.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/CpuSeconds.h"
#include "bench/FollowRun.h"
#include "bench/InProcessProgram.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "platform/ui/core/WindowSystem.h"
#include "testkit/LoopbackClient.h"
#include "testkit/TempFolder.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/SetupData.h"

namespace {

constexpr double kScale = 50.0;
constexpr double kSeconds = 10.0;

struct Figures {
    double cpuPercent = 0;
    double uiPercent = 0;
    double xRealTime = 0;
};

Figures Measure(bench::InProcessProgram& program, clockid_t ui) {
    const double cpu = bench::ProcessCpuSeconds();
    const double uiCpu = bench::CpuSeconds(ui);
    const int64_t clockNs = program.Clock().MonotonicNs();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {.cpuPercent = 100.0 * (bench::ProcessCpuSeconds() - cpu) / wall,
            .uiPercent = 100.0 * (bench::CpuSeconds(ui) - uiCpu) / wall,
            .xRealTime = static_cast<double>(program.Clock().MonotonicNs() - clockNs) / 1e9 / wall};
}

void FollowRunAtFifty(benchmark::State& state) {
    const testkit::TempFolder data("testset-bench-fast-follow");
    for (auto _ : state) {
        bench::InProcessProgram program(data.Path(), 0, kScale);
        if (!program.Error().empty()) {
            state.SkipWithError(program.Error().c_str());
            break;
        }
        testkit::LoopbackClient client(program.Root().RemotePort());
        clockid_t ui{};
        // The run measures until it is stopped.
        if (std::string error = bench::ChooseRemotely(
                program, client, "RES", [] { theSetupData->SetAutoRecordingRes(0); }, ui);
            !error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        const Figures standby = Measure(program, ui);
        bench::StartMeasuring(client);
        const Figures measuring = Measure(program, ui);
        const bool still = client.Ask("MEAS:State?\r\n") == "Measuring\r\n";
        client.Send("MEAS:Stop\r\n");
        if (!still) {
            state.SkipWithError("the run did not measure for the whole stretch");
            break;
        }
        state.counters["standby_cpu_percent"] = standby.cpuPercent;
        state.counters["standby_ui_percent"] = standby.uiPercent;
        state.counters["standby_x_real_time"] = standby.xRealTime;
        state.counters["measuring_cpu_percent"] = measuring.cpuPercent;
        state.counters["measuring_ui_percent"] = measuring.uiPercent;
        state.counters["measuring_x_real_time"] = measuring.xRealTime;
    }
}
BENCHMARK(FollowRunAtFifty)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
