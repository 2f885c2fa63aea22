#pragma once

#include <string>
#include <vector>

#include "instrument/InstrumentGlobals.h"
#include "instrument/MeasSystem.h"
#include "instrument/RatioMeas.h"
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
        return driver.Read<RatioSeq>([] { return theMeasSystem->GetRatio().m_template; });
    }
};

}  // namespace apps_test
