#include "apps/ratio/AppVGDLive.h"

#include "instrument/RatioMeas.h"
#include "instrument/meas/MeasSystem.h"

VgdLiveValues TakeVgdLiveValues(CMeasSystem& system) {
    system.EvaluateVgdResults();
    const VgdResult& vgd = system.GetRatioResults().vgd;
    // The measured voltage and frequency are those the ratio run was set up with.
    const RatioSeq& run = system.GetRatio().GetTemplate();
    return {vgd.afAngle, vgd.anConsist[0] != 0, vgd.anConsist[1] != 0, run.fVoltage,
            run.fFrequency};
}
