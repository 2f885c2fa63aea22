/*
 * Checks how a numbered text is found: first in the installed language table, then in the built-in
 * table a scope has put in place, then among the foundation's own texts, and otherwise as an empty
 * string. It also checks that a language entry is refused when its printf conversions do not fit
 * the built-in text. Tables and built-in strings are installed by scope objects, which restore the
 * previous ones when they end, so the cases do not affect each other.
 */
#include "foundation/LangText.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LangTable.h"
#include "platform/base/Format.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr unsigned kLocked = 5001;        // built-in "System Locked: %s"
constexpr unsigned kCount = 5002;         // built-in "%d of %d"
constexpr unsigned kPlain = 5003;         // built-in "Plain"
constexpr unsigned kPercent = 5004;       // built-in "100%", no valid format
constexpr unsigned kLanguageOnly = 5005;  // no built-in text (a control text)
constexpr unsigned kNowhere = 5999;

constexpr std::array<StringTableEntry, 4> kTable{{
    {kLocked, L"System Locked: %s"},
    {kCount, L"%d of %d"},
    {kPlain, L"Plain"},
    {kPercent, L"100%"},
}};

std::string LanguageFile(std::wstring_view lines) {
    return plat::EncodeUtf16Le(lines, plat::Bom::With);
}

// The built-in table of the tests and a language table that LoadLangString consults.
class LangTextTest : public ::testing::Test {
protected:
    // A failed ASSERT here leaves only this helper; the calling test runs on.
    void Load(std::wstring_view lines) { ASSERT_TRUE(m_table.LoadFromBytes(LanguageFile(lines))); }

    BuiltInStringsScope m_strings{kTable};
    CLangTable m_table;
    LangTableScope m_scope{m_table};
};

TEST_F(LangTextTest, LanguageEntryElseBuiltInElseEmpty) {
    Load(L"5003=Einfach\r\n5005=Knopf\r\n");
    EXPECT_EQ(LoadLangString(kPlain), L"Einfach");
    EXPECT_EQ(LoadLangString(kLanguageOnly), L"Knopf");
    EXPECT_EQ(LoadLangString(kLocked), L"System Locked: %s");
    // 3109 is in neither table of the fixture; it comes from the foundation's own texts.
    EXPECT_EQ(LoadLangString(3109), L"V");
    EXPECT_EQ(LoadLangString(kNowhere), L"");
    // The export's headings stay English whatever is loaded.
    EXPECT_EQ(LoadBuiltInString(kPlain), L"Plain");
    EXPECT_EQ(LoadBuiltInString(kLanguageOnly), L"");
}

TEST_F(LangTextTest, EmptyLanguageTextIsATextOfItsOwn) {
    Load(L"5003=\r\n");
    // An entry with an empty text counts as found, so there is no fall back to "Plain".
    EXPECT_EQ(LoadLangString(kPlain), L"");
}

TEST_F(LangTextTest, NoTableLoadedGivesBuiltInTexts) {
    EXPECT_EQ(LoadLangString(kCount), L"%d of %d");
    ASSERT_FALSE(m_table.LoadFromBytes("5002=x"));  // no byte-order mark: nothing loaded
    EXPECT_EQ(LoadLangString(kCount), L"%d of %d");
}

struct ConversionCase {
    unsigned id;
    std::wstring_view text;
    bool taken;
};

// Language texts are printf formats: one whose conversions would read the program's arguments
// wrongly must never get into the table.
TEST_F(LangTextTest, EntriesWithOtherConversionsThanTheBuiltInTextAreIgnored) {
    // Number and type of the arguments must agree, while flags and width are free: %-20s passes
    // for %s. A * is refused because it would take an argument of its own, and %% takes none. 5004
    // has a built-in text that is no valid format and 5005 has none at all, so there is nothing to
    // compare with and even %n is taken.
    const std::vector<ConversionCase> cases = {
        {kLocked, L"Gesperrt: %s", true},
        {kLocked, L"Gesperrt: %-20s!", true},
        {kLocked, L"Gesperrt: %d", false},
        {kLocked, L"Gesperrt", false},
        {kLocked, L"%s: %s", false},
        {kLocked, L"Gesperrt: %n", false},
        {kLocked, L"Gesperrt: %", false},
        {kCount, L"%5d von %d", true},
        {kCount, L"%d von %s", false},
        {kCount, L"%*d von %d", false},
        {kPlain, L"Einfach", true},
        {kPlain, L"100%% einfach", true},
        {kPlain, L"Einfach %s", false},
        {kPercent, L"100 %", true},
        {kLanguageOnly, L"Lauf %s %d %n", true},
    };
    for (const ConversionCase& c : cases) {
        // A fresh table for each case, as the first entry accepted for an id would hide the later
        // ones.
        CLangTable table;
        table.ParseLine(std::to_wstring(c.id) + L"=" + std::wstring(c.text));
        std::wstring text = L"unchanged";
        EXPECT_EQ(table.Lookup(c.id, text), c.taken) << c.id << " " << std::wstring(c.text);
        EXPECT_EQ(text, c.taken ? std::wstring(c.text) : L"unchanged");
    }
}

