/*
 * Stateless helpers that search, split, join and check text for file names, captions, export lines
 * and text files. Most build a new string; the exceptions edit an argument in place, append to the
 * caller's list, or return a view. Splitting rests on SplitText, path pieces on the search for the
 * last separator, and export lines on QuoteExportField, which runs once for each field before the
 * TAB is added.
 */
#include "foundation/TextUtil.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/base/Numbers.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr wchar_t kTextUtilTab = L'\t';
constexpr wchar_t kCr = L'\r';
constexpr wchar_t kLf = L'\n';
constexpr wchar_t kQuote = L'"';
constexpr wchar_t kBlank = L' ';
constexpr std::wstring_view kWhiteSpace = L" \t\r\n\v\f";
constexpr std::wstring_view kLineEnds = L"\r\n";
constexpr std::wstring_view kForbiddenInFileName = L"\\/:*?\"<>|";

// A test name also names its history copy, "_" + "YYYYMMDD-HHMMSS" + "§" (two bytes in UTF-8)
// + name + ".dat": 22 bytes more than the name, the most the program adds to one.
constexpr size_t kLongestNameAddition = 22;
constexpr size_t kMaxFileNameBytes = 255;

// GetToken's parts array, as large as every multi-part text the program splits.
constexpr size_t kTokenParts = 100;

constexpr int kBannerFillCount = 5;

// The separator itself is left out; one at the very end gives an empty text, not whenMissing.
std::wstring AfterLast(std::wstring_view text, wchar_t c, std::wstring_view whenMissing) {
    const size_t pos = text.rfind(c);
    return std::wstring(pos == text.npos ? whenMissing : text.substr(pos + 1));
}

std::wstring BeforeLast(std::wstring_view text, wchar_t c) {
    const size_t pos = text.rfind(c);
    return pos == text.npos ? std::wstring() : std::wstring(text.substr(0, pos));
}

template <class Fields>
void AppendTabLine(std::vector<std::wstring>& list, const Fields& fields) {
    std::wstring line;
    for (const auto& field : fields) {
        // A copy, because quoting edits in place and the caller's fields must stay as they are.
        std::wstring quoted(field);
        QuoteExportField(quoted);
        line += quoted;
        line += kTextUtilTab;
    }
    list.push_back(std::move(line));
}

}  // namespace

// The result points into the caller's text and is valid only as long as that text.
std::wstring_view TrimText(std::wstring_view text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == text.npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

bool IsValidFileName(std::wstring_view name) {
    if (name.empty() || name.find_first_of(kForbiddenInFileName) != name.npos) {
        return false;
    }
    if (std::any_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x20; })) {
        return false;
    }
    // "." and ".." name folders; other names of dots only vanish or alias on many file systems.
    if (name.find_first_not_of(L'.') == name.npos) {
        return false;
    }
    // The limit counts UTF-8 bytes, not characters: a name may take 233 bytes, and an "ä" uses two
    // of them.
    return plat::EncodeUtf8(name).size() + kLongestNameAddition <= kMaxFileNameBytes;
}

int CountTokens(std::wstring_view text, std::wstring_view separator) {
    if (text.empty()) {
        return 0;
    }
    int count = 1;
    // Going on at pos + 1 lets matches overlap: "aa" is found twice in "aaa", which gives 3.
    // Unlike SplitText, a separator at the end counts one more part: "a." gives 2 here and 1
    // there.
    for (size_t pos = text.find(separator); pos != text.npos; pos = text.find(separator, pos + 1)) {
        ++count;
    }
    return count;
}

std::wstring MakeBomString() {
    return std::wstring(1, wchar_t{0xFEFF});
}

// The character before the digits goes even when there are no digits: "abc" gives "ab". A text of
// digits alone gives an empty one.
std::wstring StripTrailingDigits(std::wstring_view text) {
    const size_t lastNonDigit = text.find_last_not_of(L"0123456789");
    return lastNonDigit == text.npos ? std::wstring() : std::wstring(text.substr(0, lastNonDigit));
}

// Call it once per field: a second call would take the enclosing quotes for content and double
// them. The text a"b becomes "a""b", and a field with nothing to quote stays untouched.
void QuoteExportField(std::wstring& field) {
    std::wstring result;
    result.reserve(field.size() + 2);
    bool changed = false;
    bool breaksLine = false;
    for (size_t i = 0; i < field.size(); ++i) {
        const wchar_t c = field[i];
        if (c == kQuote) {
            // The first of the two quotes; the common append below adds the second.
            result += kQuote;
            changed = true;
        } else if (c == kCr && i + 1 < field.size() && field[i + 1] == kLf) {
            changed = true;
            // Drops only the CR; the LF comes in the next pass, is kept and sets breaksLine.
            continue;
        }
        // A lone CR or LF would end the export row inside the field just as CR LF would.
        breaksLine = breaksLine || c == kTextUtilTab || c == kCr || c == kLf;
        result += c;
    }
    if (changed || breaksLine) {
        field = kQuote + result + kQuote;
    }
}

std::wstring GetPathFolder(std::wstring_view path) {
    return BeforeLast(path, L'\\');
}

// A path that ends in '\' gives an empty name.
std::wstring GetPathFileName(std::wstring_view path) {
    return AfterLast(path, L'\\', path);
}

// "a.b.dat" gives "a.b", but "report" gives an empty text, so a caller whose name may lack an
// extension must check for that.
std::wstring StripExtension(std::wstring_view name) {
    return BeforeLast(name, L'.');
}

