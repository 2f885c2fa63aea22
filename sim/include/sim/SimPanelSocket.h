#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/SocketListener.h"
#include "platform/base/StreamSocket.h"

namespace sim {

class Hardware;

// The simulator's runtime switches over a local stream socket: each client sends "name=value"
// lines and gets "ok" or "error: <reason>" back for each, in order; the line "clock?" gets "ok "
// and the program's clock in milliseconds since its start. Each client is served on a
// thread of its own; the hardware takes its own lock, so switches may arrive while the
// instrument runs. A client that sends faster than it reads its answers is slowed down, never
// dropped: reading from it pauses until its answers are sent. A last line without a newline
// counts once the client has ended its side.
class SimPanelSocket {
public:
    // Lines longer than this are refused whole rather than cut into a switch nobody sent.
    static constexpr std::size_t kMaxLine = 4096;

    // Nothing, with the reason in `error`, when the socket cannot be set up. A socket file left
    // by an earlier run is replaced; one another program listens on, or any other file at
    // `path`, is kept and refused. `log` hears why accepting clients failed.
    static std::unique_ptr<SimPanelSocket> Start(const std::filesystem::path& path,
                                                 Hardware& hardware, std::string& error,
                                                 std::function<void(std::string_view)> log = {});

    // Stops serving, ends every client and removes the socket file.
    ~SimPanelSocket();
    SimPanelSocket(const SimPanelSocket&) = delete;
    SimPanelSocket& operator=(const SimPanelSocket&) = delete;

    const std::filesystem::path& Path() const { return m_listener.Path(); }

private:
    SimPanelSocket(plat::SocketListener listener, Hardware& hardware);
    void Serve(plat::StreamSocket& client);

    plat::SocketListener m_listener;
    Hardware& m_hardware;
};

}  // namespace sim
