/*
 * Checks conversion between wide text, with one wchar_t per code point, and UTF-8, UTF-16 and
 * three single-byte code pages. Tables pin exact results for chosen input, and round trips over
 * all scalar values or byte values cover the rest. Malformed input decodes to the replacement
 * character, while a character that a single-byte codec lacks encodes as a question mark. The last
 * test runs each codec through the common Encode and Decode calls.
 */
#include "platform/base/TextCodec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace plat {
namespace {

constexpr wchar_t R = kReplacementChar;

// Every Unicode scalar value once, in order.
std::wstring AllScalarValues() {
    // Needs a wchar_t of 32 bits: with 16 bits the loop condition would always hold. Leaving out
    // the surrogates gives 0x110000 - 0x800 = 1,112,064 characters.
    std::wstring text;
    for (wchar_t c = 0; c <= 0x10FFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF) {
            text += c;
        }
    }
    return text;
}

// Shared by the UTF-8 and UTF-16LE tables. A braced list such as {R, R} is taken as a list of
// characters, not as a count and a character, so it means two replacements.
struct DecodeCase {
    std::string bytes;
    std::wstring text;
};

TEST(TextCodecUtf8, DecodesValidAndReplacesEachMaximalInvalidSubpart) {
    // How many replacements are expected depends on how far a sequence was valid. E2 82 is a good
    // start that was cut short, so it gives one. In ED A0 80 the second byte is already refused
    // after ED, so each of the three bytes gives its own. Some literals are split in two because a
    // hex escape would otherwise swallow a following letter such as A or b.
    const DecodeCase cases[] = {
        {"", L""},
        {"Voltage 12.5 kV, phase A", L"Voltage 12.5 kV, phase A"},
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", L"ä€\U0001F600"},
        {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         L"\x7F\x80\x7FF\x800\xFFFF\U00010000\U0010FFFF"},
        // Non-ASCII right after and inside an eight-byte block of the ASCII path.
        {"1234567\xC3\xA4"
         "12345678\xC3\xA4z",
         L"1234567ä12345678äz"},
        // Overlong forms: C0/C1 are never leads, E0/F0 refuse a too-small second byte.
        {"\xC0\xAF", {R, R}},
        {"\xC1\xBF", {R, R}},
        {"\xE0\x80\xAF", {R, R, R}},
        {"\xF0\x8F\xBF\xBF", {R, R, R, R}},
        // Surrogates and values above U+10FFFF.
        {"\xED\xA0\x80", {R, R, R}},
        {"\xED\xBF\xBF", {R, R, R}},
        {"\xF4\x90\x80\x80", {R, R, R, R}},
        {"\xF5\x80\x80\x80", {R, R, R, R}},
        {"\xFF", {R}},
        // Truncated sequences give one replacement, and the byte that broke them is kept.
        {"\xE2\x82", {R}},
        {"\xE2\x82"
         "A",
         {R, L'A'}},
        {"\xF0\x9F\x98", {R}},
        {"\xF0\x9F\x98\xC3\xA4", {R, L'ä'}},
        // Stray continuation bytes, one replacement each.
        {"a\x80\xBF"
         "b",
         {L'a', R, R, L'b'}},
        // The example of the Unicode standard for maximal subparts.
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         {L'a', R, R, R, L'b', R, L'c', R, R, L'd'}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.text) << testing::PrintToString(c.bytes);
    }
}

TEST(TextCodecUtf8, EncodesAndReplacesNonScalarValues) {
    EXPECT_EQ(EncodeUtf8(L"Ω µ €\U0001F600"), "\xCE\xA9 \xC2\xB5 \xE2\x82\xAC\xF0\x9F\x98\x80");
    const std::string replacement = "\xEF\xBF\xBD";
    // The value -1 guards against a signed comparison, where it would pass as less than 0x80 and
    // be taken for ASCII. The letters on both sides show that one bad value costs one replacement
    // and leaves its neighbours alone.
    for (const wchar_t bad : {wchar_t{0xD800}, wchar_t{0xDFFF}, wchar_t{0x110000}, wchar_t{-1}}) {
        EXPECT_EQ(EncodeUtf8(std::wstring{L'a', bad, L'b'}), "a" + replacement + "b")
            << static_cast<int>(bad);
    }
}

