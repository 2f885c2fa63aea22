#include "apps/resistance/family/ResLive.h"

#include "instrument/MeasSystem.h"

ResistanceLiveValues TakeResistanceLiveValues(CMeasSystem& system) {
    system.CopyLiveValues();
    const LiveSnapshot& live = system.GetLive();
    return {live.resistance, live.current};
}
