#pragma once

#include "foundation/ui/UiHost.h"
#include "platform/ui/core/Window.h"

// What some applications of the family ask for from their dialogs. User-interface thread only.

// Opens the setup dialog at tab `tab` under the caption of `dialog`, unless the remote control
// works the instrument or a measurement is busy.
void OpenSetupTab(const ui::Window& dialog, int tab);

// The measurement status's probe table from the temperatures the instrument reads now: what the
// actual temperature, the mean of the enabled sensors and a record's readings are taken from.
void RefreshProbes();
