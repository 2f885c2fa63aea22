// A setting followed by a query over the remote control, from clients that keep Nagle's algorithm
// on as PyVISA does: a C++ client and PyVISA itself, p50 and p99 of the pair against the same
// client's two commands joined on one line, which do the same work and wait for no
// acknowledgement. A setting has no reply, so only the server's acknowledgement lets such a
// client send the query behind it; acknowledged late, each pair waits out the delayed
// acknowledgement time of some 40 ms. Goal: for each client, the pair's p50 within three times
// that of the joined line. The program runs in this process, headless on real time, in standby
// at its main dialog.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/InProcessProgram.h"
#include "bench/RoundTrips.h"
#include "testkit/LoopbackClient.h"

namespace {

// Few enough that a server which acknowledged late would still end within a minute.
constexpr int kRounds = 500;
// In local mode it changes nothing.
constexpr std::string_view kSetting = "GTL\r\n";
constexpr std::string_view kQuery = "Mode?\r\n";
constexpr std::string_view kJoined = "GTL;Mode?\r\n";

using Clock = std::chrono::steady_clock;

enum class Round { Joined, SettingThenQuery };

// Each round in microseconds, from a client with Nagle's algorithm on until the query's answer:
// the joined line, or the setting on its own segment and then the query.
std::vector<double> Rounds(uint16_t port, Round round) {
    testkit::LoopbackClient client(port);
    const int off = 0;
    if (!client.IsOpen() ||
        ::setsockopt(client.Fd(), IPPROTO_TCP, TCP_NODELAY, &off, sizeof off) != 0) {
        return {};
    }
    std::vector<double> us;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        if (round == Round::SettingThenQuery && !client.Send(kSetting)) {
            return {};
        }
        if (client.Ask(round == Round::Joined ? kJoined : kQuery).empty()) {
            return {};
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return us;
}

// The same from PyVISA with the pyvisa-py backend, as a test engineer writes it: the pair's p50
// and p99, then the joined line's p50.
std::vector<double> PyVisaRounds(uint16_t port) {
    const std::string script =
        "import time,pyvisa\n"
        "r=pyvisa.ResourceManager('@py').open_resource('TCPIP::127.0.0.1::" +
        std::to_string(port) +
        "::SOCKET',read_termination='\\r\\n',write_termination='\\r\\n',timeout=10000)\n"
        "def rounds(pair):\n"
        "  t=[]\n"
        "  for i in range(" +
        std::to_string(kRounds) +
        "):\n"
        "    a=time.perf_counter()\n"
        "    if pair: r.write('GTL'); r.query('Mode?')\n"
        "    else: r.query('GTL;Mode?')\n"
        "    t.append((time.perf_counter()-a)*1e6)\n"
        "  t.sort(); return t\n"
        "p=rounds(True); q=rounds(False)\n"
        "print(p[len(p)//2], p[len(p)*99//100], q[len(q)//2])\n";
    std::vector<double> figures(3);
    if (std::sscanf(bench::RunSystemPython(script).c_str(), "%lf %lf %lf", &figures[0], &figures[1],
                    &figures[2]) != 3) {
        return {};
    }
    return figures;
}

void SettingThenQueryWithNagle(benchmark::State& state) {
    bench::RunWithProgram(state, "remote-nagle", [&state](bench::InProcessProgram& program) {
        const uint16_t port = program.Root().RemotePort();
        const std::vector<double> joined = Rounds(port, Round::Joined);
        const std::vector<double> pair = Rounds(port, Round::SettingThenQuery);
        if (joined.empty() || pair.empty()) {
            return std::string("a round failed");
        }
        const bench::Percentiles j = bench::Of(joined);
        const bench::Percentiles p = bench::Of(pair);
        state.counters["cpp_joined_p50_us"] = j.p50;
        state.counters["cpp_pair_p50_us"] = p.p50;
        state.counters["cpp_pair_p99_us"] = p.p99;
        state.counters["cpp_pair_per_joined"] = p.p50 / j.p50;
        if (const std::vector<double> py = PyVisaRounds(port); !py.empty()) {
            state.counters["pyvisa_pair_p50_us"] = py[0];
            state.counters["pyvisa_pair_p99_us"] = py[1];
            state.counters["pyvisa_joined_p50_us"] = py[2];
        }
        return std::string();
    });
}
BENCHMARK(SettingThenQueryWithNagle)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
