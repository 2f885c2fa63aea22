#pragma once

#include "apps/family/AppDialog.h"

// The magnetic balance application (id 6, dialog 18000): the test voltage on each phase of
// winding 0 in turn, the induced voltages of the other two in percent of it.
class CAppMB final : public CAppDialog {
public:
    explicit CAppMB(ui::WindowSystem& system);

    // 6 for an arbitrary-phase or single-phase winding 0, 2 a winding of the pair with a tap
    // changer has no actual tap, 3 the store is full (the start is allowed).
    int CheckStartConditions() override;
    // Winding 0 is connected D, Y or Yn, the connections the test applies to.
    [[nodiscard]] bool IsThreePhaseDut() const;

    // Start needs the three-phase connection besides a ready start check.
    [[nodiscard]] bool IsStartReady() override;
};
