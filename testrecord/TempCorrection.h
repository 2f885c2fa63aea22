#pragma once

class CSetupData;

// R corrected from temperature T to the reference temperature of the settings:
// R x (Tref + K) / (T + K), K the temperature constant of the winding's wire. No value when R or
// T has none, when T + K is 0, or when the result is not a finite number.
[[nodiscard]] float ComputeTempCorrected(const CSetupData& setup, float r, float t, float k);
