#pragma once

#include "testrecord/MeasDataTC.h"

class CMeasSystem;

// The values the tap-changer store takes from the measurement system: the live resistances,
// currents and tap voltage, and the scope traces of a captured transition, each after the
// measurement system's copy of them.
[[nodiscard]] TcLiveValues TakeTcLiveValues(CMeasSystem& system);
[[nodiscard]] TcTraces TakeTcTraces(CMeasSystem& system);
