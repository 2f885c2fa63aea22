/*
 * Converts text between wide strings holding one Unicode code point per element and byte or 16-bit
 * encodings. Decode and Encode pick a codec at run time: UTF-8 and UTF-16LE go to their own
 * functions, the rest to a table that Charset builds once and hands out. The two UTF-16 forms
 * share one pair of templates, which see 16-bit units and not where they are stored. The Unicode
 * encoders pass characters through ScalarOrReplacement first, so the bit arithmetic after it sees
 * valid values only. Apart from those tables there is no shared state, and bad input gives a
 * replacement instead of an error.
 */
#include "platform/base/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace plat {

namespace {

constexpr uint32_t kMaxCodePoint = 0x10FFFF;

constexpr bool IsSurrogate(uint32_t u) {
    return u >= 0xD800 && u <= 0xDFFF;
}
constexpr bool IsHighSurrogate(uint32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
constexpr bool IsLowSurrogate(uint32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// wchar_t is signed, so a negative element becomes a huge value here and is refused with the rest.
constexpr uint32_t ScalarOrReplacement(wchar_t c) {
    const auto u = static_cast<uint32_t>(c);
    return u <= kMaxCodePoint && !IsSurrogate(u) ? u : uint32_t{kReplacementChar};
}

// Most of our text is ASCII; eight bytes at a time keeps decoding close to a plain copy.
bool IsAsciiBlock(const unsigned char* p) {
    // The copy lets p have any alignment. The mask tests the top bit of eight bytes at once, so
    // the machine's byte order makes no difference.
    uint64_t block = 0;
    std::memcpy(&block, p, sizeof block);
    return (block & 0x8080808080808080ULL) == 0;
}

// Must split the ranges exactly as PutUtf8 does: EncodeUtf8 sizes its buffer from this and then
// writes without a bounds check.
size_t Utf8Length(uint32_t u) {
    if (u < 0x80) {
        return 1;
    }
    if (u < 0x800) {
        return 2;
    }
    return u < 0x10000 ? 3 : 4;
}

// Writes one to four bytes and returns the position after them. The caller provides the room and
// passes a valid scalar value. U+20AC takes the three-byte branch: E2 from the top 4 bits, 82 from
// the middle 6, AC from the low 6.
char* PutUtf8(char* out, uint32_t u) {
    auto put = [&out](uint32_t byte) { *out++ = static_cast<char>(byte); };
    if (u < 0x80) {
        put(u);
    } else if (u < 0x800) {
        put(0xC0 | (u >> 6));
        put(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        put(0xE0 | (u >> 12));
        put(0x80 | ((u >> 6) & 0x3F));
        put(0x80 | (u & 0x3F));
    } else {
        put(0xF0 | (u >> 18));
        put(0x80 | ((u >> 12) & 0x3F));
        put(0x80 | ((u >> 6) & 0x3F));
        put(0x80 | (u & 0x3F));
    }
    return out;
}

// unitAt(i) returns unit i as a number, whatever the storage. A unit gives at most one character
// and a pair gives one for two, so count elements are enough and the surplus is cut at the end.
template <class UnitAt>
std::wstring DecodeUtf16Units(size_t count, UnitAt unitAt) {
    std::wstring out(count, L'\0');
    wchar_t* o = out.data();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t unit = unitAt(i);
        if (!IsSurrogate(unit)) {
            *o++ = static_cast<wchar_t>(unit);
            continue;
        }
        // The bound keeps a high surrogate at the very end from reading past the input. If no low
        // surrogate follows, only this unit is consumed and the next one is looked at again by
        // itself.
        if (IsHighSurrogate(unit) && i + 1 < count) {
            const uint32_t next = unitAt(i + 1);
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (IsLowSurrogate(next)) {
                *o++ = static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        *o++ = kReplacementChar;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

// Calls putUnit once or twice per character, in output order. Surrogate values in the text have
// become U+FFFD before the split, so surrogates in the output come only in pairs.
template <class PutUnit>
void EncodeUtf16Units(std::wstring_view text, PutUnit putUnit) {
    for (const wchar_t c : text) {
        const uint32_t u = ScalarOrReplacement(c);
        if (u < 0x10000) {
            putUnit(static_cast<char16_t>(u));
        } else {
            // Less 0x10000, the value has 20 bits: the upper ten go into the high surrogate, the
            // lower ten into the low one. U+1F600 leaves 0xF600, which gives D83D and DE00.
            putUnit(static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10)));
            putUnit(static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF)));
        }
    }
}

// A character set of one byte per character whose lower half is ASCII.
struct SingleByteCharset {
    std::array<wchar_t, 256> toUnicode{};
    // Sorted by code point; only characters above 0x7F, ASCII needs no lookup.
    std::vector<std::pair<wchar_t, unsigned char>> fromUnicode;
};

// One more character that encodes to a byte which already decodes to another one.
struct ExtraEncoding {
    wchar_t codePoint;
    unsigned char byte;
};

// highHalf is called only with 0x80 to 0xFF and returns U+FFFD for a byte without a character.
template <class HighHalf>
SingleByteCharset MakeCharset(HighHalf highHalf, std::initializer_list<ExtraEncoding> extras = {}) {
    SingleByteCharset charset;
    for (int byte = 0; byte < 0x80; ++byte) {
        charset.toUnicode[byte] = static_cast<wchar_t>(byte);
    }
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const wchar_t c = highHalf(byte);
        charset.toUnicode[byte] = c;
        // An undefined byte stays out of the reverse table; otherwise U+FFFD in a text would be
        // encoded as that byte instead of '?'.
        if (c != kReplacementChar) {
            charset.fromUnicode.emplace_back(c, static_cast<unsigned char>(byte));
        }
    }
    // Extras enter the reverse table alone, so decoding stays unambiguous: in Cp437 both U+03A9
    // and U+2126 encode to 0xEA, but 0xEA decodes to U+03A9.
    for (const ExtraEncoding& extra : extras) {
        charset.fromUnicode.emplace_back(extra.codePoint, extra.byte);
    }
    // EncodeSingleByte searches this table by bisection, so it must be sorted after the last
    // insertion.
    std::sort(charset.fromUnicode.begin(), charset.fromUnicode.end());
    return charset;
}

// Bytes 0x80-0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> kWindows1252C1 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  // 88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,  // 98
};

// Bytes 0x80-0xFF of the IBM PC character set.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The first call builds the three tables, whichever codec it asks for; initialization of local
// statics is thread-safe, and the references stay good until the program exits.
const SingleByteCharset& Charset(Codec codec) {
    static const SingleByteCharset latin1 =
        MakeCharset([](int byte) { return static_cast<wchar_t>(byte); });
    static const SingleByteCharset windows1252 = MakeCharset([](int byte) {
        // The table has 32 entries, so only bytes below 0xA0 may index it: 0x80 becomes U+20AC,
        // while 0xE9 stays U+00E9.
        return static_cast<wchar_t>(byte < 0xA0 ? kWindows1252C1[byte - 0x80] : byte);
    });
    static const SingleByteCharset cp437 =
        MakeCharset([](int byte) { return static_cast<wchar_t>(kCp437High[byte - 0x80]); },
                    {{0x2126, 0xEA}, {0x03BC, 0xE6}});
    switch (codec) {
        case Codec::Windows1252:
            return windows1252;
        case Codec::Cp437:
            return cp437;
        // Decode and Encode take the two Unicode codecs out before they call this, which leaves
        // Latin1 here.
        default:
            return latin1;
    }
}

std::wstring DecodeSingleByte(const SingleByteCharset& charset, std::string_view bytes) {
    std::wstring out(bytes.size(), L'\0');
    // Where char is signed, a byte such as 0xE9 is negative; without the cast it would index
    // outside the table.
    std::transform(bytes.begin(), bytes.end(), out.begin(),
                   [&charset](char b) { return charset.toUnicode[static_cast<unsigned char>(b)]; });
    return out;
}

// One byte goes out per element, so the result is as long as the text, with '?' standing in for
// what the charset lacks.
std::string EncodeSingleByte(const SingleByteCharset& charset, std::wstring_view text) {
    std::string out(text.size(), '\0');
    std::transform(text.begin(), text.end(), out.begin(), [&charset](wchar_t c) {
        // wchar_t can be negative; without the first test such an element would pass for ASCII. It
        // goes to the lookup instead, matches nothing and becomes '?'.
        if (c >= 0 && c < 0x80) {
            return static_cast<char>(c);
        }
        const auto& table = charset.fromUnicode;
        const auto it =
            std::lower_bound(table.begin(), table.end(), c,
                             [](const auto& entry, wchar_t key) { return entry.first < key; });
        // lower_bound stops at the first entry not below c, which may be a different character or
        // the end, hence both tests.
        return it != table.end() && it->first == c ? static_cast<char>(it->second) : '?';
    });
    return out;
}

}  // namespace

