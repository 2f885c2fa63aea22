#include "apps/ratio/AppMBLive.h"

#include "instrument/MeasSystem.h"
#include "instrument/RatioMeas.h"

MbLiveValues TakeMbLiveValues(CMeasSystem& system) {
    system.CopyMbResults();
    const RatioSnapshot& results = system.GetRatioResults();
    MbLiveValues live;
    live.Pairs = results.pairs;
    live.PhaseCurrent = results.phaseCurrent;
    live.Frequency = system.GetRatio().m_template.fFrequency;
    live.Voltage = system.GetRatio().m_template.fVoltage;
    return live;
}
