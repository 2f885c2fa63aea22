#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Text lookup by id. Every user-visible text has a numeric text id; the built-in texts are
// English and a loaded language file (CLangTable, LangTable.h) may replace any of them.

// The text of a text id: the loaded language file's entry, else the built-in text, else the
// empty text. This is the text lookup of the whole program.
[[nodiscard]] std::wstring LoadLangString(unsigned id);
// SplitText of the text of a text id (multi-part captions: "Start¤Stop").
int SplitLangString(unsigned id, std::span<std::wstring> parts, wchar_t separator);
// MakeBanner of the text of a text id.
[[nodiscard]] std::wstring MakeBannerFromId(unsigned id, int style);
// The banner line of a text export section: the banner of the text id as the line's one field
// (AddTabLine), so that it ends with a TAB as every other line with fields does.
void AddBannerLine(std::vector<std::wstring>& lines, unsigned id, int style);

// The built-in text alone, whatever language is loaded: the export's column titles and row
// labels, and the reference a language entry's printf conversions are checked against.
[[nodiscard]] std::optional<std::wstring_view> FindBuiltInString(unsigned id);
// As FindBuiltInString, the empty text when there is none.
[[nodiscard]] std::wstring LoadBuiltInString(unsigned id);

// One text of the built-in string table.
struct StringTableEntry {
    unsigned id = 0;
    std::wstring_view text;
};

// Installs the program's built-in string table for the lifetime of the scope: the composition
// root installs the full table of the resources, tests their own small ones. Ids the installed
// table lacks fall back to the few texts foundation itself needs (units and SI prefixes), so
// that number texts work before any table is installed. The texts are not copied and must
// outlive the scope; the entries may come in any order, and where an id occurs twice the first
// one counts. Scopes nest and must end in reverse order; install before other threads look
// texts up.
class BuiltInStringsScope {
public:
    explicit BuiltInStringsScope(std::span<const StringTableEntry> table);
    ~BuiltInStringsScope();
    BuiltInStringsScope(const BuiltInStringsScope&) = delete;
    BuiltInStringsScope& operator=(const BuiltInStringsScope&) = delete;

    // The text of the id in this scope's table alone.
    [[nodiscard]] std::optional<std::wstring_view> Find(unsigned id) const;

private:
    std::vector<StringTableEntry> m_sorted;
    BuiltInStringsScope* m_previous = nullptr;
};
