#include "platform/base/Format.h"

#include <fmt/xchar.h>

#include <exception>
#include <utility>
#include <vector>

namespace plat {

namespace {

// C promises at least 4095 characters per conversion; a larger field in a language file is a
// mistake, not a request for megabytes of padding.
constexpr int kMaxField = 4095;

enum class Length { None, Hh, H, L, Ll, LongDouble, J, Z, T, I32, I64 };

template <class Char>
struct Conversion {
    size_t begin = 0;        // the '%'
    size_t flagsEnd = 0;     // one past the flags
    size_t lengthBegin = 0;  // the length modifier, if any
    size_t end = 0;          // one past the conversion character
    bool signFlag = false;
    int stars = 0;
    Length length = Length::None;
    Char type = 0;
};

// Longer modifiers first, so that "hh" is not read as "h".
constexpr std::pair<std::string_view, Length> kLengthModifiers[] = {
    {"hh", Length::Hh},        {"h", Length::H},     {"ll", Length::Ll}, {"l", Length::L},
    {"L", Length::LongDouble}, {"j", Length::J},     {"z", Length::Z},   {"t", Length::T},
    {"I32", Length::I32},      {"I64", Length::I64},
};

constexpr std::string_view kConversionTypes = "diouxXeEfFgGaAcsp";

template <class Char>
bool IsDigit(Char c) {
    return c >= '0' && c <= '9';
}

// Reads one conversion starting at the '%' at text[pos]; false when it is malformed.
template <class Char>
bool ParseConversion(std::basic_string_view<Char> text, size_t pos, Conversion<Char>& conv) {
    conv = Conversion<Char>{};
    conv.begin = pos++;
    auto at = [&text](size_t i) { return i < text.size() ? text[i] : Char{0}; };
    for (;; ++pos) {
        const Char c = at(pos);
        if (c == '+' || c == ' ') {
            conv.signFlag = true;
        } else if (c != '-' && c != '#' && c != '0') {
            break;
        }
    }
    conv.flagsEnd = pos;
    auto field = [&]() {
        if (at(pos) == '*') {
            ++conv.stars;
            ++pos;
            return true;
        }
        int value = 0;
        for (; IsDigit(at(pos)); ++pos) {
            value = value * 10 + (at(pos) - '0');
            if (value > kMaxField) {
                return false;
            }
        }
        return true;
    };
    if (!field()) {
        return false;
    }
    if (at(pos) == '.') {
        ++pos;
        if (!field()) {
            return false;
        }
    }
    conv.lengthBegin = pos;
    for (const auto& [modifier, length] : kLengthModifiers) {
        size_t matched = 0;
        while (matched < modifier.size() && at(pos + matched) == Char(modifier[matched])) {
            ++matched;
        }
        if (matched == modifier.size()) {
            pos += matched;
            conv.length = length;
            break;
        }
    }
    const Char type = at(pos);
    if (type == 0 || type > 0x7F ||
        kConversionTypes.find(static_cast<char>(type)) == std::string_view::npos) {
        return false;
    }
    conv.type = type;
    conv.end = pos + 1;
    return true;
}

// Calls onConversion for each conversion of the text in order; false when one is malformed.
template <class Char, class OnConversion>
bool ForEachConversion(std::basic_string_view<Char> text, OnConversion onConversion) {
    Conversion<Char> conv;
    for (size_t pos = text.find('%'); pos != text.npos; pos = text.find('%', pos)) {
        if (pos + 1 < text.size() && text[pos + 1] == '%') {
            pos += 2;
            continue;
        }
        if (!ParseConversion(text, pos, conv)) {
            return false;
        }
        onConversion(conv);
        pos = conv.end;
    }
    return true;
}

template <class Char>
bool IsUnsignedConversion(Char type) {
    return type == 'o' || type == 'u' || type == 'x' || type == 'X';
}

// fmt reads a length modifier as a cast of the argument and prints '+' on unsigned numbers,
// where C does neither: the text handed to fmt is the conversion without those.
template <class Char>
bool NeedsRewrite(const Conversion<Char>& conv) {
    return conv.length != Length::None || (conv.signFlag && IsUnsignedConversion(conv.type));
}

template <class Char>
void AppendRewritten(std::basic_string<Char>& out, std::basic_string_view<Char> text,
                     const Conversion<Char>& conv) {
    out += text[conv.begin];
    for (size_t i = conv.begin + 1; i < conv.flagsEnd; ++i) {
        if (!IsUnsignedConversion(conv.type) || (text[i] != '+' && text[i] != ' ')) {
            out += text[i];
        }
    }
    out.append(text.substr(conv.flagsEnd, conv.lengthBegin - conv.flagsEnd));
    out += conv.type;
}

// A '*' takes its width or precision from an argument, which must obey the same limit as
// one written in the text.
struct FieldArgumentCheck {
    template <class T>
    bool operator()(T value) const {
        if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            return static_cast<long long>(value) >= -kMaxField &&
                   static_cast<long long>(value) <= kMaxField;
        } else if constexpr (std::is_integral_v<T>) {
            return static_cast<unsigned long long>(value) <= kMaxField;
        } else {
            // fmt refuses a width or precision that is not an integer by itself.
            return true;
        }
    }
};

template <class Char>
std::basic_string<Char> Fallback(std::basic_string_view<Char> format) {
    constexpr Char kMark[] = {' ', '[', '?', ']'};
    std::basic_string<Char> out(format);
    out.append(kMark, std::size(kMark));
    return out;
}

template <class Char>
std::basic_string<Char> FormatChecked(
    std::basic_string_view<Char> format,
    fmt::basic_format_args<fmt::basic_printf_context_t<Char>> args) {
    std::basic_string<Char> rewritten;
    size_t copiedTo = 0;
    bool rewrote = false;
    int argIndex = 0;
    bool fieldsInRange = true;
    const bool wellFormed = ForEachConversion(format, [&](const Conversion<Char>& conv) {
        for (int star = 0; star < conv.stars; ++star) {
            fieldsInRange =
                fieldsInRange && fmt::visit_format_arg(FieldArgumentCheck{}, args.get(argIndex));
            ++argIndex;
        }
        ++argIndex;
        if (NeedsRewrite(conv)) {
            rewritten.append(format.substr(copiedTo, conv.begin - copiedTo));
            AppendRewritten(rewritten, format, conv);
            copiedTo = conv.end;
            rewrote = true;
        }
    });
    if (!wellFormed || !fieldsInRange) {
        return Fallback(format);
    }
    std::basic_string_view<Char> forFmt = format;
    if (rewrote) {
        rewritten.append(format.substr(copiedTo));
        forFmt = rewritten;
    }
    try {
        return fmt::vsprintf(forFmt, args);
    } catch (const std::exception&) {
        return Fallback(format);
    }
}

struct Signature {
    wchar_t type;
    Length length;
    int stars;
    bool operator==(const Signature&) const = default;
};

bool Signatures(std::wstring_view text, std::vector<Signature>& out) {
    return ForEachConversion(text, [&out](const Conversion<wchar_t>& conv) {
        out.push_back({conv.type, conv.length, conv.stars});
    });
}

}  // namespace

bool SameConversions(std::wstring_view a, std::wstring_view b) {
    std::vector<Signature> first;
    std::vector<Signature> second;
    return Signatures(a, first) && Signatures(b, second) && first == second;
}

namespace detail {

std::wstring VSprintf(std::wstring_view format, fmt::wprintf_args args) {
    return FormatChecked(format, args);
}

std::string VSprintf(std::string_view format, fmt::printf_args args) {
    return FormatChecked(format, args);
}

}  // namespace detail

}  // namespace plat
