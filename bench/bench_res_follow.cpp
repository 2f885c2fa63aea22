// A winding-resistance run in the whole program: user interface, instrument core and simulator
// together, as the program builds itself in this process.
//
// WholeRun: every phase of both windings of the `ynd11_oltc` transformer (three HV phases to
// the neutral, three LV delta phases, 10 A each), from the Start key until the run is back in
// standby, on a virtual clock that the benchmark moves on as fast as the program follows it:
// "sim_s" is the run's own duration, "x_real_time" how many times faster than real time it ran.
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

#include "app/Root.h"
#include "bench/FollowRun.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/InstrumentGlobals.h"
#include "instrument/MeasStatus.h"
#include "instrument/MeasSystem.h"
#include "platform/base/VirtualClock.h"
#include "platform/devices/RecordingSound.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "platform/ui/testing/TestDriver.h"
#include "sim/Scenario.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/SetupData.h"

namespace {

constexpr int kMainDialog = 10000;
constexpr int kResButton = 10001;
constexpr int kStartKey = 10021;
constexpr int kStartupWarning = 23300;
constexpr int kStartupWarningOk = 23301;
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

// The program on a virtual clock on a fresh data root, with the test driver that presses its
// keys and moves its time.
class VirtualProgram {
public:
    explicit VirtualProgram(const std::filesystem::path& data) {
        auto built = app::Root::Build({.clock = m_clock,
                                       .scenario = *m_loaded.scenario,
                                       .screen = m_screen,
                                       .dataRoot = data,
                                       .sound = &m_sound});
        if (!built) {
            m_error = built.error().message;
            return;
        }
        m_root = std::move(*built);
        // The user-interface thread and the hardware thread wait on the clock before it moves.
        bool settled = false;
        for (int i = 0; i < 1000 && !settled; ++i) {
            settled = m_clock.WaitForSleepers(2, std::chrono::milliseconds(10));
        }
        if (!settled) {
            m_error = "the program's threads did not wait on the clock";
            return;
        }
        m_driver = std::make_unique<ui::TestDriver>(m_root->Windows(), &m_clock);
    }
    ~VirtualProgram() {
        m_driver.reset();
        m_root.reset();
    }
    VirtualProgram(const VirtualProgram&) = delete;
    VirtualProgram& operator=(const VirtualProgram&) = delete;

    [[nodiscard]] const std::string& Error() const { return m_error; }
    [[nodiscard]] ui::TestDriver& Driver() { return *m_driver; }
    [[nodiscard]] double Seconds() const {
        return static_cast<double>(m_clock.MonotonicNs()) * 1e-9;
    }
    // Moves time on until `done` holds on the user-interface thread; false when `limitMs` of
    // clock time passed first.
    bool RunUntil(bool (*done)(), int64_t limitMs) {
        constexpr int64_t kStepMs = 200;
        for (int64_t t = 0; t < limitMs; t += kStepMs) {
            m_driver->Advance(kStepMs);
            if (m_driver->Read<bool>(done)) {
                return true;
            }
        }
        return false;
    }

private:
    // In construction order: the clock, the screen and the sound before the root that uses
    // them.
    plat::VirtualClock m_clock;
    ui::HeadlessScreen m_screen;
    plat::RecordingSound m_sound;
    sim::ScenarioResult m_loaded = sim::LoadScenario("ynd11_oltc");
    std::string m_error;
    std::unique_ptr<app::Root> m_root;
    std::unique_ptr<ui::TestDriver> m_driver;
};

void WholeRun(benchmark::State& state) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("testset-bench-res-whole-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(data);
        auto program = std::make_unique<VirtualProgram>(data);
        if (!program->Error().empty()) {
            state.SkipWithError(program->Error().c_str());
            break;
        }
        ui::TestDriver& d = program->Driver();
        d.Click(d.Ctl(d.Top(kStartupWarning), kStartupWarningOk));
        if (!program->RunUntil([] { return theMeasSystem->m_nRunState == RUN_STANDBY; }, 20'000)) {
            state.SkipWithError("the instrument did not come to standby");
            break;
        }
        const ui::WindowId main = d.Top(kMainDialog);
        d.Click(d.Ctl(main, kResButton));
        d.Do(SetUpRun);
        d.Broadcast(WM_TAP_CHANGED, 0, 0);
        const double simStart = program->Seconds();
        state.ResumeTiming();
        const auto wallStart = std::chrono::steady_clock::now();
        d.Click(d.Ctl(main, kStartKey));
        const bool ended = program->RunUntil([] { return !theMeasStatus->IsBusy(); }, 1'800'000);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        state.PauseTiming();
        const int records = d.Read<int>([] { return theMeasDataRes->GetCount(); });
        if (!ended || records != 6) {
            state.SkipWithError("the run did not end with a record of each of the six phases");
            break;
        }
        const double sim = program->Seconds() - simStart;
        state.counters["sim_s"] = sim;
        state.counters["x_real_time"] = sim / wall.count();
        program.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(data);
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
