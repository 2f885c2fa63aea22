#include "apps/ratio/AppMB.h"

#include "foundation/ConnectionCodes.h"
#include "testrecord/DataGlobals.h"

namespace {}  // namespace

CAppMB::CAppMB(ui::WindowSystem& system) : CAppDialog(system, APP_MB) {}

bool CAppMB::IsThreePhaseDut() const {
    const int connection = theDutData->GetConnection(0);
    return connection == CONNECTION_D || connection == CONNECTION_Y || connection == CONNECTION_YN;
}

int CAppMB::CheckStartConditions() {
    const CDutData& dut = *theDutData;
    if (dut.IsThreePhaseArbitrary(0) || dut.IsSinglePhase(0) || dut.IsCtPt(0) ||
        dut.GetArbitraryPhase(1) || dut.GetArbitraryPhase(2)) {
        return ShowStartHint(START_NOT_AVAILABLE);
    }
    if (!SidesHaveActualTaps()) {
        return ShowStartHint(START_NO_TAP);
    }
    if (!HasRoomFor(1)) {
        return ShowStartHint(START_NO_SPACE);
    }
    return ShowStartHint(START_READY);
}

bool CAppMB::IsStartReady() {
    return CAppDialog::IsStartReady() && IsThreePhaseDut();
}
