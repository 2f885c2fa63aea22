#pragma once

// A plain TCP client on 127.0.0.1 for the remote-control tests and benchmarks: connect, send
// bytes, read until a number of CR LF ended lines (or the peer's close) arrives.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace testkit {

class LoopbackClient {
public:
    LoopbackClient() = default;
    explicit LoopbackClient(uint16_t port) { (void)Connect(port); }
    ~LoopbackClient() { Close(); }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool Connect(uint16_t port) {
        Close();
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0) {
            return false;
        }
        const int on = 1;
        (void)::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            Close();
            return false;
        }
        return true;
    }

    void Close() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        m_pending.clear();
    }

    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    [[nodiscard]] int Fd() const { return m_fd; }

    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // The next `lines` CR LF ended lines, joined as they came; what arrived before the peer
    // closed or `waitMs` passed without a byte, when fewer came.
    std::string ReadLines(int lines, int waitMs = 5000) {
        std::string out;
        for (int i = 0; i < lines; ++i) {
            size_t end = m_pending.find("\r\n");
            while (end == std::string::npos) {
                if (!ReadSome(waitMs)) {
                    out += m_pending;
                    m_pending.clear();
                    return out;
                }
                end = m_pending.find("\r\n");
            }
            out += m_pending.substr(0, end + 2);
            m_pending.erase(0, end + 2);
        }
        return out;
    }

    // Sends a command line and reads the lines of its answer.
    std::string Ask(std::string_view line, int lines = 1) {
        if (!Send(line)) {
            return {};
        }
        return ReadLines(lines);
    }

    // Whatever arrives within `waitMs` (for checking that nothing does).
    std::string ReadAvailable(int waitMs) {
        while (ReadSome(waitMs)) {
        }
        std::string out;
        out.swap(m_pending);
        return out;
    }

    // True once the peer has closed the connection (reads what arrives before).
    bool WaitClosed(int waitMs = 5000) {
        char buffer[4096];
        for (;;) {
            pollfd fd{m_fd, POLLIN, 0};
            if (::poll(&fd, 1, waitMs) <= 0) {
                return false;
            }
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return true;
            }
        }
    }

private:
    bool ReadSome(int waitMs) {
        pollfd fd{m_fd, POLLIN, 0};
        if (m_fd < 0 || ::poll(&fd, 1, waitMs) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        m_pending.append(buffer, static_cast<size_t>(n));
        return true;
    }

    int m_fd = -1;
    std::string m_pending;
};

// A port of 127.0.0.1 that was free a moment ago, for a server a test starts later; 0 when none
// could be had. It lies below the range the system hands out for outgoing connections and for
// port 0, so that no connection the machine makes in the meantime takes it; where in that band
// it starts hangs on the process, so that test processes side by side try different ports.
inline uint16_t FreeLoopbackPort() {
    int ephemeralLow = 32768;
    if (std::FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(range, "%d", &ephemeralLow) != 1) {
            ephemeralLow = 32768;
        }
        std::fclose(range);
    }
    constexpr int kBand = 8192;
    const int low = std::max(1024, ephemeralLow - kBand);
    const int width = ephemeralLow - low;
    if (width <= 0) {
        return 0;
    }
    static std::atomic<int> taken{0};
    const int start = static_cast<int>(::getpid()) * 7919 + taken.fetch_add(1) * 131;
    for (int i = 0; i < width; ++i) {
        const auto port = static_cast<uint16_t>(low + (start + i) % width);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return 0;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (bound) {
            return port;
        }
    }
    return 0;
}

}  // namespace testkit
