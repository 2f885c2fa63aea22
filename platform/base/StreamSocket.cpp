/*
 * Wraps one stream socket descriptor from connecting to closing and turns failed system calls into
 * error values. Both connect functions put the new descriptor into a StreamSocket at once, so a
 * failed attempt is closed by the destructor. The two Receive forms meet in ReceiveUntil, which
 * polls only when there is a deadline. Shutdown and ReceiveUntil share m_shutDown, which tells an
 * end made by this side from one made by the peer.
 */
#include "platform/base/StreamSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace plat {

Result<StreamSocket> StreamSocket::ConnectLocal(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& name = path.native();
    // The name needs room for its terminating zero, which the copy below takes along: with the 108
    // bytes Linux gives sun_path, 107 is the longest that fits.
    if (name.empty() || name.size() >= sizeof(address.sun_path)) {
        return ErrnoError(ENAMETOOLONG, "connect to '" + name + "'");
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    StreamSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.IsOpen()) {
        return ErrnoError(errno, "socket");
    }
    if (::connect(socket.m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return ErrnoError(errno, "connect to '" + name + "'");
    }
    return socket;
}

Result<StreamSocket> StreamSocket::ConnectTcp(const std::string& host, uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string where = host + " port " + std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
        rc != 0) {
        // getaddrinfo reports with numbers of its own, not errno values, so the code is 0 and the
        // text carries the reason.
        return Error{0, "connect to " + where + ": " + ::gai_strerror(rc)};
    }
    Error last{0, "connect to " + where + ": no address"};
    // Tries the addresses in the order the resolver gave them and keeps the first that connects.
    // If two are found and both refuse, the caller gets the error of the second.
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        StreamSocket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (!socket.IsOpen()) {
            last = ErrnoError(errno, "socket");
            continue;
        }
        if (::connect(socket.m_fd, a->ai_addr, a->ai_addrlen) != 0) {
            last = ErrnoError(errno, "connect to " + where);
            continue;
        }
        const int on = 1;
        ::setsockopt(socket.m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        ::freeaddrinfo(found);
        return socket;
    }
    ::freeaddrinfo(found);
    return last;
}

StreamSocket::StreamSocket(StreamSocket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_shutDown(other.m_shutDown.exchange(false)) {}

StreamSocket& StreamSocket::operator=(StreamSocket&& other) noexcept {
    // Assigning to itself must not reach Close, which would close the very descriptor to be kept.
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_shutDown = other.m_shutDown.exchange(false);
    }
    return *this;
}

StreamSocket::~StreamSocket() {
    Close();
}

Status StreamSocket::SendAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ErrnoError(errno, "send");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return Status::Ok();
}

Result<std::size_t> StreamSocket::SendSome(std::string_view bytes) {
    for (;;) {
        // MSG_DONTWAIT holds for this call alone and leaves the descriptor's own mode as it is, so
        // SendAll on the same socket still waits.
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return std::size_t{0};
        }
        if (errno != EINTR) {
            return ErrnoError(errno, "send");
        }
    }
}

Result<Readiness> StreamSocket::WaitToReceiveOrSend() {
    pollfd socket{m_fd, POLLIN | POLLOUT, 0};
    while (::poll(&socket, 1, -1) < 0) {
        if (errno != EINTR) {
            return ErrnoError(errno, "poll");
        }
    }
    // An error or the end of the connection shows in what Receive gives.
    const bool receive = (socket.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return Readiness{.receive = receive, .send = (socket.revents & POLLOUT) != 0};
}

Result<Received> StreamSocket::Receive(std::span<char> into) {
    return ReceiveUntil(into, std::nullopt);
}

Result<Received> StreamSocket::Receive(std::span<char> into, std::chrono::milliseconds timeout) {
    // A fixed end point rather than a length: when a signal interrupts poll, the next turn waits
    // only for what is left.
    return ReceiveUntil(into, SteadyClock::now() + timeout);
}

Result<Received> StreamSocket::ReceiveUntil(std::span<char> into,
                                            std::optional<SteadyClock::time_point> deadline) {
    // Without a deadline the receive itself waits: one call less on every command of a client
    // that waits for each answer.
    while (deadline) {
        // Rounded up, since poll counts whole milliseconds: 0.4 ms left becomes 1, where rounding
        // down would give 0 and a time-out before the deadline. A deadline already past is clamped
        // to 0, which still picks up bytes that are there.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*deadline - SteadyClock::now());
        const int waitMs = static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
        pollfd readable{m_fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, waitMs);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ErrnoError(errno, "poll");
        }
        if (ready == 0) {
            return Received{Received::Kind::TimedOut, 0};
        }
        break;
    }
    ssize_t n = -1;
    do {
        n = ::recv(m_fd, into.data(), into.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return ErrnoError(errno, "receive");
    }
    if (n == 0 && !into.empty()) {
        // Looked at only once recv gives 0, so bytes it still hands over after a Shutdown come out
        // as Data first.
        if (m_shutDown.load()) {
            return ErrnoError(ESHUTDOWN, "receive");
        }
        return Received{Received::Kind::Ended, 0};
    }
    return Received{Received::Kind::Data, static_cast<std::size_t>(n)};
}

// Leaves m_shutDown alone: this side can go on receiving, and the peer's end is still reported as
// Ended.
void StreamSocket::ShutdownWrite() {
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_WR);
    }
}

void StreamSocket::Shutdown() {
    if (m_fd >= 0) {
        // Set before the system call: the thread it wakes may run at once and must find the flag,
        // or it would report Ended.
        m_shutDown = true;
        ::shutdown(m_fd, SHUT_RDWR);
    }
}

void StreamSocket::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes a second Close do nothing, such as the destructor's after an explicit one; the old
        // number may by then belong to another open file.
        m_fd = -1;
    }
    m_shutDown = false;
}

void StreamSocket::AcknowledgeAtOnce() {
    const int on = 1;
    (void)::setsockopt(m_fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof(on));
}

}  // namespace plat
