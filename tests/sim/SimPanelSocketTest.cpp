#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/StreamSocket.h"
#include "platform/base/VirtualClock.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"
#include "sim/SimPanelSocket.h"
#include "testkit/TempFolder.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

// A connected test client; blocking reads, one answer line at a time.
class Client {
public:
    explicit Client(const fs::path& path) {
        auto socket = plat::StreamSocket::ConnectLocal(path);
        if (socket) {
            m_socket = std::move(*socket);
        }
    }

    bool Connected() const { return m_socket.IsOpen(); }

    void Send(const std::string& text) { ASSERT_TRUE(m_socket.SendAll(text)); }
    // No more lines from this client; its answers still come.
    void EndSending() { m_socket.ShutdownWrite(); }

    // The next answer line with its newline; what arrived before the end when the server hung up.
    std::string Line() {
        std::string line;
        for (;;) {
            const auto newline = m_received.find('\n');
            if (newline != std::string::npos) {
                line = m_received.substr(0, newline + 1);
                m_received.erase(0, newline + 1);
                return line;
            }
            char buffer[4096];
            auto received = m_socket.Receive(buffer);
            if (!received || received->kind != plat::Received::Kind::Data) {
                return std::exchange(m_received, {});
            }
            m_received.append(buffer, received->size);
        }
    }

    std::string Ask(const std::string& line) {
        Send(line + "\n");
        return Line();
    }

private:
    plat::StreamSocket m_socket;
    std::string m_received;
};

// Lines that alternate between a switch the panel takes and one it refuses, so that answers
// out of order or missing show.
std::string AlternatingLines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += i % 2 == 0 ? "ambient_c=20\n" : "ambient_c=warm\n";
    }
    return lines;
}

// The number of answers, in order, that match AlternatingLines, up to the first that does not.
int AlternatingAnswers(Client& client, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string answer = client.Line();
        const bool expected =
            i % 2 == 0 ? answer == "ok\n" : answer.starts_with("error: switch 'ambient_c' takes");
        if (!expected) {
            return i;
        }
    }
    return count;
}

class SimPanelSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir / "sim-panel.sock";
        auto loaded = LoadScenario("no_dut");
        ASSERT_TRUE(loaded.scenario) << loaded.error;
        m_hardware = BuildHardware(m_clock, *loaded.scenario);
        ASSERT_TRUE(m_hardware->Pif().Open());
    }

    std::unique_ptr<SimPanelSocket> Start() {
        std::string error;
        auto server = SimPanelSocket::Start(m_path, *m_hardware, error);
        EXPECT_TRUE(server) << error;
        return server;
    }

    // The safety board's alarm bits for interlock (0x02) and emergency stop (0x04).
    int SafetyAlarms() {
        uint16_t word = 152;
        EXPECT_EQ(m_hardware->Pif().Transfer(plat::IPifDriver::kReadCode, {&word, 1}), 2);
        return (word >> 8) & 0x06;
    }

    plat::VirtualClock m_clock;
    std::unique_ptr<Hardware> m_hardware;
    testkit::TempFolder m_dir{"simpanel"};
    fs::path m_path;
};

TEST_F(SimPanelSocketTest, SwitchesReachTheHardwareAndRefusalsSayWhy) {
    auto server = Start();
    ASSERT_TRUE(server);
    Client client(m_path);
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(SafetyAlarms(), 0);
    EXPECT_EQ(client.Ask("interlock=open"), "ok\n");
    EXPECT_EQ(SafetyAlarms(), 0x02);
    EXPECT_EQ(client.Ask("interlock=closed\r"), "ok\n");
    EXPECT_EQ(SafetyAlarms(), 0);

    const std::string unknown = client.Ask("no_such_switch=1");
    EXPECT_EQ(unknown.rfind("error: ", 0), 0u) << unknown;
    EXPECT_EQ(unknown.back(), '\n');
    EXPECT_EQ(client.Ask("interlock=ajar").rfind("error: ", 0), 0u);
}

