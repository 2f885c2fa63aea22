#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Small text operations shared by the whole program: multi-part captions, path pieces, blanks,
// printer columns, banners, name and address checks, the lines of the tab-separated export, and
// the line reader of the language and key=value files.

// The text without white space (blank, TAB, CR, LF, VT, FF) at either end.
[[nodiscard]] std::wstring_view TrimText(std::wstring_view text);

// A name the operator may give a test or export file: not empty, none of \ / : * ? " < > |, no
// control character, not made of dots only, and short enough that the longest file name the
// program builds from it still fits the 255 bytes of a file name.
[[nodiscard]] bool IsValidFileName(std::wstring_view name);

// 0 for an empty text, else the number of occurrences of the separator + 1; the search goes on
// one character after each match.
[[nodiscard]] int CountTokens(std::wstring_view text, std::wstring_view separator);

// The byte order mark U+FEFF as a one-character text, in front of the export files.
[[nodiscard]] std::wstring MakeBomString();

// The text without its trailing decimal digits and the one character before them:
// "2018-11-16 10:12:44" gives "2018-11-16 10:12".
[[nodiscard]] std::wstring StripTrailingDigits(std::wstring_view text);

// One field of an export line: double quotes doubled, CR LF made LF, and the whole enclosed in
// double quotes when it held a double quote, TAB, CR or LF.
void QuoteExportField(std::wstring& field);

// Board paths separate folders by '\'.
// The characters before the last '\'; empty when there is none.
[[nodiscard]] std::wstring GetPathFolder(std::wstring_view path);
// The characters after the last '\'; the whole path when there is none.
[[nodiscard]] std::wstring GetPathFileName(std::wstring_view path);
// The characters before the last '.'; empty when there is none.
[[nodiscard]] std::wstring StripExtension(std::wstring_view name);
// The position of the last c in the text.
[[nodiscard]] std::optional<size_t> FindLastChar(std::wstring_view text, wchar_t c);

// Every blank (U+0020) removed.
void RemoveBlanks(std::wstring& text);
[[nodiscard]] std::wstring WithoutBlanks(std::wstring_view text);

void AddLine(std::vector<std::wstring>& list, std::wstring_view text);
// key + "=" + value.
[[nodiscard]] std::wstring JoinKeyValue(std::wstring_view key, std::wstring_view value);
// a + TAB + b.
[[nodiscard]] std::wstring JoinTab(std::wstring_view a, std::wstring_view b);
// The items a message names, one to a line (CR LF between them): the first `most`, then "..."
// in place of the rest, which a message box could not show; the event log names them all.
[[nodiscard]] std::wstring JoinShownLines(std::span<const std::wstring> items, size_t most);
// The first width characters of the text, padded with blanks to width (printer columns).
[[nodiscard]] std::wstring PadRight(std::wstring_view text, int width);

// A resource text of several parts (a list's column titles, a choice's options, a caption's
// lines) separates them by kPartSeparator; a column with two alternative titles separates
// those by kAlternativeSeparator.
inline constexpr wchar_t kPartSeparator = L'\u00A4';
inline constexpr wchar_t kAlternativeSeparator = L'\u00A6';

// Splits the text at the separator into parts and gives their number: an empty text has no
// parts, a separator at the very end adds no empty part, one at the start or two in a row give
// an empty part. At most parts.size() parts are written; the text beyond them is dropped.
int SplitText(std::wstring_view text, std::span<std::wstring> parts, wchar_t separator);
// Part n (from 0) of the text split into at most 100 parts; empty when there is no such part.
[[nodiscard]] std::wstring GetToken(std::wstring_view text, int n, wchar_t separator);

// "***** text *****": five fill characters, a blank, the text, a blank, five fill characters.
// Style 0 fills with '*', 1 with '-', any other with the middle dot U+00B7.
[[nodiscard]] std::wstring MakeBanner(std::wstring_view text, int style);

// Appends one export line: each field quoted (QuoteExportField) and followed by one TAB, the
// last included. No fields append an empty line.
void AddTabLine(std::vector<std::wstring>& list, std::initializer_list<std::wstring_view> fields);
void AddTabLine(std::vector<std::wstring>& list, std::span<const std::wstring> fields);
void AddEmptyLine(std::vector<std::wstring>& list);

// Four parts separated by '.', each of 1 to 3 ASCII digits with a value of at most 255.
[[nodiscard]] bool IsValidIPv4(std::wstring_view text);

// Reads one line from `rest`, the text of a language or key=value file not read yet (an 8-bit
// file decoded byte by byte): the characters up to the next CR or LF, which is dropped together
// with any run of CR and LF after it, so empty lines vanish. False when the text ended on the
// way, that is, when this is the last line; callers still take the text of that call and stop
// after it.
bool ReadUnicodeLine(std::wstring_view& rest, std::wstring& text);

// Calls `use` with every line ReadUnicodeLine delivers, the last one included, until it gives
// false.
template <class Use>
void ForEachUnicodeLine(std::wstring_view text, Use use) {
    std::wstring line;
    bool more = true;
    while (more) {
        more = ReadUnicodeLine(text, line);
        if (!use(line)) {
            return;
        }
    }
}
