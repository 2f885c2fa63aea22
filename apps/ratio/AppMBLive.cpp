/*
 * Gathers a run's readings for the store: the completed steps are copied before the snapshot is
 * read, while voltage and frequency come from the template.
 */
#include "apps/ratio/AppMBLive.h"

#include "instrument/RatioMeas.h"
#include "instrument/meas/MeasSystem.h"

MbLiveValues TakeMbLiveValues(CMeasSystem& system) {
    system.CopyMbResults();
    const RatioSnapshot& results = system.GetRatioResults();
    MbLiveValues live;
    live.Pairs = results.pairs;
    live.PhaseCurrent = results.phaseCurrent;
    live.Frequency = system.GetRatio().GetTemplate().fFrequency;
    live.Voltage = system.GetRatio().GetTemplate().fVoltage;
    return live;
}
