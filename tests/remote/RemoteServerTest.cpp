// The remote server over loopback with a session that frames the bytes and echoes each command:
// one client at a time, blocks split and joined, the line state per connection, the
// acknowledgement of what it reads, a client that does not read, and the stop.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/StreamSocket.h"
#include "remote/RemoteCmdParser.h"
#include "remote/RemoteServer.h"
#include "testkit/LoopbackClient.h"

namespace {

// Echoes every command as a line; "quiet" commands answer nothing. Counts the blocks fed.
class EchoServer {
public:
    explicit EchoServer(size_t maxUnsent = 1u << 20)
        : m_server({.feed = [this](std::string_view bytes) { return Feed(bytes); },
                    .reset = [this] { Reset(); }}) {
        const plat::Status started =
            m_server.Start({.port = 0, .address = "127.0.0.1", .maxUnsentBytes = maxUnsent});
        EXPECT_TRUE(started.ok()) << started.error().message;
    }

    CRemoteServer& Server() { return m_server; }
    uint16_t Port() const { return m_server.Port(); }
    std::vector<size_t> BlockSizes() {
        std::lock_guard lock(m_mutex);
        return m_blocks;
    }
    // From now on notes, as each block reaches the session, whether the server's socket `fd`
    // acknowledges at once.
    void WatchQuickAck(int fd) { m_watched = fd; }
    std::vector<int> QuickAckOnFeed() {
        std::lock_guard lock(m_mutex);
        return m_quickAck;
    }

private:
    std::string Feed(std::string_view bytes) {
        std::vector<std::string> commands;
        std::lock_guard lock(m_mutex);
        m_blocks.push_back(bytes.size());
        if (const int fd = m_watched; fd >= 0) {
            int on = -1;
            socklen_t size = sizeof on;
            EXPECT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, &size), 0);
            m_quickAck.push_back(on);
        }
        m_framing.Feed(bytes, commands);
        std::string replies;
        for (const std::string& c : commands) {
            if (c.rfind("quiet", 0) != 0) {
                replies += c + "\r\n";
            }
        }
        return replies;
    }
    void Reset() {
        std::lock_guard lock(m_mutex);
        m_framing.Reset();
    }

    std::mutex m_mutex;
    CRemoteFraming m_framing;
    std::vector<size_t> m_blocks;
    std::atomic<int> m_watched{-1};
    std::vector<int> m_quickAck;
    CRemoteServer m_server;
};

// The server's end of a client's connection: the descriptor of this process whose peer is the
// client's own address; -1 when there is none.
int ServerEndOf(const testkit::LoopbackClient& client) {
    sockaddr_in own{};
    socklen_t size = sizeof own;
    if (::getsockname(client.Fd(), reinterpret_cast<sockaddr*>(&own), &size) != 0) {
        return -1;
    }
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in peer{};
        size = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
            size == sizeof peer && peer.sin_family == AF_INET && peer.sin_port == own.sin_port &&
            peer.sin_addr.s_addr == own.sin_addr.s_addr) {
            return fd;
        }
    }
    return -1;
}

TEST(RemoteServer, ServesOneClientAndASecondReplacesTheFirst) {
    EchoServer echo;
    testkit::LoopbackClient first(echo.Port());
    EXPECT_EQ(first.Ask("a\r\n"), "a\r\n");

    testkit::LoopbackClient second(echo.Port());
    EXPECT_EQ(second.Ask("b\r\n"), "b\r\n");
    EXPECT_TRUE(first.WaitClosed());
    EXPECT_EQ(second.Ask("c\r\n"), "c\r\n");
    EXPECT_EQ(echo.Server().AcceptedCount(), 2u);
}

TEST(RemoteServer, JoinsSplitCommandsAndAnswersABlockTogether) {
    EchoServer echo;
    testkit::LoopbackClient client(echo.Port());
    ASSERT_TRUE(client.Send("spl"));
    EXPECT_EQ(client.ReadAvailable(100), "");
    EXPECT_EQ(client.Ask("it\r\n"), "split\r\n");

    // Three commands in one segment: one block, the two replies together; the quiet one adds
    // nothing and a block without replies sends nothing.
    EXPECT_EQ(client.Ask("x;quiet;y\r\n", 2), "x\r\ny\r\n");
    ASSERT_TRUE(client.Send("quiet\r\n"));
    EXPECT_EQ(client.ReadAvailable(100), "");
}