std::wstring DecodeUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    // Every byte yields at most one character.
    std::wstring out(n, L'\0');
    wchar_t* o = out.data();
    size_t i = 0;
    while (i < n) {
        // The fast path needs eight whole bytes left. A block with any non-ASCII byte falls
        // through to the code below, which takes one character and then tries a block again from
        // there.
        if (i + 8 <= n && IsAsciiBlock(p + i)) {
            o = std::copy(p + i, p + i + 8, o);
            i += 8;
            continue;
        }
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            *o++ = lead;
            ++i;
            continue;
        }
        // The first continuation byte has a narrower range after some leads: that is what
        // rules out overlong forms, surrogates and values above U+10FFFF.
        int trailing = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        uint32_t u = 0;
        // A lead that fits no branch (80 to C1, F5 to FF) keeps trailing at 0 and so becomes one
        // replacement for that single byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            trailing = 1;
            u = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trailing = 2;
            u = lead & 0x0F;
            // E0 followed by less than A0 would encode a value below U+0800, which has a shorter
            // form; ED followed by more than 9F would encode a surrogate.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trailing = 3;
            u = lead & 0x07;
            // F0 90 starts at U+10000, the first value that needs four bytes, and F4 8F ends at
            // U+10FFFF.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        // Starting past the lead guarantees progress even when nothing follows it. For E2 82 41
        // the loop stops at 41: E2 82 gives one U+FFFD, and 41 is then read as 'A'.
        size_t next = i + 1;
        bool complete = trailing > 0;
        for (int k = 0; k < trailing; ++k, ++next) {
            if (next >= n || p[next] < low || p[next] > high) {
                complete = false;
                break;
            }
            // E2 82 AC starts with u = 2, becomes 0x82 and then 0x20AC.
            u = (u << 6) | (p[next] & 0x3F);
            // The narrowed range holds for the first continuation byte only; later ones may be
            // anything from 80 to BF.
            low = 0x80;
            high = 0xBF;
        }
        // A failed sequence yields one replacement for the bytes taken so far; the byte that
        // broke it starts afresh.
        *o++ = complete ? static_cast<wchar_t>(u) : kReplacementChar;
        i = next;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

