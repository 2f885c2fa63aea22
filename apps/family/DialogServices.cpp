/*
 * Opens the setup dialog for a dialog of the family unless the instrument is occupied, and has the
 * measurement system fill the status's probe table.
 */
#include "apps/family/DialogServices.h"

#include "editors/setup/SetupDlg.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"

void OpenSetupTab(const ui::Window& dialog, int tab) {
    if (IsRemoteMode() || theMeasStatus->IsBusy()) {
        return;
    }
    (void)RunSetupDialog(dialog.Text(), tab, false);
}

void RefreshProbes() {
    theMeasSystem->SnapshotProbes(theMeasStatus->GetProbe());
}
