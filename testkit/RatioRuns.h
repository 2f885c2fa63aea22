#pragma once

// The ratio runs the end-to-end tests and the benchmarks start on a measurement system.

#include "instrument/MeasSystem.h"
#include "instrument/RatioMeas.h"

namespace testkit {

// The source of a ratio run: 10 V, at most 0.1 A, 50 Hz, grounded, recorded by the family.
inline void SetRatioSource(CMeasSystem& system) {
    RatioSeq& t = system.GetRatio().m_template;
    t.fVoltage = 10.0f;
    t.fCurrent = 0.1f;
    t.fFrequency = 50.0f;
    t.bGrounded = 1;
    t.bAutoRecord = 1;
}

// A turns-ratio run of every phase of a YNd11 transformer on that source; true when it started.
inline bool StartYNd11Ratio(CMeasSystem& system) {
    SetRatioSource(system);
    CRatioMeas& ratio = system.GetRatio();
    ratio.m_template.nKindHV = RATIO_KIND_YN;
    ratio.m_template.nKindLV = RATIO_KIND_D;
    ratio.m_template.nClock = 11;
    return ratio.SelectConnections() && system.StartRatio1Ph() == 1;
}

}  // namespace testkit
