// A whole heat run in the whole program: user interface, instrument core and simulator together
// on a virtual clock that the benchmark moves on as fast as the program follows it. A winding
// heated above its oil cools while phase A of the HV winding is recorded from the timer start,
// at a sample every ten seconds for ten minutes, as an engineer records a cooling curve.
// "sim_min" is the simulated time from the timer start to the run's end, "sim_min_per_s" the
// minutes of heat run simulated per second of wall time, "sim_min_per_cpu_s" per second of the
// process's CPU time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/CpuSeconds.h"
#include "bench/VirtualProgram.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/AppIds.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "main/MainDlgIds.h"
#include "platform/ui/testing/TestDriver.h"
#include "testkit/TempFolder.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/SetupData.h"

namespace {

constexpr int kStartTimerKey = main_ids::SoftKeyId(1);
constexpr int kStartMeasKey = main_ids::SoftKeyId(2);
constexpr int kNominalTap = 8;
constexpr uint16_t kIntervalSeconds = 10;
constexpr uint16_t kPoints = 60;

constexpr std::string_view kHeatedScenario =
    "preset=ynd11_oltc\nthermal.winding_c=70\nthermal.oil_c=60\nthermal.ambient_c=20\n";

// Phase A of the HV winding alone at the nominal tap, recorded at the interval for the points.
void SetUpRun() {
    theMeasStatus->SetTap(0, kNominalTap);
    CPhaseStates& states = theMeasDataHR->m_phaseStates;
    const PhaseHasData none = [](int, int) { return false; };
    for (int w = 0; w < 3; ++w) {
        for (int p = 0; p < 3; ++p) {
            states.SetPhaseSelected(w, p, w == 0 && p == 0, none);
        }
    }
    CSetupData& setup = *theSetupData;
    setup.SetHeatRunInterval(kIntervalSeconds);
    setup.SetHeatRunPoints(kPoints);
    setup.SetHeatRunMeasMode(0);
    setup.SetCurrent(0, 10.0f);
}

void WholeHeatRun(benchmark::State& state) {
    const testkit::TempFolder data("testset-bench-hr-whole");
    for (auto _ : state) {
        state.PauseTiming();
        if (!data.Renew()) {
            state.SkipWithError("the data folder could not be emptied");
            break;
        }
        auto program = std::make_unique<bench::VirtualProgram>(data.Path(), kHeatedScenario);
        if (!program->Error().empty()) {
            state.SkipWithError(program->Error().c_str());
            break;
        }
        ui::TestDriver& d = program->Driver();
        d.Broadcast(WM_SELECT_APP, APP_HR, 0);
        d.Do(SetUpRun);
        d.Broadcast(WM_TAP_CHANGED, 0, 1);
        d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
        d.Broadcast(WM_DATA_CHANGED, DATA_HR_RESULTS, -1);
        const ui::WindowId main = d.Top(main_ids::kDialog);
        const double simStart = program->Seconds();
        state.ResumeTiming();
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = bench::ProcessCpuSeconds();
        d.Click(d.Ctl(main, kStartTimerKey));
        d.Click(d.Ctl(main, kStartMeasKey));
        const bool ended = program->RunUntil([] { return !theMeasStatus->IsBusy(); }, 3'600'000);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        const double cpu = bench::ProcessCpuSeconds() - cpuStart;
        state.PauseTiming();
        const int samples = d.Read<int>(
            [] { return theMeasDataHR->GetCount() == 1 ? theMeasDataHR->GetSampleCount(0) : 0; });
        if (!ended || samples != kPoints) {
            state.SkipWithError("the run did not end with its series of samples");
            break;
        }
        bench::CountSimMinutes(state, *program, simStart, wall, cpu);
        program.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(WholeHeatRun)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
