#include "remote/RemoteControl.h"

#include <algorithm>
#include <utility>
#include <vector>

CRemoteControl::CRemoteControl(CRemoteState& state, CRemoteHost host, ui::UiExecutor executor)
    : m_host(std::move(host)),
      m_executor(std::move(executor)),
      m_dispatcher(state, m_host),
      m_server({.feed = [this](std::string_view bytes) { return Feed(bytes); },
                .reset = [this] { m_framing.Reset(); }}) {}

std::string CRemoteControl::Feed(std::string_view bytes) {
    std::vector<std::string> commands;
    m_framing.Feed(bytes, commands);
    std::string replies;
    const auto run = [this, &commands, &replies] {
        for (const std::string& command : commands) {
            replies += m_dispatcher.Execute(command);
        }
    };
    // One command that needs the user interface takes the whole block there, so that the
    // commands keep their order.
    if (std::any_of(commands.begin(), commands.end(), CRemoteCmdDispatcher::NeedsUiThread)) {
        // When the user interface has ended, the commands find nobody to run them: no replies.
        (void)m_executor.Invoke(run);
    } else {
        run();
    }
    return replies;
}

std::unique_ptr<CRemoteControl> StartRemoteServer(uint16_t port, const std::string& address,
                                                  CRemoteState& state, CRemoteHost host,
                                                  ui::UiExecutor executor, std::string& error) {
    auto control = std::make_unique<CRemoteControl>(state, std::move(host), std::move(executor));
    if (auto status = control->Start({.port = port, .address = address}); !status) {
        error = status.error().message;
        return nullptr;
    }
    return control;
}
