/*
 * Copies the demagnetisation results in first and only then picks the live fields out of the
 * snapshot.
 */
#include "apps/resistance/AppDemLive.h"

#include "instrument/meas/MeasSystem.h"

DemLiveValues TakeDemLiveValues(CMeasSystem& system) {
    system.CopyDemResults();
    const LiveSnapshot& live = system.GetLive();
    return {{live.resistance[0], live.resistance[1]},
            live.current,
            live.demagFlux[0],
            live.demagFlux[1]};
}
