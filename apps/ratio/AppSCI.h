#pragma once

#include "apps/family/AppDialog.h"

// The short-circuit impedance application (id 8, dialog 19000): winding 0 with the second side
// short-circuited, phase by phase, at the actual taps or over a tap sequence.
class CAppSCI final : public CAppDialog {
public:
    explicit CAppSCI(ui::WindowSystem& system);

    // 2 a winding of the pair with a tap changer has no actual tap, 3 the store is full (the
    // start is allowed).
    int CheckStartConditions() override;
};
