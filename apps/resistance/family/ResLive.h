#pragma once

#include "testrecord/ResistanceLiveValues.h"

class CMeasSystem;

// The values a resistance run leaves in the measurement system, as the winding resistance and the
// heat run take them, each into its own store: the measurement system's copy first, then the
// live resistances and currents.
[[nodiscard]] ResistanceLiveValues TakeResistanceLiveValues(CMeasSystem& system);
