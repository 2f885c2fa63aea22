#include "apps/ratio/AppTR.h"

#include "foundation/LangText.h"
#include "testrecord/MeasDataTR.h"

namespace {

constexpr unsigned kTextNoTap = 3222;
constexpr unsigned kTextNoSpace = 3223;

}  // namespace

CAppTR::CAppTR(ui::WindowSystem& system) : CAppDialog(system, APP_TR) {
    Bind(kListId, m_list);
    Bind(kColumnTitlesId, m_columnTitles);
}

CAppTR::~CAppTR() = default;

int CAppTR::CheckStartConditions() {
    if (!SidesHaveActualTaps()) {
        return ShowStartHint(START_NO_TAP, LoadLangString(kTextNoTap));
    }
    if (!HasRoomFor(TR_PHASES)) {
        return ShowStartHint(START_NO_SPACE, LoadLangString(kTextNoSpace));
    }
    return ShowStartHint(START_READY, {});
}
