#include "apps/resistance/AppDem.h"

#include "foundation/LangText.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr unsigned kTextNoSpace = 3223;
constexpr unsigned kTextNotAvailable = 3252;

}  // namespace

CAppDem::CAppDem(ui::WindowSystem& system) : CAppDialog(system, APP_DEM) {}

int CAppDem::CheckStartConditions() {
    const CDutData& dut = *theDutData;
    if (dut.IsThreePhaseArbitrary(0) || dut.GetArbitraryPhase(1) || dut.GetArbitraryPhase(2)) {
        return ShowStartHint(START_NOT_AVAILABLE, LoadLangString(kTextNotAvailable));
    }
    if (!HasRoomFor(1)) {
        return ShowStartHint(START_NO_SPACE, LoadLangString(kTextNoSpace));
    }
    return ShowStartHint(START_READY, {});
}
