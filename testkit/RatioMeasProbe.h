#pragma once

#include <cstdint>

#include "instrument/RatioMeas.h"

// The ratio measurement's own state, for the tests that set it up as a run's connections and
// hand-over would have left it, with values no connection set gives.
struct RatioMeasProbe {
    static RatioSeq& Template(CRatioMeas& r) { return r.m_template; }
    static RatioSeqs& Sequences(CRatioMeas& r) { return r.m_aSeq; }
    static RatioResults& Results(CRatioMeas& r) { return r.m_aResult; }
    static RatioEvaluation& Evaluation(CRatioMeas& r) { return r.m_eval; }
    static void SetFactors(CRatioMeas& r, float factor1, float factor2) {
        r.m_fFactor1 = factor1;
        r.m_fFactor2 = factor2;
    }
};
