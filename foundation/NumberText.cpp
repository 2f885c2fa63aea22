/*
 * Turns numbers into texts with a chosen precision, an SI prefix and a unit, and typed texts back
 * into numbers. Formatting sorts out missing values first, then scales the number to its prefix,
 * prints it and puts the prefix before the unit name. Parsing splits number from unit, works out
 * the prefix from what precedes the unit name, and multiplies back to the base unit. Both
 * directions share the prefix texts in the globals below, so LoadPrefixTexts has to run before
 * either is used with prefixes.
 */
#include "foundation/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/TextUtil.h"
#include "platform/base/Format.h"
#include "platform/base/Numbers.h"

// Empty until LoadPrefixTexts fills them; formatting and parsing read them through the pointers in
// kSiPrefixes.
std::wstring g_strPrefixGiga;
std::wstring g_strPrefixMega;
std::wstring g_strPrefixKilo;
std::wstring g_strPrefixMilli;
std::wstring g_strPrefixMicro;
std::wstring g_strPrefixNano;

namespace {

constexpr std::wstring_view kNoIntText = L"--";

// Modes in this range are taken as the caller's choice, others mean automatic. Mode 4 lies in the
// range but has no entry in the table, so it leaves the number unscaled.
constexpr int kFirstPrefixMode = 1;
constexpr int kLastPrefixMode = 7;
// Typed micro also as the plain letter, for keyboards without "µ".
constexpr std::wstring_view kMicroAlternative = L"u";

struct SiPrefix {
    int mode = prefixmode::kNone;
    double toPrefixed = 1.0;    // value in the base unit -> value in the prefixed unit
    double fromPrefixed = 1.0;  // and back
    std::wstring* text = nullptr;
};

// In the order parsing compares them.
const std::array<SiPrefix, 6> kSiPrefixes{{
    {1, 1e-9, 1e9, &g_strPrefixGiga},
    {2, 1e-6, 1e6, &g_strPrefixMega},
    {3, 1e-3, 1e3, &g_strPrefixKilo},
    {5, 1e3, 1e-3, &g_strPrefixMilli},
    {6, 1e6, 1e-6, &g_strPrefixMicro},
    {7, 1e9, 1e-9, &g_strPrefixNano},
}};

// The texts have consecutive ids in the order of kSiPrefixes, so moving a row there would give
// prefixes the wrong texts.
constexpr unsigned kFirstPrefixTextId = 3174;

// The fixed-point conversions of 0 to 9 decimals; more decimals fall back to "%f".
constexpr std::array<std::wstring_view, 10> kFixedFormats{
    L"%.0f", L"%.1f", L"%.2f", L"%.3f", L"%.4f", L"%.5f", L"%.6f", L"%.7f", L"%.8f", L"%.9f"};
constexpr std::wstring_view kDefaultFixedFormat = L"%f";

// A format holds the digit count in its low byte and the mode in the next: 0x0103 means 3 digits
// with trailing zeros stripped. A mode without a constant here gives plain significant digits.
constexpr uint32_t kByteMask = 0xFF;
constexpr int kModeShift = 8;
constexpr int kModeStripZeros = 1;
constexpr int kModeFixedDecimals = 2;
constexpr int kModeCappedDecimals = 3;

// The automatic prefix by magnitude. Integers are compared as doubles, floats in single
// precision with single-precision limits, as the two variants always did.
template <class Magnitude>
int AutoPrefixMode(Magnitude m) {
    // The first match decides, so the large limits are tested from the top down. 1500 fails the
    // first two and gets mode 3.
    if (m >= Magnitude(1e9)) {
        return 1;
    }
    if (m >= Magnitude(1e6)) {
        return 2;
    }
    if (m >= Magnitude(1000)) {
        return 3;
    }
    // The small limits go from the bottom up, because a magnitude below 1e-6 would also pass the
    // two tests after it. Zero would end here as well, which is why the formatting functions do
    // not scale it.
    if (m < Magnitude(1e-6)) {
        return 7;
    }
    if (m < Magnitude(0.001)) {
        return 6;
    }
    if (m < Magnitude(1)) {
        return 5;
    }
    return prefixmode::kNone;
}

const SiPrefix* FindPrefix(int mode) {
    const auto found = std::find_if(kSiPrefixes.begin(), kSiPrefixes.end(),
                                    [mode](const SiPrefix& p) { return p.mode == mode; });
    // Null means no scaling and no prefix text.
    return found == kSiPrefixes.end() ? nullptr : &*found;
}

bool IsExplicitPrefixMode(int mode) {
    return mode >= kFirstPrefixMode && mode <= kLastPrefixMode;
}

// Truncated products and oversized typed numbers stop at the int32 limits instead of wrapping.
int SaturateToInt(double x) {
    // Both limits are exact as doubles. They are tested before the cast because converting a
    // double outside the int range is undefined.
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    if (x >= kMax) {
        return std::numeric_limits<int32_t>::max();
    }
    if (x <= kMin) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int>(std::trunc(x));
}

bool IsAsciiDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// What follows white space and an optional sign at the start of a text.
struct SignAndRest {
    bool negative = false;
    std::wstring_view rest;
};

// Takes off one sign at most: "-+5" leaves "+5", which the callers then reject for not starting
// with a digit.
SignAndRest SplitSign(std::wstring_view text) {
    std::wstring_view rest = TrimText(text);
    const bool negative = !rest.empty() && rest.front() == L'-';
    if (!rest.empty() && (rest.front() == L'-' || rest.front() == L'+')) {
        rest.remove_prefix(1);
    }
    return {negative, rest};
}

// Unit id 0 stands for no unit and is not looked up.
std::wstring UnitName(uint16_t unitId) {
    return unitId == 0 ? std::wstring() : LoadLangString(unitId);
}

// The factor of the prefix written in front of the unit's own text in a typed unit text.
double TypedPrefixFactor(std::wstring_view unitText, uint16_t unitId) {
    const std::wstring_view unit = TrimText(unitText);
    const std::wstring name = UnitName(unitId);
    // Only the length of the unit name is used, to cut it off the end: "mA" with the unit "A"
    // leaves "m" and gives 0.001.
    const size_t nameLength = TrimText(name).size();
    // No room for a prefix, so the number is already in the base unit.
    if (unit.size() <= nameLength) {
        return 1.0;
    }
    const std::wstring_view prefix = TrimText(unit.substr(0, unit.size() - nameLength));
    for (const SiPrefix& p : kSiPrefixes) {
        // Upper and lower case count here, since "m" and "M" are different prefixes in the
        // built-in texts.
        if (prefix == *p.text || (p.mode == prefixmode::kMicro && prefix == kMicroAlternative)) {
            return p.fromPrefixed;
        }
    }
    return 1.0;
}

// A typed text split at its first blank into number and unit; the unit is empty without one.
std::pair<std::wstring_view, std::wstring_view> SplitNumberAndUnit(std::wstring_view text) {
    const std::wstring_view trimmed = TrimText(text);
    // "12 mA" gives "12" and "mA". "12mA" has no blank and goes whole into the number part, so its
    // unit is not examined.
    const size_t blank = trimmed.find(L' ');
    if (blank == trimmed.npos) {
        return {trimmed, {}};
    }
    return {TrimText(trimmed.substr(0, blank)), TrimText(trimmed.substr(blank))};
}

}  // namespace

