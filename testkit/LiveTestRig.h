#pragma once

#include "foundation/DataGlobal.h"
#include "instrument/InstrumentGlobals.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testkit/StatusRig.h"

namespace store_test {

// The live test as the program builds it, over a measurement system and status of the test's
// own: the user settings, the definition, the nine stores, the settings record. `before` runs
// once the status exists and before the stores are built.
class LiveTestRig {
public:
    template <class Before>
    explicit LiveTestRig(Before before) {
        theMeasSystem.Refer(m_instrument.system);
        theMeasStatus.Refer(m_instrument.status);
        before(m_instrument.status);
        kUserSettingsStep.construct();
        kDutDataStep.construct();
        ConstructDataGlobalSteps(LiveStoreSteps());
        kSetupDataStep.construct();
    }
    LiveTestRig() : LiveTestRig([](CMeasStatus&) {}) {}
    ~LiveTestRig() {
        kSetupDataStep.destroy();
        DestroyDataGlobalSteps(LiveStoreSteps());
        kDutDataStep.destroy();
        kUserSettingsStep.destroy();
        theMeasStatus.Destroy();
        theMeasSystem.Destroy();
    }
    LiveTestRig(const LiveTestRig&) = delete;
    LiveTestRig& operator=(const LiveTestRig&) = delete;

    [[nodiscard]] bool Present(int app) const { return m_instrument.Present(app); }
    [[nodiscard]] CMeasStatus& Status() { return m_instrument.status; }

private:
    StatusRig m_instrument;
};

}  // namespace store_test
