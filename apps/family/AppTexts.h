#pragma once

// The text ids that the dialog base of the applications shares with the applications.

// The states of a run, shown in the state line of the application's screen.
inline constexpr unsigned kTextStandby = 3184;          // "Standby ..."
inline constexpr unsigned kTextCharging = 3185;         // "Charging ..."
inline constexpr unsigned kTextMeasuring = 3186;        // "Measuring ..."
inline constexpr unsigned kTextMeasuringStable = 3187;  // "Measuring (stable) ..."
inline constexpr unsigned kTextDischarging = 3188;      // "Discharging ..."
inline constexpr unsigned kTextInitialize = 3189;       // "Initialize ..."

// The question before a measurement of the result list is deleted.
inline constexpr unsigned kTextDeleteQuestion = 3198;
