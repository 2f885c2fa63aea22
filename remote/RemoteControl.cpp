#include "remote/RemoteControl.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"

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
    size_t next = 0;
    const auto rest = [&commands, &next] { return std::span(commands).subspan(next); };
    while (next < commands.size()) {
        if (std::none_of(rest().begin(), rest().end(), CRemoteCmdDispatcher::NeedsUiThread)) {
            for (const std::string& command : rest()) {
                replies += m_dispatcher.Execute(command);
            }
            break;
        }
        // The commands go to the user interface together, in their order, up to one that
        // leaves messages for it.
        bool posted = false;
        const auto run = [this, &commands, &next, &replies, &posted] {
            while (next < commands.size() && !posted) {
                replies += m_dispatcher.Execute(commands[next++]);
                posted = m_executor.HasPosted();
            }
        };
        // When the user interface has ended, the commands find nobody to run them: no replies.
        if (m_executor.Invoke(run) != ui::InvokeResult::Ran) {
            break;
        }
        if (posted) {
            SettlePosted();
        }
    }
    return replies;
}

void CRemoteControl::SettlePosted() const {
    // A request passes the main dialog and the application: a few hops, each a message.
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        bool pending = false;
        if (m_executor.Invoke([this, &pending] { pending = m_executor.HasPosted(); }) !=
                ui::InvokeResult::Ran ||
            !pending) {
            return;
        }
    }
}

std::unique_ptr<CRemoteControl> StartRemoteServer(uint16_t port, const std::string& address,
                                                  CRemoteState& state, CRemoteHost host,
                                                  ui::UiExecutor executor, std::string& error) {
    // The live values are bound before the first client can ask for them.
    if (theMeasSystem.IsConstructed() && !state.Live().IsBound()) {
        state.Live().Bind(*theMeasSystem);
    }
    auto control = std::make_unique<CRemoteControl>(state, std::move(host), std::move(executor));
    if (auto status = control->Start({.port = port, .address = address}); !status) {
        error = status.error().message;
        return nullptr;
    }
    return control;
}
