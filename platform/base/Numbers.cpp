/*
 * Reads integers and doubles from wide text: a Cursor walks over the characters to find where the
 * number ends, and that stretch alone is narrowed to char and converted by std::from_chars.
 * ScanInteger and ScanDouble return the value with the count of characters consumed; the Parse
 * functions hand that result to ParseWhole, which refuses anything but blanks behind the number.
 * Signs are taken off before conversion and applied afterwards, since from_chars accepts no '+'.
 * Every failure comes back as nullopt.
 */
#include "platform/base/Numbers.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace plat {

namespace {

bool IsBlank(wchar_t c) {
    // The span from \t to \r is codes 9 to 13, so it takes in \n, \v and \f too.
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

size_t SkipBlanks(std::wstring_view text, size_t pos) {
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    return pos;
}

bool IsDigitIn(wchar_t c, int radix) {
    if (c >= L'0' && c <= L'9') {
        // With radix 8 this stops at '8' and '9': "089" under IntBase::Auto scans as 0 with length
        // 1, and ParseWhole then refuses it.
        return c - L'0' < radix;
    }
    // Setting bit 0x20 turns 'A' to 'F' (0x41 to 0x46) into 'a' to 'f' and leaves the small
    // letters as they are.
    const wchar_t lower = c | 0x20;
    return radix == 16 && lower >= L'a' && lower <= L'f';
}

// Callers hand over characters they have already checked to be ASCII digits, signs, '.' or 'e'.
std::string Narrow(std::wstring_view ascii) {
    std::string out(ascii.size(), '\0');
    std::transform(ascii.begin(), ascii.end(), out.begin(),
                   [](wchar_t c) { return static_cast<char>(c); });
    return out;
}

class Cursor {
public:
    explicit Cursor(std::wstring_view text) : m_text(text) {}

    // Gives NUL past the end, which is no digit, sign or letter, so callers can look ahead without
    // checking the length.
    wchar_t Peek(size_t ahead = 0) const {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : L'\0';
    }
    size_t Pos() const { return m_pos; }
    // Does not check the end; callers step only over characters that Peek has shown them.
    void Advance(size_t count = 1) { m_pos += count; }
    void SkipBlanks() { m_pos = plat::SkipBlanks(m_text, m_pos); }
    // True for a leading '-'.
    bool TakeSign() {
        const wchar_t c = Peek();
        if (c == L'+' || c == L'-') {
            Advance();
        }
        return c == L'-';
    }
    size_t SkipDigits(int radix) {
        const size_t begin = m_pos;
        while (IsDigitIn(Peek(), radix)) {
            Advance();
        }
        return m_pos - begin;
    }
    std::wstring_view Since(size_t begin) const { return m_text.substr(begin, m_pos - begin); }

private:
    std::wstring_view m_text;
    size_t m_pos = 0;
};

template <class T>
std::optional<ScanResult<T>> ScanInteger(std::wstring_view text, IntBase base) {
    Cursor cursor(text);
    cursor.SkipBlanks();
    const bool negative = cursor.TakeSign();
    // As in C, "0x" counts as a prefix only when a hex digit follows; otherwise the number is
    // the "0" alone.
    const bool hexPrefix =
        cursor.Peek() == L'0' && (cursor.Peek(1) | 0x20) == L'x' && IsDigitIn(cursor.Peek(2), 16);
    int radix = 10;
    if (base == IntBase::Hex || (base == IntBase::Auto && hexPrefix)) {
        radix = 16;
        if (hexPrefix) {
            cursor.Advance(2);
        }
    } else if (base == IntBase::Auto && cursor.Peek() == L'0') {
        // The leading 0 is not skipped but counts as an octal digit, so a plain "0" still has a
        // digit to convert.
        radix = 8;
    }
    const size_t digitsBegin = cursor.Pos();
    if (cursor.SkipDigits(radix) == 0) {
        return std::nullopt;
    }
    const std::string digits = Narrow(cursor.Since(digitsBegin));
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, radix);
    // The digits already fit the radix, so what can fail here is a magnitude beyond 64 bits.
    if (error != std::errc{}) {
        return std::nullopt;
    }
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<T>::max());
    // Two's complement reaches one further below zero: int32_t allows 2147483647 upwards and
    // 2147483648 downwards. For unsigned types the limit is 0, which lets "-0" through and refuses
    // "-1".
    constexpr uint64_t kMaxNegative = std::numeric_limits<T>::is_signed ? kMax + 1 : 0;
    if (magnitude > (negative ? kMaxNegative : kMax)) {
        return std::nullopt;
    }
    // Negated as unsigned, because the magnitude 2^63 of the smallest int64_t has no positive
    // signed counterpart.
    const T value = negative ? static_cast<T>(static_cast<int64_t>(uint64_t{0} - magnitude))
                             : static_cast<T>(magnitude);
    return ScanResult<T>{value, cursor.Pos()};
}

