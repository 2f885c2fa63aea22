/*
 * Cuts received bytes into command texts and splits such a text into header, query mark and
 * arguments. Feed holds a CR back until the next byte shows whether it ends the line, and passes
 * ordinary characters to Append, which enforces the length limit. SplitRemoteCommand then works on
 * one finished command and keeps no state.
 */
#include "remote/RemoteCmdParser.h"

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

void CRemoteFraming::Feed(std::string_view bytes, std::vector<std::string>& commands) {
    for (const char c : bytes) {
        // A CR waits for the byte after it: with LF it ends the line and takes no place in the
        // command, so that a command ended by CR LF may be as long as one ended by ";".
        if (m_bCrSeen) {
            m_bCrSeen = false;
            if (c == kLf) {
                if (m_bLineValid && !m_line.empty()) {
                    commands.push_back(m_line);
                }
                // The line end is the only place in Feed where a void line becomes valid again.
                m_bLineValid = true;
                m_line.clear();
                continue;
            }
            // The held CR was an ordinary character. The current byte is still handled below, so
            // in CR CR LF the second CR can end the line.
            Append(kCr);
        }
        if (c == kCr) {
            m_bCrSeen = true;
        } else if (c == ';' && m_bLineValid) {
            if (!m_line.empty()) {
                commands.push_back(m_line);
                m_line.clear();
            }
        } else {
            // A ";" in a void line also comes here, and Append drops it.
            Append(c);
        }
    }
}

void CRemoteFraming::Append(char c) {
    if (!m_bLineValid) {
        return;
    }
    if (m_line.size() < kLineSize) {
        m_line.push_back(c);
    } else {
        m_bLineValid = false;
        m_line.clear();
    }
}

void CRemoteFraming::Reset() {
    m_line.clear();
    m_bLineValid = true;
    m_bCrSeen = false;
}

bool SplitRemoteCommand(std::string_view text, CRemoteCommand& out) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return false;
    }
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    out = CRemoteCommand{};
    const size_t blank = text.find(' ');
    out.header = std::string(text.substr(0, blank));
    if (!out.header.empty() && out.header.back() == '?') {
        out.header.pop_back();
        out.query = true;
    }
    if (blank == std::string_view::npos) {
        return true;
    }
    std::string_view rest = text.substr(blank + 1);
    // Empty arguments count: "a,,b" gives three, the middle one empty.
    for (size_t comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',')) {
        out.arguments.emplace_back(rest.substr(0, comma));
        rest.remove_prefix(comma + 1);
    }
    out.arguments.emplace_back(rest);
    return out.arguments.size() <= CRemoteCommand::kMaxArguments;
}

bool RemoteWordEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}
