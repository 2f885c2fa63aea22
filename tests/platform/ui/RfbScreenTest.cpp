// The screen served over RFB: what a viewer sees, what its pointer and keys become, who gets
// in with a password set, and on which addresses it listens.
#include <arpa/inet.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <rfb/keysym.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/VirtualClock.h"
#include "platform/ui/rfb/RfbScreen.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "testkit/LoopbackClient.h"
#include "tests/platform/ui/RfbViewer.h"

namespace ui {
namespace {

using test::RfbViewer;

// The screen as a viewer should see it: 0x00RRGGBB pixels.
std::vector<uint32_t> Shown(const Screen& screen) {
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
    screen.CopyShown(image);
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image));
    // The pixels can be read as one run because a row of four-byte pixels needs no padding. They
    // are copied out before the surface that owns them is destroyed.
    std::vector<uint32_t> pixels(data, data + kScreenWidth * kScreenHeight);
    cairo_surface_destroy(image);
    for (uint32_t& p : pixels) {
        // Cairo leaves the top byte of an RGB24 pixel unused, so it is cleared to make comparisons
        // depend on the colour alone.
        p &= 0xFFFFFF;
    }
    return pixels;
}

// Gives texts such as "KeyDown 65" or "PenUp 799,40", so whole sequences can be compared and read
// in a failure. Key events show their key number, the others their position.
std::string Describe(const InputEvent& e) {
    // Indexed by the value of the kind, so the names must stay in the order of InputEvent::Kind.
    static constexpr const char* kNames[] = {"PenDown", "PenMove", "PenUp", "RightDown",
                                             "RightUp", "KeyDown", "KeyUp", "Close"};
    const std::string name = kNames[static_cast<int>(e.kind)];
    if (e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::KeyUp) {
        return name + " " + std::to_string(e.vk);
    }
    return name + " " + std::to_string(e.pos.x) + "," + std::to_string(e.pos.y);
}

// `n` bytes from the socket; fewer when it closes or stays silent for five seconds.
std::string ReadBytes(int fd, size_t n) {
    std::string bytes;
    while (bytes.size() < n) {
        pollfd p{fd, POLLIN, 0};
        char buffer[256];
        // The five seconds start again with each piece that arrives, so they limit the silence,
        // not the whole read. A failed poll ends the read as well.
        if (::poll(&p, 1, 5000) <= 0) {
            break;
        }
        // Asks for no more than is still missing, so the bytes of a following message stay in the
        // socket for the next call.
        const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, n - bytes.size()), 0);
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

// The greeting with which an RFB server opens a connection, 12 bytes with its line feed. A client
// sends the same line back to agree on the version.
constexpr std::string_view kVersion = "RFB 003.008\n";

// Whether an RFB server answers at address:port.
bool Answers(const std::string& address, uint16_t port) {
    sockaddr_storage peer{};
    socklen_t length = 0;
    // Two views of the same storage, which is large enough for either family. Only the view whose
    // address text parses is filled in further.
    auto* v4 = reinterpret_cast<sockaddr_in*>(&peer);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&peer);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        // Text that is no address is a mistake in the test, so it fails instead of passing for a
        // server that does not answer.
        ADD_FAILURE() << address;
        return false;
    }
    const int fd = ::socket(peer.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A connection alone does not count; the greeting must arrive too. When connect fails, the
    // read and its wait are skipped.
    const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&peer), length) == 0 &&
                         ReadBytes(fd, kVersion.size()) == kVersion;
    ::close(fd);
    return answers;
}

