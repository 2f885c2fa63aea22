/*
 * Has the measurement system refresh its copy of the live values or scope traces before reading
 * them from it.
 */
#include "apps/resistance/AppTCLive.h"

#include "instrument/meas/MeasSystem.h"

TcLiveValues TakeTcLiveValues(CMeasSystem& system) {
    system.CopyLiveValuesTc();
    const LiveSnapshot& live = system.GetLive();
    return {live.resistance, live.current, live.tapVoltage};
}

TcTraces TakeTcTraces(CMeasSystem& system) {
    system.CopyTcScopeTraces();
    return system.GetTraces();
}
