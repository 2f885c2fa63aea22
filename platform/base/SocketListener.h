#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Result.h"
#include "platform/base/StreamSocket.h"

namespace plat {

// Where a TCP listener takes connections from.
enum class Interfaces : uint8_t { Loopback, All };

// How many connections a listener serves at once.
enum class Clients : uint8_t {
    One,   // a new connection ends the one before it (the remote control's single session)
    Many,  // side by side, up to SocketListener::kMaxClients; more wait to be accepted
};

// A listening stream socket, TCP or local (AF_UNIX), that accepts on a thread of its own and
// serves each connection on a thread of its own. Closed when destroyed.
//
// Accepting never spins: when the process or the system has run out of descriptors (or
// buffers), the listener reports it once, then tries again every kBackOff or as soon as one of
// its own connections ends, until accepting works again. Connections stay queued meanwhile.
class SocketListener {
public:
    // Runs a connection on its own thread until the peer has gone or the listener shuts the
    // socket down, which wakes any SendAll or Receive on it. The handler leaves the socket open;
    // the listener closes it when the handler returns.
    using Handler = std::function<void(StreamSocket&)>;
    // Why accepting failed, on the accept thread: the first failure of a run of failures, and
    // an error that ends accepting for good.
    using Report = std::function<void(const Error&)>;

    static constexpr std::size_t kMaxClients = 16;
    static constexpr std::chrono::milliseconds kBackOff{100};

    // Port 0 takes any free port; Port() tells which. A port in use fails with EADDRINUSE.
    [[nodiscard]] static Result<SocketListener> ListenTcp(uint16_t port, Interfaces interfaces);
    // The same on one address of this machine, given by number (IsListenAddress); "0.0.0.0"
    // is every IPv4 interface, "::" every interface. Any other text fails with EINVAL, an
    // address this machine does not have with EADDRNOTAVAIL.
    [[nodiscard]] static Result<SocketListener> ListenTcp(uint16_t port,
                                                          const std::string& address);
    // A socket file left by a program that has ended is replaced. One that another program
    // still listens on fails with EADDRINUSE, and any other file at `path` with EEXIST; both
    // are kept.
    [[nodiscard]] static Result<SocketListener> ListenLocal(const std::filesystem::path& path);

    SocketListener(SocketListener&&) noexcept;
    SocketListener& operator=(SocketListener&&) noexcept;
    SocketListener(const SocketListener&) = delete;
    SocketListener& operator=(const SocketListener&) = delete;
    ~SocketListener();

    // The bound TCP port; 0 for a local socket.
    [[nodiscard]] uint16_t Port() const;
    // The socket file; empty for TCP.
    [[nodiscard]] const std::filesystem::path& Path() const;

    // Starts accepting. Fails with EBUSY while already serving, EBADF once closed, EINVAL
    // without a handler.
    Status Serve(Clients clients, Handler handler, Report report = {});
    // Stops accepting, shuts every connection down and joins every thread the listener runs;
    // no handler runs once it returns. The socket keeps listening (connections queue) and
    // Serve may start again.
    void Stop();
    // Stops and closes the socket; a local socket's file is removed while it is still ours.
    void Close();

    // How many times accepting has failed since the listener was made, for logs and checks.
    [[nodiscard]] uint64_t FailedAccepts() const;

private:
    struct State;
    explicit SocketListener(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

// Whether `text` is an address a TCP listener can be given: IPv4 ("192.168.1.20") or IPv6
// ("fe80::1%eth0") by number. Host names are not: a listener binds one address, and a name may
// stand for several, or for others tomorrow.
[[nodiscard]] bool IsListenAddress(const std::string& text);

}  // namespace plat
