#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Every measured or entered number may be missing; a field that holds the marker of its kind
// has no value. The markers are part of the file formats, so their values never change.

// The most negative 32-bit integer; shown as "--".
inline constexpr int NO_VALUE_INT = std::numeric_limits<int32_t>::min();
// 3.4e38 as a single-precision float (bit pattern 0x7F7FC99E); shown as NO_VALUE_TEXT.
inline constexpr float NO_VALUE_FLOAT = 3.4e38f;
// What a measured or entered number without value shows, in the program and in its exports.
inline constexpr wchar_t NO_VALUE_TEXT[] = L"--.-";
// 16-bit fields read from XML.
inline constexpr uint16_t NO_VALUE_WORD = 0xFFFF;
// A missing index in a list; shown as "--" by IntToTextOrDash.
inline constexpr int NO_INDEX = -1;

[[nodiscard]] inline bool IsDefinedInt(int v) {
    return v != NO_VALUE_INT;
}

// The difference is taken in single precision: neighbouring floats near 3.4e38 lie about 2e31
// apart, so only the marker's exact bit pattern counts as no value. A NaN compares false and
// therefore counts as a value.
[[nodiscard]] inline bool IsDefinedFloat(float v) {
    const float difference = v - NO_VALUE_FLOAT;
    return !(std::fabs(static_cast<double>(difference)) <= 1e-8);
}

// Time values are seconds since 1970-01-01 00:00 UTC; 0 means "not set".
[[nodiscard]] inline bool IsTimeSet(int64_t timeValue) {
    return timeValue != 0;
}
