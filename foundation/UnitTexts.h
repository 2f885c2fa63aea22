#pragma once

#include <cstdint>

// The text ids of the units: the language table holds each unit's text under its id, and the
// number texts take a unit by its id (0 for none).
inline constexpr uint16_t kUnitSecond = 3107;            // "sec"
inline constexpr uint16_t kUnitAmpere = 3108;            // "A"
inline constexpr uint16_t kUnitVolt = 3109;              // "V"
inline constexpr uint16_t kUnitPercent = 3115;           // "%"
inline constexpr uint16_t kUnitDegree = 3116;            // "°"
inline constexpr uint16_t kUnitSecondShort = 3118;       // "s"
inline constexpr uint16_t kUnitMinuteShort = 3119;       // "m"
inline constexpr uint16_t kUnitHourShort = 3120;         // "h"
inline constexpr uint16_t kUnitDegreePerHour = 3122;     // "°C/h"
inline constexpr uint16_t kUnitDegreeCelsius = 3135;     // "°C"
inline constexpr uint16_t kUnitOhm = 3139;               // "Ω"
inline constexpr uint16_t kUnitHertz = 3140;             // "Hz"
inline constexpr uint16_t kUnitWeber = 3205;             // "Wb"
inline constexpr uint16_t kUnitPercentPerSecond = 3209;  // "%/sec"
inline constexpr uint16_t kUnitMinute = 3420;            // "min"
inline constexpr uint16_t kUnitHour = 3426;              // "hr"
inline constexpr uint16_t kUnitVoltAmpere = 3622;        // "VA"
