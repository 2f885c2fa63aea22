#include "remote/RemoteServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/base/StreamSocket.h"

namespace {

// Clients that reconnect in a burst wait in the backlog rather than in SYN retransmits.
constexpr int kBacklog = 64;

void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Commands are short and the client waits for each answer: no delay for small segments.
void SetNoDelay(int fd) {
    const int on = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

CRemoteServer::CRemoteServer(Session session) : m_session(std::move(session)) {}

CRemoteServer::~CRemoteServer() {
    Stop();
}

plat::Status CRemoteServer::Start(const Options& options) {
    if (IsRunning()) {
        return plat::Status::Ok();
    }
    m_options = options;
    const std::string what = "remote control on TCP port " + std::to_string(options.port);
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listen < 0) {
        return plat::ErrnoError(errno, what);
    }
    // A restarted program takes its port back at once, without waiting for the old
    // connections' TIME_WAIT.
    const int on = 1;
    (void)::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.port);
    address.sin_addr.s_addr = htonl(options.loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    if (::bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, kBacklog) != 0) {
        const int err = errno;
        CloseFd(m_listen);
        return plat::ErrnoError(err, what);
    }
    socklen_t length = sizeof address;
    if (::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_nPort = ntohs(address.sin_port);
    }
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0) {
        const int err = errno;
        CloseFd(m_listen);
        return plat::ErrnoError(err, what);
    }
    m_bStopping = false;
    m_thread = std::thread([this] { Run(); });
    return plat::Status::Ok();
}

void CRemoteServer::Stop() {
    if (!m_thread.joinable()) {
        return;
    }
    m_bStopping = true;
    const uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
    m_thread.join();
    CloseClient();
    CloseFd(m_listen);
    CloseFd(m_wake);
}

void CRemoteServer::Run() {
    while (!m_bStopping) {
        pollfd fds[3] = {{m_wake, POLLIN, 0}, {m_listen, POLLIN, 0}, {m_client, 0, 0}};
        nfds_t count = 2;
        if (m_client >= 0) {
            fds[2].events = static_cast<short>(POLLIN | (m_unsent.empty() ? 0 : POLLOUT));
            count = 3;
        }
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (m_bStopping) {
            break;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            Accept();
            continue;
        }
        if (count == 3 && fds[2].revents != 0) {
            if ((fds[2].revents & POLLOUT) != 0 && !Flush()) {
                continue;
            }
            if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                Receive();
            }
        }
    }
}

// Takes every connection that waits: the newest one is the client, and a burst of
// connections never fills the backlog while the older ones are taken one per wake.
void CRemoteServer::Accept() {
    for (;;) {
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        CloseClient();
        m_client = fd;
        SetNoDelay(fd);
        ++m_nAccepted;
        if (m_session.reset) {
            m_session.reset();
        }
    }
}

void CRemoteServer::Receive() {
    char buffer[kReceiveSize];
    const ssize_t n = ::recv(m_client, buffer, sizeof buffer, 0);
    if (n == 0) {
        CloseClient();
        return;
    }
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            CloseClient();
        }
        return;
    }
    // Before the commands run, which may take a while on the user-interface thread.
    plat::AcknowledgeAtOnce(m_client);
    if (!m_session.feed) {
        return;
    }
    std::string replies = m_session.feed(std::string_view(buffer, static_cast<size_t>(n)));
    if (replies.empty()) {
        return;
    }
    m_unsent += replies;
    (void)Flush();
}

bool CRemoteServer::Flush() {
    while (!m_unsent.empty()) {
        const ssize_t sent = ::send(m_client, m_unsent.data(), m_unsent.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            }
            CloseClient();
            return false;
        }
        m_unsent.erase(0, static_cast<size_t>(sent));
    }
    if (m_unsent.size() > m_options.maxUnsentBytes) {
        ++m_nDroppedSlow;
        CloseClient();
        return false;
    }
    return true;
}

void CRemoteServer::CloseClient() {
    if (m_client < 0) {
        return;
    }
    CloseFd(m_client);
    m_unsent.clear();
    m_unsent.shrink_to_fit();
    if (m_session.reset) {
        m_session.reset();
    }
}