class RfbScreenTest : public ::testing::Test {
protected:
    RfbScreenTest() {
        // Something to see: a red block on black.
        cairo_t* cr = cairo_create(m_screen.BackBuffer());
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 100, 50, 200, 150);
        cairo_fill(cr);
        cairo_destroy(cr);
        // The block was drawn into the back buffer, and Present is then given the whole screen. It
        // takes a pointer and a count, so the rectangle needs a variable.
        const Rect all = kScreenRect;
        m_screen.Present({&all, 1});
    }

    [[nodiscard]] plat::Status Start(std::optional<std::string> password = std::nullopt) {
        return m_rfb.Start(
            {.port = m_port, .listenAddress = "127.0.0.1", .password = std::move(password)});
    }

    // The events that came, once `count` have or five seconds passed.
    std::vector<std::string> Events(size_t count) {
        // 500 rounds of 10 ms make the five seconds. The lock is released before each sleep so
        // that the handler can add events meanwhile.
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(m_mutex);
                if (m_events.size() >= count) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard lock(m_mutex);
        // Takes everything that has come, even if it is more or less than `count`, and leaves the
        // list empty. The next call then sees only later events.
        return std::exchange(m_events, {});
    }

    // The order matters: members are destroyed in reverse, so m_rfb goes before the events, the
    // mutex and the screen it uses. An event reported while it shuts down still finds them alive.
    HeadlessScreen m_screen;
    std::mutex m_mutex;
    std::vector<std::string> m_events;
    RfbScreen m_rfb{m_screen, [this](const InputEvent& e) {
                        std::lock_guard lock(m_mutex);
                        m_events.push_back(Describe(e));
                    }};
    uint16_t m_port = testkit::FreeLoopbackPort();
};

TEST_F(RfbScreenTest, AViewersPointerAndKeysBecomeInputOfTheUsLayout) {
    ASSERT_TRUE(Start().ok());
    RfbViewer viewer(m_port);
    ASSERT_TRUE(viewer.IsConnected());
    EXPECT_TRUE(viewer.ReadUntil(Shown(m_screen)));
    // The second argument is the set of buttons now held, 1 for the left and 4 for the right, not
    // a change. Sending 30,40 twice with the same button therefore gives one move, and 850 is held
    // to 799.
    viewer.Pointer({10, 20}, 1);
    viewer.Pointer({30, 40}, 1);
    viewer.Pointer({30, 40}, 1);
    viewer.Pointer({850, 40}, 1);
    viewer.Pointer({850, 40}, 0);
    viewer.Pointer({5, 6}, 4);
    viewer.Pointer({5, 6}, 0);
    viewer.Press(XK_Shift_L);
    viewer.Press(XK_exclam);
    viewer.Release(XK_exclam);
    viewer.Release(XK_Shift_L);
    viewer.Press(XK_F1);
    viewer.Release(XK_F1);
    viewer.Press(XK_a);
    viewer.Release(XK_a);
    // Fifteen calls give twelve events: the repeated pointer position and both F1 calls leave
    // none. Shift arrives as a key of its own, 16, and the exclamation mark as the key it is on,
    // 49.
    EXPECT_EQ(Events(12), (std::vector<std::string>{
                              "PenDown 10,20", "PenMove 30,40", "PenMove 799,40", "PenUp 799,40",
                              "RightDown 5,6", "RightUp 5,6", "KeyDown 16", "KeyDown 49",
                              "KeyUp 49", "KeyUp 16", "KeyDown 65", "KeyUp 65"}));
}

TEST_F(RfbScreenTest, AViewerThatGoesOrAServerThatStopsLeavesNothingHeld) {
    ASSERT_TRUE(Start().ok());
    // Each end gets the owning pointer, so that it can destroy the viewer. Stopping the server
    // must come last, because the loop does not start it again.
    const std::vector<std::pair<const char*, std::function<void(std::unique_ptr<RfbViewer>&)>>>
        ends = {
            {"the viewer goes", [](std::unique_ptr<RfbViewer>& viewer) { viewer.reset(); }},
            {"the server stops", [this](std::unique_ptr<RfbViewer>&) { m_rfb.Stop(); }},
        };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        auto viewer = std::make_unique<RfbViewer>(m_port);
        ASSERT_TRUE(viewer->IsConnected());
        // One message presses both buttons and becomes two events, the pen first.
        viewer->Pointer({50, 60}, 1 | 4);
        viewer->Press(XK_b);
        EXPECT_EQ(Events(3),
                  (std::vector<std::string>{"PenDown 50,60", "RightDown 50,60", "KeyDown 66"}));
        end(viewer);
        // The viewer sent no release, so these three events come from the serving side. Without
        // them the program would go on with a pen, a button and a key held down.
        EXPECT_EQ(Events(3),
                  (std::vector<std::string>{"PenUp 50,60", "RightUp 50,60", "KeyUp 66"}));
    }
}

