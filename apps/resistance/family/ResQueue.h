#pragma once

#include "instrument/meas/MeasSystem.h"

// The start of the measurement system's queue of single resistance measurements, as the
// winding resistance and the heat run use it.

// The definition handed to the measurement system, with what every definition takes from the
// settings and from the pair of windings `windingA` and `windingB` (-1 none).
void ApplyResistanceDefinition(CResDefinition& def, int windingA, int windingB);

// The next measurement of the queue started: NEXT_STARTED with its kind and the phases of both
// sides, else the measurement system's result.
struct QueuedStart {
    int result = 0;
    int kind = 0;
    int phaseA = -1;
    int phaseB = -1;
};
[[nodiscard]] QueuedStart StartQueuedResistance();
