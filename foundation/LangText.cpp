/*
 * Finds the text of an id by trying up to three sources: the loaded language table, then the table
 * of the innermost installed scope, then the small compiled-in table below. Both built-in tables
 * are kept sorted by id, so one binary search serves them. The installed scope is shared through a
 * global pointer, which the constructor sets and the destructor puts back. Splitting and banner
 * making run on the text this lookup returns.
 */
#include "foundation/LangText.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "foundation/LangTable.h"
#include "foundation/TextUtil.h"
#include "foundation/UnitTexts.h"

namespace {

constexpr bool ById(const StringTableEntry& a, const StringTableEntry& b) {
    return a.id < b.id;
}

// The texts foundation formats numbers with (units and SI prefixes), sorted by id. The full
// table of the resources holds them too; these keep number texts right without it.
constexpr std::array<StringTableEntry, 14> kFoundationTexts{{
    {kUnitSecond, L"sec"},
    {kUnitAmpere, L"A"},
    {kUnitVolt, L"V"},
    {kUnitPercent, L"%"},
    {kUnitSecondShort, L"s"},
    {kUnitDegreeCelsius, L"\u00B0C"},
    {kUnitOhm, L"\u03A9"},
    {kUnitHertz, L"Hz"},
    {3174, L"G"},
    {3175, L"M"},
    {3176, L"k"},
    {3177, L"m"},
    {3178, L"\u00B5"},
    {3179, L"n"},
}};
// The binary search needs this order; an entry added out of place stops the build.
static_assert(std::is_sorted(kFoundationTexts.begin(), kFoundationTexts.end(), ById));

std::optional<std::wstring_view> FindSorted(std::span<const StringTableEntry> table, unsigned id) {
    // lower_bound stops at the first id not below the one sought, so a missing id lands on a
    // larger neighbour or on end(), as 3180 does after 3179. Hence the two tests below.
    const auto it = std::lower_bound(table.begin(), table.end(), StringTableEntry{id, {}}, ById);
    if (it == table.end() || it->id != id) {
        return std::nullopt;
    }
    return it->text;
}

std::atomic<BuiltInStringsScope*> g_installedStrings{nullptr};

}  // namespace

BuiltInStringsScope::BuiltInStringsScope(std::span<const StringTableEntry> table)
    : m_sorted(table.begin(), table.end()), m_previous(g_installedStrings.load()) {
    // Stable, so that entries with the same id keep their given order and the erase below leaves
    // the first.
    std::stable_sort(m_sorted.begin(), m_sorted.end(), ById);
    const auto sameId = [](const StringTableEntry& a, const StringTableEntry& b) {
        return a.id == b.id;
    };
    m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end(), sameId), m_sorted.end());
    // Published last, when the table is sorted and free of duplicates.
    g_installedStrings.store(this);
}

BuiltInStringsScope::~BuiltInStringsScope() {
    // The outer scope must still exist here, since lookups go to it from now on.
    g_installedStrings.store(m_previous);
}

std::optional<std::wstring_view> BuiltInStringsScope::Find(unsigned id) const {
    return FindSorted(m_sorted, id);
}

std::optional<std::wstring_view> FindBuiltInString(unsigned id) {
    // Scopes further out are not searched: an id the innermost table lacks goes straight to the
    // compiled-in texts.
    if (const BuiltInStringsScope* installed = g_installedStrings.load()) {
        if (const auto text = installed->Find(id)) {
            return text;
        }
    }
    return FindSorted(kFoundationTexts, id);
}

std::wstring LoadBuiltInString(unsigned id) {
    return std::wstring(FindBuiltInString(id).value_or(std::wstring_view()));
}

std::wstring LoadLangString(unsigned id) {
    std::wstring text;
    if (TheLangTable().Lookup(id, text)) {
        return text;
    }
    return LoadBuiltInString(id);
}

int SplitLangString(unsigned id, std::span<std::wstring> parts, wchar_t separator) {
    return SplitText(LoadLangString(id), parts, separator);
}

std::wstring MakeBannerFromId(unsigned id, int style) {
    return MakeBanner(LoadLangString(id), style);
}

void AddBannerLine(std::vector<std::wstring>& lines, unsigned id, int style) {
    AddTabLine(lines, {MakeBannerFromId(id, style)});
}
