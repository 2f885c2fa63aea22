#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/base/SocketListener.h"
#include "platform/base/StreamSocket.h"

// The remote-control server: one TCP client at a time on a port of its own, served on a thread
// that does the socket work only. Every received block goes to the session, whose answer (the
// replies of the commands the block ended) is sent back in one piece.
//
// A new connection replaces the one before it, whose socket is closed without a word. The
// session is told when a connection begins and ends, so that a line left half-written by one
// client never becomes part of the next one's command. Every read is acknowledged at once, so a
// client that keeps Nagle's algorithm on never waits for a delayed acknowledgement behind a
// command without a reply. Replies are sent without SIGPIPE as far as the client takes them,
// and the client's commands are read meanwhile; a client that does not read its replies is
// closed once what waits for it passes the bound. Stop closes every socket and joins the
// threads.
class CRemoteServer {
public:
    struct Session {
        // The replies to a received block, in order; empty when there are none. Called on the
        // connection's thread; may block until the commands have run.
        std::function<std::string(std::string_view bytes)> feed;
        // A connection began or ended; on the connection's thread too.
        std::function<void()> reset;
    };

    struct Options {
        // 0 lets the system choose (tests); Port() then tells which it took.
        uint16_t port = 50000;
        // The address of this machine to listen on, by number (plat::IsListenAddress):
        // "0.0.0.0" is every IPv4 interface, "127.0.0.1" this machine alone.
        std::string address = "0.0.0.0";
        // Bytes of replies the client may leave unread before the server closes it.
        size_t maxUnsentBytes = 1u << 20;
    };

    // The most bytes taken by one receive; a longer segment is fed and answered in parts.
    static constexpr size_t kReceiveSize = 256;

    explicit CRemoteServer(Session session);
    ~CRemoteServer();
    CRemoteServer(const CRemoteServer&) = delete;
    CRemoteServer& operator=(const CRemoteServer&) = delete;

    // Binds, listens and starts serving. An error (port in use, an address this machine does
    // not have, no permission) leaves nothing open and nothing running; starting a running
    // server does nothing.
    plat::Status Start(const Options& options);
    // Closes every socket and joins every thread; safe to call when not running.
    void Stop();

    [[nodiscard]] bool IsRunning() const { return m_listener.has_value(); }
    // The port listened on while running; 0 otherwise.
    [[nodiscard]] uint16_t Port() const { return m_listener ? m_listener->Port() : 0; }
    // Connections accepted, and clients closed for leaving too much unread (tests, logs).
    [[nodiscard]] uint64_t AcceptedCount() const { return m_nAccepted.load(); }
    [[nodiscard]] uint64_t DroppedSlowCount() const { return m_nDroppedSlow.load(); }

private:
    // One connection, on its own thread, until the client goes, is replaced or is dropped.
    void Serve(plat::StreamSocket& client);
    void Reset() const;

    Session m_session;
    size_t m_maxUnsentBytes = 0;
    std::optional<plat::SocketListener> m_listener;
    std::atomic<uint64_t> m_nAccepted{0};
    std::atomic<uint64_t> m_nDroppedSlow{0};
};
