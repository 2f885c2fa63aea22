// The remote control's query round trip over loopback, against a plain loopback echo measured in
// the same run: p50, p99 and the CPU per round trip, client and server together. "Mode?" is
// answered on the connection's thread, from a C++ client and from a Python client; "Testing?"
// waits for the user-interface thread. Goals for "Mode?": the p50 within twice the echo's, the
// p99 within five times. The program runs in this process as it builds itself, headless on real
// time, in standby at its main dialog.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/InProcessProgram.h"
#include "bench/RoundTrips.h"
#include "testkit/LoopbackClient.h"

namespace {

constexpr int kRounds = 5000;
// Reads the remote state's flag alone.
constexpr std::string_view kQuery = "Mode?\r\n";
// Reads the measurement status of the user-interface thread.
constexpr std::string_view kUiQuery = "Testing?\r\n";

using Clock = std::chrono::steady_clock;
using bench::Of;
using bench::Percentiles;

// The CPU time of the whole process so far, in microseconds: the client, the server and the
// program around them.
double ProcessCpuUs() {
    timespec t{};
    (void)::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// What the idle program spends of the CPU per microsecond of real time (its hardware thread,
// the simulator): taken off what the rounds spend.
double IdleCpuShare() {
    const auto start = Clock::now();
    const double cpu = ProcessCpuUs();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return (ProcessCpuUs() - cpu) / MicrosecondsSince(start);
}

// The round trips of one query through a client; taken a few at a time in turn with another
// query's, so that both see the machine's load as it comes and goes alike.
class Rounds {
public:
    Rounds(testkit::LoopbackClient& client, std::string_view query)
        : m_client(client), m_query(query) {}

    // `count` more; false when one fails.
    bool Take(int count, double idleShare) {
        const auto begin = Clock::now();
        const double cpu = ProcessCpuUs();
        for (int i = 0; i < count; ++i) {
            const auto start = Clock::now();
            if (m_client.Ask(m_query).empty()) {
                return false;
            }
            m_us.push_back(MicrosecondsSince(start));
        }
        m_cpuUs += ProcessCpuUs() - cpu - idleShare * MicrosecondsSince(begin);
        return true;
    }

    [[nodiscard]] Percentiles Times() const { return Of(m_us); }
    // CPU per round trip, client and server, without the idle program's share.
    [[nodiscard]] double CpuUs() const { return m_cpuUs / static_cast<double>(m_us.size()); }

private:
    testkit::LoopbackClient& m_client;
    std::string_view m_query;
    std::vector<double> m_us;
    double m_cpuUs = 0;
};

// A plain echo on loopback: one thread, blocking reads, each block sent back at once.
class Echo {
public:
    Echo() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        (void)::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        (void)::listen(m_listen, 1);
        socklen_t length = sizeof address;
        (void)::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            char buffer[256];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
                (void)::send(fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
            }
            ::close(fd);
        });
    }
    ~Echo() {
        m_thread.join();
        ::close(m_listen);
    }
    [[nodiscard]] uint16_t Port() const { return m_port; }

private:
    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};

// The same round trips from the system's Python with a plain socket; its p50 and p99.
Percentiles PythonRoundTrips(uint16_t port) {
    const std::string script =
        "import socket,time\n"
        "s=socket.create_connection(('127.0.0.1'," +
        std::to_string(port) +
        "))\n"
        "s.setsockopt(socket.IPPROTO_TCP,socket.TCP_NODELAY,1)\n"
        "t=[]\n"
        "for i in range(" +
        std::to_string(kRounds) +
        "):\n"
        "  a=time.perf_counter(); s.sendall(b'Mode?\\r\\n'); r=b''\n"
        "  while not r.endswith(b'\\r\\n'): r+=s.recv(64)\n"
        "  t.append((time.perf_counter()-a)*1e6)\n"
        "t.sort(); print(t[len(t)//2], t[len(t)*99//100])\n";
    Percentiles p;
    if (std::sscanf(bench::RunSystemPython(script).c_str(), "%lf %lf", &p.p50, &p.p99) != 2) {
        p = {};
    }
    return p;
}

void QueryRoundTrip(benchmark::State& state) {
    bench::RunWithProgram(state, "remote", [&state](bench::InProcessProgram& program) {
        constexpr int kTurn = 5;
        const uint16_t port = program.Root().RemotePort();
        const double idleShare = IdleCpuShare();
        Echo echoServer;
        testkit::LoopbackClient echoClient(echoServer.Port());
        // The remote control serves one client at a time.
        testkit::LoopbackClient client(port);
        Rounds echo(echoClient, kQuery);
        Rounds query(client, kQuery);
        Rounds uiQuery(client, kUiQuery);
        for (int i = 0; i < kRounds; i += kTurn) {
            if (!echo.Take(kTurn, idleShare) || !query.Take(kTurn, idleShare)) {
                return std::string("a round trip failed");
            }
        }
        // Apart: taken in turn with queries that wake the user-interface thread, "Mode?" slows
        // down with them on a loaded machine, and its figures would no longer tell its own cost.
        if (!uiQuery.Take(kRounds, idleShare)) {
            return std::string("a round trip failed");
        }
        const Percentiles e = echo.Times();
        const Percentiles q = query.Times();
        const Percentiles u = uiQuery.Times();
        const Percentiles py = PythonRoundTrips(port);
        state.counters["echo_p50_us"] = e.p50;
        state.counters["echo_p99_us"] = e.p99;
        state.counters["echo_cpu_us"] = echo.CpuUs();
        state.counters["cpp_p50_us"] = q.p50;
        state.counters["cpp_p99_us"] = q.p99;
        state.counters["cpp_cpu_us"] = query.CpuUs();
        state.counters["cpp_p50_per_echo"] = q.p50 / e.p50;
        state.counters["cpp_p99_per_echo"] = q.p99 / e.p99;
        state.counters["ui_p50_us"] = u.p50;
        state.counters["ui_p99_us"] = u.p99;
        state.counters["ui_cpu_us"] = uiQuery.CpuUs();
        state.counters["py_p50_us"] = py.p50;
        state.counters["py_p99_us"] = py.p99;
        return std::string();
    });
}
BENCHMARK(QueryRoundTrip)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
