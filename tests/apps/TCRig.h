#pragma once

// The tap changer test among the application dialogs: a YNd11-like device whose winding 0 has
// a tap changer of nine taps named 1 to 9, operated by the instrument, phase 0 selected.

#include <string>

#include "apps/resistance/AppTC.h"
#include "foundation/ConnectionCodes.h"
#include "instrument/AppIds.h"
#include "instrument/meas/MeasStatus.h"
#include "shell/ProgramState.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "tests/apps/AppRig.h"

namespace apps_test {

inline constexpr int kTcTaps = 9;
// A tap definition type that the tap changer passes over.
inline constexpr int kTcPassedOver = 3;

class TCRig : public AppRig {
protected:
    void SetUp() override {
        MakeDialogs();
        Select(APP_TC);
        driver.Do([this] {
            CDutData& dut = *theDutData;
            dut.SetConnection(0, CONNECTION_YN);
            dut.SetConnection(1, CONNECTION_D);
            dut.SetTapChanger(0, true);
            for (int t = 0; t < kTcTaps; ++t) {
                dut.SetTap(0, t, CDutTap{std::to_wstring(t + 1), 0, 10000.0f});
            }
            CSetupData& setup = *theSetupData;
            setup.SetTapControlWinding(0);
            setup.SetRemoteControlled(1);
            setup.SetTcPhase(1, 0);
            setup.SetTcPhase(0, 1);
            setup.SetTcPhase(0, 2);
            // Recorded at once: the scripted core tells of no stable reading.
            setup.SetTcRecordStaticSimultaneous(0);
            theMeasStatus->SetTap(0, 0);
            App().SetAutoSave([this] { return ++saves > 0; });
        });
        driver.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    }
    CAppTC& App() { return static_cast<CAppTC&>(dialogs->ByApp(APP_TC)); }
    // The main dialog's view mode, as its view key sets it.
    void ShowView(int mode) {
        driver.Do([mode] { g_nViewMode = mode; });
        driver.Broadcast(WM_VIEW_MODE_CHANGED, 0, 0);
    }

    int saves = 0;
};

}  // namespace apps_test
