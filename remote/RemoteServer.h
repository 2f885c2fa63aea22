#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/base/Result.h"

// The remote-control server: one TCP client at a time on a port of its own, served by a thread
// that does the socket work only. Every received block goes to the session, whose answer (the
// replies of the commands the block ended) is sent back in one piece.
//
// A new connection replaces the one before it, whose socket is closed without a word. The
// session is told when a connection begins and ends, so that a line left half-written by one
// client never becomes part of the next one's command. Every read is acknowledged at once, so a
// client that keeps Nagle's algorithm on never waits for a delayed acknowledgement behind a
// command without a reply. Replies are sent in a loop without SIGPIPE; a client that does not
// read its replies is closed once what waits for it passes the bound. Stop wakes the thread,
// joins it and closes every socket.
class CRemoteServer {
public:
    struct Session {
        // The replies to a received block, in order; empty when there are none. Called on the
        // server thread; may block until the commands have run.
        std::function<std::string(std::string_view bytes)> feed;
        // A connection began or ended.
        std::function<void()> reset;
    };

    struct Options {
        // 0 lets the system choose (tests); Port() then tells which it took.
        uint16_t port = 50000;
        // Only 127.0.0.1 (tests and benchmarks), rather than every local address.
        bool loopbackOnly = false;
        // Bytes of replies the client may leave unread before the server closes it.
        size_t maxUnsentBytes = 1u << 20;
    };

    // The most bytes taken by one receive; a longer segment is fed and answered in parts.
    static constexpr size_t kReceiveSize = 256;

    explicit CRemoteServer(Session session);
    ~CRemoteServer();
    CRemoteServer(const CRemoteServer&) = delete;
    CRemoteServer& operator=(const CRemoteServer&) = delete;

    // Binds, listens and starts the thread. An error (port in use, no permission) leaves
    // nothing open and no thread running; starting a running server does nothing.
    plat::Status Start(const Options& options);
    // Ends the thread and closes every socket; safe to call when not running.
    void Stop();

    [[nodiscard]] bool IsRunning() const { return m_thread.joinable(); }
    // The port listened on, once started.
    [[nodiscard]] uint16_t Port() const { return m_nPort; }
    // Connections accepted, and clients closed for leaving too much unread (tests, logs).
    [[nodiscard]] uint64_t AcceptedCount() const { return m_nAccepted.load(); }
    [[nodiscard]] uint64_t DroppedSlowCount() const { return m_nDroppedSlow.load(); }

private:
    void Run();
    void Accept();
    void Receive();
    // Sends what waits for the client as far as it takes it; false when the client is gone.
    bool Flush();
    void CloseClient();

    Session m_session;
    Options m_options;
    int m_listen = -1;
    int m_client = -1;
    int m_wake = -1;
    uint16_t m_nPort = 0;
    std::string m_unsent;
    std::atomic<bool> m_bStopping{false};
    std::atomic<uint64_t> m_nAccepted{0};
    std::atomic<uint64_t> m_nDroppedSlow{0};
    std::thread m_thread;
};
