#pragma once

#include "testrecord/MeasDataSCI.h"

class CMeasSystem;

// The values the short-circuit impedance store takes from the measurement system after a run:
// the measurement system's copy of the completed steps first, then per phase the voltage and
// current with the frequency the application put into the ratio measurement's template.
[[nodiscard]] SciLiveValues TakeSciLiveValues(CMeasSystem& system);
// Per phase the HV half of the template step's injection record: A, 0, B and the third terminal.
[[nodiscard]] SciTerminalCodes GetSciTerminalCodes(CMeasSystem& system);
