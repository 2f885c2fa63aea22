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
    TrLiveBlock block;
    for (size_t p = 0; p < TR_PHASES; ++p) {
        block.RatioRaw[p] = system.m_afTrRatio[p];
        // The phase ratio is the ratio of turns, the scaled one that of the line voltages.
        block.RatioTurns[p] = system.m_afTrRatioPhase[p];
        block.RatioVolts[p] = system.m_afTrRatioScaled[p];
        block.Phase[p] = system.m_afTrPhase[p];
        block.Current[p] = system.m_afPhaseCurrent[p];
    }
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
    const VgdResult& vgd = system.m_afVgd;
    // The measured voltage and frequency are those the ratio run was set up with.
    const RatioSeq& run = system.GetRatio().m_template;
    return {vgd.afAngle, vgd.anConsist[0] != 0, vgd.anConsist[1] != 0, run.fVoltage,
            run.fFrequency};
}

MbLiveValues TakeMbLiveValues(CMeasSystem& system) {
    system.CopyMbResults();
    MbLiveValues live;
    live.Pairs = system.m_afPairs;
    live.PhaseCurrent = system.m_afPhaseCurrent;
    live.Frequency = system.GetRatio().m_template.fFrequency;
    live.Voltage = system.GetRatio().m_template.fVoltage;
    return live;
}

SciLiveValues TakeSciLiveValues(CMeasSystem& system) {
    system.CopySciResults();
    SciLiveValues live;
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        live.Voltage[p] = system.m_afPairs[p][0][0];
        live.Current[p] = system.m_afPhaseCurrent[p];
    }
    live.Frequency = system.GetRatio().m_template.fFrequency;
    return live;
}

SciTerminalCodes GetSciTerminalCodes(CMeasSystem& system) {
    static_assert(SCI_PHASES <= TR_PHASES);
    const TrTerminalCodes whole = GetTrTerminalCodes(system);
    SciTerminalCodes codes{};
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        std::copy_n(whole[p].begin(), codes[p].size(), codes[p].begin());
    }
    return codes;
}

DemLiveValues TakeDemLiveValues(CMeasSystem& system) {
    system.CopyDemResults();
    return {{system.m_afLiveR[0], system.m_afLiveR[1]},
            system.m_afLiveI,
            system.m_afDemagFlux[0],
            system.m_afDemagFlux[1]};
}

ResistanceLiveValues TakeResistanceLiveValues(CMeasSystem& system) {
    system.CopyLiveValues();
    return {system.m_afLiveR, system.m_afLiveI};
}

TcLiveValues TakeTcLiveValues(CMeasSystem& system) {
    system.CopyLiveValuesTc();
    return {system.m_afLiveR, system.m_afLiveI, system.m_afLiveTc};
}

TcTraces TakeTcTraces(CMeasSystem& system) {
    system.CopyTcScopeTraces();
    return system.m_afTrace;
}
