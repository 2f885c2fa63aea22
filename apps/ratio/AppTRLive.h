#pragma once

#include "testrecord/MeasDataTR.h"

class CMeasSystem;

// The values the turns-ratio store takes from the measurement system after (or during) a run.
// The take runs the measurement system's evaluation first and works on the steps the run has
// completed. The test voltage, the frequency setting, the connection kinds and the terminal codes
// are those the application put into the ratio measurement's template before the run.

// arbitraryPhase: the single-phase evaluation of the arbitrary-phase route, else the
// three-phase one. pair: the winding pair of the run.
[[nodiscard]] TrLiveBlock TakeTrLiveBlock(CMeasSystem& system, bool arbitraryPhase, int pair);
// The same while the run goes on: the phases it has completed, the others without values. The
// measurement system holds no values of a phase before the phase is complete, so the take is the
// one of the run's end.
[[nodiscard]] inline TrLiveBlock TakeTrLiveBlockSoFar(CMeasSystem& system, bool arbitraryPhase,
                                                      int pair) {
    return TakeTrLiveBlock(system, arbitraryPhase, pair);
}
// Per phase the injection record of the template's step.
[[nodiscard]] TrTerminalCodes GetTrTerminalCodes(CMeasSystem& system);
