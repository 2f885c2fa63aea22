// The turns ratio's part of the measurement error box.
#include "apps/ratio/AppTR.h"
#include "apps/ratio/AppTRIds.h"
#include "foundation/LangText.h"
#include "instrument/meas/MeasSystem.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr unsigned kTextOverVoltageAdvice = 3062;

}  // namespace

// Two codes get their own text here, and only the over-voltage one offers choices; every other
// code falls through to the base class.
MeasErrorAdvice CAppTR::AdviseMeasError(int code) const {
    if (code == kMeasErrorOverVoltageProtection) {
        return {LoadLangString(kTextOverVoltageAdvice), {{3073, false}, {3074, true}}};
    }
    if (code == MEAS_ERROR_CURRENT_HIGH) {
        return {FramedMeasError(LoadLangString(tr_ids::kTextCurrentHigh))};
    }
    return CAppDialog::AdviseMeasError(code);
}

bool CAppTR::ApplyErrorAdvice(int code, int choice) {
    // Only choice 1 of the over-voltage box switches the compensation off and returns true. Any
    // other combination leaves the settings unchanged and returns false.
    if (code == kMeasErrorOverVoltageProtection && choice == AdviceChoice(1)) {
        theSetupData->SetMeasComp(0);
        return true;
    }
    return false;
}
