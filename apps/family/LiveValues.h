#pragma once

#include "testrecord/MeasDataDem.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/MeasDataMB.h"
#include "testrecord/MeasDataSCI.h"
#include "testrecord/MeasDataTC.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/MeasDataVGD.h"
#include "testrecord/ResistanceLiveValues.h"

class CMeasSystem;

// The values the result stores take from the measurement system after (or during) a run, as
// blocks of plain values. Each runs the measurement system's evaluation or copy for its
// application first; those of the ratio-type applications work on the steps the run has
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
[[nodiscard]] VgdLiveValues TakeVgdLiveValues(CMeasSystem& system);
[[nodiscard]] MbLiveValues TakeMbLiveValues(CMeasSystem& system);
[[nodiscard]] SciLiveValues TakeSciLiveValues(CMeasSystem& system);
// Per phase the HV half of the template step's injection record: A, 0, B and the third terminal.
[[nodiscard]] SciTerminalCodes GetSciTerminalCodes(CMeasSystem& system);

[[nodiscard]] DemLiveValues TakeDemLiveValues(CMeasSystem& system);
[[nodiscard]] ResistanceLiveValues TakeResistanceLiveValues(CMeasSystem& system);
[[nodiscard]] TcLiveValues TakeTcLiveValues(CMeasSystem& system);
[[nodiscard]] TcTraces TakeTcTraces(CMeasSystem& system);