// The globals hold copies, so this has to run again after the language changes.
void LoadPrefixTexts() {
    unsigned id = kFirstPrefixTextId;
    for (const SiPrefix& p : kSiPrefixes) {
        *p.text = LoadLangString(id++);
    }
}

bool IsInArray(int v, std::span<const int> values, int count) {
    // Must come before the cast below, which would turn a negative count into a huge one.
    if (count <= 0) {
        return false;
    }
    // The count may be larger than the span; the smaller of the two limits the search.
    const auto used = values.first(std::min(values.size(), static_cast<size_t>(count)));
    return std::find(used.begin(), used.end(), v) != used.end();
}

std::wstring IntToText(int v) {
    return IsDefinedInt(v) ? plat::Sprintf(L"%d", v) : std::wstring(kNoIntText);
}

// Only -1 shows as "--" here; NO_VALUE_INT prints as a number, unlike in IntToText.
std::wstring IntToTextOrDash(int v) {
    return v != NO_INDEX ? plat::Sprintf(L"%d", v) : std::wstring(kNoIntText);
}

int TextToInt(std::wstring_view text) {
    if (const auto scanned = plat::ScanInt32(text)) {
        return scanned->value;
    }
    // The scanner refuses a number beyond 32 bits as it refuses no number at all.
    const SignAndRest number = SplitSign(text);
    // A digit right after the sign tells a number that is too large from text that is no number:
    // "99999999999" gives 2147483647, "abc" gives 0.
    if (number.rest.empty() || !IsAsciiDigit(number.rest.front())) {
        return 0;
    }
    return number.negative ? std::numeric_limits<int32_t>::min()
                           : std::numeric_limits<int32_t>::max();
}

