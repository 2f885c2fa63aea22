// What following a running turns-ratio measurement costs the user-interface thread: its CPU time
// per poll tick (the poll, the live values and the repaint of what changed) while the run
// measures, against the same dialog in standby. The program runs in this process as it builds
// itself, headless on real time on the simulator; a remote client starts the run as a script
// would, and the user-interface thread's own CPU clock is read.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/InProcessProgram.h"
#include "instrument/RunStatePoll.h"
#include "platform/ui/core/WindowSystem.h"
#include "testkit/LoopbackClient.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTickSeconds = kRunStatePollMs / 1000.0;

std::filesystem::path DataFolder() {
    return std::filesystem::temp_directory_path() /
           ("testset-bench-tr-follow-" + std::to_string(::getpid()));
}

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The user-interface thread's CPU time per poll tick over `seconds` of wall time, in
// microseconds; 0 when `still` no longer holds at the end (asked once: the remote commands run
// on the user-interface thread too).
template <class Still>
double MicrosecondsPerTick(clockid_t ui, double seconds, Still still) {
    const double before = CpuSeconds(ui);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double used = CpuSeconds(ui) - before;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return still() ? used / (wall / kTickSeconds) * 1e6 : 0;
}

void FollowRun(benchmark::State& state) {
    const std::filesystem::path data = DataFolder();
    std::filesystem::remove_all(data);
    for (auto _ : state) {
        bench::InProcessProgram program(data, 0);
        if (!program.Error().empty()) {
            state.SkipWithError(program.Error().c_str());
            break;
        }
        ui::WindowSystem& windows = program.Root().Windows();
        // OK of the start-up warning.
        windows.DeliverInput({.kind = ui::InputEvent::Kind::PenDown, .pos = {400, 420}});
        windows.DeliverInput({.kind = ui::InputEvent::Kind::PenUp, .pos = {400, 420}});
        clockid_t ui{};
        (void)windows.Invoke([&ui] { pthread_getcpuclockid(pthread_self(), &ui); });

        testkit::LoopbackClient client(program.Root().RemotePort());
        client.Send("REN;MEAS:App TR;RemoteToLocal;Mode?\r\n");
        if (client.ReadLines(1) != "Remote\r\n") {
            state.SkipWithError("no remote control");
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double standby = MicrosecondsPerTick(ui, 2.0, [] { return true; });

        client.Send("MEAS:Start\r\n");
        const auto limit = Clock::now() + std::chrono::seconds(60);
        while (client.Ask("MEAS:State?\r\n") != "Measuring\r\n" && Clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const double measuring = MicrosecondsPerTick(
            ui, 1.0, [&client] { return client.Ask("MEAS:State?\r\n") == "Measuring\r\n"; });
        if (measuring == 0) {
            state.SkipWithError("the run did not measure for a whole second");
            break;
        }
        state.counters["standby_us_per_tick"] = standby;
        state.counters["measuring_us_per_tick"] = measuring;
        client.Send("MEAS:Stop\r\n");
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(FollowRun)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
