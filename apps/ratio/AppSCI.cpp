#include "apps/ratio/AppSCI.h"

CAppSCI::CAppSCI(ui::WindowSystem& system) : CAppDialog(system, APP_SCI) {}

int CAppSCI::CheckStartConditions() {
    if (!SidesHaveActualTaps()) {
        return ShowStartHint(START_NO_TAP);
    }
    if (!HasRoomFor(1)) {
        return ShowStartHint(START_NO_SPACE);
    }
    return ShowStartHint(START_READY);
}
