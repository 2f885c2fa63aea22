#include "platform/base/SocketListener.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sockets and threads take real time on a loaded machine; generous.
bool SocketListenerWaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Everything the peer sends until it ends its side (or an error), as text.
std::string ReadToEnd(StreamSocket& socket) {
    std::string text;
    char buffer[4096];
    for (;;) {
        auto received = socket.Receive(buffer);
        if (!received || received->kind != Received::Kind::Data) {
            return text;
        }
        text.append(buffer, received->size);
    }
}

// Sends back what arrives until the peer has ended.
void Echo(StreamSocket& socket) {
    char buffer[4096];
    for (;;) {
        auto received = socket.Receive(buffer);
        if (!received || received->kind != Received::Kind::Data) {
            return;
        }
        if (!socket.SendAll({buffer, received->size})) {
            return;
        }
    }
}

enum class Kind { Tcp, Local };

class SocketListenerTest : public ::testing::TestWithParam<Kind> {
protected:
    Result<SocketListener> Listen() {
        return GetParam() == Kind::Tcp ? SocketListener::ListenTcp(0, Interfaces::Loopback)
                                       : SocketListener::ListenLocal(m_folder / "listen.sock");
    }

    static Result<StreamSocket> Connect(const SocketListener& listener) {
        return listener.Port() != 0 ? StreamSocket::ConnectTcp("127.0.0.1", listener.Port())
                                    : StreamSocket::ConnectLocal(listener.Path());
    }

    // A client that has sent `text` and ended its side gets it back whole.
    static void ExpectEcho(const SocketListener& listener, const std::string& text) {
        auto client = Connect(listener);
        ASSERT_TRUE(client) << client.error().message;
        ASSERT_TRUE(client->SendAll(text));
        client->ShutdownWrite();
        EXPECT_EQ(ReadToEnd(*client), text);
    }

    testkit::TempFolder m_folder;
};

TEST_P(SocketListenerTest, EchoesOverLoopbackToClientsSideBySide) {
    auto listener = Listen();
    ASSERT_TRUE(listener) << listener.error().message;
    if (GetParam() == Kind::Tcp) {
        EXPECT_NE(listener->Port(), 0);
        EXPECT_TRUE(listener->Path().empty());
    } else {
        EXPECT_EQ(listener->Port(), 0);
        EXPECT_TRUE(fs::is_socket(listener->Path()));
    }
    ASSERT_TRUE(listener->Serve(Clients::Many, Echo));
    EXPECT_EQ(listener->Serve(Clients::Many, Echo).error().code, EBUSY);

    // The first client waits with nothing sent, the second is served meanwhile.
    auto idle = Connect(*listener);
    ASSERT_TRUE(idle);
    char buffer[16];
    auto nothing = idle->Receive(buffer, 20ms);
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->kind, Received::Kind::TimedOut);
    ExpectEcho(*listener, std::string(300'000, 'x'));  // more than the socket buffers hold
    ASSERT_TRUE(idle->SendAll("late\n"));
    idle->ShutdownWrite();
    EXPECT_EQ(ReadToEnd(*idle), "late\n");

    const fs::path path = listener->Path();
    listener->Close();
    if (GetParam() == Kind::Local) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    }
    EXPECT_EQ(listener->Serve(Clients::Many, Echo).error().code, EBADF);
}

TEST_P(SocketListenerTest, AddressInUseIsReportedAndKept) {
    auto first = Listen();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->Serve(Clients::Many, Echo));
    auto second = GetParam() == Kind::Tcp
                      ? SocketListener::ListenTcp(first->Port(), Interfaces::Loopback)
                      : SocketListener::ListenLocal(first->Path());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, EADDRINUSE);
    const std::string name =
        GetParam() == Kind::Tcp ? std::to_string(first->Port()) : first->Path().string();
    EXPECT_NE(second.error().message.find(name), std::string::npos) << second.error().message;
    ExpectEcho(*first, "still mine\n");
}

TEST_P(SocketListenerTest, StopsWhileIdleAndServesAgain) {
    auto listener = Listen();
    ASSERT_TRUE(listener);
    ASSERT_TRUE(listener->Serve(Clients::Many, Echo));
    listener->Stop();
    listener->Stop();
    // Connections queue while nobody accepts and are served once accepting starts again.
    auto queued = Connect(*listener);
    ASSERT_TRUE(queued);
    ASSERT_TRUE(queued->SendAll("queued"));
    queued->ShutdownWrite();
    ASSERT_TRUE(listener->Serve(Clients::Many, Echo));
    EXPECT_EQ(ReadToEnd(*queued), "queued");
}