float TextToFloat(std::wstring_view text) {
    if (const auto scanned = plat::ScanDouble(text)) {
        return static_cast<float>(scanned->value);
    }
    // Refused: no number at all, or one beyond the range of a double.
    SignAndRest number = SplitSign(text);
    // A leading point may precede the first digit, but a point alone is still no number and gives
    // 0.
    if (!number.rest.empty() && number.rest.front() == L'.') {
        number.rest.remove_prefix(1);
    }
    if (number.rest.empty() || !IsAsciiDigit(number.rest.front())) {
        return 0.0f;
    }
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    return number.negative ? -kInfinity : kInfinity;
}

// The decimals follow from the magnitude, as digits - magnitude - 1 and not below 0. With three
// digits 12.34 has magnitude 1 and prints as "12.3", 0.01234 has magnitude -2 and prints as
// "0.0123", and 1234 keeps its four digits because the integer part is never shortened.
std::wstring FormatSignificant(float v, uint32_t format) {
    if (!IsDefinedFloat(v)) {
        return std::wstring(NO_VALUE_TEXT);
    }
    // Infinities and NaN have no logarithm to count digits from.
    if (!std::isfinite(v)) {
        return plat::Sprintf(kDefaultFixedFormat, static_cast<double>(v));
    }
    const int digits = static_cast<int>(format & kByteMask);
    const int mode = static_cast<int>((format >> kModeShift) & kByteMask);
    // -0 prints as 0, and 0, having no logarithm, without decimals.
    const double value = v == 0.0f ? 0.0 : static_cast<double>(v);
    int decimals = 0;
    // In this mode the digit count is the number of decimals itself.
    if (mode == kModeFixedDecimals) {
        decimals = digits;
    } else if (value != 0.0) {
        int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        // A value that rounds up to the next power of ten (9.996 to three digits) has the
        // magnitude of what is printed, one decimal fewer.
        const int rounded = std::max(digits - magnitude - 1, 0);
        // For 9.996 and three digits, two decimals give 999.6, which rounds to 1000; the magnitude
        // becomes 1 and the text "10.0" instead of "10.00". Without decimals there is none to take
        // away, so the test is skipped.
        if (rounded > 0 &&
            std::round(std::fabs(value) * std::pow(10.0, rounded)) >= std::pow(10.0, digits)) {
            ++magnitude;
        }
        decimals = std::max(digits - magnitude - 1, 0) & static_cast<int>(kByteMask);
        // Keeps small numbers short: 0.001234 with three digits would need 5 decimals, but is
        // capped at 3 and prints as "0.001".
        if (mode == kModeCappedDecimals) {
            decimals = std::min(decimals, digits);
        }
    }
    const std::wstring_view conversion = decimals < static_cast<int>(kFixedFormats.size())
                                             ? kFixedFormats[static_cast<size_t>(decimals)]
                                             : kDefaultFixedFormat;
    std::wstring text = plat::Sprintf(conversion, value);
    // Zeros are removed only behind a decimal point, so "100" stays whole. "2.500" becomes "2.5",
    // and "2.000" becomes "2." and then loses the point too.
    if (mode == kModeStripZeros && text.find(L'.') != text.npos) {
        text.erase(text.find_last_not_of(L'0') + 1);
        if (text.back() == L'.') {
            text.pop_back();
        }
    }
    return text;
}

// Changes v in place and returns the prefix that now belongs to it. 12345 in automatic mode
// becomes 12 with the kilo prefix, since the fraction is cut off, not rounded.
std::wstring ScalePrefixInt(int& v, int prefixMode) {
    const int mode = IsExplicitPrefixMode(prefixMode)
                         ? prefixMode
                         : AutoPrefixMode(std::fabs(static_cast<double>(v)));
    const SiPrefix* prefix = FindPrefix(mode);
    if (prefix == nullptr) {
        return {};
    }
    v = SaturateToInt(static_cast<double>(v) * prefix->toPrefixed);
    return *prefix->text;
}

// Multiplies in double and narrows once at the end, so 0.0047 in automatic mode becomes 4.7 with
// the milli prefix. An infinity keeps its value and gets the largest prefix.
std::wstring ScalePrefixFloat(float& v, int prefixMode) {
    const int mode = IsExplicitPrefixMode(prefixMode) ? prefixMode : AutoPrefixMode(std::fabs(v));
    const SiPrefix* prefix = FindPrefix(mode);
    if (prefix == nullptr) {
        return {};
    }
    v = static_cast<float>(static_cast<double>(v) * prefix->toPrefixed);
    return *prefix->text;
}

