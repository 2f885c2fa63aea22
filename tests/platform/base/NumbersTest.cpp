/*
 * Checks the conversions from wide text to numbers with tables of input and expected result, which
 * loops feed to the functions one row at a time. The ParseXxx functions must use up the whole text
 * apart from surrounding white space, or return nothing. The ScanXxx functions take the number at
 * the start, ignore what follows and also report how many characters they used. In both families a
 * value beyond the type's range is a failure, not a clamped or wrapped number.
 */
#include "platform/base/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace plat {
namespace {

// One row for an integer parser; an empty `want` means that the text must be rejected.
template <class T>
struct ParseCase {
    std::wstring text;
    IntBase base;
    std::optional<T> want;
};

constexpr auto kNone = std::nullopt;

// The base decides what a prefix means. Decimal reads 007 as 7 and rejects 0x10. Auto follows C:
// 0x starts hexadecimal and a leading 0 octal, so 017 is 1*8+7 = 15 and 09 fails on the digit 9.
// Hex takes digits with or without 0x.
TEST(NumbersParseInt, Int32) {
    const ParseCase<int32_t> cases[] = {
        {L"0", IntBase::Decimal, 0},
        {L"42", IntBase::Decimal, 42},
        {L"  -17\t\r\n", IntBase::Decimal, -17},
        {L"+5", IntBase::Decimal, 5},
        {L"-0", IntBase::Decimal, 0},
        {L"007", IntBase::Decimal, 7},
        {L"2147483647", IntBase::Decimal, std::numeric_limits<int32_t>::max()},
        {L"-2147483648", IntBase::Decimal, std::numeric_limits<int32_t>::min()},
        {L"2147483648", IntBase::Decimal, kNone},
        {L"-2147483649", IntBase::Decimal, kNone},
        {L"4294967296", IntBase::Decimal, kNone},
        {L"99999999999999999999999", IntBase::Decimal, kNone},
        {L"", IntBase::Decimal, kNone},
        {L"   ", IntBase::Decimal, kNone},
        {L"-", IntBase::Decimal, kNone},
        {L"+-1", IntBase::Decimal, kNone},
        {L"- 1", IntBase::Decimal, kNone},
        {L"1 2", IntBase::Decimal, kNone},
        {L"12a", IntBase::Decimal, kNone},
        {L"1.0", IntBase::Decimal, kNone},
        {L"0x10", IntBase::Decimal, kNone},
        {L"١٢", IntBase::Decimal, kNone},  // digits of another script are not digits here
        {L"１", IntBase::Decimal, kNone},
        {L"0x1F", IntBase::Auto, 31},
        {L"-0X1f", IntBase::Auto, -31},
        {L"017", IntBase::Auto, 15},
        {L"0", IntBase::Auto, 0},
        {L"09", IntBase::Auto, kNone},
        {L"0x", IntBase::Auto, kNone},
        {L"0xG", IntBase::Auto, kNone},
        {L"19", IntBase::Auto, 19},
        {L"0x7FFFFFFF", IntBase::Auto, std::numeric_limits<int32_t>::max()},
        {L"-0x80000000", IntBase::Auto, std::numeric_limits<int32_t>::min()},
        {L"0xFFFFFFFF", IntBase::Auto, kNone},
        {L"1f", IntBase::Hex, 31},
        {L"0x1f", IntBase::Hex, 31},
        {L"FFFFFFFF", IntBase::Hex, kNone},
        {L"g", IntBase::Hex, kNone},
    };
    // The rows just past the limits catch silent wrapping: cut to 32 bits, 4294967296 would become
    // 0 and hexadecimal FFFFFFFF would become -1, yet both must give nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseInt32(c.text, c.base), c.want)
            << testing::PrintToString(c.text) << " base " << static_cast<int>(c.base);
    }
}

// For the unsigned type a minus sign is valid syntax, but the value must still fit: -0 is 0, while
// -1 is rejected instead of wrapping to 4294967295 as strtoul-style conversion would.
TEST(NumbersParseInt, UInt32AndInt64Ranges) {
    const ParseCase<uint32_t> unsignedCases[] = {
        {L"4294967295", IntBase::Decimal, std::numeric_limits<uint32_t>::max()},
        {L"4294967296", IntBase::Decimal, kNone},
        {L"-1", IntBase::Decimal, kNone},
        {L"-0", IntBase::Decimal, 0u},
        {L"+7", IntBase::Decimal, 7u},
        {L"FFFFFFFF", IntBase::Hex, std::numeric_limits<uint32_t>::max()},
        {L"0x100000000", IntBase::Auto, kNone},
    };
    for (const auto& c : unsignedCases) {
        EXPECT_EQ(ParseUInt32(c.text, c.base), c.want) << testing::PrintToString(c.text);
    }

    // The minimum has a magnitude one above the maximum, so the sign must count in the range
    // check. 18446744073709551616 is 2 to the 64th, which would wrap to 0 in a 64-bit accumulator.
    const ParseCase<int64_t> wideCases[] = {
        {L"9223372036854775807", IntBase::Decimal, std::numeric_limits<int64_t>::max()},
        {L"-9223372036854775808", IntBase::Decimal, std::numeric_limits<int64_t>::min()},
        {L"9223372036854775808", IntBase::Decimal, kNone},
        {L"-9223372036854775809", IntBase::Decimal, kNone},
        {L"18446744073709551616", IntBase::Decimal, kNone},
        {L" -5000000000 ", IntBase::Decimal, int64_t{-5000000000}},
        {L"-0x8000000000000000", IntBase::Auto, std::numeric_limits<int64_t>::min()},
    };
    for (const auto& c : wideCases) {
        EXPECT_EQ(ParseInt64(c.text, c.base), c.want) << testing::PrintToString(c.text);
    }
}

