/*
 * Checks the printf-style Sprintf, in its wide and narrow forms, and SameConversions, which
 * compares the conversions of two format texts. Most tests fill a table first and then loop over
 * it with non-fatal expectations, so one bad row does not hide the others. Some tables pin the
 * output of valid formats, another the fallback, where the format comes back unformatted with "
 * [?]" behind it. The locale test changes state of the whole process and therefore runs in a
 * fixture that saves and restores it.
 */
#include "platform/base/Format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale>
#include <optional>
#include <string>

namespace plat {
namespace {

// One table row. Sprintf runs while the table is being built, so an exception from any row would
// end the test before the first comparison.
struct Formatted {
    std::wstring got;
    std::wstring want;
};

TEST(FormatSprintf, LanguageFileTextsAndCConversions) {
    const std::wstring name = L"Übersetzung.lng";
    // Some rows fix less obvious rules: "%5.2f" of 3.14159 gives four characters and is padded to
    // five; "%.0f" rounds ties to even, so 0.5 gives 0 and 1.5 gives 2; a star takes its width or
    // precision from the arguments before the value; narrow arguments are read as UTF-8; a surplus
    // argument is ignored.
    const Formatted cases[] = {
        {Sprintf(L"System Locked: %s", std::wstring(L"Ω-Test")), L"System Locked: Ω-Test"},
        {Sprintf(L"Error in loading file !\r\n\r\nFile :\r\n%s", name),
         L"Error in loading file !\r\n\r\nFile :\r\nÜbersetzung.lng"},
        {Sprintf(L"%lu | %s\n", 42u, L"Ratio"), L"42 | Ratio\n"},
        {Sprintf(L"%#.7e", 1234.5), L"1.2345000e+03"},
        {Sprintf(L"%#.7e", -0.000125), L"-1.2500000e-04"},
        {Sprintf(L"%i", -17), L"-17"},
        {Sprintf(L"%5.2f", 3.14159), L" 3.14"},
        {Sprintf(L"%5.2f", 2.5f), L" 2.50"},
        {Sprintf(L"%c", L'Ω'), L"Ω"},
        {Sprintf(L"100%% at %d%%", 5), L"100% at 5%"},
        {Sprintf(L"%-6s|%6s|", L"ab", L"cd"), L"ab    |    cd|"},
        {Sprintf(L"%.3s", L"abcdef"), L"abc"},
        {Sprintf(L"%05.1f|%+d|% d", -2.5, 7, 7), L"-02.5|+7| 7"},
        {Sprintf(L"%x %X %#x %o %#o", 255, 255, 255, 8, 8), L"ff FF 0xff 10 010"},
        {Sprintf(L"%g %g %G", 0.0001, 1e6, 1e-10), L"0.0001 1e+06 1E-10"},
        {Sprintf(L"%e", 0.0), L"0.000000e+00"},
        {Sprintf(L"%*d|%-*d|%.*f", 5, 42, 4, 1, 2, 3.14159), L"   42|1   |3.14"},
        {Sprintf(L"%.0f %.0f", 0.5, 1.5), L"0 2"},
        {Sprintf(L"%.10d", 5), L"0000000005"},
        {Sprintf(L"%s %s", "UTF-8 µ", std::string("narrow")), L"UTF-8 µ narrow"},
        {Sprintf(L"no conversions"), L"no conversions"},
        {Sprintf(L"%d", 1, 2), L"1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.want);
    }
}

// The argument's own type decides how it is read, as on the original 32-bit platform where int
// and long were the same; fmt alone would cast to the modifier's type.
TEST(FormatSprintf, LengthModifiersDoNotChangeTheArgument) {
    // Applying the modifier would cut the value: 70000 as a short is 4464, and 300 as a signed
    // char is 44. In the other direction, -1 under "%lu" must stay 32 bits wide and give
    // 4294967295, even where long has 64 bits.
    const Formatted cases[] = {
        {Sprintf(L"%hd %hu", 70000, 70000u), L"70000 70000"},
        {Sprintf(L"%hhd", 300), L"300"},
        {Sprintf(L"%lu %u", -1, -1), L"4294967295 4294967295"},
        {Sprintf(L"%ld %lld", int64_t{-5000000000}, int64_t{-5000000000}),
         L"-5000000000 -5000000000"},
        {Sprintf(L"%I64d|%I64u", std::numeric_limits<int64_t>::min(),
                 std::numeric_limits<uint64_t>::max()),
         L"-9223372036854775808|18446744073709551615"},
        {Sprintf(L"%I32d %zu %jd %td", 1, 2u, 3, 4), L"1 2 3 4"},
        {Sprintf(L"%Lf %lf", 1.5, 2.5), L"1.500000 2.500000"},
        {Sprintf(L"%ls %lc", L"wide", L'w'), L"wide w"},
        // '+' and ' ' mean nothing for unsigned conversions in C.
        {Sprintf(L"%+u % x %+lX", 5u, 255, 255), L"5 ff FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(FormatSprintf, NarrowFormats) {
    // Wide arguments enter a narrow result as UTF-8; the subscript x becomes the three bytes E2 82
    // 93.
    EXPECT_EQ(Sprintf("%s = %5.2f %s", std::wstring(L"Uₓ"), 12.5, L"kV"),
              "U\xE2\x82\x93 = 12.50 kV");
    EXPECT_EQ(Sprintf("%lu | %s\n", 7ul, "x"), "7 | x\n");
    // The first conversion has its argument, yet the result is not "1 %s": one failure discards
    // the whole line.
    EXPECT_EQ(Sprintf("%d %s", 1), "%d %s [?]");
}

// Whatever goes wrong, the caller gets the text as written with a mark that cannot pass for a
// value, never an exception, a crash or a half-formatted line.
TEST(FormatSprintf, BadFormatsAndArgumentsFallBack) {
    const std::wstring text = L"Text";
    // Star arguments have limits too. The largest uint64_t must be refused rather than narrowed to
    // an int, where it would become -1 and pass for a left-aligned width of 1.
    const Formatted cases[] = {
        {Sprintf(L"Voltage: %d V"), L"Voltage: %d V [?]"},
        {Sprintf(L"%d and %d", 1), L"%d and %d [?]"},
        {Sprintf(L"%d", text), L"%d [?]"},
        {Sprintf(L"%s", 5), L"%s [?]"},
        {Sprintf(L"%5.2f", 5), L"%5.2f [?]"},
        {Sprintf(L"%d", 2.5), L"%d [?]"},
        {Sprintf(L"%c", 2.5), L"%c [?]"},
        {Sprintf(L"%p", 5), L"%p [?]"},
        {Sprintf(L"%*d", L"x", 5), L"%*d [?]"},
        {Sprintf(L"%y", 5), L"%y [?]"},
        {Sprintf(L"%n", 5), L"%n [?]"},
        {Sprintf(L"%S", text), L"%S [?]"},
        {Sprintf(L"%1$d", 5), L"%1$d [?]"},
        {Sprintf(L"%5%", 5), L"%5% [?]"},
        {Sprintf(L"50 %", 5), L"50 % [?]"},
        {Sprintf(L"%-", 5), L"%- [?]"},
        {Sprintf(L"%5.", 5), L"%5. [?]"},
        {Sprintf(L"%l", 5), L"%l [?]"},
        {Sprintf(L"%I6d", 5), L"%I6d [?]"},
        {Sprintf(L"%lu %Ω", 5), L"%lu %Ω [?]"},
        {Sprintf(L"%4096d", 5), L"%4096d [?]"},
        {Sprintf(L"%.99999999999f", 5.0), L"%.99999999999f [?]"},
        {Sprintf(L"%*d", 100000, 5), L"%*d [?]"},
        {Sprintf(L"%.*f", -100000, 5.0), L"%.*f [?]"},
        {Sprintf(L"%*d", std::numeric_limits<uint64_t>::max(), 5), L"%*d [?]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.want);
    }
    // The widest field shown to work, 4094 spaces and one digit; the table above has 4096 refused.
    EXPECT_EQ(Sprintf(L"%4095d", 5).size(), 4095u);
}

TEST(FormatSprintf, DanglingPercentAtTheEndOfAViewIsNotReadPast) {
    const std::wstring buffer = L"12%d";
    // The view ends at the percent sign, but the buffer goes on with 'd'. A parser that looked one
    // character too far would find "%d" and return "125".
    EXPECT_EQ(Sprintf(std::wstring_view(buffer).substr(0, 3), 5), L"12% [?]");
}

// Restores the global locales a test changes. They are the whole process's: the tests change
// them while no other thread of theirs runs. The locales are looked for in the build's own
// folder (TESTSET_LOCALES), where the build compiles those the tests use.
// NOLINTBEGIN(concurrency-mt-unsafe)
class FormatLocale : public testing::Test {
protected:
    // Keeps a copy of the old value, because setenv may invalidate the pointer from getenv. The
    // path has to be set before a test asks for a locale, since the C library consults it on
    // loading.
    void SetUp() override {
        if (const char* path = std::getenv("LOCPATH")) {
            m_savedPath = path;
        }
        ASSERT_EQ(setenv("LOCPATH", TESTSET_LOCALES, 1), 0);
    }

    // The C locale is restored after the C++ one, because std::locale::global may itself call
    // setlocale and would otherwise have the last word.
    void TearDown() override {
        std::locale::global(m_savedGlobal);
        std::setlocale(LC_ALL, m_savedC.c_str());
        if (m_savedPath) {
            setenv("LOCPATH", m_savedPath->c_str(), 1);
        } else {
            unsetenv("LOCPATH");
        }
    }

private:
    // A default-constructed std::locale is a copy of the global one, so this member holds the
    // state from before SetUp.
    std::locale m_savedGlobal;
    // A null locale only queries. The name is copied because a later setlocale may overwrite the
    // returned text.
    std::string m_savedC = std::setlocale(LC_ALL, nullptr);
    // Empty if the variable was not set, in which case TearDown removes it instead of leaving it
    // blank.
    std::optional<std::string> m_savedPath;
};

TEST_F(FormatLocale, DecimalPointStaysAPointUnderAGermanLocale) {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "in " << TESTSET_LOCALES;
    // The locale must be one whose decimal point is not a point, or the test shows nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // The C and C++ libraries keep separate global locales, so both are switched to catch a
    // formatter that consults either.
    std::locale::global(std::locale("de_DE.UTF-8"));
    // 1234567 also shows that no thousands separators are inserted.
    EXPECT_EQ(Sprintf(L"%5.2f|%#.3e|%g|%d", 1234.5, 0.25, 1.5, 1234567),
              L"1234.50|2.500e-01|1.5|1234567");
    EXPECT_EQ(Sprintf("%.1f", 2.5), "2.5");
}
// NOLINTEND(concurrency-mt-unsafe)

struct ConversionPair {
    std::wstring a;
    std::wstring b;
    // The expected answer, which must hold in both directions.
    bool same;
};

TEST(FormatSameConversions, ComparesConversionsOnly) {
    // Flags and the values of width and precision do not count; order, number, letter and length
    // modifier do. A star counts because it takes an argument: "%*d" needs two and "%5d" one,
    // while "%.*f" and "%*f" each need one star and one number. A malformed or unsupported format
    // matches nothing, not even itself.
    const ConversionPair cases[] = {
        {L"System Locked: %s", L"System gesperrt: %s", true},
        {L"%5.2f V", L"%-8.3f V", true},
        {L"%#.7e", L"%e", true},
        {L"%*d", L"%5d", false},
        {L"%*.*f", L"%*.*f", true},
        {L"%.*f", L"%*f", true},
        {L"%s %d", L"%d %s", false},
        {L"%s", L"%s %s", false},
        {L"%lu | %s\n", L"%lu | %s", true},
        {L"%lu", L"%u", false},
        {L"%ld", L"%lld", false},
        {L"%d", L"%i", false},
        {L"100%%", L"100 Prozent", true},
        {L"%d%%", L"%% %d", true},
        {L"", L"", true},
        {L"%d %", L"%d %", false},
        {L"%y", L"%y", false},
        {L"%n", L"%n", false},
        {L"%s", L"%1$s", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameConversions(c.a, c.b), c.same)
            << testing::PrintToString(c.a) << " vs " << testing::PrintToString(c.b);
        EXPECT_EQ(SameConversions(c.b, c.a), c.same);
    }
}

}  // namespace
}  // namespace plat
