#pragma once

// The whole program built in the benchmark's process on a virtual clock, with the simulated
// hardware of a scenario, started to the main dialog with the instrument in standby: the
// benchmark moves time on as fast as the program follows it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/Root.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/VirtualClock.h"
#include "platform/devices/RecordingSound.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "platform/ui/testing/TestDriver.h"
#include "shell/StartupWarnIds.h"
#include "sim/Scenario.h"

namespace bench {

// The program on a virtual clock on a fresh data root, with the test driver that presses its
// keys and moves its time.
class VirtualProgram {
public:
    // `scenario`: a preset name, or scenario file text.
    VirtualProgram(const std::filesystem::path& data, std::string_view scenario) {
        m_loaded = sim::LoadScenario(scenario);
        if (!m_loaded.scenario) {
            m_loaded = sim::ParseScenario(scenario, "benchmark scenario");
        }
        if (!m_loaded.scenario) {
            m_error = m_loaded.error;
            return;
        }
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
        // OK of the start-up warning, then the instrument's own start to standby.
        m_driver->Click(
            m_driver->Ctl(m_driver->Top(startup_warn_ids::kDialog), startup_warn_ids::kOk));
        if (!RunUntil([] { return theMeasSystem->GetRunState() == RUN_STANDBY; }, 20'000)) {
            m_error = "the instrument did not come to standby";
        }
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
    // Moves time on in steps of 200 ms until `done` holds on the user-interface thread after
    // one; false when `limitMs` of clock time passed first.
    bool RunUntil(bool (*done)(), int64_t limitMs) {
        constexpr int64_t kStepMs = 200;
        return m_driver->AdvanceUntil(done, limitMs, kStepMs);
    }

private:
    // In construction order: the clock, the screen and the sound before the root that uses
    // them.
    plat::VirtualClock m_clock;
    ui::HeadlessScreen m_screen;
    plat::RecordingSound m_sound;
    sim::ScenarioResult m_loaded;
    std::string m_error;
    std::unique_ptr<app::Root> m_root;
    std::unique_ptr<ui::TestDriver> m_driver;
};

// A run's counters: "sim_min", the simulated minutes since `simStart`, and "sim_min_per_s",
// those per second of `wall`.
inline void CountSimMinutes(benchmark::State& state, const VirtualProgram& program, double simStart,
                            std::chrono::duration<double> wall, double cpuSeconds) {
    const double simMinutes = (program.Seconds() - simStart) / 60.0;
    state.counters["sim_min"] = simMinutes;
    state.counters["sim_min_per_s"] = simMinutes / wall.count();
    state.counters["sim_min_per_cpu_s"] = simMinutes / cpuSeconds;
}

}  // namespace bench
