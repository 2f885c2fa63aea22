/*
 * Corrects a measured resistance to the settings' reference temperature, turning an undefined
 * input, a zero divisor or a non-finite result into the no-value.
 */
#include "testrecord/TempCorrection.h"

#include <cmath>

#include "foundation/NoValue.h"
#include "testrecord/SetupData.h"

float ComputeTempCorrected(const CSetupData& setup, float r, float t, float k) {
    if (!IsDefinedFloat(r) || !IsDefinedFloat(t) || t + k == 0.0f) {
        return NO_VALUE_FLOAT;
    }
    const float corrected = ResistanceAtTemperature(r, t, setup.GetTempRef(), k);
    return std::isfinite(corrected) ? corrected : NO_VALUE_FLOAT;
}
