#include "platform/base/NoCase.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace plat {
namespace {

// Every code point the tables know lies below this; the rest map to themselves.
constexpr uint32_t kTableEnd = 0x530;

enum class Step { Each = 1, EveryOther = 2 };

// Capital letters first..last (each, or every other one) whose small letter is `delta` away.
struct CaseRange {
    uint32_t first;
    uint32_t last;
    int32_t delta;
    Step step;
};

constexpr CaseRange kCaseRanges[] = {
    {0x41, 0x5A, 32, Step::Each},         // ASCII
    {0xC0, 0xD6, 32, Step::Each},         // Latin-1 Supplement
    {0xD8, 0xDE, 32, Step::Each},         //
    {0x100, 0x12E, 1, Step::EveryOther},  // Latin Extended-A
    {0x132, 0x136, 1, Step::EveryOther},  //
    {0x139, 0x147, 1, Step::EveryOther},  //
    {0x14A, 0x176, 1, Step::EveryOther},  //
    {0x178, 0x178, -121, Step::Each},     // Y with diaeresis
    {0x179, 0x17D, 1, Step::EveryOther},  //
    {0x386, 0x386, 38, Step::Each},       // Greek with tonos
    {0x388, 0x38A, 37, Step::Each},       //
    {0x38C, 0x38C, 64, Step::Each},       //
    {0x38E, 0x38F, 63, Step::Each},       //
    {0x391, 0x3A1, 32, Step::Each},       // Greek
    {0x3A3, 0x3AB, 32, Step::Each},       //
    {0x3D8, 0x3EE, 1, Step::EveryOther},  // archaic Greek and Coptic
    {0x400, 0x40F, 80, Step::Each},       // Cyrillic
    {0x410, 0x42F, 32, Step::Each},       //
    {0x460, 0x480, 1, Step::EveryOther},  //
    {0x48A, 0x4BE, 1, Step::EveryOther},  //
    {0x4C0, 0x4C0, 15, Step::Each},       //
    {0x4C1, 0x4CD, 1, Step::EveryOther},  //
    {0x4D0, 0x52E, 1, Step::EveryOther},  // Cyrillic and its supplement
};

struct OneWay {
    uint32_t from;
    uint32_t to;
};

// Small letters without a capital of their own, and capitals whose small letter maps back to
// another capital: these map one way only.
constexpr OneWay kLowerOnly[] = {
    {0x130, 0x69},   // capital I with dot above
    {0x3F4, 0x3B8},  // capital theta symbol
};
constexpr OneWay kUpperOnly[] = {
    {0xB5, 0x39C},   // micro sign
    {0x131, 0x49},   // dotless i
    {0x17F, 0x53},   // long s
    {0x3C2, 0x3A3},  // final sigma
    {0x3D0, 0x392}, {0x3D1, 0x398}, {0x3D5, 0x3A6}, {0x3D6, 0x3A0},
    {0x3F0, 0x39A}, {0x3F1, 0x3A1}, {0x3F5, 0x395},  // Greek letter symbols
};

using CaseTable = std::array<uint16_t, kTableEnd>;

constexpr CaseTable IdentityTable() {
    CaseTable table{};
    for (uint32_t c = 0; c < kTableEnd; ++c) {
        table[c] = static_cast<uint16_t>(c);
    }
    return table;
}

enum class Direction { ToLower, ToUpper };

constexpr CaseTable MappingTable(Direction direction) {
    CaseTable table = IdentityTable();
    for (const CaseRange& range : kCaseRanges) {
        for (uint32_t upper = range.first; upper <= range.last;
             upper += static_cast<uint32_t>(range.step)) {
            const uint32_t lower = upper + range.delta;
            if (direction == Direction::ToLower) {
                table[upper] = static_cast<uint16_t>(lower);
            } else {
                table[lower] = static_cast<uint16_t>(upper);
            }
        }
    }
    using OneWays = std::span<const OneWay>;
    for (const OneWay& m :
         direction == Direction::ToLower ? OneWays(kLowerOnly) : OneWays(kUpperOnly)) {
        table[m.from] = static_cast<uint16_t>(m.to);
    }
    return table;
}

constexpr CaseTable kToLower = MappingTable(Direction::ToLower);
constexpr CaseTable kToUpper = MappingTable(Direction::ToUpper);

// Folding is "small letter of the capital", which also joins the variant small letters (final
// sigma, long s, micro sign) with their ordinary forms. The Turkish dotted and dotless i stay
// apart, as simple case folding keeps them.
constexpr CaseTable FoldTable() {
    CaseTable table{};
    for (uint32_t c = 0; c < kTableEnd; ++c) {
        table[c] = kToLower[kToUpper[c]];
    }
    table[0x130] = 0x130;
    table[0x131] = 0x131;
    return table;
}

constexpr CaseTable kFold = FoldTable();

wchar_t Lookup(const CaseTable& table, wchar_t c) {
    const auto code = static_cast<uint32_t>(c);
    return code < kTableEnd ? static_cast<wchar_t>(table[code]) : c;
}

std::wstring MapText(const CaseTable& table, std::wstring_view text) {
    std::wstring out(text.size(), L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        out[i] = Lookup(table, text[i]);
    }
    return out;
}

// One '*'-free piece of a pattern matches at `name`'s start (which has at least its length).
bool PieceMatches(std::wstring_view piece, std::wstring_view name) {
    for (size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] != L'?' && FoldCase(piece[i]) != FoldCase(name[i])) {
            return false;
        }
    }
    return true;
}