TEST(TextCodecUtf8, EveryScalarValueRoundTrips) {
    const std::wstring all = AllScalarValues();
    EXPECT_EQ(DecodeUtf8(EncodeUtf8(all)), all);
}

TEST(TextCodecUtf16, SurrogatePairsAndLoneSurrogates) {
    // For U+1F600, subtracting 0x10000 leaves 0xF600. Its upper ten bits, 0x3D, give D83D and its
    // lower ten, 0x200, give DE00.
    EXPECT_EQ(EncodeUtf16(L"A\U0001F600\U0010FFFF"), u"A\xD83D\xDE00\xDBFF\xDFFF");
    EXPECT_EQ(EncodeUtf16(std::wstring{L'a', wchar_t{0xDC00}, wchar_t{0x110000}}),
              u"a\xFFFD\xFFFD");

    // In the last row the first high surrogate is replaced alone, and the second must still pair
    // with the low one after it.
    const std::pair<std::u16string, std::wstring> cases[] = {
        {u"\xD83D\xDE00", L"\U0001F600"}, {u"\xD83D", {R}},
        {u"\xDE00x", {R, L'x'}},          {u"\xD83Dx", {R, L'x'}},
        {u"\xDE00\xD83D", {R, R}},        {u"\xD83D\xD83D\xDE00", {R, L'\U0001F600'}},
    };
    for (const auto& [units, text] : cases) {
        EXPECT_EQ(DecodeUtf16(units), text);
    }

    const std::wstring all = AllScalarValues();
    EXPECT_EQ(DecodeUtf16(EncodeUtf16(all)), all);
}

TEST(TextCodecUtf16, LittleEndianBytesAndBom) {
    // The length is given because the bytes contain zeros, at which a plain literal would end.
    EXPECT_EQ(EncodeUtf16Le(L"A\U0001F600", Bom::Without), std::string("A\0\x3D\xD8\x00\xDE", 6));
    const std::string withBom = EncodeUtf16Le(L"Ω", Bom::With);
    EXPECT_EQ(withBom, "\xFF\xFE\xA9\x03");
    EXPECT_TRUE(HasUtf16LeBom(withBom));
    EXPECT_EQ(DecodeUtf16Le(withBom), L"Ω");

    EXPECT_FALSE(HasUtf16LeBom(""));
    EXPECT_FALSE(HasUtf16LeBom("\xFF"));
    EXPECT_FALSE(HasUtf16LeBom("\xFE\xFF"));

    // An odd byte at the end gives one replacement, as in "a\0b", where the first two bytes are
    // the letter a and the third has no partner.
    const DecodeCase cases[] = {
        {"", L""},
        {"\xFF\xFE", L""},
        // Only the first mark is the byte order mark; a second one is text.
        {"\xFF\xFE\xFF\xFE", L"\xFEFF"},
        {std::string("a\0b", 3), {L'a', R}},
        {"\xFF\xFE\x41", {R}},
        {"\x3D\xD8", {R}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeUtf16Le(c.bytes), c.text) << testing::PrintToString(c.bytes);
    }

    // The text holds U+FEFF in its middle, which must survive although the mark in front is
    // removed.
    const std::wstring all = AllScalarValues();
    EXPECT_EQ(DecodeUtf16Le(EncodeUtf16Le(all, Bom::With)), all);
}

// Built with a count so that byte 0 also gives a string of length one.
std::string Byte(int b) {
    return std::string(1, static_cast<char>(b));
}

TEST(TextCodecSingleByte, Latin1IsTheFirst256CodePoints) {
    for (int b = 0; b < 256; ++b) {
        const std::wstring text = Decode(Codec::Latin1, Byte(b));
        ASSERT_EQ(text, std::wstring(1, static_cast<wchar_t>(b)));
        EXPECT_EQ(Encode(Codec::Latin1, text), Byte(b));
    }
    // One question mark stands for one code point, so the emoji gives one, not two. U+0100 is the
    // first value past the range.
    EXPECT_EQ(Encode(Codec::Latin1, L"\x100€Ω\U0001F600"), "????");
}

