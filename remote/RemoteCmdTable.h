#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "remote/RemoteCmdCtx.h"

using RemoteCmdHandler = void (*)(CRemoteCmdCtx& ctx);

// The forms a command takes: the argument counts its query ("?") and its set form accept, as
// a set of counts (bit n for n arguments), empty where the command has no such form. A command
// sent in another form, or with another argument count, does nothing and answers nothing.
struct CRemoteForms {
    uint16_t query = 0;
    uint16_t set = 0;

    [[nodiscard]] bool Accepts(bool isQuery, int argumentCount) const {
        const uint16_t counts = isQuery ? query : set;
        return argumentCount >= 0 && argumentCount < 16 && ((counts >> argumentCount) & 1u) != 0;
    }
};

// The set of argument counts a form accepts.
template <typename... Counts>
[[nodiscard]] constexpr uint16_t RemoteArgs(Counts... counts) {
    return static_cast<uint16_t>(((1u << counts) | ...));
}

// Where a command's handler runs: on the user-interface thread, as every handler that touches
// the program's objects must, or on the thread of the connection, for a handler that reads only
// what the remote state publishes to every thread (atomics) and so answers without waiting for
// the user interface.
enum class RemoteCmdThread : uint8_t { Ui, Connection };

// One entry of the command table.
struct CRemoteCmdEntry {
    std::string_view name;
    RemoteCmdHandler handler = nullptr;
    CRemoteForms forms;
    RemoteCmdThread thread = RemoteCmdThread::Ui;
};

// How many commands the protocol has: the table holds each once.
inline constexpr size_t kRemoteCommandCount = 98;

// The commands in protocol order, each name once.
[[nodiscard]] std::span<const CRemoteCmdEntry> RemoteCommandTable();
// The index of the header in the table (without regard to case), or -1.
[[nodiscard]] int FindRemoteCommand(std::string_view header);

// Runs commands: splits one, checks its form and arguments, calls its handler and gives the
// reply. One command at a time, on the thread its entry names (NeedsUiThread).
class CRemoteCmdDispatcher {
public:
    CRemoteCmdDispatcher(CRemoteState& state, const CRemoteHost& host) : m_ctx(state, host) {}

    // The reply of one command text; empty when there is none (unknown, refused, a set form).
    std::string Execute(std::string_view command);
    // Whether Execute must run the command text on the user-interface thread: false for a
    // command whose entry runs on the connection's thread, and for one that calls no handler
    // at all (unknown, refused).
    [[nodiscard]] static bool NeedsUiThread(std::string_view command);

private:
    CRemoteCmdCtx m_ctx;
};
