#pragma once

#include "foundation/DataGlobal.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"

// The program's measurement system and measurement status. Both are parts of the instrument
// assembly (CInstrument), to which the composition root points them in their places of the
// start-up.
extern CDataGlobal<CMeasSystem> theMeasSystem;
extern CDataGlobal<CMeasStatus> theMeasStatus;
