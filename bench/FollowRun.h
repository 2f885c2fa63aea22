#pragma once

// What following a run costs the user-interface thread: its own CPU clock, read around a
// stretch of wall time and shared out over the poll ticks that passed, in standby and while an
// application's run measures. The program runs in the benchmark's process on real time (see
// InProcessProgram.h); a remote client chooses the application and starts the run as a script
// would.

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "bench/InProcessProgram.h"
#include "instrument/meas/RunStatePoll.h"
#include "platform/ui/core/WindowSystem.h"
#include "testkit/LoopbackClient.h"

namespace bench {

inline double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The user-interface thread's CPU time per poll tick over `seconds` of wall time, in
// microseconds; 0 when `still` no longer holds at the end (asked once: the remote commands run
// on the user-interface thread too).
template <class Still>
double MicrosecondsPerTick(clockid_t ui, double seconds, Still still) {
    using Clock = std::chrono::steady_clock;
    constexpr double kTickSeconds = kRunStatePollMs / 1000.0;
    const double before = CpuSeconds(ui);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double used = CpuSeconds(ui) - before;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return still() ? used / (wall / kTickSeconds) * 1e6 : 0;
}

// The user-interface thread's CPU per poll tick in microseconds.
struct FollowFigures {
    double standby = 0;
    double measuring = 0;
};

// The program past its start-up warning with `app` ("TR", "RES") chosen over the remote control
// by `client`, and `prepare` run on the user-interface thread (what the operator set up before
// the start); `ui` gets that thread's CPU clock. Gives why it could not, empty when it did.
inline std::string ChooseRemotely(InProcessProgram& program, testkit::LoopbackClient& client,
                                  const std::string& app, const std::function<void()>& prepare,
                                  clockid_t& ui) {
    ui::WindowSystem& windows = program.Root().Windows();
    // OK of the start-up warning.
    windows.DeliverInput({.kind = ui::InputEvent::Kind::PenDown, .pos = {400, 420}});
    windows.DeliverInput({.kind = ui::InputEvent::Kind::PenUp, .pos = {400, 420}});
    (void)windows.Invoke([&ui] { pthread_getcpuclockid(pthread_self(), &ui); });

    client.Send("REN;MEAS:App " + app + ";RemoteToLocal;Mode?\r\n");
    if (client.ReadLines(1) != "Remote\r\n") {
        return "no remote control";
    }
    if (prepare) {
        (void)windows.Invoke(prepare);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return "";
}

// Starts the chosen application's run and waits, a minute at the most, until it measures.
inline void StartMeasuring(testkit::LoopbackClient& client) {
    using Clock = std::chrono::steady_clock;
    client.Send("MEAS:Start\r\n");
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (client.Ask("MEAS:State?\r\n") != "Measuring\r\n" && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Chooses the application `app` over the remote control, takes the standby figure, starts the
// run, takes the figure while it measures and stops it. Gives why it could not, empty when
// `figures` holds both.
inline std::string FollowRemoteRun(InProcessProgram& program, const std::string& app,
                                   const std::function<void()>& prepare, FollowFigures& figures) {
    testkit::LoopbackClient client(program.Root().RemotePort());
    clockid_t ui{};
    if (std::string error = ChooseRemotely(program, client, app, prepare, ui); !error.empty()) {
        return error;
    }
    figures.standby = MicrosecondsPerTick(ui, 2.0, [] { return true; });
    StartMeasuring(client);
    figures.measuring = MicrosecondsPerTick(
        ui, 1.0, [&client] { return client.Ask("MEAS:State?\r\n") == "Measuring\r\n"; });
    client.Send("MEAS:Stop\r\n");
    return figures.measuring == 0 ? "the run did not measure for a whole second" : "";
}

// The benchmark of following a run of `app`, in the program built anew on a data folder named
// `name`: the standby and measuring figures as its counters.
inline void FollowRunOf(benchmark::State& state, std::string_view name, const std::string& app,
                        const std::function<void()>& prepare) {
    RunWithProgram(state, name, [&](InProcessProgram& program) {
        FollowFigures figures;
        std::string error = FollowRemoteRun(program, app, prepare, figures);
        if (error.empty()) {
            state.counters["standby_us_per_tick"] = figures.standby;
            state.counters["measuring_us_per_tick"] = figures.measuring;
        }
        return error;
    });
}

}  // namespace bench