std::optional<size_t> FindLastChar(std::wstring_view text, wchar_t c) {
    const size_t pos = text.rfind(c);
    return pos == text.npos ? std::nullopt : std::optional<size_t>(pos);
}

void RemoveBlanks(std::wstring& text) {
    std::erase(text, kBlank);
}

std::wstring WithoutBlanks(std::wstring_view text) {
    std::wstring copy(text);
    RemoveBlanks(copy);
    return copy;
}

void AddLine(std::vector<std::wstring>& list, std::wstring_view text) {
    list.emplace_back(text);
}

std::wstring JoinKeyValue(std::wstring_view key, std::wstring_view value) {
    std::wstring joined(key);
    joined += L'=';
    joined += value;
    return joined;
}

std::wstring JoinTab(std::wstring_view a, std::wstring_view b) {
    std::wstring joined(a);
    joined += kTextUtilTab;
    joined += b;
    return joined;
}

std::wstring JoinShownLines(std::span<const std::wstring> items, size_t most) {
    std::wstring joined;
    // Runs one step past `most` to place the "...": five items with most 3 give three lines and
    // the dots, while three items give no dots. With most 0, a list that is not empty gives the
    // dots alone.
    for (size_t n = 0; n < items.size() && n <= most; ++n) {
        if (n != 0) {
            joined += L"\r\n";
        }
        joined += n < most ? std::wstring_view(items[n]) : std::wstring_view(L"...");
    }
    return joined;
}

std::wstring PadRight(std::wstring_view text, int width) {
    // A width of zero or less gives an empty text; the test also keeps a negative width from
    // turning into a huge size_t.
    const size_t columns = width > 0 ? static_cast<size_t>(width) : 0;
    std::wstring padded(text.substr(0, columns));
    padded.resize(columns, kBlank);
    return padded;
}

// Only the entries below the returned count are written; later ones keep their old content, so
// callers must go by the count. For "a,,b," the parts are "a", "" and "b": after "b" the rest is
// empty and the loop ends.
int SplitText(std::wstring_view text, std::span<std::wstring> parts, wchar_t separator) {
    size_t count = 0;
    std::wstring_view rest = text;
    while (!rest.empty() && count < parts.size()) {
        const size_t pos = rest.find(separator);
        if (pos == rest.npos) {
            parts[count] = rest;
            rest = {};
        } else {
            parts[count] = rest.substr(0, pos);
            rest.remove_prefix(pos + 1);
        }
        ++count;
    }
    return static_cast<int>(count);
}

std::wstring GetToken(std::wstring_view text, int n, wchar_t separator) {
    std::array<std::wstring, kTokenParts> parts;
    const int count = SplitText(text, parts, separator);
    // The range check covers a negative n as well as one past the last part.
    return n >= 0 && n < count ? parts[static_cast<size_t>(n)] : std::wstring();
}

std::wstring MakeBanner(std::wstring_view text, int style) {
    const wchar_t fillChar = style == 0 ? L'*' : style == 1 ? L'-' : wchar_t{0x00B7};
    const std::wstring fill(kBannerFillCount, fillChar);
    std::wstring banner = fill;
    banner += kBlank;
    banner += text;
    banner += kBlank;
    banner += fill;
    return banner;
}

void AddTabLine(std::vector<std::wstring>& list, std::initializer_list<std::wstring_view> fields) {
    AppendTabLine(list, fields);
}

void AddTabLine(std::vector<std::wstring>& list, std::span<const std::wstring> fields) {
    AppendTabLine(list, fields);
}

void AddEmptyLine(std::vector<std::wstring>& list) {
    list.emplace_back();
}

bool IsValidIPv4(std::wstring_view text) {
    constexpr size_t kParts = 4;
    constexpr size_t kMaxDigits = 3;
    constexpr int kMaxPartValue = 255;
    // SplitText alone would not do: it would drop the fifth part of "1.2.3.4.5" and the empty end
    // of "1.2.3.4.", and both would pass. "1.2.3." has four tokens here but leaves the fourth part
    // empty, which is refused below.
    if (CountTokens(text, L".") != static_cast<int>(kParts)) {
        return false;
    }
    std::array<std::wstring, kParts> parts;
    SplitText(text, parts, L'.');
    return std::all_of(parts.begin(), parts.end(), [](const std::wstring& part) {
        // The digit test comes before parsing, so signs and blanks are refused, and three digits
        // cannot overflow. Leading zeros such as "001" are accepted.
        if (part.empty() || part.size() > kMaxDigits ||
            part.find_first_not_of(L"0123456789") != part.npos) {
            return false;
        }
        const std::optional<int32_t> value = plat::ParseInt32(part);
        return value && *value <= kMaxPartValue;
    });
}

// For "a\r\n\r\nb" the first call gives "a" and leaves "b". A text that starts with a line end
// gives one empty line first, and an empty text gives an empty line and false.
bool ReadUnicodeLine(std::wstring_view& rest, std::wstring& text) {
    const size_t end = rest.find_first_of(kLineEnds);
    text.assign(rest.substr(0, end));
    const size_t next =
        end == std::wstring_view::npos ? end : rest.find_first_not_of(kLineEnds, end);
    // Also taken when only line ends follow, so a final line break does not produce an extra empty
    // line.
    if (next == std::wstring_view::npos) {
        rest = {};
        return false;
    }
    rest.remove_prefix(next);
    return true;
}
