#pragma once

// An application of the tests' own, made of a family row alone: the family gives it everything,
// so what it does is what the row says. It borrows the vector group's dialog frame, whose
// template adds the least of its own, and follows a ratio run of the instrument.

#include "apps/family/AppDialog.h"
#include "apps/family/AppFamily.h"
#include "apps/family/AppKeys.h"
#include "instrument/AppIds.h"
#include "instrument/MeasSystem.h"
#include "resources/dialogs/AppFrames.h"

namespace apps_test {

// Its id, outside the nine.
inline constexpr int kFamilyTestApp = APP_COUNT;

// Its keys: a timer start that records while it measures, Stop on key 3 as well, the tap keys
// and three views.
inline constexpr AppKeyRow kFamilyTestKeys{
    .start = kKeyStartTimer,
    .pfnRecordsByKey = KeyRecordsAlways,
    .key3 = kKeyStopOnKey3,
    .views = kViewsWithCurve,
};

inline constexpr CAppFamilyMember kFamilyTestMember{
    .nApp = kFamilyTestApp,
    .pFrame = &resources::kVGDFrame,
    // A store that holds nothing.
    .store = {[] { return 0; }, 0},
    .nPollMs = 50,
    .stopWindow = {2, 6},
    .pfnRunStateQuery = &CMeasSystem::UpdateRunState,
    .pStable = &CMeasSystem::m_bRatioStable,
    .keys = kFamilyTestKeys,
};

// The member with other keys, for a test that changes one entry of the row.
[[nodiscard]] constexpr CAppFamilyMember WithKeys(const AppKeyRow& keys) {
    CAppFamilyMember member = kFamilyTestMember;
    member.keys = keys;
    return member;
}

class CFamilyTestApp final : public CAppDialog {
public:
    explicit CFamilyTestApp(ui::WindowSystem& system,
                            const CAppFamilyMember& member = kFamilyTestMember)
        : CAppDialog(system, member) {}
};

}  // namespace apps_test
