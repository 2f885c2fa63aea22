#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace plat {

// What one Receive brought.
struct Received {
    enum class Kind : uint8_t {
        Data,      // `size` bytes at the start of the buffer
        TimedOut,  // nothing arrived within the time given
        Ended,     // the peer has closed its sending side; nothing more will come
    };
    Kind kind = Kind::Data;
    std::size_t size = 0;
};

// What a socket is ready for: a Receive that does not block (bytes, the peer's end or an error),
// a SendSome that takes bytes.
struct Readiness {
    bool receive = false;
    bool send = false;
};

// A connected stream socket, TCP or local (AF_UNIX), closed when destroyed. Sending never raises
// SIGPIPE: a peer that has gone is an error value. TCP connections send without Nagle's delay,
// since every user of them sends short requests and waits for the answer.
//
// One thread uses a socket at a time, except Shutdown, which any thread may call while the socket
// is open to wake the thread blocked in it.
class StreamSocket {
public:
    StreamSocket() = default;
    // Takes over a connected socket descriptor.
    explicit StreamSocket(int fd) : m_fd(fd) {}

    // A connection to a local socket file.
    [[nodiscard]] static Result<StreamSocket> ConnectLocal(const std::filesystem::path& path);
    // A connection to a TCP port of a host given by name or numeric address.
    [[nodiscard]] static Result<StreamSocket> ConnectTcp(const std::string& host, uint16_t port);

    StreamSocket(StreamSocket&& other) noexcept;
    StreamSocket& operator=(StreamSocket&& other) noexcept;
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;
    ~StreamSocket();

    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }

    // Sends every byte, waiting as long as the peer does not read. A peer that has gone, or a
    // Shutdown meanwhile, is an error (EPIPE, ECONNRESET).
    Status SendAll(std::string_view bytes);
    // Sends as much of `bytes` as the socket takes without waiting: how many it took, 0 while
    // the peer leaves its buffers full. A peer that has gone is an error, as for SendAll.
    [[nodiscard]] Result<std::size_t> SendSome(std::string_view bytes);

    // Waits until the socket is ready to receive or to send, for a peer that may go on sending
    // while it leaves what it is sent unread. A Shutdown meanwhile makes it ready to receive,
    // and the Receive then fails.
    [[nodiscard]] Result<Readiness> WaitToReceiveOrSend();

    // Waits for bytes and puts as many as have arrived, up to into.size(), at the start of
    // `into`. The timed form gives TimedOut when nothing came in time; the wait is real time,
    // whatever the program's clock does, since the peer is outside the program. After this
    // side's own Shutdown it fails with ESHUTDOWN rather than reporting an end the peer never
    // sent.
    [[nodiscard]] Result<Received> Receive(std::span<char> into);
    [[nodiscard]] Result<Received> Receive(std::span<char> into, std::chrono::milliseconds timeout);

    // Ends sending: the peer reads the end of the stream once it has everything sent before.
    void ShutdownWrite();
    // Ends both directions and wakes a thread blocked in SendAll or Receive on this socket.
    // The descriptor stays open until Close or destruction.
    void Shutdown();
    void Close();

    // Makes a TCP connection acknowledge what it has received at once rather than after the
    // delayed acknowledgement time (some 40 ms). A peer that keeps Nagle's algorithm on holds
    // its next request until the last one is acknowledged, and a request without an answer has
    // nothing to carry the acknowledgement back. The system leaves this mode again by itself
    // (on its own sending, for one), so the reader sets it after every Receive. A local socket
    // is left as it is.
    void AcknowledgeAtOnce();

private:
    using SteadyClock = std::chrono::steady_clock;
    [[nodiscard]] Result<Received> ReceiveUntil(std::span<char> into,
                                                std::optional<SteadyClock::time_point> deadline);

    int m_fd = -1;
    std::atomic<bool> m_shutDown{false};
};

}  // namespace plat
