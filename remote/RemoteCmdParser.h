#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The framing of the remote-control byte stream. Commands end at ";" or at CR LF; a command
// holds at most 256 characters, whichever ends it, and a longer one makes the rest of its line
// void up to its CR LF (the commands of the line already ended by ";" have run). A lone LF, or a
// CR not followed by LF, is an ordinary character of the command. The line state carries over
// from one received block to the next.
//
// Only framing: it runs on the connection's thread, and the commands it gives are executed by
// CRemoteCmdDispatcher, most of them on the user-interface thread.
class CRemoteFraming {
public:
    static constexpr size_t kLineSize = 256;

    // Takes the bytes of one received block; the commands they end, in order, go to `commands`
    // (appended). Empty commands are left out.
    void Feed(std::string_view bytes, std::vector<std::string>& commands);
    // Forgets the partial line: a new connection begins with an empty one.
    void Reset();

private:
    // Adds a character to the command; one beyond its room makes the line void.
    void Append(char c);

    std::string m_line;
    bool m_bLineValid = true;
    bool m_bCrSeen = false;
};

// One command split as the protocol splits it: the header up to the first blank, the arguments
// after it split at every "," (at most 12, arguments are not trimmed), and a query when the
// header ended in "?" (only one is removed).
struct CRemoteCommand {
    static constexpr size_t kMaxArguments = 12;

    std::string header;
    std::vector<std::string> arguments;
    bool query = false;
};

// Splits a command text; false for a text that is empty after trimming its blanks (only the
// blank counts: tabs, CR and LF stay in the text), and for one of more than 12 arguments, which
// no command takes: its commas are not kept in the twelfth, where they would make one label of
// two.
[[nodiscard]] bool SplitRemoteCommand(std::string_view text, CRemoteCommand& out);

// Protocol words compare without regard to case (ASCII letters only, as the client sends them).
[[nodiscard]] bool RemoteWordEquals(std::string_view a, std::string_view b);
