#pragma once

#include <fmt/printf.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/TextCodec.h"

namespace plat {

// printf-style formatting of the program's texts, most of which come from language files.
//
// A conversion is '%', flags from "-+ #0", a width (digits or '*'), a precision ('.' and digits
// or '*'), a length modifier (hh h l ll L j z t I32 I64) and one of "diouxXeEfFgGaAcsp"; "%%"
// prints '%'. Length modifiers are accepted and ignored: the C++ type of the argument decides how
// it is read, so "%lu" of an int prints its 32-bit unsigned value as it did on the original
// 32-bit platform, and "%hd" does not truncate. %s takes strings of either width (a string of the
// other width is converted through UTF-8). Output is locale independent ('.' always).
//
// A format the text cannot be formatted with - a malformed or unknown conversion ("%y", "%n",
// positional "%1$d", a dangling '%'), too few arguments, an argument of the wrong kind ("%d" of a
// string, "%f" of an int), or a width or precision above 4095 - never throws. The result is
// then the format text as written followed by " [?]", e.g. "Voltage: %5.2f V [?]": a tester sees
// at once which text and which conversion went wrong, and it cannot pass for a value.
template <class... Args>
[[nodiscard]] std::wstring Sprintf(std::wstring_view format, const Args&... args);
template <class... Args>
[[nodiscard]] std::string Sprintf(std::string_view format, const Args&... args);

// True when both texts have the same sequence of conversions: the same conversion characters,
// length modifiers and number of '*' arguments; flags, widths, precisions and literal text may
// differ. A text with a malformed conversion gives false. A translated text whose conversions
// differ from the built-in one's would read the arguments wrongly, so it is refused.
[[nodiscard]] bool SameConversions(std::wstring_view a, std::wstring_view b);

namespace detail {

// The one place that checks the format and catches what fmt throws, so that each call site
// instantiates no more than the argument packing.
std::wstring VSprintf(std::wstring_view format, fmt::wprintf_args args);
std::string VSprintf(std::string_view format, fmt::printf_args args);

// Passes an argument through, or converts a string of the other character width.
template <class Char, class T>
decltype(auto) PrintfArg(const T& arg) {
    using Other = std::conditional_t<std::is_same_v<Char, wchar_t>, char, wchar_t>;
    if constexpr (std::is_convertible_v<const T&, std::basic_string_view<Other>>) {
        if constexpr (std::is_pointer_v<T>) {
            if (arg == nullptr) {
                return std::basic_string<Char>();
            }
        }
        if constexpr (std::is_same_v<Char, wchar_t>) {
            return DecodeUtf8(arg);
        } else {
            return EncodeUtf8(arg);
        }
    } else {
        return (arg);
    }
}

}  // namespace detail

template <class... Args>
std::wstring Sprintf(std::wstring_view format, const Args&... args) {
    return detail::VSprintf(format, fmt::make_wprintf_args(detail::PrintfArg<wchar_t>(args)...));
}

template <class... Args>
std::string Sprintf(std::string_view format, const Args&... args) {
    return detail::VSprintf(format, fmt::make_printf_args(detail::PrintfArg<char>(args)...));
}

}  // namespace plat
