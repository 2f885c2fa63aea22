#pragma once

// The program built in the benchmark's own process as it builds itself: headless on real time
// (or on real time sped up, as --time-scale does), on a data root of its own, waited for until
// its instrument is in standby.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/Root.h"
#include "platform/base/RealClock.h"
#include "platform/devices/RecordingSound.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "sim/Scenario.h"
#include "testkit/TempFolder.h"

namespace bench {

class InProcessProgram {
public:
    // `remotePort`: the remote control on 127.0.0.1 (0: a port the system chooses);
    // `timeScale`: clock seconds per real second.
    explicit InProcessProgram(const std::filesystem::path& data,
                              std::optional<uint16_t> remotePort = std::nullopt,
                              double timeScale = 1.0)
        : m_clock(plat::RealClock::Options{.scale = timeScale}) {
        auto built = app::Root::Build({.clock = m_clock,
                                       .scenario = *m_loaded.scenario,
                                       .screen = m_screen,
                                       .dataRoot = data,
                                       .timeScale = timeScale,
                                       .report =
                                           [this](std::string_view line) {
                                               std::lock_guard lock(m_mutex);
                                               m_bStandby =
                                                   m_bStandby || line == "instrument: standby";
                                               m_said.notify_all();
                                           },
                                       .sound = &m_sound,
                                       .remotePort = remotePort,
                                       .listenAddress = "127.0.0.1"});
        if (!built) {
            m_error = built.error().message;
            return;
        }
        m_root = std::move(*built);
        std::unique_lock lock(m_mutex);
        if (!m_said.wait_for(lock, std::chrono::seconds(30), [this] { return m_bStandby; })) {
            m_error = "the instrument did not come to standby";
        }
    }
    ~InProcessProgram() { m_root.reset(); }
    InProcessProgram(const InProcessProgram&) = delete;
    InProcessProgram& operator=(const InProcessProgram&) = delete;

    // Why the program is not in standby; empty when it is.
    [[nodiscard]] const std::string& Error() const { return m_error; }
    [[nodiscard]] app::Root& Root() { return *m_root; }
    [[nodiscard]] plat::RealClock& Clock() { return m_clock; }

private:
    plat::RealClock m_clock;
    ui::HeadlessScreen m_screen;
    plat::RecordingSound m_sound;
    sim::ScenarioResult m_loaded = sim::LoadScenario("ynd11_oltc");
    std::mutex m_mutex;
    std::condition_variable m_said;
    bool m_bStandby = false;
    std::string m_error;
    std::unique_ptr<app::Root> m_root;
};

// Runs `body` for each iteration of the benchmark with the program built anew, the remote
// control on a port the system chooses, on a data folder named after the benchmark that starts
// empty and is removed at the end. A program that does not come to standby skips the benchmark
// with the reason, and so does a body that returns why it cannot go on.
inline void RunWithProgram(benchmark::State& state, std::string_view name,
                           const std::function<std::string(InProcessProgram&)>& body) {
    const testkit::TempFolder data("testset-bench-" + std::string(name));
    for (auto _ : state) {
        InProcessProgram program(data.Path(), 0);
        const std::string error = program.Error().empty() ? body(program) : program.Error();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}

}  // namespace bench
