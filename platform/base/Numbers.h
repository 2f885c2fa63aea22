#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace plat {

// Numbers read from texts, files and the remote control, with the rules of the C locale whatever
// the process locale is ('.' is the decimal point). Blanks are the C white-space characters
// (space, \t, \n, \v, \f, \r). A value out of the type's range is refused, never wrapped or
// clamped: the caller range-checks what it got and must not get something else.

enum class IntBase {
    Auto,  // like %i: "0x" or "0X" and hex digits, a leading 0 and octal digits, else decimal
    Decimal,
    Hex,  // an optional "0x" or "0X" prefix, like strtol with base 16
};

// The whole text must be the number: leading and trailing blanks are allowed, and an optional
// sign ("-0" and "+5" are fine for ParseUInt32, "-1" is out of range).
[[nodiscard]] std::optional<int32_t> ParseInt32(std::wstring_view text,
                                                IntBase base = IntBase::Decimal);
[[nodiscard]] std::optional<uint32_t> ParseUInt32(std::wstring_view text,
                                                  IntBase base = IntBase::Decimal);
[[nodiscard]] std::optional<int64_t> ParseInt64(std::wstring_view text,
                                                IntBase base = IntBase::Decimal);

// Like strtod in the C locale: optional sign, digits with an optional '.', optional exponent.
// "inf", "nan" and hexadecimal floats are refused, as is a value too large for a double; one too
// small becomes 0 or a denormal.
[[nodiscard]] std::optional<double> ParseDouble(std::wstring_view text);

// A number at the start of a text such as "12.5 kV": the longest valid number after leading
// blanks, and how many characters it took, blanks included. An incomplete tail is left to the
// caller as C does it: "1e+V" is 1 of length 1, "0x" with IntBase::Auto is 0 of length 1.
template <class T>
struct ScanResult {
    T value;
    size_t length;
};

[[nodiscard]] std::optional<ScanResult<double>> ScanDouble(std::wstring_view text);
[[nodiscard]] std::optional<ScanResult<int32_t>> ScanInt32(std::wstring_view text,
                                                           IntBase base = IntBase::Decimal);

}  // namespace plat
