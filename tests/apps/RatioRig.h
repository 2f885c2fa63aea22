#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/ui/WindowMessages.h"
#include "instrument/CoreCodes.h"
#include "instrument/RatioMeas.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "tests/apps/AppRig.h"

namespace apps_test {

// The rig of the applications that measure through the ratio family: the winding pair they
// measure, and what their start asked of the measurement system.
class RatioRig : public AppRig {
protected:
    // The clock matters to the turns ratio alone.
    void Define(int c0, int c1, int hour = 5) {
        driver.Do([=] {
            theDutData->SetConnection(0, c0);
            theDutData->SetConnection(1, c1);
            theDutData->SetVectorGroup(1, hour);
        });
    }
    // Whether a start request reached the core.
    static bool RatioStarted(const std::vector<std::string>& calls) {
        for (const std::string& call : calls) {
            if (call.rfind("SetPendingStep", 0) == 0) {
                return true;
            }
        }
        return false;
    }
    RatioSeq Request() {
        return driver.Read<RatioSeq>([] { return theMeasSystem->GetRatio().GetTemplate(); });
    }
    // A busy application through one phase of the core: measuring, discharging, standby. With
    // manual recording the measuring state is announced once, with automatic recording not at
    // all; `measured` and `discharged` check the application after each of the two steps.
    void WalkOnePhase(bool automatic, const std::function<void()>& measured,
                      const std::function<void()>& discharged) {
        SetBusy(true);
        ASSERT_TRUE(IsBusy());
        const size_t before = Broadcasts(WM_APP_STATE_CHANGED).size();
        driver.Do([this] { globals.core.ratioStep = 0; });
        SetStatus(CCoreCodes::STATUS_MEASURING);
        driver.Advance(100);
        EXPECT_EQ(Broadcasts(WM_APP_STATE_CHANGED).size() - before, automatic ? 0u : 1u);
        measured();
        driver.Do([this] { globals.core.ratioStep = 1; });
        SetStatus(CCoreCodes::STATUS_DISCHARGING);
        driver.Advance(100);
        discharged();
        SetStatus(CCoreCodes::STATUS_STANDBY);
        driver.Advance(100);
        EXPECT_FALSE(IsBusy());
        driver.Do([this] {
            globals.core.ratioStep = -1;
            globals.core.pendingStep = 0;
        });
    }
};

}  // namespace apps_test
