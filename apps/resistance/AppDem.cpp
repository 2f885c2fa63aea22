#include "apps/resistance/AppDem.h"

#include "testrecord/DataGlobals.h"

CAppDem::CAppDem(ui::WindowSystem& system) : CAppDialog(system, APP_DEM) {}

int CAppDem::CheckStartConditions() {
    const CDutData& dut = *theDutData;
    if (dut.IsThreePhaseArbitrary(0) || dut.GetArbitraryPhase(1) || dut.GetArbitraryPhase(2)) {
        return ShowStartHint(START_NOT_AVAILABLE);
    }
    if (!HasRoomFor(1)) {
        return ShowStartHint(START_NO_SPACE);
    }
    return ShowStartHint(START_READY);
}
