/*
 * Runs the remote-control connection between a TCP client and the session callbacks. Start opens
 * the listener and hands it Serve, which loops for one connection: receive a block, feed it to the
 * session, send the replies and keep what the client has not taken yet.
 */
#include "remote/RemoteServer.h"

#include <array>
#include <utility>

CRemoteServer::CRemoteServer(Session session) : m_session(std::move(session)) {}

CRemoteServer::~CRemoteServer() {
    Stop();
}

plat::Status CRemoteServer::Start(const Options& options) {
    if (IsRunning()) {
        return plat::Status::Ok();
    }
    auto listener = plat::SocketListener::ListenTcp(options.port, options.address);
    if (!listener) {
        return plat::ErrnoError(listener.error().code, "remote control on TCP port " +
                                                           std::to_string(options.port) + " at " +
                                                           options.address);
    }
    // Set before serving begins, because the connection's thread reads it.
    m_maxUnsentBytes = options.maxUnsentBytes;
    if (auto served = listener->Serve(plat::Clients::One,
                                      [this](plat::StreamSocket& client) { Serve(client); });
        !served) {
        return served;
    }
    // Kept only after serving has started, so IsRunning stays false on each error path above.
    m_listener.emplace(std::move(*listener));
    return plat::Status::Ok();
}

void CRemoteServer::Stop() {
    if (m_listener) {
        m_listener->Close();
        m_listener.reset();
    }
}

void CRemoteServer::Reset() const {
    if (m_session.reset) {
        m_session.reset();
    }
}

void CRemoteServer::Serve(plat::StreamSocket& client) {
    ++m_nAccepted;
    Reset();
    std::string unsent;
    // Sends what the client takes now; false when it has gone.
    const auto sendSome = [&client, &unsent] {
        if (unsent.empty()) {
            return true;
        }
        auto sent = client.SendSome(unsent);
        if (!sent) {
            return false;
        }
        // A partial send is normal: if 200 of 300 bytes are taken, the last 100 wait for the next
        // turn.
        unsent.erase(0, *sent);
        return true;
    };
    std::array<char, kReceiveSize> buffer{};
    for (;;) {
        if (!unsent.empty()) {
            // Used only while replies wait; with nothing to send, the plain Receive below blocks
            // until data comes.
            auto ready = client.WaitToReceiveOrSend();
            if (!ready || (ready->send && !sendSome())) {
                break;
            }
            // Only sending was possible, and a Receive now would block with replies still waiting.
            if (!ready->receive) {
                continue;
            }
        }
        auto received = client.Receive(buffer);
        if (!received || received->kind != plat::Received::Kind::Data) {
            break;
        }
        // Before the commands run, which may take a while on the user-interface thread.
        client.AcknowledgeAtOnce();
        if (m_session.feed) {
            unsent += m_session.feed(std::string_view(buffer.data(), received->size));
        }
        if (!sendSome()) {
            break;
        }
        // Checked after sending, so it counts only what the client left; exactly the bound is
        // still allowed.
        if (unsent.size() > m_maxUnsentBytes) {
            ++m_nDroppedSlow;
            break;
        }
    }
    Reset();
}
