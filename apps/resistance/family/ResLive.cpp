/*
 * Has the measurement system copy its live values before reading the resistances and currents from
 * them.
 */
#include "apps/resistance/family/ResLive.h"

#include "instrument/meas/MeasSystem.h"

ResistanceLiveValues TakeResistanceLiveValues(CMeasSystem& system) {
    system.CopyLiveValues();
    const LiveSnapshot& live = system.GetLive();
    return {live.resistance, live.current};
}
