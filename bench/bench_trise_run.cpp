// The first hour of a temperature-rise test in the whole program: user interface, instrument core
// and simulator together on a virtual clock that the benchmark moves on as fast as the program
// follows it. A transformer heated from the ambient with its rated losses, its ambient, oil and
// winding probes read every minute, against a stable time longer than the hour, as an engineer
// starts a heating. "sim_min" is the simulated time from the Start key on, "sim_min_per_s" the
// minutes of temperature rise simulated per second of wall time, "sim_min_per_cpu_s" per second of
// the process's CPU time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/CpuSeconds.h"
#include "bench/VirtualProgram.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/AppIds.h"
#include "instrument/meas/MeasStatus.h"
#include "main/MainDlgIds.h"
#include "platform/ui/testing/TestDriver.h"
#include "testkit/TempFolder.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/MeasDataRis.h"
#include "testrecord/SetupData.h"

namespace {

constexpr int kStartKey = main_ids::SoftKeyId(1);
constexpr uint16_t kIntervalSeconds = 60;
constexpr float kStableHours = 2.0f;
constexpr int64_t kHourMs = 3'600'000;
constexpr int kAmbientPosition = 1;
constexpr int kOilPosition = 2;
constexpr int kWindingPosition = 5;

constexpr std::string_view kHeatingScenario =
    "preset=ynd11_oltc\nthermal.heating_kw=204\nprobe.int.0=ambient\nprobe.int.1=oil\n"
    "probe.int.2=winding\n";

// The three probes read at the interval; the oil and the winding judged for stability.
void SetUpRun() {
    CSetupData& setup = *theSetupData;
    setup.SetTemperatureRiseInterval(kIntervalSeconds);
    setup.SetStep1Time(kStableHours);
    setup.SetStep2Time(0.0f);
    setup.SetDeltaT(1.0f);
    setup.SetSensor(0, 0, {1, L"", kAmbientPosition});
    setup.SetSensor(0, 1, {1, L"", kOilPosition});
    setup.SetSensor(0, 2, {1, L"", kWindingPosition});
}

void TempRiseHour(benchmark::State& state) {
    const testkit::TempFolder data("testset-bench-trise");
    for (auto _ : state) {
        state.PauseTiming();
        if (!data.Renew()) {
            state.SkipWithError("the data folder could not be emptied");
            break;
        }
        auto program = std::make_unique<bench::VirtualProgram>(data.Path(), kHeatingScenario);
        if (!program->Error().empty()) {
            state.SkipWithError(program->Error().c_str());
            break;
        }
        ui::TestDriver& d = program->Driver();
        d.Do(SetUpRun);
        d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
        d.Broadcast(WM_SELECT_APP, APP_RIS, 0);
        const ui::WindowId main = d.Top(main_ids::kDialog);
        const double simStart = program->Seconds();
        state.ResumeTiming();
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = bench::ProcessCpuSeconds();
        d.Click(d.Ctl(main, kStartKey));
        d.Answer(msg_dlg_ids::kButton1);
        // The run goes on past the hour: its stable time is longer.
        const bool ended = program->RunUntil([] { return !theMeasStatus->IsBusy(); }, kHourMs);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        const double cpu = bench::ProcessCpuSeconds() - cpuStart;
        state.PauseTiming();
        const int samples = d.Read<int>([] { return theMeasDataRis->GetSampleCount(0); });
        if (ended || samples < kHourMs / 1000 / kIntervalSeconds) {
            state.SkipWithError("the run did not go on through the hour with its samples");
            break;
        }
        bench::CountSimMinutes(state, *program, simStart, wall, cpu);
        program.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(TempRiseHour)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
