#pragma once

#include "apps/family/AppDialog.h"

// The vector group detection application (id 4, dialog 16000): one ratio-type run that narrows
// the connection pairs and finds the clock number. It can always be started.
class CAppVGD final : public CAppDialog {
public:
    explicit CAppVGD(ui::WindowSystem& system);
};
