// The remote control's query round trip over loopback, against a plain loopback echo measured in
// the same run: from a C++ client and from a Python client, p50 and p99. Goals: the p50 within
// three times the echo's, the p99 under 0.5 ms. The program runs in this process as it builds
// itself, headless on real time, in standby at its main dialog.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/InProcessProgram.h"
#include "bench/RoundTrips.h"
#include "testkit/LoopbackClient.h"

namespace {

constexpr int kRounds = 5000;
constexpr std::string_view kQuery = "Mode?\r\n";

using Clock = std::chrono::steady_clock;
using bench::Of;
using bench::Percentiles;

// Round trips of the query, in microseconds.
std::vector<double> RoundTrips(uint16_t port) {
    testkit::LoopbackClient client(port);
    std::vector<double> us;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        if (client.Ask(std::string(kQuery)).empty()) {
            return {};
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return us;
}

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

std::vector<double> EchoRoundTrips() {
    Echo echo;
    return RoundTrips(echo.Port());
}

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
        const uint16_t port = program.Root().RemotePort();
        const std::vector<double> echo = EchoRoundTrips();
        const std::vector<double> query = RoundTrips(port);
        if (echo.empty() || query.empty()) {
            return std::string("a round trip failed");
        }
        const Percentiles e = Of(echo);
        const Percentiles q = Of(query);
        const Percentiles py = PythonRoundTrips(port);
        state.counters["echo_p50_us"] = e.p50;
        state.counters["echo_p99_us"] = e.p99;
        state.counters["cpp_p50_us"] = q.p50;
        state.counters["cpp_p99_us"] = q.p99;
        state.counters["cpp_p50_per_echo"] = q.p50 / e.p50;
        state.counters["py_p50_us"] = py.p50;
        state.counters["py_p99_us"] = py.p99;
        return std::string();
    });
}
BENCHMARK(QueryRoundTrip)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
