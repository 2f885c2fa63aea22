#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

class CRemoteState;
struct CRemoteHost;
struct CRemoteDutValues;
struct CRemoteSettingValues;

// What a command handler gets: the remote state, the program's services, the form the command
// was sent in, its arguments (8-bit text as the client sent it) and the reply it builds.
// Handlers run one command at a time, on the user-interface thread unless their entry of the
// command table names the connection's thread (RemoteCmdThread).
class CRemoteCmdCtx {
public:
    CRemoteCmdCtx(CRemoteState& state, const CRemoteHost& host) : m_state(state), m_host(host) {}

    [[nodiscard]] CRemoteState& State() const { return m_state; }
    [[nodiscard]] const CRemoteHost& Host() const { return m_host; }
    // The remote copy of the definition and of the settings, captured before its first use.
    [[nodiscard]] CRemoteDutValues& Dut() const;
    [[nodiscard]] CRemoteSettingValues& Settings() const;

    bool query = false;
    std::vector<std::string> arguments;
    // The reply in the protocol's 8-bit text, lines ended by CR LF; empty for no reply.
    std::string reply;

    [[nodiscard]] int ArgumentCount() const { return static_cast<int>(arguments.size()); }
    [[nodiscard]] const std::string& Argument(int i) const {
        return arguments.at(static_cast<size_t>(i));
    }
    // Program text (wide) into the reply in Windows-1252, '?' for what it cannot show.
    void AppendText(std::wstring_view text);
    // A protocol word or line, already 8-bit.
    void Append(std::string_view text) { reply += text; }
    void AppendInt(int value);
    // "%.<decimals>f"; "-" for a value without value (the no-value marker, NaN, infinities).
    void AppendFixed(float value, int decimals);
    // "%.5e", as measured values go; "-" for a value without value.
    void AppendExp(float value);
    void EndLine() { reply += "\r\n"; }
    // A list built as items each followed by a separator: the last separator becomes the line
    // end.
    void EndList();

    // "HV" 0, "LV" 1, "TV" 2 and, with allowClassic, "Classic" -1; without regard to case.
    static bool ParseWinding(std::string_view text, int& winding, bool allowClassic);
    // An integer as "%i" reads it (blanks and a sign, then decimal, hexadecimal after "0x" or
    // octal after a leading "0"; the rest of the text is ignored), within low..high. A number
    // beyond the integer range is refused, not wrapped.
    static bool ParseInt(std::string_view text, int& value, int low, int high);
    // A float as "%f" reads it, without regard to the locale, within low..high; NaN and
    // infinities are refused.
    static bool ParseFloat(std::string_view text, float& value, float low, float high);
    // The position of the whole text in `words`, without regard to case.
    static bool ParseWord(std::string_view text, std::span<const std::string_view> words,
                          int& index);
    // "1" or "0".
    static bool ParseFlag(std::string_view text, bool& on);
    // The items 1..count a list query answers: all of them without arguments, else the one its
    // first argument names; false for an index outside.
    [[nodiscard]] bool ParseItems(int count, int& first, int& last) const;

private:
    CRemoteState& m_state;
    const CRemoteHost& m_host;
};
