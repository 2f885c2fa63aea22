#pragma once

#include "apps/family/AppDialog.h"

// The winding resistance application (id 0, dialog 11000): the windings of the definition,
// phase by phase, in automated mode, or up to three resistors by hand in classic mode.
class CAppRes final : public CAppDialog {
public:
    explicit CAppRes(ui::WindowSystem& system);

    // 1 no phase selected (automated), 2 a selected winding with a tap changer has no actual
    // tap (single tap), 3 the store lacks room for the measurements of the run.
    int CheckStartConditions() override;
    // Whether soft key 3 selects all phases (true) or none.
    [[nodiscard]] bool HasUnselectedPhases() const;
};
