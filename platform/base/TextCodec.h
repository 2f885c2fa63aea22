#pragma once

#include <string>
#include <string_view>

namespace plat {

// What every decoder puts where the input has no valid character, and what the Unicode encoders
// write for a wchar_t that is not a Unicode scalar value.
inline constexpr wchar_t kReplacementChar = 0xFFFD;

// The byte order mark in front of UTF-16LE language files.
enum class Bom { Without, With };

// The encodings of the files, streams and devices the program talks to. Latin1 and Windows1252
// come from older files, Cp437 is the serial line printer's character set.
enum class Codec { Utf8, Utf16Le, Latin1, Windows1252, Cp437 };

// UTF-8. Invalid input (overlong forms, surrogates, values above U+10FFFF, truncated sequences,
// stray continuation bytes) gives one U+FFFD per maximal invalid subpart, as the Unicode standard
// recommends, so that a damaged byte never swallows the good text after it.
[[nodiscard]] std::wstring DecodeUtf8(std::string_view bytes);
[[nodiscard]] std::string EncodeUtf8(std::wstring_view text);

// UTF-16 in native code units: surrogate pairs for characters above U+FFFF, lone surrogates
// decode to U+FFFD.
[[nodiscard]] std::u16string EncodeUtf16(std::wstring_view text);
[[nodiscard]] std::wstring DecodeUtf16(std::u16string_view units);

// UTF-16LE as bytes. Decoding drops one leading FF FE byte order mark; an odd trailing byte gives
// U+FFFD.
[[nodiscard]] std::string EncodeUtf16Le(std::wstring_view text, Bom bom);
[[nodiscard]] std::wstring DecodeUtf16Le(std::string_view bytes);
[[nodiscard]] bool HasUtf16LeBom(std::string_view bytes);

// Any codec by name, for callers that choose one at run time. Utf16Le is written without a byte
// order mark (use EncodeUtf16Le for one) and read with or without. The single-byte codecs decode
// every byte (the five bytes Windows-1252 leaves undefined give U+FFFD; Cp437 keeps 0x00-0x1F and
// 0x7F as control codes, since the printer stream uses them as such) and encode a character
// without a byte as '?'. Cp437 also takes U+2126 OHM SIGN for its omega and U+03BC GREEK SMALL
// LETTER MU for its micro sign, so that unit texts print whichever of the two they use.
[[nodiscard]] std::wstring Decode(Codec codec, std::string_view bytes);
[[nodiscard]] std::string Encode(Codec codec, std::wstring_view text);

}  // namespace plat
