// A winding-resistance run in the whole program: user interface, instrument core and simulator
// together, as the program builds itself in this process.
//
// WholeRun: every phase of both windings of the `ynd11_oltc` transformer (three HV phases to
// the neutral, three LV delta phases, 10 A each), from the Start key until the run is back in
// standby, on a virtual clock that the benchmark moves on as fast as the program follows it:
// "sim_s" is the run's own duration, "x_real_time" how many times faster than real time it ran,
// "x_real_time_per_cpu_s" the simulated seconds per second of the process's CPU time.
//
// FollowRun: what following the run costs the user-interface thread, on real time: its CPU time
// per poll tick (the poll, the live values, the actual temperature and the repaint of what
// changed) while the run measures, against the same dialog in standby.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/CpuSeconds.h"
#include "bench/FollowRun.h"
#include "bench/VirtualProgram.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "main/MainDlgIds.h"
#include "platform/ui/testing/TestDriver.h"
#include "testkit/TempFolder.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/SetupData.h"

namespace {

constexpr int kResButton = main_ids::kAppButtons[APP_RES];
constexpr int kStartKey = main_ids::SoftKeyId(1);
// The HV tap changer on its nominal position.
constexpr int kNominalTap = 8;
constexpr float kAmps = 10.0f;

// What the operator sets before the start: the actual tap, the test currents, and the windings'
// temperature typed in for the correction.
void SetUpRun() {
    theMeasStatus->SetTap(0, kNominalTap);
    CSetupData& setup = *theSetupData;
    setup.SetCurrent(0, kAmps);
    setup.SetCurrent(1, kAmps);
    setup.SetTempManInput(1);
    setup.SetTempManual(20.0f);
    setup.SetTempCorrection(1);
}

void WholeRun(benchmark::State& state) {
    const testkit::TempFolder data("testset-bench-res-whole");
    for (auto _ : state) {
        state.PauseTiming();
        if (!data.Renew()) {
            state.SkipWithError("the data folder could not be emptied");
            break;
        }
        auto program = std::make_unique<bench::VirtualProgram>(data.Path(), "ynd11_oltc");
        if (!program->Error().empty()) {
            state.SkipWithError(program->Error().c_str());
            break;
        }
        ui::TestDriver& d = program->Driver();
        const ui::WindowId main = d.Top(main_ids::kDialog);
        d.Click(d.Ctl(main, kResButton));
        d.Do(SetUpRun);
        d.Broadcast(WM_TAP_CHANGED, 0, 0);
        const double simStart = program->Seconds();
        state.ResumeTiming();
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = bench::ProcessCpuSeconds();
        d.Click(d.Ctl(main, kStartKey));
        const bool ended = program->RunUntil([] { return !theMeasStatus->IsBusy(); }, 1'800'000);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        const double cpu = bench::ProcessCpuSeconds() - cpuStart;
        state.PauseTiming();
        const int records = d.Read<int>([] { return theMeasDataRes->GetCount(); });
        if (!ended || records != 6) {
            state.SkipWithError("the run did not end with a record of each of the six phases");
            break;
        }
        const double sim = program->Seconds() - simStart;
        state.counters["sim_s"] = sim;
        state.counters["x_real_time"] = sim / wall.count();
        state.counters["x_real_time_per_cpu_s"] = sim / cpu;
        program.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(WholeRun)->Unit(benchmark::kSecond)->Iterations(1);

void FollowRun(benchmark::State& state) {
    // Recorded with the Start key only: the run measures until it is stopped.
    bench::FollowRunOf(state, "res-follow", "RES", [] {
        SetUpRun();
        theSetupData->SetAutoRecordingRes(0);
    });
}
BENCHMARK(FollowRun)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
