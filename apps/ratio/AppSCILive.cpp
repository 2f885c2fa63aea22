/*
 * Reads the measurement system for the short-circuit impedance store: measured values during and
 * after a run, and terminal codes from the ratio template when the connections are set up.
 */
#include "apps/ratio/AppSCILive.h"

#include <array>

#include "instrument/RatioMeas.h"
#include "instrument/meas/MeasSystem.h"

SciLiveValues TakeSciLiveValues(CMeasSystem& system) {
    // Must precede the reads below, which would otherwise miss the steps completed since the last
    // copy.
    system.CopySciResults();
    const RatioSnapshot& results = system.GetRatioResults();
    SciLiveValues live;
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        live.Voltage[p] = results.pairs[p][0][0];
        live.Current[p] = results.phaseCurrent[p];
    }
    live.Frequency = system.GetRatio().GetTemplate().fFrequency;
    return live;
}

SciTerminalCodes GetSciTerminalCodes(CMeasSystem& system) {
    // Keeps the phase index below within the template's steps at compile time.
    static_assert(SCI_PHASES <= std::tuple_size_v<decltype(RatioSeq::aStep)>);
    const RatioSeq& seq = system.GetRatio().GetTemplate();
    SciTerminalCodes codes{};
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        const RatioInjection& inj = seq.aStep[p].inj;
        codes[p] = {inj.nHvA, inj.nHvPad, inj.nHvB, inj.nHvThird};
    }
    return codes;
}