// Who gets in: every viewer without a password, only the one that gives it with one.
TEST_F(RfbScreenTest, WithAPasswordOnlyAViewerThatGivesItSeesTheScreen) {
    struct Case {
        const char* name;
        std::optional<std::string> password;
        std::optional<std::string> given;
        bool seesTheScreen;
    };
    const std::vector<Case> cases = {
        {"no password asked", std::nullopt, std::nullopt, true},
        {"the password", "s3cret", "s3cret", true},
        {"a wrong password", "s3cret", "guess", false},
        {"no password given", "s3cret", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start(c.password).ok());
        RfbViewer viewer(m_port, c.given);
        // A refused viewer must not even count as connected, so the picture is compared only for
        // those let in.
        ASSERT_EQ(viewer.IsConnected(), c.seesTheScreen);
        if (c.seesTheScreen) {
            EXPECT_TRUE(viewer.ReadUntil(Shown(m_screen)));
        }
        // Each case starts the same server object again on the same port, with its own password.
        m_rfb.Stop();
    }
}

// Wrong passwords from one address: a few cost nothing, then the address waits before its next
// try, longer after each further wrong one; during the wait even the right password is not
// asked for. The right one, once the wait is over, lets the viewer in and clears the count. The
// waits are real time: a program clock that runs ahead (--time-scale) shortens none of them.
TEST_F(RfbScreenTest, WrongPasswordsMakeTheAddressWaitLongerEachTime) {
    // Stands in for the program's clock, while the server gets realNs as its real time. The test
    // can so move the two apart.
    plat::VirtualClock clock;
    const plat::ClockScope clockScope(clock);
    // Atomic, since the server may read it from another thread while the test moves it on.
    std::atomic<int64_t> realNs{0};
    ASSERT_TRUE(m_rfb
                    .Start({.port = m_port,
                            .listenAddress = "127.0.0.1",
                            .password = "s3cret",
                            .realTimeNs = [&realNs] { return realNs.load(); }})
                    .ok());
    const auto tryWith = [this](const char* password) {
        // The viewer is a temporary that is gone by the end of the statement, so each try is a
        // connection of its own.
        return RfbViewer(m_port, std::string(password)).IsConnected();
    };
    struct Step {
        const char* what;
        int realMs;     // real time before the try
        int programMs;  // the program's clock before the try
        const char* password;
        bool connected;
    };
    // Added up, real time runs like this: the third wrong password at 0 ms blocks until 1000. The
    // right one fails at 999, whatever the program's clock says. At 1000 guess4 is heard and is
    // wrong, which blocks until 3000, so the right one fails at 2000 and gets in at 3000.
    const Step steps[] = {
        {"first wrong", 0, 0, "guess1", false},
        {"second wrong", 0, 0, "guess2", false},
        {"third wrong: from here on the address waits a second", 0, 0, "guess3", false},
        {"the right one during the wait", 999, 0, "s3cret", false},
        {"the right one when the program's clock has run a minute ahead", 0, 60'000, "s3cret",
         false},
        {"wrong after the second: now two", 1, 0, "guess4", false},
        {"the right one a second on", 1000, 0, "s3cret", false},
        {"the right one after two seconds", 1000, 0, "s3cret", true},
        {"the count starts again: one wrong", 0, 0, "guess5", false},
        {"and the right one at once", 0, 0, "s3cret", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Milliseconds to nanoseconds, widened before multiplying: as an int the product would
        // overflow from 2148 ms on.
        realNs += int64_t{step.realMs} * 1'000'000;
        ASSERT_TRUE(clock.AdvanceBy(std::chrono::milliseconds(step.programMs)).ok());
        EXPECT_EQ(tryWith(step.password), step.connected);
    }
    // Before the clock goes.
    m_rfb.Stop();
}

// A client that skips the question: with a password the server offers VNC authentication
// alone, and a client that picks no authentication anyway is put out before the screen.
TEST_F(RfbScreenTest, WithAPasswordAClientThatAsksForNoAuthenticationIsPutOut) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, std::string(1, '\1')},  // none
        {"s3cret", std::string(1, '\2')},      // VNC authentication
    };
    for (const auto& [password, offered] : cases) {
        SCOPED_TRACE(password.value_or("no password"));
        ASSERT_TRUE(Start(password).ok());
        testkit::LoopbackClient client(m_port);
        ASSERT_TRUE(client.IsOpen());
        ASSERT_EQ(ReadBytes(client.Fd(), kVersion.size()), kVersion);
        ASSERT_TRUE(client.Send(kVersion));
        // The server's offer is a count followed by one byte for each type. Reading as many bytes
        // as it announces shows that the expected type is the only one.
        const std::string count = ReadBytes(client.Fd(), 1);
        ASSERT_EQ(count.size(), 1u);
        EXPECT_EQ(ReadBytes(client.Fd(), static_cast<unsigned char>(count[0])), offered);
        if (password) {
            // Picks type 1, no authentication, although the server offered only type 2.
            ASSERT_TRUE(client.Send(std::string(1, '\1')));
            const std::string result = ReadBytes(client.Fd(), 4);
            // Four zero bytes mean success in RFB. Anything else counts as refused, including a
            // shorter answer from a connection closed at once.
            EXPECT_NE(result, std::string(4, '\0')) << "let in";
            EXPECT_TRUE(client.WaitClosed());
        }
        m_rfb.Stop();
    }
}

