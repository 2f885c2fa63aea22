#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/ui/core/UiExecutor.h"
#include "remote/RemoteCmdParser.h"
#include "remote/RemoteCmdTable.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteState.h"

// The remote control as the program runs it: the connection's thread frames the bytes of the
// client, and the commands of each received block run together on the user-interface thread
// (post and wait), so that they never race the dialogs. A block whose commands all read only
// what is published to every thread (Mode?) is answered on the connection's thread, without
// waiting for the user interface. The replies of a block go back in one piece.
//
// A command that asks the dialogs for something (MEAS:Start, RemoteToLocal, ...) posts messages
// and returns. Before the next command runs, the user interface handles what was posted, and
// what that posted in turn, so that "MEAS:Start" followed by "Testing?" finds the run started,
// as a script expects.
class CRemoteControl {
public:
    CRemoteControl(CRemoteState& state, CRemoteHost host, ui::UiExecutor executor);
    ~CRemoteControl() { Stop(); }
    CRemoteControl(const CRemoteControl&) = delete;
    CRemoteControl& operator=(const CRemoteControl&) = delete;

    plat::Status Start(const CRemoteServer::Options& options) { return m_server.Start(options); }
    void Stop() { m_server.Stop(); }
    [[nodiscard]] CRemoteServer& Server() { return m_server; }

private:
    std::string Feed(std::string_view bytes);
    // Waits until the user interface has handled the messages queued for it, and those they
    // post, up to a few rounds of them.
    void SettlePosted() const;

    CRemoteHost m_host;
    ui::UiExecutor m_executor;
    CRemoteCmdDispatcher m_dispatcher;
    // The connection's thread only.
    CRemoteFraming m_framing;
    CRemoteServer m_server;
};

// Starts the remote control on `port` (0: a port the system chooses) at `address` (see
// CRemoteServer::Options). Null, with the reason in `error`, when the port cannot be bound (in
// use, an address this machine does not have, no permission): the program then runs on without
// remote control.
[[nodiscard]] std::unique_ptr<CRemoteControl> StartRemoteServer(
    uint16_t port, const std::string& address, CRemoteState& state, CRemoteHost host,
    ui::UiExecutor executor, std::string& error);