template <class T>
std::optional<T> ParseWhole(std::wstring_view text, const std::optional<ScanResult<T>>& scan) {
    if (!scan || SkipBlanks(text, scan->length) != text.size()) {
        return std::nullopt;
    }
    return scan->value;
}

// The decimal exponent of the first significant digit, enough to tell a value that is too large
// for a double from one that is too small: from_chars says only "out of range" for both.
long long LeadingExponent(std::wstring_view integer, std::wstring_view fraction,
                          long long exponent) {
    // For "1234e5" this gives 3 + 5 = 8.
    const size_t first = integer.find_first_not_of(L'0');
    if (first != integer.npos) {
        return static_cast<long long>(integer.size() - first - 1) + exponent;
    }
    // For "0.001" two zeros lead the fraction, giving 0 - 2 - 1 = -3. One of the two parts must
    // hold a nonzero digit.
    return exponent - static_cast<long long>(fraction.find_first_not_of(L'0')) - 1;
}

}  // namespace

std::optional<int32_t> ParseInt32(std::wstring_view text, IntBase base) {
    return ParseWhole(text, ScanInteger<int32_t>(text, base));
}

std::optional<uint32_t> ParseUInt32(std::wstring_view text, IntBase base) {
    return ParseWhole(text, ScanInteger<uint32_t>(text, base));
}

std::optional<int64_t> ParseInt64(std::wstring_view text, IntBase base) {
    return ParseWhole(text, ScanInteger<int64_t>(text, base));
}

std::optional<ScanResult<int32_t>> ScanInt32(std::wstring_view text, IntBase base) {
    return ScanInteger<int32_t>(text, base);
}

std::optional<double> ParseDouble(std::wstring_view text) {
    return ParseWhole(text, ScanDouble(text));
}

std::optional<ScanResult<double>> ScanDouble(std::wstring_view text) {
    Cursor cursor(text);
    cursor.SkipBlanks();
    const bool negative = cursor.TakeSign();
    const size_t mantissaBegin = cursor.Pos();
    cursor.SkipDigits(10);
    const std::wstring_view integer = cursor.Since(mantissaBegin);
    std::wstring_view fraction;
    if (cursor.Peek() == L'.') {
        cursor.Advance();
        const size_t fractionBegin = cursor.Pos();
        cursor.SkipDigits(10);
        fraction = cursor.Since(fractionBegin);
    }
    // "5." and ".5" pass, a lone "." does not.
    if (integer.empty() && fraction.empty()) {
        return std::nullopt;
    }
    // The exponent belongs to the number only with at least one digit, as in strtod. Its value
    // is kept (saturated) for LeadingExponent alone; from_chars reads the real one.
    long long exponent = 0;
    if ((cursor.Peek() | 0x20) == L'e') {
        // Looks past the 'e' and its sign without moving the cursor, so an incomplete exponent
        // stays unconsumed.
        size_t ahead = 1;
        const bool negativeExponent = cursor.Peek(ahead) == L'-';
        if (cursor.Peek(ahead) == L'+' || negativeExponent) {
            ++ahead;
        }
        if (IsDigitIn(cursor.Peek(ahead), 10)) {
            cursor.Advance(ahead);
            const size_t digitsBegin = cursor.Pos();
            cursor.SkipDigits(10);
            for (const wchar_t digit : cursor.Since(digitsBegin)) {
                // The cap keeps exponent * 10 far from overflowing, however many digits follow.
                exponent = std::min(exponent * 10 + (digit - L'0'), 1'000'000'000'000LL);
            }
            exponent = negativeExponent ? -exponent : exponent;
        }
    }
    const std::string number = Narrow(cursor.Since(mantissaBegin));
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                              std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Out-of-range doubles lie hundreds of decimal places from 1, so the sign of the exponent
        // settles it: "1e400" is refused, "1e-400" becomes 0.
        if (LeadingExponent(integer, fraction, exponent) >= 0) {
            return std::nullopt;
        }
        value = 0.0;
    } else if (error != std::errc{}) {
        return std::nullopt;
    }
    // The sign goes on last, so "-0" and a negative value too small for a double give -0.0.
    return ScanResult<double>{negative ? -value : value, cursor.Pos()};
}

}  // namespace plat
