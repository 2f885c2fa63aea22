#include "apps/ratio/AppTRLive.h"

#include "instrument/RatioMeas.h"
#include "instrument/meas/MeasSystem.h"

TrLiveBlock TakeTrLiveBlock(CMeasSystem& system, bool arbitraryPhase, int pair) {
    if (arbitraryPhase) {
        system.EvaluateTrResults1Ph();
    } else {
        system.EvaluateTrResults();
    }
    const CRatioMeas& ratio = system.GetRatio();
    const RatioSnapshot& results = system.GetRatioResults();
    TrLiveBlock block;
    for (size_t p = 0; p < TR_PHASES; ++p) {
        block.RatioRaw[p] = results.ratio[p];
        // The phase ratio is the ratio of turns, the scaled one that of the line voltages.
        block.RatioTurns[p] = results.ratioPhase[p];
        block.RatioVolts[p] = results.ratioScaled[p];
        block.Phase[p] = results.phase[p];
        block.Current[p] = results.phaseCurrent[p];
    }
    block.Voltage = ratio.GetTemplate().fVoltage;
    block.Frequency = ratio.GetTemplate().fFrequency;
    block.Connection1 = ratio.GetTemplate().nKindHV;
    block.Connection2 = ratio.GetTemplate().nKindLV;
    // Turns ratio = voltage ratio / factor 2 (the scaled ratio is factor 1 x factor 2 x the line
    // ratio, the phase ratio factor 1 x the line ratio).
    block.ConnectionFactor = ratio.GetFactor2();
    block.WindingPair = pair;
    return block;
}

TrTerminalCodes GetTrTerminalCodes(CMeasSystem& system) {
    const RatioSeq& seq = system.GetRatio().GetTemplate();
    TrTerminalCodes codes{};
    for (size_t p = 0; p < TR_PHASES; ++p) {
        const RatioInjection& inj = seq.aStep[p].inj;
        codes[p] = {inj.nHvA, inj.nHvPad, inj.nHvB, inj.nHvThird,
                    inj.nLvA, inj.nLvPad, inj.nLvB, inj.nLvPad2};
    }
    return codes;
}