// Measures first, then writes into a string of exactly that length. Both passes must apply the
// same replacement, or the length would not match what is written.
std::string EncodeUtf8(std::wstring_view text) {
    size_t length = 0;
    for (const wchar_t c : text) {
        length += Utf8Length(ScalarOrReplacement(c));
    }
    std::string out(length, '\0');
    char* o = out.data();
    for (const wchar_t c : text) {
        o = PutUtf8(o, ScalarOrReplacement(c));
    }
    return out;
}

std::u16string EncodeUtf16(std::wstring_view text) {
    std::u16string out;
    // Enough while no character is above U+FFFF; surrogate pairs make the string grow past it.
    out.reserve(text.size());
    EncodeUtf16Units(text, [&out](char16_t unit) { out.push_back(unit); });
    return out;
}

std::wstring DecodeUtf16(std::u16string_view units) {
    return DecodeUtf16Units(units.size(), [units](size_t i) { return uint32_t{units[i]}; });
}

std::string EncodeUtf16Le(std::wstring_view text, Bom bom) {
    std::string out;
    out.reserve(2 * text.size() + 2);
    auto putUnit = [&out](char16_t unit) {
        // Low byte first by arithmetic, so the result is little-endian on any machine. The mark
        // below takes the same way and comes out as FF FE.
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    };
    if (bom == Bom::With) {
        putUnit(0xFEFF);
    }
    EncodeUtf16Units(text, putUnit);
    return out;
}

std::wstring DecodeUtf16Le(std::string_view bytes) {
    // Only the view is shortened, and only once: a second mark is decoded as the character U+FEFF.
    if (HasUtf16LeBom(bytes)) {
        bytes.remove_prefix(2);
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // The division leaves an odd last byte out, so p[2 * i + 1] stays inside the input; that byte
    // gets its replacement below. Units are put together from bytes, so the input needs no
    // alignment.
    std::wstring out = DecodeUtf16Units(bytes.size() / 2, [p](size_t i) {
        return uint32_t{p[2 * i]} | uint32_t{p[2 * i + 1]} << 8;
    });
    if (bytes.size() % 2 != 0) {
        out.push_back(kReplacementChar);
    }
    return out;
}

bool HasUtf16LeBom(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

std::wstring Decode(Codec codec, std::string_view bytes) {
    switch (codec) {
        case Codec::Utf8:
            return DecodeUtf8(bytes);
        case Codec::Utf16Le:
            return DecodeUtf16Le(bytes);
        default:
            return DecodeSingleByte(Charset(codec), bytes);
    }
}

std::string Encode(Codec codec, std::wstring_view text) {
    switch (codec) {
        case Codec::Utf8:
            return EncodeUtf8(text);
        case Codec::Utf16Le:
            // A text that itself begins with U+FEFF still comes out starting with FF FE, and
            // Decode will then drop that character as a mark.
            return EncodeUtf16Le(text, Bom::Without);
        default:
            return EncodeSingleByte(Charset(codec), text);
    }
}

}  // namespace plat
