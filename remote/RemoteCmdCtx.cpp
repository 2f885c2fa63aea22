/*
 * Builds the replies of the command handlers and reads their arguments. The Append methods add to
 * one reply string, and EndLine or EndList closes a line. The static Parse functions return false
 * for text they refuse and store a result only on success, so a caller's variable keeps its former
 * value after a refusal. ParseFlag builds on ParseWord, ParseItems on ParseInt.
 */
#include "remote/RemoteCmdCtx.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "foundation/NoValue.h"
#include "platform/base/TextCodec.h"
#include "remote/RemoteCmdParser.h"

namespace {

// "%i" and "%f" skip white space before the number.
std::string_view SkipSpace(std::string_view text) {
    size_t i = 0;
    // from_chars skips no white space itself. The range from tab to CR also takes in LF, vertical
    // tab and form feed.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    return text.substr(i);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool HasValue(float value) {
    return std::isfinite(value) && IsDefinedFloat(value);
}

}  // namespace

void CRemoteCmdCtx::AppendText(std::wstring_view text) {
    reply += plat::Encode(plat::Codec::Windows1252, text);
}

void CRemoteCmdCtx::AppendInt(int value) {
    reply += fmt::format("{}", value);
}

void CRemoteCmdCtx::AppendFixed(float value, int decimals) {
    reply += HasValue(value) ? fmt::format("{:.{}f}", value, decimals) : "-";
}

void CRemoteCmdCtx::AppendExp(float value) {
    reply += HasValue(value) ? fmt::format("{:.5e}", value) : "-";
}

void CRemoteCmdCtx::EndList() {
    if (!reply.empty()) {
        // Removes exactly one character, so the separator must be a single byte: "1,2," becomes
        // "1,2" and the line end.
        reply.pop_back();
    }
    EndLine();
}

bool CRemoteCmdCtx::ParseWord(std::string_view text, std::span<const std::string_view> words,
                              int& index) {
    int i = 0;
    for (const std::string_view word : words) {
        if (RemoteWordEquals(text, word)) {
            index = i;
            return true;
        }
        ++i;
    }
    return false;
}

bool CRemoteCmdCtx::ParseFlag(std::string_view text, bool& on) {
    static constexpr std::string_view kWords[] = {"0", "1"};
    int index = 0;
    if (!ParseWord(text, kWords, index)) {
        return false;
    }
    on = index == 1;
    return true;
}

bool CRemoteCmdCtx::ParseItems(int count, int& first, int& last) const {
    first = 1;
    last = count;
    if (arguments.empty()) {
        return true;
    }
    // The range is set to 1..count beforehand, which ParseInt leaves alone when it refuses. With
    // count 3, "2" gives first and last 2, while "4" is refused.
    if (!ParseInt(Argument(0), first, 1, count)) {
        return false;
    }
    last = first;
    return true;
}

bool CRemoteCmdCtx::ParseWinding(std::string_view text, int& winding, bool allowClassic) {
    static constexpr std::string_view kNames[] = {"HV", "LV", "TV"};
    for (int w = 0; w < 3; ++w) {
        if (RemoteWordEquals(text, kNames[w])) {
            winding = w;
            return true;
        }
    }
    if (allowClassic && RemoteWordEquals(text, "Classic")) {
        // -1 is no index: a caller that allows "Classic" has to treat it before using the winding
        // as one.
        winding = -1;
        return true;
    }
    return false;
}

bool CRemoteCmdCtx::ParseInt(std::string_view text, int& value, int low, int high) {
    text = SkipSpace(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The prefix counts only with a hexadecimal digit behind it: "0x1F" gives 31, while "0xg"
    // falls to the octal branch and reads as 0.
    if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        IsHexDigit(text[2])) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text[0] == '0') {
        base = 8;
    }
    // Read as unsigned, so from_chars refuses a second sign such as in "--5".
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end == text.data()) {
        return false;
    }
    // The negative side reaches one further: 2147483648 is accepted after "-" but refused without
    // it.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int>::min())
                                   : std::numeric_limits<int>::max();
    if (magnitude > static_cast<uint64_t>(limit)) {
        return false;
    }
    const int64_t signedValue =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (signedValue < low || signedValue > high) {
        return false;
    }
    value = static_cast<int>(signedValue);
    return true;
}

bool CRemoteCmdCtx::ParseFloat(std::string_view text, float& value, float low, float high) {
    text = SkipSpace(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
        // from_chars takes no sign of its own: a second one is no number.
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
            return false;
        }
    }
    float parsed = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    // from_chars also reads "inf" and "nan". They must go before the range check, because
    // comparisons with NaN are false and would let it through.
    if (error != std::errc() || end == text.data() || !std::isfinite(parsed)) {
        return false;
    }
    if (negative) {
        parsed = -parsed;
    }
    if (parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}
