#include "apps/ratio/AppMB.h"

#include "foundation/ConnectionCodes.h"
#include "foundation/LangText.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr unsigned kTextNoTap = 3222;
constexpr unsigned kTextNoSpace = 3223;
constexpr unsigned kTextNotAvailable = 3252;

}  // namespace

CAppMB::CAppMB(ui::WindowSystem& system) : CAppDialog(system, APP_MB) {}

bool CAppMB::IsThreePhaseDut() const {
    const int connection = theDutData->GetConnection(0);
    return connection == CONNECTION_D || connection == CONNECTION_Y || connection == CONNECTION_YN;
}

int CAppMB::CheckStartConditions() {
    const CDutData& dut = *theDutData;
    if (dut.IsThreePhaseArbitrary(0) || dut.IsSinglePhase(0) || dut.IsCtPt(0) ||
        dut.GetArbitraryPhase(1) || dut.GetArbitraryPhase(2)) {
        return ShowStartHint(START_NOT_AVAILABLE, LoadLangString(kTextNotAvailable));
    }
    if (!SidesHaveActualTaps()) {
        return ShowStartHint(START_NO_TAP, LoadLangString(kTextNoTap));
    }
    if (!HasRoomFor(1)) {
        return ShowStartHint(START_NO_SPACE, LoadLangString(kTextNoSpace));
    }
    return ShowStartHint(START_READY, {});
}