TEST(TextCodecSingleByte, Windows1252) {
    const std::set<int> undefined = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (int b = 0; b < 256; ++b) {
        const std::wstring text = Decode(Codec::Windows1252, Byte(b));
        if (undefined.count(b) != 0) {
            EXPECT_EQ(text, std::wstring{R}) << b;
            continue;
        }
        EXPECT_EQ(Encode(Codec::Windows1252, text), Byte(b)) << b;
        // Outside 0x80 to 0x9F the code page agrees with Latin-1.
        if (b < 0x80 || b >= 0xA0) {
            EXPECT_EQ(text, std::wstring(1, static_cast<wchar_t>(b))) << b;
        }
    }
    EXPECT_EQ(Decode(Codec::Windows1252, "\x80\x8A\x93\x99\x9F"), L"€Š“™Ÿ");
    // The C1 controls have no byte here, nor has the replacement character the undefined bytes
    // decode to.
    EXPECT_EQ(Encode(Codec::Windows1252, L"\x81\x9D\xFFFDΩ"), "????");
}

TEST(TextCodecSingleByte, Cp437) {
    std::set<wchar_t> upperHalf;
    for (int b = 0x80; b < 0x100; ++b) {
        const std::wstring text = Decode(Codec::Cp437, Byte(b));
        ASSERT_EQ(text.size(), 1u);
        EXPECT_NE(text[0], R) << b;
        EXPECT_GE(text[0], 0xA0) << b;
        upperHalf.insert(text[0]);
        EXPECT_EQ(Encode(Codec::Cp437, text), Byte(b)) << b;
    }
    // 128 different characters mean that no two bytes of the upper half share one.
    EXPECT_EQ(upperHalf.size(), 128u);

    // The printer stream uses the low bytes as control codes.
    for (int b : {0x00, 0x0A, 0x0D, 0x1B, 0x1F, 0x7F}) {
        EXPECT_EQ(Decode(Codec::Cp437, Byte(b)), std::wstring(1, static_cast<wchar_t>(b)));
    }

    // Round trips would also pass with two table entries swapped, so these fixed pairs tie bytes
    // to their characters.
    const std::pair<int, wchar_t> landmarks[] = {
        {0x80, L'Ç'}, {0x84, L'ä'}, {0x9E, L'₧'}, {0x9F, L'ƒ'}, {0xA9, L'⌐'},
        {0xB0, L'░'}, {0xB3, L'│'}, {0xC5, L'┼'}, {0xCD, L'═'}, {0xDB, L'█'},
        {0xDF, L'▀'}, {0xE0, L'α'}, {0xE1, L'ß'}, {0xE6, L'µ'}, {0xEA, L'Ω'},
        {0xF1, L'±'}, {0xF8, L'°'}, {0xFA, L'·'}, {0xFD, L'²'}, {0xFF, L'\xA0'},
    };
    for (const auto& [b, c] : landmarks) {
        EXPECT_EQ(Decode(Codec::Cp437, Byte(b)), std::wstring(1, c)) << b;
    }

    // The ohm sign U+2126 and the Greek mu U+03BC share the bytes of Ω and the micro sign. This
    // works in one direction, since 0xEA and 0xE6 decode to the characters in the table above.
    EXPECT_EQ(Encode(Codec::Cp437, L"10 \x2126, 5 \x03BCs"), "10 \xEA, 5 \xE6s");
    // No bytes for these: the IBM graphics of 0x01-0x1F, the euro, other Greek letters.
    EXPECT_EQ(Encode(Codec::Cp437, L"☺€λ\U0001F600"), "????");
}

// The text keeps to characters that all five codecs have, including ü, ° and ±; one missing from a
// code page would come back as a question mark.
TEST(TextCodecDispatch, EveryCodecRoundTripsTextItCanHold) {
    const std::wstring text = L"Prüfung 1: 12.5 °C ± 0.5";
    for (Codec codec :
         {Codec::Utf8, Codec::Utf16Le, Codec::Latin1, Codec::Windows1252, Codec::Cp437}) {
        EXPECT_EQ(Decode(codec, Encode(codec, text)), text) << static_cast<int>(codec);
    }
    // Encoding through the common call writes no byte order mark.
    EXPECT_EQ(Encode(Codec::Utf16Le, L"x"), std::string("x\0", 2));
}

}  // namespace
}  // namespace plat
