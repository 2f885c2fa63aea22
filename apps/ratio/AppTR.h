#pragma once

#include "apps/ratio/AppDialog.h"

// The turns ratio application (id 5, dialog 13000): winding 0 against the second side, phase
// by phase, at the actual taps or over a tap sequence.
class CAppTR final : public CAppDialog {
public:
    explicit CAppTR(ui::WindowSystem& system);

    // 2 a winding of the pair with a tap changer has no actual tap, 3 a three-phase result
    // would not fit (the start is allowed).
    int CheckStartConditions() override;
};