// The local IPv4 addresses of this machine that are not 127.0.0.1: 127.0.0.2 of the loopback
// network, and those of its interfaces.
std::vector<std::string> OtherLocalAddresses() {
    std::vector<std::string> addresses = {"127.0.0.2"};
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
            // An interface may have no address, so the pointer is checked before the family is
            // read.
            if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) {
                continue;
            }
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr, text,
                      sizeof text);
            if (std::string(text) != "127.0.0.1") {
                addresses.emplace_back(text);
            }
        }
        ::freeifaddrs(list);
    }
    return addresses;
}

TEST_F(RfbScreenTest, OnALoopbackAddressNoOtherLocalAddressReachesIt) {
    int tried = 0;
    for (const std::string& other : OtherLocalAddresses()) {
        SCOPED_TRACE(other);
        // The first round leaves the listen address at its default, to learn whether the other
        // address can reach the server at all. Only then does silence in the second round say
        // something about listening on 127.0.0.1.
        ASSERT_TRUE(m_rfb.Start({.port = m_port}).ok());
        const bool reachable = Answers(other, m_port);
        m_rfb.Stop();
        if (!reachable) {
            continue;  // not an address of this machine after all
        }
        ++tried;
        ASSERT_TRUE(Start().ok());
        // Shows that the server is up, so the failure expected next is not just that of a stopped
        // one.
        EXPECT_TRUE(Answers("127.0.0.1", m_port));
        EXPECT_FALSE(Answers(other, m_port));
        m_rfb.Stop();
    }
    // With no address tried, the loop has checked nothing, so the test is reported as skipped
    // instead of passed.
    if (tried == 0) {
        GTEST_SKIP() << "this machine has no local address besides 127.0.0.1";
    }
}

TEST_F(RfbScreenTest, OnTheIpv6LoopbackTheIpv4OneDoesNotReachIt) {
    if (!m_rfb.Start({.port = m_port, .listenAddress = "::1"}).ok()) {
        GTEST_SKIP() << "no IPv6 loopback";
    }
    EXPECT_TRUE(Answers("::1", m_port));
    EXPECT_FALSE(Answers("127.0.0.1", m_port));
}

TEST_F(RfbScreenTest, AnAddressOrAPortItCannotServeOnIsAnError) {
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(m_port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    // No addresses; the held port; an address of no machine.
    const std::vector<std::pair<std::string, int>> cases = {
        {"localhost", EINVAL},  {"300.1.2.3", EINVAL},     {"", EINVAL},
        {"127.0.0.1 ", EINVAL}, {"127.0.0.1", EADDRINUSE}, {"203.0.113.7", EADDRINUSE},
    };
    // EINVAL is for text that is not a numeric address: the name localhost is not looked up, 300
    // does not fit in a byte, and a trailing space is not trimmed. A well-formed address that
    // cannot be served on gives EADDRINUSE, whether its port is held or it belongs to no interface
    // here.
    for (const auto& [address, code] : cases) {
        SCOPED_TRACE(address);
        const plat::Status status = m_rfb.Start({.port = m_port, .listenAddress = address});
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().code, code) << status.error().message;
        // A failed start must leave the server stopped, and the same object then tries the next
        // address.
        EXPECT_FALSE(m_rfb.IsRunning());
    }
    ::close(holder);
}

}  // namespace
}  // namespace ui
