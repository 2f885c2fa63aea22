#include "apps/family/DialogServices.h"

#include "editors/setup/SetupDlg.h"
#include "foundation/ui/UiHost.h"
#include "instrument/InstrumentGlobals.h"
#include "instrument/MeasStatus.h"
#include "instrument/MeasSystem.h"

bool IsRemoteMode() {
    const CUiHost* host = UiHostScope::Current();
    return host != nullptr && host->isRemoteMode && host->isRemoteMode();
}

void OpenSetupTab(const ui::Window& dialog, int tab) {
    if (IsRemoteMode() || theMeasStatus->IsBusy()) {
        return;
    }
    (void)RunSetupDialog(dialog.Text(), tab, false);
}

void RefreshProbes() {
    theMeasSystem->SnapshotProbes(theMeasStatus->GetProbe());
}