// A command without a reply gives the server nothing to carry the acknowledgement of its
// segment. A client that keeps Nagle's algorithm on (PyVISA does) holds its next command until
// that acknowledgement comes, so each setting followed by a query would wait out the delayed
// acknowledgement time. The server acknowledges every read at once, also once its replies have
// made the system take the connection for an interactive one and delay acknowledgements.
TEST(RemoteServer, AcknowledgesEveryReadAtOnceForAClientThatKeepsNagleOn) {
    EchoServer echo;
    testkit::LoopbackClient client(echo.Port());
    const int off = 0;
    ASSERT_EQ(::setsockopt(client.Fd(), IPPROTO_TCP, TCP_NODELAY, &off, sizeof off), 0);
    ASSERT_EQ(client.Ask("hello\r\n"), "hello\r\n");
    const int serverEnd = ServerEndOf(client);
    ASSERT_GE(serverEnd, 0);
    echo.WatchQuickAck(serverEnd);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(client.Send("quiet\r\n"));
        ASSERT_EQ(client.Ask("query\r\n"), "query\r\n");
    }
    const std::vector<int> quickAck = echo.QuickAckOnFeed();
    ASSERT_GE(quickAck.size(), 20u);
    EXPECT_EQ(std::count_if(quickAck.begin(), quickAck.end(), [](int on) { return on != 1; }), 0)
        << "blocks that would wait for a delayed acknowledgement, of " << quickAck.size();
}

TEST(RemoteServer, TakesALongSegmentInSeveralReceives) {
    EchoServer echo;
    testkit::LoopbackClient client(echo.Port());
    // 100 commands of 5 bytes in one segment of 500 bytes.
    std::string segment;
    std::string expected;
    for (int i = 100; i < 200; ++i) {
        segment += std::to_string(i) + "\r\n";
        expected += std::to_string(i) + "\r\n";
    }
    ASSERT_TRUE(client.Send(segment));
    EXPECT_EQ(client.ReadLines(100), expected);
    for (size_t size : echo.BlockSizes()) {
        EXPECT_LE(size, CRemoteServer::kReceiveSize);
    }
}

TEST(RemoteServer, ALineLeftByAClientDoesNotContinueWithTheNext) {
    EchoServer echo;
    {
        testkit::LoopbackClient leaving(echo.Port());
        ASSERT_TRUE(leaving.Send("half"));
        EXPECT_EQ(leaving.Ask(";\r\n"), "half\r\n");  // proves the bytes arrived
        ASSERT_TRUE(leaving.Send("left behind"));
    }
    testkit::LoopbackClient next(echo.Port());
    EXPECT_EQ(next.Ask("fresh\r\n"), "fresh\r\n");
}

TEST(RemoteServer, ClosesAClientThatDoesNotReadAndServesTheNext) {
    EchoServer echo(64 * 1024);
    // The client never reads: once its receive buffer and the server's send buffer are full,
    // the unread replies pile up at the server. (A receive buffer shrunk far below a segment
    // makes loopback drop segments and back off for minutes, so the buffers stay as they are.)
    testkit::LoopbackClient sluggard(echo.Port());
    const std::string line(200, 'q');
    std::string burst;
    for (int i = 0; i < 100; ++i) {
        burst += line + "\r\n";
    }
    bool closed = false;
    for (int i = 0; i < 2000 && !closed; ++i) {
        closed = !sluggard.Send(burst);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(echo.Server().DroppedSlowCount(), 1u);
    testkit::LoopbackClient next(echo.Port());
    EXPECT_EQ(next.Ask("after\r\n"), "after\r\n");
}

TEST(RemoteServer, StopEndsTheThreadAndClosesEverySocket) {
    EchoServer echo;
    const uint16_t port = echo.Port();
    testkit::LoopbackClient client(port);
    EXPECT_EQ(client.Ask("a\r\n"), "a\r\n");
    echo.Server().Stop();
    EXPECT_FALSE(echo.Server().IsRunning());
    EXPECT_TRUE(client.WaitClosed());
    testkit::LoopbackClient refused;
    EXPECT_FALSE(refused.Connect(port));
    echo.Server().Stop();  // twice is harmless
}

// 127.0.0.2 reaches the same loopback interface, but not a server that listens on 127.0.0.1.
TEST(RemoteServer, ListensOnTheAddressItIsGivenAlone) {
    EchoServer echo;
    EXPECT_FALSE(plat::StreamSocket::ConnectTcp("127.0.0.2", echo.Port()));
    testkit::LoopbackClient client(echo.Port());
    EXPECT_EQ(client.Ask("here\r\n"), "here\r\n");
    EXPECT_EQ(echo.Server().AcceptedCount(), 1u);
}

TEST(RemoteServer, APortInUseIsAnErrorAndNothingRuns) {
    EchoServer first;
    CRemoteServer second({});
    const plat::Status status = second.Start({.port = first.Port(), .address = "127.0.0.1"});
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().message.find(std::to_string(first.Port())), std::string::npos);
    EXPECT_FALSE(second.IsRunning());
    testkit::LoopbackClient client(first.Port());
    EXPECT_EQ(client.Ask("still\r\n"), "still\r\n");
}

}  // namespace
