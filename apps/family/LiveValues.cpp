/*
 * Copies results out of the measurement system into plain structs for the result stores. Each Take
 * function first calls the evaluation or copy that refreshes the system's shared snapshot and
 * reads it afterwards, so that call has to stay ahead of the reads. The ratio-type functions add
 * settings from the ratio measurement's template; the two terminal code functions read that
 * template alone and evaluate nothing.
 */
#include "apps/family/LiveValues.h"

#include <algorithm>

#include "instrument/MeasSystem.h"
#include "instrument/RatioMeas.h"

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
    // The template must still be the run's own here: replaced before this take, it would label the
    // results with another run's settings.
    block.Voltage = ratio.m_template.fVoltage;
    block.Frequency = ratio.m_template.fFrequency;
    block.Connection1 = ratio.m_template.nKindHV;
    block.Connection2 = ratio.m_template.nKindLV;
    // Turns ratio = voltage ratio / factor 2 (the scaled ratio is factor 1 x factor 2 x the line
    // ratio, the phase ratio factor 1 x the line ratio).
    block.ConnectionFactor = ratio.m_fFactor2;
    block.WindingPair = pair;
    return block;
}

// The order of the eight codes matters: the four HV ones come first, and GetSciTerminalCodes
// relies on that when it copies only the front of each phase.
TrTerminalCodes GetTrTerminalCodes(CMeasSystem& system) {
    const RatioSeq& seq = system.GetRatio().m_template;
    TrTerminalCodes codes{};
    for (size_t p = 0; p < TR_PHASES; ++p) {
        const RatioInjection& inj = seq.aStep[p].inj;
        codes[p] = {inj.nHvA, inj.nHvPad, inj.nHvB, inj.nHvThird,
                    inj.nLvA, inj.nLvPad, inj.nLvB, inj.nLvPad2};
    }
    return codes;
}

VgdLiveValues TakeVgdLiveValues(CMeasSystem& system) {
    system.EvaluateVgdResults();
    const VgdResult& vgd = system.GetRatioResults().vgd;
    // The measured voltage and frequency are those the ratio run was set up with.
    const RatioSeq& run = system.GetRatio().m_template;
    return {vgd.afAngle, vgd.anConsist[0] != 0, vgd.anConsist[1] != 0, run.fVoltage,
            run.fFrequency};
}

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

SciLiveValues TakeSciLiveValues(CMeasSystem& system) {
    system.CopySciResults();
    const RatioSnapshot& results = system.GetRatioResults();
    SciLiveValues live;
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        // Of a phase's pairs only element [0][0] is used, as the voltage; TakeMbLiveValues passes
        // the whole table on.
        live.Voltage[p] = results.pairs[p][0][0];
        live.Current[p] = results.phaseCurrent[p];
    }
    live.Frequency = system.GetRatio().m_template.fFrequency;
    return live;
}

SciTerminalCodes GetSciTerminalCodes(CMeasSystem& system) {
    // Guards the loop below, which indexes the TR codes by SCI phase and would otherwise read past
    // their end.
    static_assert(SCI_PHASES <= TR_PHASES);
    const TrTerminalCodes whole = GetTrTerminalCodes(system);
    SciTerminalCodes codes{};
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        // The destination's size sets the count, so the leading HV codes are kept and the LV ones
        // dropped.
        std::copy_n(whole[p].begin(), codes[p].size(), codes[p].begin());
    }
    return codes;
}

DemLiveValues TakeDemLiveValues(CMeasSystem& system) {
    system.CopyDemResults();
    const LiveSnapshot& live = system.GetLive();
    // Only elements 0 and 1 of the resistances and fluxes are taken, listed in the order of the
    // block's members.
    return {{live.resistance[0], live.resistance[1]},
            live.current,
            live.demagFlux[0],
            live.demagFlux[1]};
}

ResistanceLiveValues TakeResistanceLiveValues(CMeasSystem& system) {
    system.CopyLiveValues();
    const LiveSnapshot& live = system.GetLive();
    return {live.resistance, live.current};
}

TcLiveValues TakeTcLiveValues(CMeasSystem& system) {
    system.CopyLiveValuesTc();
    const LiveSnapshot& live = system.GetLive();
    return {live.resistance, live.current, live.tapVoltage};
}

TcTraces TakeTcTraces(CMeasSystem& system) {
    system.CopyTcScopeTraces();
    return system.GetTraces();
}
