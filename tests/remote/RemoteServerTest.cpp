// The remote server over loopback with a session that frames the bytes and echoes each command:
// one client at a time, blocks split and joined, the line state per connection, a client that
// does not read, and the stop.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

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
            m_server.Start({.port = 0, .loopbackOnly = true, .maxUnsentBytes = maxUnsent});
        EXPECT_TRUE(started.ok()) << started.error().message;
    }

    CRemoteServer& Server() { return m_server; }
    uint16_t Port() const { return m_server.Port(); }
    std::vector<size_t> BlockSizes() {
        std::lock_guard lock(m_mutex);
        return m_blocks;
    }

private:
    std::string Feed(std::string_view bytes) {
        std::vector<std::string> commands;
        std::lock_guard lock(m_mutex);
        m_blocks.push_back(bytes.size());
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
    CRemoteServer m_server;
};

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

TEST(RemoteServer, APortInUseIsAnErrorAndNothingRuns) {
    EchoServer first;
    CRemoteServer second({});
    const plat::Status status = second.Start({.port = first.Port(), .loopbackOnly = true});
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().message.find(std::to_string(first.Port())), std::string::npos);
    EXPECT_FALSE(second.IsRunning());
    testkit::LoopbackClient client(first.Port());
    EXPECT_EQ(client.Ask("still\r\n"), "still\r\n");
}

}  // namespace