struct DoubleCase {
    std::wstring text;
    std::optional<double> want;
};

// Too small and too large are treated differently: 1e-400 underflows to 0.0, but 1e400 gives
// nothing. The digits and the exponent count together, so 0.001e400 is 1e397 and still too large.
// An exponent too long for an integer type must still end up on the side its sign says.
TEST(NumbersParseDouble, CLocaleSyntaxOnTheWholeText) {
    const DoubleCase cases[] = {
        {L"0", 0.0},
        {L"12.5", 12.5},
        {L" -12.5 ", -12.5},
        {L"+.5", 0.5},
        {L"5.", 5.0},
        {L"1e3", 1000.0},
        {L"1E+3", 1000.0},
        {L"2.5e-3", 0.0025},
        {L"007.25", 7.25},
        {L"0.1", 0.1},
        {L"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {L"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        {L"1e-400", 0.0},
        {L"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         L"0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         L"0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         L"0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         L"00000000000000000000000000000000000000000000000000000000000000000000000000000001",
         0.0},
        {L"1e-99999999999999999999999", 0.0},
        {L"1000e-1000", 0.0},
        {L"1.7976931348623159e308", kNone},
        {L"1e400", kNone},
        {L"0.001e400", kNone},
        {L"1e99999999999999999999999", kNone},
        {L"", kNone},
        {L" ", kNone},
        {L".", kNone},
        {L"-", kNone},
        {L"e5", kNone},
        {L"1e", kNone},
        {L"1e+", kNone},
        {L"1,5", kNone},
        {L"1.5.2", kNone},
        {L"12.5 kV", kNone},
        {L"inf", kNone},
        {L"-infinity", kNone},
        {L"nan", kNone},
        {L"0x1p3", kNone},
        {L"0x10", kNone},
    };
    // The comparison is exact, with no tolerance, so a result one rounding step off fails.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDouble(c.text), c.want) << testing::PrintToString(c.text);
    }
    // Since -0.0 == 0.0, a table row could not tell the two apart; only the sign bit shows that
    // the minus was kept.
    const std::optional<double> negativeZero = ParseDouble(L"-0.0");
    ASSERT_TRUE(negativeZero);
    EXPECT_TRUE(std::signbit(*negativeZero));
}

// Compares one scan with its row. A row without a value expects failure, and its length is then
// not looked at. The ASSERT leaves only this helper, so the caller's loop goes on with the next
// row.
template <class T>
void ExpectScan(const std::wstring& text, const std::optional<ScanResult<T>>& scan,
                std::optional<T> value, size_t length) {
    ASSERT_EQ(scan.has_value(), value.has_value()) << testing::PrintToString(text);
    if (scan) {
        EXPECT_EQ(scan->value, *value) << testing::PrintToString(text);
        EXPECT_EQ(scan->length, length) << testing::PrintToString(text);
    }
}

// The length includes skipped leading white space: "  -3e2V" is two blanks plus four characters,
// so 6. An exponent without digits is given back, which leaves length 1 for "1e+V". A number out
// of range, as in "1e999 kV", fails as a whole and is not cut to a shorter one.
TEST(NumbersScan, DoubleTakesTheLongestNumberAtTheStart) {
    const struct {
        std::wstring text;
        std::optional<double> value;
        size_t length;
    } cases[] = {
        {L"12.5 kV", 12.5, 4}, {L"  -3e2V", -300.0, 6}, {L"1e+V", 1.0, 1},  {L"1eV", 1.0, 1},
        {L"5.x", 5.0, 2},      {L"0x1p3", 0.0, 1},      {L"1.5.2", 1.5, 3}, {L"1,5", 1.0, 1},
        {L"inf", kNone, 0},    {L"kV", kNone, 0},       {L"", kNone, 0},    {L"1e999 kV", kNone, 0},
    };
    for (const auto& c : cases) {
        ExpectScan(c.text, ScanDouble(c.text), c.value, c.length);
    }
}

// A 0x with no hexadecimal digit behind it is just the number 0 of length 1, where parsing the
// same text fails because the x is left over. Under Auto, "0789" is octal and stops before the 8,
// which gives 7 with length 2.
TEST(NumbersScan, Int32FollowsTheBaseRulesOfC) {
    const struct {
        std::wstring text;
        IntBase base;
        std::optional<int32_t> value;
        size_t length;
    } cases[] = {
        {L"42 A", IntBase::Decimal, 42, 2}, {L"\t-7%", IntBase::Decimal, -7, 3},
        {L"12.5", IntBase::Decimal, 12, 2}, {L"0x1Fz", IntBase::Auto, 31, 4},
        {L"0x", IntBase::Auto, 0, 1},       {L"0xg", IntBase::Auto, 0, 1},
        {L"0789", IntBase::Auto, 7, 2},     {L"0xg", IntBase::Hex, 0, 1},
        {L"ff ", IntBase::Hex, 255, 2},     {L"2147483648 V", IntBase::Decimal, kNone, 0},
        {L"V", IntBase::Decimal, kNone, 0}, {L"+", IntBase::Decimal, kNone, 0},
    };
    for (const auto& c : cases) {
        ExpectScan(c.text, ScanInt32(c.text, c.base), c.value, c.length);
    }
}

}  // namespace
}  // namespace plat
