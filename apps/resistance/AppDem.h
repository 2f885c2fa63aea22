#pragma once

#include "apps/family/AppDialog.h"

// The demagnetisation application (id 3, dialog 14000): demagnetises the core through one
// winding phase, cycle by cycle, and keeps a row per completed run.
class CAppDem final : public CAppDialog {
public:
    explicit CAppDem(ui::WindowSystem& system);

    // 6 for an arbitrary-phase device, 3 with the store full (the start is allowed).
    int CheckStartConditions() override;
};
