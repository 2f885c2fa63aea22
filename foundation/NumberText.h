#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/NoValue.h"

// Numbers as the operator sees them: with their unit and, where it fits, an SI prefix; and typed
// numbers read back with an optional prefixed unit.
//
// A float format word holds a digit count n in bits 0..7 and a mode in bits 8..15 (n + 256 x
// mode; the upper 16 bits are ignored):
//   mode 1     n significant digits, then trailing zeros and a trailing '.' stripped
//   mode 2     n fixed decimals
//   mode 3     n significant digits, but never more than n decimals
//   any other  n significant digits
// A prefix mode picks the SI prefix of a value with unit: 1 giga, 2 mega, 3 kilo, 4 none,
// 5 milli, 6 micro, 7 nano; any other value (callers pass 0) chooses by the magnitude.
// A unit id is a text id (3109 "V", 3139 "Ω", ...); 0 means no unit.

// The format words of the two modes in common use.
constexpr uint32_t StrippedDigits(int n) {
    return 0x100u + static_cast<uint32_t>(n);
}
constexpr uint32_t FixedDecimals(int n) {
    return 0x200u + static_cast<uint32_t>(n);
}

// The prefix modes by name.
namespace prefixmode {
inline constexpr int kAuto = 0;
inline constexpr int kNone = 4;
inline constexpr int kMilli = 5;
inline constexpr int kMicro = 6;
}  // namespace prefixmode

// The prefix texts in use, for formatting and parsing alike: empty until LoadPrefixTexts ran at
// start-up, then the texts of the ids 3174 to 3179 ("G", "M", "k", "m", "µ", "n" unless a
// language file replaces them). Written once before any window exists, only read afterwards.
extern std::wstring g_strPrefixGiga;
extern std::wstring g_strPrefixMega;
extern std::wstring g_strPrefixKilo;
extern std::wstring g_strPrefixMilli;
extern std::wstring g_strPrefixMicro;
extern std::wstring g_strPrefixNano;

void LoadPrefixTexts();

// True when v equals one of the first count entries (never beyond the span).
[[nodiscard]] bool IsInArray(int v, std::span<const int> values, int count);

// "--" for NO_VALUE_INT, else the decimal number.
[[nodiscard]] std::wstring IntToText(int v);
// "--" for a missing index (-1), else the decimal number.
[[nodiscard]] std::wstring IntToTextOrDash(int v);

// The leading decimal number of the text after white space, like strtol: reading stops at the
// first character that does not belong to it; no digits give 0; a number beyond 32 bits
// saturates at the int32 limits.
[[nodiscard]] int TextToInt(std::wstring_view text);
// The leading number of the text like scanf's "%lf" (sign, digits, '.', exponent), rounded to
// single precision; no number gives 0, a magnitude beyond the float range gives infinity.
[[nodiscard]] float TextToFloat(std::wstring_view text);

// v by the format word; "--.-" for NO_VALUE_FLOAT. 0 prints without decimals except in mode 2;
// infinities and NaN print as "inf", "-inf" and "nan".
[[nodiscard]] std::wstring FormatSignificant(float v, uint32_t format);

// Scales v in place for the prefix mode and gives the prefix text. In automatic mode 0 lands in
// the nano branch ("n", value 0); the value-with-unit texts never pass 0. The integer product is
// truncated toward zero and saturates at the int32 limits.
std::wstring ScalePrefixInt(int& v, int prefixMode);
std::wstring ScalePrefixFloat(float& v, int prefixMode);

// Value and unit text ("1.5" and "mV"); "--" or "--.-" and an empty unit text for the marker.
// The unit text is the prefix followed directly by the unit's text; 0 gets no prefix.
void FormatValueUnitIntParts(int v, std::wstring& valueText, std::wstring& unitText, int prefixMode,
                             uint16_t unitId);
void FormatValueUnitFloatParts(float v, std::wstring& valueText, std::wstring& unitText,
                               uint32_t format, int prefixMode, uint16_t unitId);
// Value, one blank and the unit text ("1.5 mV"; "12.3 " without a unit); the marker text alone
// for the marker. The unit text is also given back.
[[nodiscard]] std::wstring FormatValueUnitIntJoined(int v, std::wstring& unitText, int prefixMode,
                                                    uint16_t unitId);
[[nodiscard]] std::wstring FormatValueUnitFloatJoined(float v, std::wstring& unitText,
                                                      uint32_t format, int prefixMode,
                                                      uint16_t unitId);
[[nodiscard]] std::wstring ValueUnitIntText(int v, int prefixMode, uint16_t unitId);
[[nodiscard]] std::wstring ValueUnitFloatText(float v, uint32_t format, int prefixMode,
                                              uint16_t unitId);
// The scaled value alone, for columns that show their prefix and unit elsewhere.
[[nodiscard]] std::wstring FormatValueUnitFloatNoUnit(float v, uint32_t format, int prefixMode);

// A number and its unit text as typed ("1.5", "mV"): the characters of the unit text in front of
// the unit's own text are compared exactly with the prefix texts (micro also as "u") and scale
// the number; anything else leaves it unscaled. The rest of the unit text is not checked.
[[nodiscard]] int ParseValueUnitInt(std::wstring_view numberText, std::wstring_view unitText,
                                    uint16_t unitId);
[[nodiscard]] float ParseValueUnitFloat(std::wstring_view numberText, std::wstring_view unitText,
                                        uint16_t unitId);
// A typed "1.5 mV": split at the first blank into number and unit, then as above. Without a
// blank the text reads as a plain number ("1.5mV" gives 1.5).
[[nodiscard]] int TextToIntWithPrefix(std::wstring_view text, uint16_t unitId);
[[nodiscard]] float TextToFloatWithPrefix(std::wstring_view text, uint16_t unitId);