void FormatValueUnitIntParts(int v, std::wstring& valueText, std::wstring& unitText, int prefixMode,
                             uint16_t unitId) {
    // Tested before scaling, which would turn the marker into an ordinary number.
    if (!IsDefinedInt(v)) {
        valueText = kNoIntText;
        unitText.clear();
        return;
    }
    // Zero takes no prefix, not even one the caller asked for, so it shows in the base unit. The
    // scaling changes v and therefore has to precede IntToText.
    const std::wstring prefix = v != 0 ? ScalePrefixInt(v, prefixMode) : std::wstring();
    valueText = IntToText(v);
    unitText = prefix + UnitName(unitId);
}

void FormatValueUnitFloatParts(float v, std::wstring& valueText, std::wstring& unitText,
                               uint32_t format, int prefixMode, uint16_t unitId) {
    if (!IsDefinedFloat(v)) {
        valueText = NO_VALUE_TEXT;
        unitText.clear();
        return;
    }
    // Scaled before formatting, so that the significant digits are counted on the number the
    // reader sees.
    const std::wstring prefix = v != 0.0f ? ScalePrefixFloat(v, prefixMode) : std::wstring();
    valueText = FormatSignificant(v, format);
    unitText = prefix + UnitName(unitId);
}

std::wstring FormatValueUnitIntJoined(int v, std::wstring& unitText, int prefixMode,
                                      uint16_t unitId) {
    std::wstring valueText;
    FormatValueUnitIntParts(v, valueText, unitText, prefixMode, unitId);
    // v still holds the caller's number, since the call above scaled its own copy. A missing value
    // is returned without blank or unit.
    return IsDefinedInt(v) ? valueText + L' ' + unitText : valueText;
}

std::wstring FormatValueUnitFloatJoined(float v, std::wstring& unitText, uint32_t format,
                                        int prefixMode, uint16_t unitId) {
    std::wstring valueText;
    FormatValueUnitFloatParts(v, valueText, unitText, format, prefixMode, unitId);
    return IsDefinedFloat(v) ? valueText + L' ' + unitText : valueText;
}

std::wstring ValueUnitIntText(int v, int prefixMode, uint16_t unitId) {
    std::wstring unitText;
    return FormatValueUnitIntJoined(v, unitText, prefixMode, unitId);
}

std::wstring ValueUnitFloatText(float v, uint32_t format, int prefixMode, uint16_t unitId) {
    std::wstring unitText;
    return FormatValueUnitFloatJoined(v, unitText, format, prefixMode, unitId);
}

// The number is still scaled when its prefix is dropped: 1500 with three digits in automatic mode
// gives "1.50". The caller has to show the prefix elsewhere or choose a mode that does not scale.
std::wstring FormatValueUnitFloatNoUnit(float v, uint32_t format, int prefixMode) {
    std::wstring valueText;
    std::wstring unitText;
    FormatValueUnitFloatParts(v, valueText, unitText, format, prefixMode, 0);
    return valueText;
}

int ParseValueUnitInt(std::wstring_view numberText, std::wstring_view unitText, uint16_t unitId) {
    const int value = TextToInt(numberText);
    // Computed in double and then limited: 3 with a giga prefix stops at 2147483647 instead of
    // wrapping, and 5 with a milli prefix is cut to 0.
    return SaturateToInt(static_cast<double>(value) * TypedPrefixFactor(unitText, unitId));
}

float ParseValueUnitFloat(std::wstring_view numberText, std::wstring_view unitText,
                          uint16_t unitId) {
    const float value = TextToFloat(numberText);
    // No limiting is needed here, and fractions survive: "2.5" with "mA" for the unit "A" gives
    // 0.0025.
    return static_cast<float>(static_cast<double>(value) * TypedPrefixFactor(unitText, unitId));
}

int TextToIntWithPrefix(std::wstring_view text, uint16_t unitId) {
    const auto [number, unit] = SplitNumberAndUnit(text);
    // Without a unit part the number counts as given in the base unit.
    return unit.empty() ? TextToInt(number) : ParseValueUnitInt(number, unit, unitId);
}

float TextToFloatWithPrefix(std::wstring_view text, uint16_t unitId) {
    const auto [number, unit] = SplitNumberAndUnit(text);
    // Same split as for integers, so a prefix takes effect only when a blank separates it from the
    // number.
    return unit.empty() ? TextToFloat(number) : ParseValueUnitFloat(number, unit, unitId);
}
