#include "sim/SimPanelSocket.h"

#include <string>
#include <string_view>
#include <utility>

#include "platform/base/Clock.h"
#include "sim/ControlPanel.h"

namespace sim {
namespace {

constexpr std::string_view kClockQuery = "clock?";

// Cuts a client's bytes into lines and answers each; what it gives is sent before the client's
// next bytes are read.
class LineAnswerer {
public:
    explicit LineAnswerer(Hardware& hardware) : m_panel(hardware) {}

    // The answers to every line that `data` completes.
    std::string Take(std::string_view data) {
        std::string answers;
        for (const char c : data) {
            if (c == '\n') {
                if (!m_overlong) {
                    answers += Answer(m_pending);
                }
                m_overlong = false;
                m_pending.clear();
            } else if (!m_overlong) {
                if (m_pending.size() >= SimPanelSocket::kMaxLine) {
                    m_overlong = true;
                    m_pending.clear();
                    answers += "error: line longer than " +
                               std::to_string(SimPanelSocket::kMaxLine) + " bytes\n";
                } else {
                    m_pending.push_back(c);
                }
            }
        }
        return answers;
    }

    // The answer to a last line that the client ended without a newline.
    std::string End() {
        std::string answer;
        if (!m_pending.empty() && !m_overlong) {
            answer = Answer(m_pending);
        }
        m_pending.clear();
        return answer;
    }

private:
    std::string Answer(std::string_view line) {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // A client bounds what it waits for by the program's time, not by its own: on a
        // machine that falls behind, the clock runs slower than its scale.
        if (line == kClockQuery) {
            return "ok " + std::to_string(plat::TheClock().MonotonicMs()) + "\n";
        }
        auto refusal = m_panel.Apply(line);
        return refusal ? "error: " + *refusal + "\n" : std::string("ok\n");
    }

    ControlPanel m_panel;
    std::string m_pending;
    bool m_overlong = false;  // inside a line already refused, until its end
};

}  // namespace

std::unique_ptr<SimPanelSocket> SimPanelSocket::Start(const std::filesystem::path& path,
                                                      Hardware& hardware, std::string& error,
                                                      std::function<void(std::string_view)> log) {
    auto listener = plat::SocketListener::ListenLocal(path);
    if (!listener) {
        error = listener.error().message;
        return nullptr;
    }
    std::unique_ptr<SimPanelSocket> panel(new SimPanelSocket(std::move(*listener), hardware));
    auto serving = panel->m_listener.Serve(
        plat::Clients::Many,
        [raw = panel.get()](plat::StreamSocket& client) { raw->Serve(client); },
        [log = std::move(log)](const plat::Error& failure) {
            if (log) {
                log("sim panel: " + failure.message);
            }
        });
    if (!serving) {
        error = serving.error().message;
        return nullptr;
    }
    return panel;
}

SimPanelSocket::SimPanelSocket(plat::SocketListener listener, Hardware& hardware)
    : m_listener(std::move(listener)), m_hardware(hardware) {}

SimPanelSocket::~SimPanelSocket() {
    m_listener.Close();
}

void SimPanelSocket::Serve(plat::StreamSocket& client) {
    LineAnswerer answerer(m_hardware);
    char buffer[4096];
    for (;;) {
        // Fails once the panel stops: a line cut short then is not the client's.
        auto received = client.Receive(buffer);
        if (!received) {
            return;
        }
        if (received->kind == plat::Received::Kind::Ended) {
            (void)client.SendAll(answerer.End());
            return;
        }
        const std::string answers = answerer.Take({buffer, received->size});
        if (!answers.empty() && !client.SendAll(answers)) {
            return;
        }
    }
}

}  // namespace sim
