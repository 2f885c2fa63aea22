/*
 * Checks the text helpers with tables of inputs and expected results, and thereby fixes their edge
 * cases: empty input, positions out of range, and which characters are cut, replaced or quoted.
 * The tests share no state of their own; SplitLangString and MakeBannerFromId also look up a text
 * by its id, so those checks depend on the wording in the language table. Narrow makes wide input
 * printable for the failure messages.
 */
#include "foundation/LangText.h"
#include "foundation/TextUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kCaptionSeparator = L'\u00A4';

std::string Narrow(std::wstring_view text) {
    std::string out;
    for (const wchar_t c : text) {
        out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return out;
}

TEST(TextUtilNameTest, IsValidFileName) {
    struct Case {
        std::wstring name;
        bool valid;
    };
    // Dots at the start or end are fine, but a name of dots alone is refused. With the 22 bytes
    // added, 233 reaches 255; the limit counts UTF-8 bytes, so 116 letters of two bytes plus an x
    // just fit (233) and 117 do not (234). The NUL is joined in separately because a literal would
    // end there.
    const std::vector<Case> cases = {
        {L"Test1", true},
        {L"Pr\u00FCfung 3 (Trafo A)", true},
        {L".hidden", true},
        {L"name.", true},
        {L"", false},
        {L"a:b", false},
        {L"a?b", false},
        {L"a\\b", false},
        {L"a/b", false},
        {L"a*b", false},
        {L"a\"b", false},
        {L"a<b", false},
        {L"a>b", false},
        {L"a|b", false},
        {L".", false},
        {L"..", false},
        {L"...", false},
        {L"a\tb", false},
        {L"a\nb", false},
        {std::wstring(L"a") + L'\0' + L"b", false},
        {L"a\x1F", false},
        // The history copy adds 22 bytes: the name may take 233 bytes of UTF-8.
        {std::wstring(233, L'x'), true},
        {std::wstring(234, L'x'), false},
        {std::wstring(116, L'\u00FC') + L"x", true},
        {std::wstring(117, L'\u00FC'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidFileName(c.name), c.valid)
            << Narrow(c.name) << " (" << c.name.size() << " characters)";
    }
}

TEST(TextUtilNameTest, IsValidIPv4) {
    struct Case {
        std::wstring text;
        bool valid;
    };
    // A part has one to three ASCII digits and is at most 255: 004 passes, 0001 does not although
    // its value is 1. U+0663 is a digit in Unicode, but not an ASCII one.
    const std::vector<Case> cases = {
        {L"192.168.0.1", true}, {L"0.0.0.0", true},    {L"255.255.255.255", true},
        {L"01.2.3.004", true},  {L"192.168.0", false}, {L"192.168.0.256", false},
        {L"192.168..1", false}, {L"1.2.3.x", false},   {L"1.2.3.4.", false},
        {L".1.2.3", false},     {L"1.2.3.4.5", false}, {L" 1.2.3.4", false},
        {L"1.2.3.4 ", false},   {L"1.2.3.-1", false},  {L"1.2.3.+1", false},
        {L"1.2.3.0001", false}, {L"1.2.3.999", false}, {L"1.2.3.\u0663", false},
        {L"", false},           {L"...", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidIPv4(c.text), c.valid) << Narrow(c.text);
    }
}

TEST(TextUtilTextTest, CountTokens) {
    EXPECT_EQ(CountTokens(L"1.2.3.4", L"."), 4);
    EXPECT_EQ(CountTokens(L"", L"."), 0);
    EXPECT_EQ(CountTokens(L"abc", L"."), 1);
    EXPECT_EQ(CountTokens(L".", L"."), 2);
    EXPECT_EQ(CountTokens(L"a..b", L"."), 3);
    // The search goes on one character after a match, so matches may overlap.
    EXPECT_EQ(CountTokens(L"aaa", L"aa"), 3);
}

TEST(TextUtilTextTest, StripTrailingDigits) {
    // Trailing digits go, and then one more character whatever it is: from the time both 44 and
    // its colon, from Test12 the 12 and the t.
    EXPECT_EQ(StripTrailingDigits(L"2018-11-16 10:12:44"), L"2018-11-16 10:12");
    EXPECT_EQ(StripTrailingDigits(L"Test12"), L"Tes");
    EXPECT_EQ(StripTrailingDigits(L"123"), L"");
    EXPECT_EQ(StripTrailingDigits(L""), L"");
    EXPECT_EQ(StripTrailingDigits(L"abc"), L"ab");
}

TEST(TextUtilTextTest, BlanksPaddingAndJoining) {
    std::wstring text = L" a b  c\t ";
    RemoveBlanks(text);
    EXPECT_EQ(text, L"abc\t");
    EXPECT_EQ(WithoutBlanks(L" 1 2 "), L"12");
    EXPECT_EQ(TrimText(L" \t\r\n a b \v\f"), L"a b");
    EXPECT_EQ(TrimText(L" \t "), L"");
    // PadRight also cuts: the result has exactly the given width, and zero or a negative width
    // gives empty text.
    EXPECT_EQ(PadRight(L"abcdef", 4), L"abcd");
    EXPECT_EQ(PadRight(L"ab", 4), L"ab  ");
    EXPECT_EQ(PadRight(L"ab", 0), L"");
    EXPECT_EQ(PadRight(L"ab", -3), L"");
    EXPECT_EQ(JoinKeyValue(L"Language", L"DE"), L"Language=DE");
    EXPECT_EQ(JoinTab(L"a", L"b"), L"a\tb");
    EXPECT_EQ(MakeBomString(), std::wstring(1, wchar_t{0xFEFF}));
}

// A message names at most so many items, one to a line; "..." stands for the rest.
TEST(TextUtilTextTest, ShownLines) {
    struct Case {
        std::vector<std::wstring> items;
        std::wstring shown;
    };
    const Case cases[] = {
        {{}, L""},
        {{L"a"}, L"a"},
        {{L"a", L"b"}, L"a\r\nb"},
        {{L"a", L"b", L"c"}, L"a\r\nb\r\n..."},
        {{L"a", L"b", L"c", L"d"}, L"a\r\nb\r\n..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JoinShownLines(c.items, 2), c.shown) << c.items.size();
    }
}

TEST(TextUtilTextTest, PathPieces) {
    const std::wstring path = L"\\Storage Card\\Test\\x.dat";
    EXPECT_EQ(GetPathFolder(path), L"\\Storage Card\\Test");
    EXPECT_EQ(GetPathFolder(L"x.dat"), L"");
    // A separator at position 0 gives the same empty folder as no separator at all, so the result
    // does not tell the root from a bare name.
    EXPECT_EQ(GetPathFolder(L"\\x.dat"), L"");
    EXPECT_EQ(GetPathFileName(path), L"x.dat");
    EXPECT_EQ(GetPathFileName(L"x.dat"), L"x.dat");
    EXPECT_EQ(GetPathFileName(L"\\Test\\"), L"");
    EXPECT_EQ(StripExtension(L"x.dat"), L"x");
    EXPECT_EQ(StripExtension(L"config.ini.new"), L"config.ini");
    EXPECT_EQ(StripExtension(L"README"), L"");
    EXPECT_EQ(FindLastChar(path, L'\\'), std::optional<size_t>(18));
    EXPECT_EQ(FindLastChar(L"x.dat", L'\\'), std::nullopt);
}

TEST(TextUtilSplitTest, SplitText) {
    struct Case {
        std::wstring text;
        size_t capacity;
        std::vector<std::wstring> parts;
    };
    const std::wstring sep(1, kCaptionSeparator);
    // An empty part counts at the start or in the middle, but not after the last separator. A
    // capacity of 2 for three parts returns 2 and drops the third.
    const std::vector<Case> cases = {
        {L"Start" + sep + L"Stop", 4, {L"Start", L"Stop"}},
        {L"Start" + sep, 4, {L"Start"}},
        {sep + L"Stop", 4, {L"", L"Stop"}},
        {L"a" + sep + sep + L"b", 4, {L"a", L"", L"b"}},
        {sep, 4, {L""}},
        {L"", 4, {}},
        {L"plain", 4, {L"plain"}},
        {L"a" + sep + L"b" + sep + L"c", 2, {L"a", L"b"}},
        {L"a" + sep + L"b", 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> parts(c.capacity, L"untouched");
        const int count = SplitText(c.text, parts, kCaptionSeparator);
        ASSERT_EQ(count, static_cast<int>(c.parts.size())) << Narrow(c.text);
        // Looks past the count too: elements that got no part must keep their old text, so a
        // caller who reuses the array must go by the count.
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i], i < c.parts.size() ? c.parts[i] : L"untouched")
                << Narrow(c.text) << " part " << i;
        }
    }
}

TEST(TextUtilSplitTest, GetTokenAndLanguageTexts) {
    EXPECT_EQ(GetToken(L"a;b;c", 1, L';'), L"b");
    EXPECT_EQ(GetToken(L"a;b;c", 3, L';'), L"");
    EXPECT_EQ(GetToken(L"a;b;c", -1, L';'), L"");
    std::wstring many;
    // The text holds 101 tokens, 0 to 100, but GetToken reaches the first 100 only, so index 100
    // gives empty text like an index out of range.
    for (int i = 0; i <= 100; ++i) {
        many += std::to_wstring(i) + L";";
    }
    EXPECT_EQ(GetToken(many, 99, L';'), L"99");
    EXPECT_EQ(GetToken(many, 100, L';'), L"");

    std::array<std::wstring, 2> parts;
    EXPECT_EQ(SplitLangString(3135, parts, L'\u00B0'), 2);
    EXPECT_EQ(parts[0], L"");
    EXPECT_EQ(parts[1], L"C");
}

TEST(TextUtilExportTest, QuoteExportField) {
    struct Case {
        std::wstring field;
        std::wstring expected;
    };
    // A quote, tab, CR or LF makes the field quoted, with inner quotes doubled. CR LF becomes LF
    // in a single pass: CR CR LF ends as CR LF and is not shortened again. A lone CR stays.
    const std::vector<Case> cases = {
        {L"plain", L"plain"},           {L"", L""},
        {L"a\"b", L"\"a\"\"b\""},       {L"\"", L"\"\"\"\""},
        {L"a\tb", L"\"a\tb\""},         {L"a\r\nb", L"\"a\nb\""},
        {L"a\r\n\r\nb", L"\"a\n\nb\""}, {L"a\rb", L"\"a\rb\""},
        {L"a\nb", L"\"a\nb\""},         {L"\r\r\n", L"\"\r\n\""},
        {L"a\n\rb", L"\"a\n\rb\""},     {L"a b;c,d", L"a b;c,d"},
    };
    for (const Case& c : cases) {
        std::wstring field = c.field;
        QuoteExportField(field);
        EXPECT_EQ(field, c.expected) << Narrow(c.field);
    }
}

TEST(TextUtilExportTest, LinesEndEveryFieldWithATab) {
    std::vector<std::wstring> lines;
    AddTabLine(lines, {L"A", L"B"});
    AddTabLine(lines, {});
    AddEmptyLine(lines);
    // Each field is quoted on its own and then gets its tab, so the tab between c and d stays
    // within quotes and the empty last field shows as one more tab.
    AddTabLine(lines, {L"a\"b", L"c\td", L""});
    const std::vector<std::wstring> fields = {L"x", L"1\r\n2"};
    AddTabLine(lines, fields);
    AddLine(lines, L"raw\tline");
    const std::vector<std::wstring> expected = {
        L"A\tB\t", L"", L"", L"\"a\"\"b\"\t\"c\td\"\t\t", L"x\t\"1\n2\"\t", L"raw\tline",
    };
    EXPECT_EQ(lines, expected);
}

TEST(TextUtilExportTest, Banners) {
    EXPECT_EQ(MakeBanner(L"Test", 0), L"***** Test *****");
    EXPECT_EQ(MakeBanner(L"Test", 1), L"----- Test -----");
    EXPECT_EQ(MakeBanner(L"Test", 2),
              L"\u00B7\u00B7\u00B7\u00B7\u00B7 Test \u00B7\u00B7\u00B7\u00B7\u00B7");
    // Level -1 falls to the same dots as level 2, and an empty title keeps the blanks on both
    // sides.
    EXPECT_EQ(MakeBanner(L"", -1),
              L"\u00B7\u00B7\u00B7\u00B7\u00B7  \u00B7\u00B7\u00B7\u00B7\u00B7");
    EXPECT_EQ(MakeBannerFromId(3109, 0), L"***** V *****");
}

}  // namespace