TEST_F(LangTextTest, IgnoredEntryLeavesTheRoomForALaterGoodOne) {
    // The first line is refused and takes no place, the second is accepted, and the third is
    // hidden behind it.
    Load(L"5001=Gesperrt: %d\r\n5001=Gesperrt: %s\r\n5001=Zweite: %s\r\n");
    EXPECT_EQ(LoadLangString(kLocked), L"Gesperrt: %s");
    EXPECT_EQ(plat::Sprintf(LoadLangString(kLocked), L"Türe"), L"Gesperrt: Türe");
}

TEST(BuiltInStringsTest, FoundationTextsWithoutAnyTable) {
    EXPECT_EQ(FindBuiltInString(3107), std::optional<std::wstring_view>(L"sec"));
    EXPECT_EQ(FindBuiltInString(3139), std::optional<std::wstring_view>(L"\u03A9"));
    EXPECT_EQ(FindBuiltInString(3178), std::optional<std::wstring_view>(L"\u00B5"));
    EXPECT_EQ(FindBuiltInString(3110), std::nullopt);
    EXPECT_EQ(FindBuiltInString(0), std::nullopt);
}

TEST(BuiltInStringsTest, UnsortedTableWithTwiceAnIdKeepsTheFirst) {
    // The table needs no sorting. Its 3109 goes before the foundation's "V", while 3108, which it
    // lacks, still gives "A".
    constexpr std::array<StringTableEntry, 5> table{{
        {30, L"thirty"},
        {10, L"ten"},
        {3109, L"Volt"},
        {10, L"ten again"},
        {20, L"twenty"},
    }};
    const BuiltInStringsScope scope(table);
    EXPECT_EQ(LoadBuiltInString(10), L"ten");
    EXPECT_EQ(LoadBuiltInString(20), L"twenty");
    EXPECT_EQ(LoadBuiltInString(30), L"thirty");
    EXPECT_EQ(LoadBuiltInString(3109), L"Volt");
    EXPECT_EQ(LoadBuiltInString(3108), L"A");
    EXPECT_EQ(LoadBuiltInString(15), L"");
}

TEST(BuiltInStringsTest, ScopesNestAndRestore) {
    constexpr std::array<StringTableEntry, 1> outer{{{1, L"outer"}}};
    constexpr std::array<StringTableEntry, 1> inner{{{2, L"inner"}}};
    {
        const BuiltInStringsScope outerScope(outer);
        {
            const BuiltInStringsScope innerScope(inner);
            EXPECT_EQ(LoadBuiltInString(2), L"inner");
            // The inner table takes the place of the outer one and is not stacked on it, so id 1
            // is gone until the inner scope ends.
            EXPECT_EQ(LoadBuiltInString(1), L"");
        }
        EXPECT_EQ(LoadBuiltInString(1), L"outer");
        EXPECT_EQ(LoadBuiltInString(2), L"");
    }
    EXPECT_EQ(LoadBuiltInString(1), L"");
    EXPECT_EQ(LoadBuiltInString(3109), L"V");
}

TEST(LangTableScopeTest, InstallsAndRestores) {
    CLangTable outer;
    ASSERT_TRUE(outer.LoadFromBytes(LanguageFile(L"3109=Volt\r\n")));
    const LangTableScope outerScope(outer);
    EXPECT_EQ(&TheLangTable(), &outer);
    {
        CLangTable inner;
        const LangTableScope innerScope(inner);
        EXPECT_EQ(&TheLangTable(), &inner);
        // The empty inner table does not pass the search on to the outer one: the result is the
        // built-in "V", not "Volt".
        EXPECT_EQ(LoadLangString(3109), L"V");
    }
    EXPECT_EQ(LoadLangString(3109), L"Volt");
}

}  // namespace
