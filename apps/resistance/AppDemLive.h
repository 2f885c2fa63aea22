#pragma once

#include "testrecord/MeasDataDem.h"

class CMeasSystem;

// The values the demagnetisation store takes from the measurement system during a run: the
// measurement system's copy first, then the resistances of both sides, the current and the flux
// with its reference.
[[nodiscard]] DemLiveValues TakeDemLiveValues(CMeasSystem& system);
