/*
 * Builds the ratio measurement's request from the shared setup data and lets the operator change
 * the voltage that goes into it. A picked voltage is written to the setup data, which
 * SharedRatioSource reads afresh at each call, so it counts from the next request built. The other
 * helpers translate codes and react to the run's state.
 */
#include "apps/ratio/family/RatioAppDialog.h"

#include "apps/family/DialogServices.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/RatioMeas.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "shell/popups/ItemSltn1Dlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/SetupData.h"

int CRatioAppDialog::MapConnectionToColumn(int code) {
    switch (code) {
        case CONNECTION_NONE:
            return -1;
        case CONNECTION_D:
            return RATIO_KIND_D;
        case CONNECTION_Y:
            return RATIO_KIND_Y;
        case CONNECTION_YN:
            return RATIO_KIND_YN;
        case CONNECTION_Z:
            return RATIO_KIND_Z;
        case CONNECTION_ZN:
            return RATIO_KIND_ZN;
        case CONNECTION_SINGLE:
        case CONNECTION_CT_PT:
            return RATIO_KIND_SINGLE;
        default:
            return RATIO_KIND_Y;
    }
}

RatioSource CRatioAppDialog::SharedRatioSource(RatioRecording recording) {
    constexpr float kFixedFactor = 0.8f;
    const CSetupData& setup = *theSetupData;
    // Only voltage and frequency follow the settings; currentA takes the constant 0.8 whatever the
    // setup holds.
    return {.voltageV = setup.GetVoltage(),
            .currentA = kFixedFactor,
            .frequencyHz = setup.GetFrequency(),
            .recording = recording};
}

RatioRecording CRatioAppDialog::RecordingOf(uint8_t autoRecording) {
    return autoRecording != 0 ? RatioRecording::Automatic : RatioRecording::ByKey;
}

// Without recordByKey, entering UI_MEASURING does nothing here, while the stable state requests
// the stop whatever the flag says.
void CRatioAppDialog::EnterRatioMeasuring(int uiState, bool recordByKey) {
    if (uiState == UI_MEASURING && recordByKey) {
        System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
    } else if (uiState == UI_MEASURING_STABLE) {
        theMeasSystem->RequestStop();
    }
}

bool CRatioAppDialog::PickTestVoltage(const ui::Static& caption, ui::Static& voltage) {
    constexpr int kPickerVariant = 1;
    if (IsRemoteMode() || theMeasStatus->IsBusy()) {
        return false;
    }
    CItemSltn1Dlg picker(*System());
    if (!picker.Pick(SettingId::Voltage, &caption, &voltage, PickerFont::Language,
                     kPickerVariant)) {
        return false;
    }
    // The choice is read back from the label's text, so the label must hold a number with its
    // unit. Storing comes before the broadcast, so that receivers of DATA_VOLTAGE find the new
    // value in the settings.
    theSetupData->SetVoltage(TextToFloatWithPrefix(voltage.Text(), kUnitVolt));
    System()->Broadcast(WM_DATA_CHANGED, DATA_VOLTAGE, -1);
    return true;
}
