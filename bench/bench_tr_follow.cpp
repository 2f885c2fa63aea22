// What following a running turns-ratio measurement costs the user-interface thread: its CPU time
// per poll tick (the poll, the live values and the repaint of what changed) while the run
// measures, against the same dialog in standby. The program runs in this process as it builds
// itself, headless on real time on the simulator; a remote client starts the run as a script
// would, and the user-interface thread's own CPU clock is read.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>

#include "bench/InProcessProgram.h"
#include "instrument/RunStatePoll.h"
#include "platform/ui/core/WindowSystem.h"
#include "testkit/LoopbackClient.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTickSeconds = kRunStatePollMs / 1000.0;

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
    bench::RunWithProgram(state, "tr-follow", [&state](bench::InProcessProgram& program) {
        ui::WindowSystem& windows = program.Root().Windows();
        // OK of the start-up warning.
        windows.DeliverInput({.kind = ui::InputEvent::Kind::PenDown, .pos = {400, 420}});
        windows.DeliverInput({.kind = ui::InputEvent::Kind::PenUp, .pos = {400, 420}});
        clockid_t ui{};
        (void)windows.Invoke([&ui] { pthread_getcpuclockid(pthread_self(), &ui); });

        testkit::LoopbackClient client(program.Root().RemotePort());
        client.Send("REN;MEAS:App TR;RemoteToLocal;Mode?\r\n");
        if (client.ReadLines(1) != "Remote\r\n") {
            return std::string("no remote control");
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
            return std::string("the run did not measure for a whole second");
        }
        state.counters["standby_us_per_tick"] = standby;
        state.counters["measuring_us_per_tick"] = measuring;
        client.Send("MEAS:Stop\r\n");
        return std::string();
    });
}
BENCHMARK(FollowRun)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
