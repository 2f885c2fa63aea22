#pragma once

#include <cstdint>

#include "apps/family/AppDialog.h"
#include "instrument/RatioMeas.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/SetupData.h"

// The family row of a ratio application: it follows the instrument's run state in the family's
// own UI states and hands a stop over from initialize on; none has a stable flag.
constexpr CAppFamilyMember RatioFamilyRow(int app, const resources::AppFrameIds& frame,
                                          ResultStoreRef store, uint32_t handles,
                                          const AppKeyRow& keys) {
    return {.nApp = app,
            .pFrame = &frame,
            .store = store,
            .stopWindow = kRunWindow,
            .pfnRunStateQuery = &CMeasSystem::UpdateRunState,
            .nHandles = handles,
            .keys = keys};
}

// Key 1 records what a ratio application measures unless its automatic recording does.
template <uint8_t (CSetupData::*pfnAutoRecording)() const>
bool KeyRecordsUnlessAutomatic() {
    return ((*theSetupData).*pfnAutoRecording)() == 0;
}

// What the four ratio applications (turns ratio, vector group detection, magnetic balance and
// short-circuit impedance) share beyond the family: the ratio measurement's request with the
// test voltage and frequency they set together, and how a ratio run enters its measuring states.
// User-interface thread only.
class CRatioAppDialog : public CAppDialog {
public:
    using CAppDialog::CAppDialog;

    // The ratio measurement's connection kind of a winding connection code: -1 for none, else
    // 0 Y, 1 Yn, 2 D, 3 Z, 4 Zn, 5 single phase (also CT PT); codes beyond 7 give 0.
    [[nodiscard]] static int MapConnectionToColumn(int code);

protected:
    // The ratio run's source, with the test voltage and frequency that turns ratio, vector
    // group detection and magnetic balance share and their fixed excitation factor.
    static RatioSource SharedRatioSource(RatioRecording recording);
    // An application's automatic-recording setting (0 off) as the run's recording.
    static RatioRecording RecordingOf(uint8_t autoRecording);
    // A ratio run entering a measuring state: with `recordByKey` the main dialog turns Start
    // into the key that records the reading; a stable measurement ends the run.
    void EnterRatioMeasuring(int uiState, bool recordByKey);
    // The test voltage the ratio applications share, chosen in the voltage list anchored at
    // `caption` and shown in `voltage`: it goes into the settings and is announced. Refused in
    // remote mode and while busy; true when a voltage was chosen.
    bool PickTestVoltage(const ui::Static& caption, ui::Static& voltage);
};
