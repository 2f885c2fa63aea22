#pragma once

#include <string>

// The frequency of the ratio-type tests: the setup offers 50/60 Hz (kept as 55) and 16.7 Hz; a
// test or template from a file may hold any other, and the source then runs at that one.
inline constexpr float kFrequency5060 = 55.0f;
inline constexpr float kFrequency167 = 16.7f;

enum class FrequencyForm {
    Bare,      // the lists' and exports' "50/60", "16.7", "50"
    WithUnit,  // the screens' "50/60 Hz", "16.7 Hz", "50 Hz"
    Printed,   // the printed report's, in its own fixed texts
};

// The frequency as it is shown and printed: the setup's two choices by their names, any other
// by its value.
[[nodiscard]] std::wstring FrequencyText(float frequency, FrequencyForm form);
