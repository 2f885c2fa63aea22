/*
 * Pins down how numbers become display text and how such text is read back: missing-value markers,
 * significant digits, scale prefixes and units. The tests build up from the plain conversions
 * through scaling to the functions that join both with a unit text, and then go the other way by
 * parsing. Scaling picks a prefix and changes the value, formatting turns the scaled value into
 * digits, and prefix and unit follow after a space. The prefix texts are global variables that
 * both directions use, so a test that changes them has to have them loaded again afterwards.
 */
#include "foundation/NumberText.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/NoValue.h"
#include "foundation/UnitTexts.h"

namespace {

constexpr int kAuto = 0;
constexpr int kIntMax = std::numeric_limits<int32_t>::max();
constexpr int kIntMin = std::numeric_limits<int32_t>::min();
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::nanf("");

// The prefix texts are program-wide; every test starts and ends with the built-in ones.
class NumberTextTest : public ::testing::Test {
protected:
    void SetUp() override { LoadPrefixTexts(); }
    void TearDown() override { LoadPrefixTexts(); }
};

// The marker is one exact bit pattern, not a range: its direct neighbours, its negative, infinity
// and NaN all count as defined. The literal 3.4e38f rounds to that same pattern, so it cannot be
// told from a missing value.
TEST(NoValueTest, FloatMarkerIsExactlyItsBitPattern) {
    EXPECT_EQ(std::bit_cast<uint32_t>(NO_VALUE_FLOAT), 0x7F7FC99Eu);
    EXPECT_FALSE(IsDefinedFloat(NO_VALUE_FLOAT));
    EXPECT_FALSE(IsDefinedFloat(3.4e38f));
    const std::vector<float> values = {std::nextafter(NO_VALUE_FLOAT, kInf),
                                       std::nextafter(NO_VALUE_FLOAT, 0.0f),
                                       -NO_VALUE_FLOAT,
                                       std::numeric_limits<float>::max(),
                                       0.0f,
                                       kInf,
                                       kNaN};
    for (const float v : values) {
        EXPECT_TRUE(IsDefinedFloat(v)) << v;
    }
}

// Each type has its own marker: the smallest int, and 0 for a time. So -1 is an ordinary value for
// both of these checks.
TEST(NoValueTest, IntAndTimeMarkers) {
    EXPECT_EQ(NO_VALUE_INT, kIntMin);
    EXPECT_FALSE(IsDefinedInt(NO_VALUE_INT));
    EXPECT_TRUE(IsDefinedInt(-1));
    EXPECT_TRUE(IsDefinedInt(kIntMax));
    EXPECT_FALSE(IsTimeSet(0));
    EXPECT_TRUE(IsTimeSet(-1));
    EXPECT_TRUE(IsTimeSet(1));
    EXPECT_EQ(NO_VALUE_WORD, 0xFFFF);
}

// The two functions are not interchangeable. IntToText shows dashes for the smallest int and
// prints -1, while IntToTextOrDash shows dashes for -1 and prints the smallest int as a number.
TEST(NumberTextIntTest, IntTextsShowTheirMarkers) {
    EXPECT_EQ(IntToText(NO_VALUE_INT), L"--");
    EXPECT_EQ(IntToText(-1), L"-1");
    EXPECT_EQ(IntToText(0), L"0");
    EXPECT_EQ(IntToText(kIntMax), L"2147483647");
    EXPECT_EQ(IntToTextOrDash(-1), L"--");
    EXPECT_EQ(IntToTextOrDash(-2), L"-2");
    EXPECT_EQ(IntToTextOrDash(NO_VALUE_INT), L"-2147483648");
}

// The count is limited to the array's size, so 100 on three entries searches those three and reads
// no further. A count of zero or less finds nothing.
TEST(NumberTextIntTest, IsInArrayLooksAtTheFirstCountEntriesOnly) {
    const std::array<int, 3> values{1, 2, 3};
    EXPECT_TRUE(IsInArray(2, values, 3));
    EXPECT_FALSE(IsInArray(3, values, 2));
    EXPECT_FALSE(IsInArray(1, values, 0));
    EXPECT_FALSE(IsInArray(1, values, -1));
    EXPECT_TRUE(IsInArray(3, values, 100));
    EXPECT_FALSE(IsInArray(4, values, 100));
}

TEST(NumberTextParseTest, TextToIntReadsTheLeadingNumber) {
    struct Case {
        std::wstring text;
        int expected;
    };
    // Leading blanks are skipped and reading stops at the first character that does not fit:
    // "0x10" gives the 0 before the x, and "1.9" gives 1 without rounding. A sign must stand
    // directly before its digits, so "- 5" gives 0. Numbers out of range stop at the nearest limit
    // and do not wrap.
    const std::vector<Case> cases = {
        {L"  42abc  ", 42},
        {L"abc", 0},
        {L"", 0},
        {L" \t\r\n", 0},
        {L"-17", -17},
        {L"+5", 5},
        {L"\t 12 \r\n", 12},
        {L"1.9", 1},
        {L"- 5", 0},
        {L"0x10", 0},
        {L"2147483647", kIntMax},
        {L"-2147483648", kIntMin},
        {L"2147483648", kIntMax},
        {L"99999999999999999999999", kIntMax},
        {L"-99999999999", kIntMin},
    };
    for (const Case& c : cases) {
        // Converts the text character by character for the failure message only; it plays no part
        // in the check.
        EXPECT_EQ(TextToInt(c.text), c.expected)
            << '"' << std::string(c.text.begin(), c.text.end()) << '"';
    }
}

TEST(NumberTextParseTest, TextToFloatReadsTheLeadingNumber) {
    struct Case {
        std::wstring text;
        float expected;
    };
    // Too large a number becomes infinity with its sign, and too small a one becomes 0. The words
    // "inf" and "nan" are not taken as numbers, so infinity comes only from overflow.
    const std::vector<Case> cases = {
        {L"1.5", 1.5f},     {L" -2.5e3 ", -2500.0f}, {L"abc", 0.0f}, {L"", 0.0f},
        {L".5", 0.5f},      {L"12.5kV", 12.5f},      {L"7.", 7.0f},  {L"1e-50", 0.0f},
        {L"inf", 0.0f},     {L"nan", 0.0f},          {L"-", 0.0f},   {L"1e39", kInf},
        {L"-1e400", -kInf}, {L".5e999", kInf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToFloat(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
    }
    // The parsed number is the missing-value marker itself, so typing exactly this value counts as
    // entering none.
    EXPECT_FALSE(IsDefinedFloat(TextToFloat(L"3.4e38")));
}

// The low 8 bits of the format hold the digit count and the next bits the mode. Mode 0 keeps
// significant digits, mode 1 also drops trailing zeros after the point, and mode 2 takes the count
// as fixed decimals. Mode 3 works like mode 0 but limits the decimals: 0.000123 needs 3 + 4 - 1 =
// 6 of them and is shown with 3, as "0.000". Mode 4 gives the same form as mode 0, and bits above
// the mode are ignored.
TEST(NumberTextFormatTest, FormatSignificant) {
    struct Case {
        float v;
        uint32_t format;
        std::wstring expected;
    };
    const std::vector<Case> cases = {
        // Significant digits: 12.333 has 2 integer digits, so 3 digits leave 1 decimal.
        {12.333333f, 3, L"12.3"},
        {12.333333f, 0x201, L"12.3"},
        {1234.5f, 5, L"1234.5"},
        {999.96f, 3, L"1000"},
        // A value that rounds up to the next power of ten keeps its significant digits: the
        // decimals follow the rounded value ("10.0", not "10.00" for a live 9.996 A).
        {9.996f, 3, L"10.0"},
        {-9.996f, 3, L"-10.0"},
        {99.96f, 3, L"100"},
        {0.09996f, 3, L"0.100"},
        {9.996f, 0x303, L"10.0"},
        {9.9996f, 0x104, L"10"},
        {9.994f, 3, L"9.99"},
        {-0.0015f, 0x102, L"-0.0015"},
        {2.5f, 0x103, L"2.5"},
        {2.0f, 0x103, L"2"},
        // No '.' in the text: its zeros are digits, not decimals.
        {120.0f, 0x103, L"120"},
        {1.23e-4f, 0x303, L"0.000"},
        {1.23e-4f, 3, L"0.000123"},
        {123.456f, 0x303, L"123"},
        {1.23456f, 0x303, L"1.23"},
        // 12 decimals are more than the fixed conversions hold: "%f" prints six.
        {1e-10f, 3, L"0.000000"},
        {1e-10f, 0x103, L"0"},
        {1.5f, 0x20C, L"1.500000"},
        // 230 + 30 - 1 = 259 decimals, kept in 8 bits: 3.
        {1e-30f, 230, L"0.000"},
        {2.0f, 0x403, L"2.00"},
        {2.5f, 0xFFFF0103, L"2.5"},
        {0.0f, 0x103, L"0"},
        {0.0f, 0x201, L"0.0"},
        {0.0f, 3, L"0"},
        {0.0f, 0x303, L"0"},
        {-0.0f, 3, L"0"},
        {kInf, 3, L"inf"},
        {-kInf, 0x201, L"-inf"},
        {kNaN, 0x103, L"nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSignificant(c.v, c.format), c.expected)
            << c.v << " format 0x" << std::hex << c.format;
    }
    // The marker is recognised before any digits are made, so the mode makes no difference to its
    // text.
    for (const uint32_t format : {3u, 0x103u, 0x201u, 0x303u}) {
        EXPECT_EQ(FormatSignificant(NO_VALUE_FLOAT, format), L"--.-");
    }
}

// The function returns the prefix and scales its argument in place. Division cuts toward zero, so
// 1999 becomes 1 k, and multiplication stops at the int limits: 5 in nano would be 5000000000 and
// gives the largest int. The smallest int must scale too, although its positive counterpart does
// not fit an int. Zero gets the prefix "n" here; the functions that build whole texts leave it
// out.
TEST_F(NumberTextTest, ScalePrefixInt) {
    struct Case {
        int v;
        int mode;
        int expected;
        std::wstring prefix;
    };
    const std::vector<Case> cases = {
        {1999, kAuto, 1, L"k"},
        {-1999, kAuto, -1, L"k"},
        {999, kAuto, 999, L""},
        {1000, kAuto, 1, L"k"},
        {-2500000, kAuto, -2, L"M"},
        {2000000000, kAuto, 2, L"G"},
        {kIntMin, kAuto, -2, L"G"},
        {0, kAuto, 0, L"n"},
        {1999, 8, 1, L"k"},
        {1999, -1, 1, L"k"},
        {7, 3, 0, L"k"},
        {1500, 4, 1500, L""},
        {5, 5, 5000, L"m"},
        {5, 6, 5000000, L"\u00B5"},
        {5, 7, kIntMax, L"n"},
        {-5, 7, kIntMin, L"n"},
        {3000000, 2, 3, L"M"},
        {kIntMax, 1, 2, L"G"},
    };
    for (const Case& c : cases) {
        // A copy, because the call overwrites its argument and the table entry is const.
        int v = c.v;
        EXPECT_EQ(ScalePrefixInt(v, c.mode), c.prefix) << c.v << " mode " << c.mode;
        EXPECT_EQ(v, c.expected) << c.v << " mode " << c.mode;
    }
}

// Automatic scaling aims for a size from 1 up to but not including 1000: 0.999 becomes 999 m and
// 1000 becomes 1 k. Beyond the table's ends the last prefix stays, so infinity is given "G". A
// forced prefix can overflow, as 3e38 in nano does.
TEST_F(NumberTextTest, ScalePrefixFloat) {
    struct Case {
        float v;
        int mode;
        float expected;
        std::wstring prefix;
    };
    const std::vector<Case> cases = {
        {0.0015f, kAuto, 1.5f, L"m"},    {-2.5e6f, kAuto, -2.5f, L"M"},
        {0.0f, kAuto, 0.0f, L"n"},       {5e-7f, kAuto, 500.0f, L"n"},
        {1e-6f, kAuto, 1.0f, L"\u00B5"}, {5e-4f, kAuto, 500.0f, L"\u00B5"},
        {0.999f, kAuto, 999.0f, L"m"},   {1.0f, kAuto, 1.0f, L""},
        {999.9f, kAuto, 999.9f, L""},    {1000.0f, kAuto, 1.0f, L"k"},
        {3e9f, kAuto, 3.0f, L"G"},       {12.3f, 4, 12.3f, L""},
        {2.0f, 1, 2e-9f, L"G"},          {2.0f, 7, 2e9f, L"n"},
        {kInf, kAuto, kInf, L"G"},       {3e38f, 7, kInf, L"n"},
    };
    for (const Case& c : cases) {
        float v = c.v;
        EXPECT_EQ(ScalePrefixFloat(v, c.mode), c.prefix) << c.v << " mode " << c.mode;
        // Scaling by powers of ten rounds, so the comparison allows a few units in the last place.
        EXPECT_FLOAT_EQ(v, c.expected) << c.v << " mode " << c.mode;
    }
    // Checked apart from the table, as NaN equals nothing, not even itself. It must come back
    // unscaled and without a prefix.
    float nan = kNaN;
    EXPECT_EQ(ScalePrefixFloat(nan, kAuto), L"");
    EXPECT_TRUE(std::isnan(nan));
}

TEST_F(NumberTextTest, ValueUnitFloatText) {
    struct Case {
        float v;
        uint32_t format;
        int mode;
        uint16_t unit;
        std::wstring expected;
    };
    // For 0.0015 the scaling gives 1.5 and "m", three significant digits give "1.50", and dropping
    // the zero gives "1.5 mV". Zero loses its "n" and shows the bare unit. Unit 0 has no text, but
    // the space before it stays. A missing value is only its dashes, without space or unit.
    const std::vector<Case> cases = {
        {0.0015f, 0x103, kAuto, kUnitVolt, L"1.5 mV"},
        {-2.5e6f, 0x103, kAuto, kUnitOhm, L"-2.5 M\u03A9"},
        {0.0f, 0x201, kAuto, kUnitVolt, L"0.0 V"},
        {1.5e-9f, 0x103, kAuto, kUnitAmpere, L"1.5 nA"},
        {250.0f, 0x103, 5, kUnitAmpere, L"250000 mA"},
        {12.3f, 0x201, 4, 0, L"12.3 "},
        {0.5f, 0x201, 4, kUnitVolt, L"0.5 V"},
        {NO_VALUE_FLOAT, 0x201, kAuto, kUnitVolt, L"--.-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueUnitFloatText(c.v, c.format, c.mode, c.unit), c.expected) << c.v;
    }
}

TEST_F(NumberTextTest, ValueUnitIntText) {
    // The value is scaled as an int before it is printed, so the half of 1.5 k is lost.
    EXPECT_EQ(ValueUnitIntText(1500, kAuto, kUnitVolt), L"1 kV");
    EXPECT_EQ(ValueUnitIntText(999, kAuto, kUnitVolt), L"999 V");
    EXPECT_EQ(ValueUnitIntText(0, kAuto, kUnitVolt), L"0 V");
    EXPECT_EQ(ValueUnitIntText(42, 4, kUnitSecond), L"42 sec");
    EXPECT_EQ(ValueUnitIntText(7, 4, 0), L"7 ");
    EXPECT_EQ(ValueUnitIntText(NO_VALUE_INT, kAuto, kUnitVolt), L"--");
}

TEST_F(NumberTextTest, PartsAndJoinedTextsGiveTheUnitTextApart) {
    // Both outputs start with old text, so a call that left one of them untouched would show. For
    // a missing value the unit must be emptied, or it would stand beside the dashes.
    std::wstring value = L"old";
    std::wstring unit = L"old";
    FormatValueUnitFloatParts(0.0015f, value, unit, 0x103, kAuto, kUnitVolt);
    EXPECT_EQ(value, L"1.5");
    EXPECT_EQ(unit, L"mV");
    FormatValueUnitFloatParts(NO_VALUE_FLOAT, value, unit, 0x103, kAuto, kUnitVolt);
    EXPECT_EQ(value, L"--.-");
    EXPECT_EQ(unit, L"");
    FormatValueUnitIntParts(2500000, value, unit, kAuto, kUnitOhm);
    EXPECT_EQ(value, L"2");
    EXPECT_EQ(unit, L"M\u03A9");
    FormatValueUnitIntParts(NO_VALUE_INT, value, unit, kAuto, kUnitOhm);
    EXPECT_EQ(value, L"--");
    EXPECT_EQ(unit, L"");

    unit = L"old";
    // The joined form returns the whole text and also hands out prefix and unit by themselves.
    EXPECT_EQ(FormatValueUnitFloatJoined(2e-6f, unit, 0x102, kAuto, kUnitAmpere), L"2 \u00B5A");
    EXPECT_EQ(unit, L"\u00B5A");
    EXPECT_EQ(FormatValueUnitIntJoined(3000, unit, 3, kUnitVolt), L"3 kV");
    EXPECT_EQ(unit, L"kV");
}

TEST_F(NumberTextTest, NoUnitTextDropsThePrefixButScales) {
    EXPECT_EQ(FormatValueUnitFloatNoUnit(0.0015f, 0x103, 5), L"1.5");
    // The result does not say that it was divided by 1000. In automatic mode the caller cannot
    // tell the scale from this text.
    EXPECT_EQ(FormatValueUnitFloatNoUnit(2500.0f, 0x103, kAuto), L"2.5");
    EXPECT_EQ(FormatValueUnitFloatNoUnit(0.0f, 0x201, 5), L"0.0");
    EXPECT_EQ(FormatValueUnitFloatNoUnit(NO_VALUE_FLOAT, 0x201, 5), L"--.-");
}

TEST_F(NumberTextTest, TextToFloatWithPrefix) {
    struct Case {
        std::wstring text;
        uint16_t unit;
        float expected;
    };
    // A prefix is looked for only after a space, so "1.5mV" is read as 1.5. As many characters as
    // the unit text has are cut from the end, and what is left must be a known prefix in the right
    // case: "2 kohm" leaves "koh", matches nothing and stays 2. In "5 m" the cut takes the m
    // itself, so no prefix remains, while unit 0 cuts nothing and "5 k" is 5000.
    const std::vector<Case> cases = {
        {L"1.5 mV", kUnitVolt, 0.0015f},
        {L"1.5 V", kUnitVolt, 1.5f},
        {L"1.5 xV", kUnitVolt, 1.5f},
        {L"1.5mV", kUnitVolt, 1.5f},
        {L"2 kohm", kUnitOhm, 2.0f},
        {L"2 k\u03A9", kUnitOhm, 2000.0f},
        {L"1.5 \u00B5V", kUnitVolt, 1.5e-6f},
        {L"1.5 uV", kUnitVolt, 1.5e-6f},
        {L"1.5 UV", kUnitVolt, 1.5f},
        {L"3 GV", kUnitVolt, 3e9f},
        {L"3 MV", kUnitVolt, 3e6f},
        {L"3 kV", kUnitVolt, 3000.0f},
        {L"3 KV", kUnitVolt, 3.0f},
        {L"3 nV", kUnitVolt, 3e-9f},
        {L"  4  k V  ", kUnitVolt, 4000.0f},
        {L"5 m", kUnitVolt, 5.0f},
        // Only the characters in front of the unit's length are compared, not the rest.
        {L"5 mX", kUnitVolt, 0.005f},
        {L"5 k", 0, 5000.0f},
        {L"abc mV", kUnitVolt, 0.0f},
        {L"", kUnitVolt, 0.0f},
        {L"-2.5 mA", kUnitAmpere, -0.0025f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(TextToFloatWithPrefix(c.text, c.unit), c.expected)
            << std::string(c.text.begin(), c.text.end());
    }
    // Takes number and unit as two texts, each with blanks around it.
    EXPECT_FLOAT_EQ(ParseValueUnitFloat(L" 2.5 ", L" mA ", kUnitAmpere), 0.0025f);
}

TEST_F(NumberTextTest, TextToIntWithPrefix) {
    struct Case {
        std::wstring text;
        uint16_t unit;
        int expected;
    };
    // The number is read as an int before the prefix applies, so "1.5 kV" is 1 times 1000 and not
    // 1500. Small prefixes divide and cut toward zero, which turns 3 micro into 0. Results out of
    // range stop at the int limits.
    const std::vector<Case> cases = {
        {L"2 kV", kUnitVolt, 2000},     {L"1.5 kV", kUnitVolt, 1000},
        {L"1500 mV", kUnitVolt, 1},     {L"-1500 mV", kUnitVolt, -1},
        {L"3 uA", kUnitAmpere, 0},      {L"7", kUnitVolt, 7},
        {L"7kV", kUnitVolt, 7},         {L"5 GV", kUnitVolt, kIntMax},
        {L"-5 GV", kUnitVolt, kIntMin}, {L"99999999999 V", kUnitVolt, kIntMax},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToIntWithPrefix(c.text, c.unit), c.expected)
            << std::string(c.text.begin(), c.text.end());
    }
    EXPECT_EQ(ParseValueUnitInt(L"12", L"kA", kUnitAmpere), 12000);
}

TEST_F(NumberTextTest, FormattingAndParsingFollowReplacedPrefixTexts) {
    // Set directly in the globals; the fixture's TearDown brings the built-in texts back for the
    // next test.
    g_strPrefixKilo = L"K";
    g_strPrefixMicro = L"mc";
    EXPECT_EQ(ValueUnitIntText(1500, kAuto, kUnitVolt), L"1 KV");
    EXPECT_EQ(ValueUnitFloatText(2e-6f, 0x102, kAuto, kUnitAmpere), L"2 mcA");
    EXPECT_EQ(TextToIntWithPrefix(L"2 KV", kUnitVolt), 2000);
    // Once the kilo text is "K", the old "k" is unknown and the number stays unscaled.
    EXPECT_EQ(TextToIntWithPrefix(L"2 kV", kUnitVolt), 2);
    EXPECT_FLOAT_EQ(TextToFloatWithPrefix(L"2 mcA", kUnitAmpere), 2e-6f);
    // The plain letter stays an alternative for micro whatever the language calls it.
    EXPECT_FLOAT_EQ(TextToFloatWithPrefix(L"2 uA", kUnitAmpere), 2e-6f);
    EXPECT_FLOAT_EQ(TextToFloatWithPrefix(L"2 \u00B5A", kUnitAmpere), 2.0f);
}

TEST(NumberTextPrefixTest, PrefixTextsAreEmptyUntilLoaded) {
    const std::array<std::wstring*, 6> texts = {&g_strPrefixGiga,  &g_strPrefixMega,
                                                &g_strPrefixKilo,  &g_strPrefixMilli,
                                                &g_strPrefixMicro, &g_strPrefixNano};
    // Emptied by hand, so the result does not depend on whether an earlier test has loaded the
    // texts.
    for (std::wstring* text : texts) {
        text->clear();
    }
    // The value is still scaled from 0.0015 to 1.5, and only the letter is missing. The texts must
    // therefore be loaded before such a result is shown.
    EXPECT_EQ(ValueUnitFloatText(0.0015f, 0x103, kAuto, kUnitVolt), L"1.5 V");
    // Besides being checked below, this leaves the built-in texts in place; the test has no
    // fixture that would do so.
    LoadPrefixTexts();
    const std::array<std::wstring, 6> expected = {L"G", L"M", L"k", L"m", L"\u00B5", L"n"};
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(*texts[i], expected[i]);
    }
}

}  // namespace
