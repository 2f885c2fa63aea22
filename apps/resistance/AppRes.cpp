#include "apps/resistance/AppRes.h"

#include "instrument/InstrumentGlobals.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

CAppRes::CAppRes(ui::WindowSystem& system) : CAppDialog(system, APP_RES) {}

int CAppRes::CheckStartConditions() {
    const CDutData& dut = *theDutData;
    const CSetupData& setup = *theSetupData;
    const CPhaseStates& states = theMeasDataRes->GetPhaseStates();
    int measurements = setup.GetClsMode();
    if (setup.GetAutoMode() != 0) {
        measurements = states.CountPhasesToMeasure(dut, setup);
        if (measurements < 1) {
            return ShowStartHint(START_NO_WINDING);
        }
        if (setup.GetTapSelection() == TAP_SELECTION_SINGLE &&
            !SidesHaveActualTaps([&](int w) { return states.CountSelectedPhases(dut, w) > 0; })) {
            return ShowStartHint(START_NO_TAP);
        }
    }
    if (!HasRoomFor(measurements)) {
        return ShowStartHint(START_NO_SPACE);
    }
    return ShowStartHint(START_READY);
}

bool CAppRes::HasUnselectedPhases() const {
    return theMeasDataRes->GetPhaseStates().AnyPhaseUnselected(*theDutData);
}