// The pieces between stars are independent: taking each at its leftmost place leaves the most
// room for the rest, so no choice is ever revisited and the time stays pattern x name.
bool MatchStars(std::wstring_view pattern, std::wstring_view name) {
    size_t star = pattern.find(L'*');
    if (star == std::wstring_view::npos) {
        return pattern.size() == name.size() && PieceMatches(pattern, name);
    }
    const std::wstring_view head = pattern.substr(0, star);
    if (name.size() < head.size() || !PieceMatches(head, name)) {
        return false;
    }
    name.remove_prefix(head.size());
    pattern.remove_prefix(star + 1);

    const size_t lastStar = pattern.rfind(L'*');
    const std::wstring_view tail =
        lastStar == std::wstring_view::npos ? pattern : pattern.substr(lastStar + 1);
    if (name.size() < tail.size() || !PieceMatches(tail, name.substr(name.size() - tail.size()))) {
        return false;
    }
    name.remove_suffix(tail.size());
    if (lastStar == std::wstring_view::npos) {
        return true;
    }
    pattern = pattern.substr(0, lastStar);

    while (!pattern.empty()) {
        star = pattern.find(L'*');
        const std::wstring_view piece = pattern.substr(0, star);
        bool found = false;
        for (size_t at = 0; at + piece.size() <= name.size(); ++at) {
            if (PieceMatches(piece, name.substr(at))) {
                name.remove_prefix(at + piece.size());
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
        pattern.remove_prefix(star == std::wstring_view::npos ? pattern.size() : star + 1);
    }
    return true;
}

}  // namespace

wchar_t FoldCase(wchar_t c) {
    return Lookup(kFold, c);
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) {
            return false;
        }
    }
    return true;
}

int CompareNoCase(std::wstring_view a, std::wstring_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto fa = static_cast<uint32_t>(FoldCase(a[i]));
        const auto fb = static_cast<uint32_t>(FoldCase(b[i]));
        if (fa != fb) {
            return fa < fb ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

std::wstring UpperCase(std::wstring_view text) {
    return MapText(kToUpper, text);
}

std::wstring LowerCase(std::wstring_view text) {
    return MapText(kToLower, text);
}

bool WildcardMatch(std::wstring_view pattern, std::wstring_view name) {
    if (MatchStars(pattern, name)) {
        return true;
    }
    constexpr std::wstring_view kAnyExtension = L".*";
    return pattern.size() >= kAnyExtension.size() && pattern.ends_with(kAnyExtension) &&
           name.find(L'.') == std::wstring_view::npos &&
           MatchStars(pattern.substr(0, pattern.size() - kAnyExtension.size()), name);
}

}  // namespace plat
