#pragma once

#include "testrecord/MeasDataMB.h"

class CMeasSystem;

// The values the magnetic-balance store takes from the measurement system after a run: the
// measurement system's copy of the completed steps first, then their voltage pairs and currents
// with the test voltage and frequency the application put into the ratio measurement's template.
[[nodiscard]] MbLiveValues TakeMbLiveValues(CMeasSystem& system);