// A line beyond the limit is refused once, none of it acts, and the next line is served.
// The program's clock, not the client's: it stands while the clock does and moves with it.
TEST_F(SimPanelSocketTest, TellsTheProgramsClock) {
    const plat::ClockScope installed(m_clock);
    auto server = Start();
    ASSERT_TRUE(server);
    Client client(m_path);
    ASSERT_TRUE(client.Connected());
    const std::string before = client.Ask("clock?");
    ASSERT_TRUE(m_clock.AdvanceBy(std::chrono::milliseconds(1'234)));
    const std::string after = client.Ask("clock?");
    ASSERT_TRUE(before.starts_with("ok ")) << before;
    ASSERT_TRUE(after.starts_with("ok ")) << after;
    EXPECT_EQ(std::stoll(after.substr(3)) - std::stoll(before.substr(3)), 1'234);
}

TEST_F(SimPanelSocketTest, OverlongLineIsRefusedWhole) {
    auto server = Start();
    ASSERT_TRUE(server);
    Client client(m_path);
    ASSERT_TRUE(client.Connected());
    client.Send("emergency=pressed" + std::string(SimPanelSocket::kMaxLine, ' ') + "\n");
    EXPECT_EQ(client.Line().rfind("error: line longer than", 0), 0u);
    EXPECT_EQ(client.Ask("interlock=open"), "ok\n");
    EXPECT_EQ(SafetyAlarms(), 0x02);
}

TEST_F(SimPanelSocketTest, TwoClientsAreServedSideBySide) {
    auto server = Start();
    ASSERT_TRUE(server);
    Client first(m_path);
    Client second(m_path);
    ASSERT_TRUE(first.Connected());
    ASSERT_TRUE(second.Connected());
    first.Send("interlock=op");  // half a line: the other client must not wait for the rest
    EXPECT_EQ(second.Ask("emergency=pressed"), "ok\n");
    first.Send("en\n");
    EXPECT_EQ(first.Line(), "ok\n");
    EXPECT_EQ(SafetyAlarms(), 0x06);
}

// A client that writes everything before it reads a single answer, as a pipe into socat does.
TEST_F(SimPanelSocketTest, EveryLineOfAFloodIsAnsweredInOrder) {
    auto server = Start();
    ASSERT_TRUE(server);
    Client client(m_path);
    ASSERT_TRUE(client.Connected());
    client.Send(AlternatingLines(1000));
    client.EndSending();
    EXPECT_EQ(AlternatingAnswers(client, 1000), 1000);
    EXPECT_EQ(client.Line(), "");
}

TEST_F(SimPanelSocketTest, SeveralFloodingClientsEachGetEveryAnswer) {
    auto server = Start();
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<Client>(m_path));
        ASSERT_TRUE(clients.back()->Connected());
    }
    std::vector<std::thread> writers;
    writers.reserve(clients.size());
    for (auto& client : clients) {
        writers.emplace_back([&client] {
            client->Send(AlternatingLines(3000));
            client->EndSending();
        });
    }
    for (auto& client : clients) {
        EXPECT_EQ(AlternatingAnswers(*client, 3000), 3000);
    }
    for (auto& writer : writers) {
        writer.join();
    }
}

// The client ends its side after a last line without a newline; the line still acts.
TEST_F(SimPanelSocketTest, LastLineWithoutNewlineIsAppliedAndAnswered) {
    auto server = Start();
    ASSERT_TRUE(server);
    Client client(m_path);
    ASSERT_TRUE(client.Connected());
    client.Send("emergency=pressed\ninterlock=open");
    client.EndSending();
    EXPECT_EQ(client.Line(), "ok\n");
    EXPECT_EQ(client.Line(), "ok\n");
    EXPECT_EQ(client.Line(), "");
    EXPECT_EQ(SafetyAlarms(), 0x06);
}

TEST_F(SimPanelSocketTest, StopsWithAClientConnectedAndRemovesTheSocket) {
    auto server = Start();
    ASSERT_TRUE(server);
    Client client(m_path);
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Ask("interlock=open"), "ok\n");
    server.reset();
    EXPECT_EQ(client.Line(), "");  // the server hung up
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_path)));
}

TEST_F(SimPanelSocketTest, ReplacesAStaleSocketButNoOtherFile) {
    // A socket file left behind by a run that did not stop cleanly.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(fs::is_socket(m_path));
    {
        auto server = Start();
        ASSERT_TRUE(server);
        Client client(m_path);
        EXPECT_EQ(client.Ask("interlock=open"), "ok\n");
        // A second program on the same data folder must not take the running one's socket.
        std::string error;
        EXPECT_FALSE(SimPanelSocket::Start(m_path, *m_hardware, error));
        EXPECT_NE(error.find("in use"), std::string::npos) << error;
        EXPECT_EQ(client.Ask("interlock=closed"), "ok\n");
    }

    std::ofstream(m_path) << "keep me";
    std::string error;
    EXPECT_FALSE(SimPanelSocket::Start(m_path, *m_hardware, error));
    EXPECT_NE(error.find("not a socket"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_regular_file(m_path));
}

}  // namespace
}  // namespace sim
