#include "apps/ratio/AppSCI.h"

#include "foundation/LangText.h"

namespace {

constexpr unsigned kTextNoTap = 3222;
constexpr unsigned kTextNoSpace = 3223;

}  // namespace

CAppSCI::CAppSCI(ui::WindowSystem& system) : CAppDialog(system, APP_SCI) {}

int CAppSCI::CheckStartConditions() {
    if (!SidesHaveActualTaps()) {
        return ShowStartHint(START_NO_TAP, LoadLangString(kTextNoTap));
    }
    if (!HasRoomFor(1)) {
        return ShowStartHint(START_NO_SPACE, LoadLangString(kTextNoSpace));
    }
    return ShowStartHint(START_READY, {});
}
