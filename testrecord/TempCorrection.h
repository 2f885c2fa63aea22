#pragma once

class CSetupData;

// A winding's resistance R measured at temperature T brought to temperature Tto:
// R x (Tto + K) / (T + K), K the temperature constant of the winding's wire. The caller sees to
// it that T + K is not 0.
template <class Number>
[[nodiscard]] constexpr Number ResistanceAtTemperature(Number r, Number t, Number tTo, Number k) {
    return r * (tTo + k) / (t + k);
}

// R corrected from temperature T to the reference temperature of the settings. No value when R or
// T has none, when T + K is 0, or when the result is not a finite number.
[[nodiscard]] float ComputeTempCorrected(const CSetupData& setup, float r, float t, float k);
