// The program headless on its simulated hardware: the time from the start of its process to its
// main dialog on the screen, and the processor it takes at real time while it waits with nothing
// to do.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Root.h"
#include "bench/InProcessProgram.h"
#include "platform/ui/core/WindowSystem.h"
#include "testkit/TempFolder.h"

extern char** environ;

namespace {

// The program says this once its main dialog is on the screen.
constexpr std::string_view kReady = "until SIGINT or SIGTERM";

// The program running headless on a data root of its own, its output read through a pipe.
class Program {
public:
    explicit Program(const std::filesystem::path& data) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> args = {TESTSET_EXE, "--headless", "--port",
                                         "0",         "--data",     data.string()};
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, TESTSET_EXE, &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_out = fds[0];
    }
    ~Program() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            (void)ReadUntil({});
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) {
            close(m_out);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Reads the output until the text appears (true) or it ends (false).
    bool ReadUntil(std::string_view marker) {
        char buffer[512];
        while (marker.empty() || m_text.find(marker) == std::string::npos) {
            const ssize_t n = read(m_out, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            m_text.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_text;
};

// User and system time of this process so far, in seconds.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A data root the program has started on before: the start as on every day after the first.
void StartToMainDialog(benchmark::State& state) {
    const testkit::TempFolder data("bench-program");
    {
        Program first(data.Path());
        if (!first.ReadUntil(kReady)) {
            state.SkipWithError("the program did not start");
            return;
        }
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Program program(data.Path());
        if (!program.ReadUntil(kReady)) {
            state.SkipWithError("the program did not start");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(StartToMainDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The share of one core the whole program takes at real time over ten seconds of waiting, in
// standby: with the start-up warning still up (it keeps itself on top), and at the main dialog
// once it has been closed. The program runs in this process, built as the program builds itself,
// on a headless screen; nothing else runs meanwhile.
void IdleCpu(benchmark::State& state) {
    const bool warningClosed = state.range(0) != 0;
    const testkit::TempFolder data("bench-program");
    for (auto _ : state) {
        bench::InProcessProgram program(data.Path());
        if (!program.Error().empty()) {
            state.SkipWithError(program.Error().c_str());
            break;
        }
        if (warningClosed) {
            // OK of the warning, where the warning has it.
            ui::WindowSystem& windows = program.Root().Windows();
            windows.DeliverInput({.kind = ui::InputEvent::Kind::PenDown, .pos = {400, 420}});
            windows.DeliverInput({.kind = ui::InputEvent::Kind::PenUp, .pos = {400, 420}});
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        const double before = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["cpu_percent"] = 100.0 * (ProcessCpuSeconds() - before) / wall;
    }
}
BENCHMARK(IdleCpu)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