// Stop wakes a handler blocked in Receive and one blocked in SendAll to a client that does not
// read; the handler blocked in Receive learns that its own side shut down, not the peer.
TEST_P(SocketListenerTest, StopsWhileClientsAreConnected) {
    auto listener = Listen();
    ASSERT_TRUE(listener);
    std::atomic<int> running{0};
    std::atomic<int> shutDownSeen{0};
    std::atomic<int> sendFailed{0};
    ASSERT_TRUE(listener->Serve(Clients::Many, [&](StreamSocket& socket) {
        ++running;
        char first = 0;
        auto received = socket.Receive({&first, 1});
        if (received && received->kind == Received::Kind::Data && first == 's') {
            // Floods a client that never reads, until the socket is shut down.
            const std::string block(65536, 'y');
            while (socket.SendAll(block)) {
            }
            ++sendFailed;
            return;
        }
        received = socket.Receive({&first, 1});
        if (!received && received.error().code == ESHUTDOWN) {
            ++shutDownSeen;
        }
    }));
    auto reader = Connect(*listener);
    auto sender = Connect(*listener);
    ASSERT_TRUE(reader && sender);
    ASSERT_TRUE(reader->SendAll("r"));
    ASSERT_TRUE(sender->SendAll("s"));
    ASSERT_TRUE(SocketListenerWaitFor([&] { return running == 2; }));

    listener->Stop();
    EXPECT_EQ(shutDownSeen, 1);
    EXPECT_EQ(sendFailed, 1);
    EXPECT_EQ(ReadToEnd(*reader), "");
}

TEST_P(SocketListenerTest, OneClientAtATimeNewReplacesOld) {
    auto listener = Listen();
    ASSERT_TRUE(listener);
    ASSERT_TRUE(listener->Serve(Clients::One, Echo));
    auto old = Connect(*listener);
    ASSERT_TRUE(old);
    ASSERT_TRUE(old->SendAll("a"));
    char c = 0;
    auto echoed = old->Receive({&c, 1});
    ASSERT_TRUE(echoed && echoed->kind == Received::Kind::Data);

    ExpectEcho(*listener, "new client\n");
    auto after = old->Receive({&c, 1});
    ASSERT_TRUE(after);
    EXPECT_EQ(after->kind, Received::Kind::Ended);
}

