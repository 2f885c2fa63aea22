#pragma once

#include "testrecord/MeasDataVGD.h"

class CMeasSystem;

// The values the vector-group store takes from the measurement system after a run: the
// measurement system's evaluation first, then the angles and consistency flags with the test
// voltage and frequency the application put into the ratio measurement's template.
[[nodiscard]] VgdLiveValues TakeVgdLiveValues(CMeasSystem& system);