// Beyond the limit, connections wait in the queue until a served one ends.
TEST_P(SocketListenerTest, ManyClientsUpToTheLimit) {
    auto listener = Listen();
    ASSERT_TRUE(listener);
    std::atomic<std::size_t> running{0};
    ASSERT_TRUE(listener->Serve(Clients::Many, [&](StreamSocket& socket) {
        ++running;
        Echo(socket);
    }));
    std::vector<StreamSocket> clients;
    for (std::size_t i = 0; i <= SocketListener::kMaxClients; ++i) {
        auto client = Connect(*listener);
        ASSERT_TRUE(client);
        clients.push_back(std::move(*client));
    }
    ASSERT_TRUE(SocketListenerWaitFor([&] { return running == SocketListener::kMaxClients; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(running, SocketListener::kMaxClients);
    clients.front().Close();
    ASSERT_TRUE(SocketListenerWaitFor([&] { return running == SocketListener::kMaxClients + 1; }));
    ASSERT_TRUE(clients.back().SendAll("last"));
    clients.back().ShutdownWrite();
    EXPECT_EQ(ReadToEnd(clients.back()), "last");
}

TEST_P(SocketListenerTest, SendingToAClientThatHasGoneIsAnErrorNotASignal) {
    auto listener = Listen();
    ASSERT_TRUE(listener);
    std::atomic<int> failures{0};
    ASSERT_TRUE(listener->Serve(Clients::Many, [&](StreamSocket& socket) {
        char c = 0;
        (void)socket.Receive({&c, 1});
        const std::string block(65536, 'z');
        for (int i = 0; i < 1000; ++i) {
            if (!socket.SendAll(block)) {
                ++failures;
                return;
            }
        }
    }));
    {
        auto client = Connect(*listener);
        ASSERT_TRUE(client);
        ASSERT_TRUE(client->SendAll("go"));
    }
    ASSERT_TRUE(SocketListenerWaitFor([&] { return failures == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SocketListenerTest, ::testing::Values(Kind::Tcp, Kind::Local),
                         [](const auto& row) {
                             return std::string(row.param == Kind::Tcp ? "Tcp" : "Local");
                         });

TEST(SocketListenerTcpTest, AnAddressIsANumberOfEitherFamily) {
    const struct {
        const char* text;
        bool address;
    } cases[] = {
        {"127.0.0.1", true},
        {"0.0.0.0", true},
        {"192.168.1.20", true},
        {"::1", true},
        {"::", true},
        {"fe80::1%lo", true},
        {"", false},
        {"localhost", false},
        {"127.1", false},
        {"0x7f.0.0.1", false},
        {"1.2.3.x", false},
        {"256.1.1.1", false},
        {" 127.0.0.1", false},
        {"127.0.0.1:80", false},
        {"[::1]", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsListenAddress(c.text), c.address) << "'" << c.text << "'";
    }
}

// Listening on 127.0.0.1 takes no connection to another address of the machine, although
// 127.0.0.2 reaches the same loopback interface.
TEST(SocketListenerTcpTest, ListensOnTheAddressItIsGivenAlone) {
    auto listener = SocketListener::ListenTcp(0, "127.0.0.1");
    ASSERT_TRUE(listener) << listener.error().message;
    ASSERT_TRUE(listener->Serve(Clients::Many, Echo));
    auto elsewhere = StreamSocket::ConnectTcp("127.0.0.2", listener->Port());
    ASSERT_FALSE(elsewhere);
    EXPECT_EQ(elsewhere.error().code, ECONNREFUSED);
    auto client = StreamSocket::ConnectTcp("127.0.0.1", listener->Port());
    ASSERT_TRUE(client) << client.error().message;
    ASSERT_TRUE(client->SendAll("here"));
    client->ShutdownWrite();
    EXPECT_EQ(ReadToEnd(*client), "here");

    const struct {
        const char* address;
        int code;
    } refused[] = {
        {"localhost", EINVAL},
        {"127.1", EINVAL},
        {"192.0.2.1", EADDRNOTAVAIL},  // documentation's address, on no machine
    };
    for (const auto& r : refused) {
        auto failed = SocketListener::ListenTcp(0, r.address);
        ASSERT_FALSE(failed) << r.address;
        EXPECT_EQ(failed.error().code, r.code) << r.address;
        EXPECT_NE(failed.error().message.find(r.address), std::string::npos)
            << failed.error().message;
    }
}

TEST(SocketListenerTcpTest, ListensOnAnIpv6Address) {
    auto listener = SocketListener::ListenTcp(0, "::1");
    if (!listener &&
        (listener.error().code == EAFNOSUPPORT || listener.error().code == EADDRNOTAVAIL)) {
        GTEST_SKIP() << "no IPv6 loopback here: " << listener.error().message;
    }
    ASSERT_TRUE(listener) << listener.error().message;
    EXPECT_NE(listener->Port(), 0);
    ASSERT_TRUE(listener->Serve(Clients::One, Echo));
    auto client = StreamSocket::ConnectTcp("::1", listener->Port());
    ASSERT_TRUE(client) << client.error().message;
    ASSERT_TRUE(client->SendAll("six"));
    client->ShutdownWrite();
    EXPECT_EQ(ReadToEnd(*client), "six");
}

// A peer that sends but does not read: sending without waiting takes what fits and then
// nothing, while what the peer sends can still be received.
TEST(StreamSocketTest, SendsWithoutWaitingToAPeerThatDoesNotRead) {
    auto listener = SocketListener::ListenTcp(0, Interfaces::Loopback);
    ASSERT_TRUE(listener);
    std::atomic<bool> sawFull{false};
    std::atomic<bool> received{false};
    ASSERT_TRUE(listener->Serve(Clients::One, [&](StreamSocket& socket) {
        const std::string block(65536, 'w');
        for (;;) {
            auto sent = socket.SendSome(block);
            if (!sent) {
                return;
            }
            if (*sent == 0) {
                break;
            }
        }
        sawFull = true;
        auto ready = socket.WaitToReceiveOrSend();
        if (!ready || !ready->receive) {
            return;
        }
        char c = 0;
        auto got = socket.Receive({&c, 1});
        received = got && got->kind == Received::Kind::Data && c == 'r';
    }));
    auto client = StreamSocket::ConnectTcp("127.0.0.1", listener->Port());
    ASSERT_TRUE(client);
    ASSERT_TRUE(SocketListenerWaitFor([&] { return sawFull.load(); }));
    ASSERT_TRUE(client->SendAll("r"));
    EXPECT_TRUE(SocketListenerWaitFor([&] { return received.load(); }));
}

TEST(SocketListenerLocalTest, StaleSocketFileIsReplacedButNoOtherFile) {
    testkit::TempFolder folder;
    const fs::path path = folder / "stale.sock";
    {
        // Bound and never listened on: what a program leaves when it ends without cleaning up.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    {
        auto listener = SocketListener::ListenLocal(path);
        ASSERT_TRUE(listener) << listener.error().message;
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));

    std::ofstream(path) << "keep me";
    auto refused = SocketListener::ListenLocal(path);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EEXIST);
    EXPECT_NE(refused.error().message.find("not a socket"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(path));

    auto tooLong = SocketListener::ListenLocal(folder / std::string(200, 'n'));
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error().code, ENAMETOOLONG);
}

// Run in a child process, since it uses up every descriptor the process may have. A client is
// connected before the descriptors run out, so accepting it fails with EMFILE until one is
// freed. The accept thread must pause between attempts rather than spin, say so once, and
// serve the client once a descriptor is free again. Gives an empty text on success, else what
// went wrong.
std::string AcceptAtTheDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return "getrlimit failed";
    }
    limit.rlim_cur = 64;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return "setrlimit failed";
    }
    auto listener = SocketListener::ListenTcp(0, Interfaces::Loopback);
    if (!listener) {
        return listener.error().message;
    }
    std::mutex mutex;
    std::vector<Error> reports;
    auto served = listener->Serve(Clients::Many, Echo, [&](const Error& error) {
        std::lock_guard lock(mutex);
        reports.push_back(error);
    });
    if (!served) {
        return served.error().message;
    }
    std::vector<int> filler;
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) {
        filler.push_back(fd);
    }
    if (errno != EMFILE || filler.empty()) {
        return "could not use up the descriptors";
    }
    // The client's socket is made before the limit is reached; the last free descriptor made
    // room for it.
    ::close(filler.back());
    filler.pop_back();
    auto client = StreamSocket::ConnectTcp("127.0.0.1", listener->Port());
    if (!client) {
        return "connect: " + client.error().message;
    }
    if (!SocketListenerWaitFor([&] { return listener->FailedAccepts() > 0; })) {
        return "accept never failed";
    }
    const uint64_t before = listener->FailedAccepts();
    std::this_thread::sleep_for(1s);
    const uint64_t attempts = listener->FailedAccepts() - before;
    // A spinning thread fails hundreds of thousands of times a second; pausing kBackOff
    // between attempts gives about ten.
    if (attempts > 50) {
        return std::to_string(attempts) + " failed attempts in a second";
    }
    {
        std::lock_guard lock(mutex);
        if (reports.size() != 1 || reports.front().code != EMFILE) {
            return std::to_string(reports.size()) + " reports, expected one EMFILE";
        }
    }
    // Descriptors free again: the waiting client is served. All of them go, not just one, since
    // the sanitizers' own checks need descriptors too when the connection's thread starts.
    for (const int fd : filler) {
        ::close(fd);
    }
    filler.clear();
    if (!client->SendAll("served")) {
        return "send failed";
    }
    client->ShutdownWrite();
    const std::string echoed = ReadToEnd(*client);
    if (echoed != "served") {
        return "echo gave '" + echoed + "'";
    }
    return {};
}

TEST(SocketListenerLimitTest, OutOfDescriptorsPausesInsteadOfSpinning) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        const std::string failure = AcceptAtTheDescriptorLimit();
        (void)!::write(pipeFds[1], failure.data(), failure.size());
        ::_exit(failure.empty() ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string failure;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0;) {
        failure.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << failure;
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace plat
