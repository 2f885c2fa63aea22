/*
 * Interpolates amplitude and phase corrections linearly between fixed, compiled-in voltage
 * breakpoints, while the correction tables can be replaced or added to at run time. The methods
 * that touch the tables take the mutex once and hold it to the end; the private lookup relies on
 * its caller for that, because std::mutex must not be locked twice by one thread.
 */
#include "instrument/RatioCorrections.h"

#include <cstddef>

namespace {

// Points beyond each list are 0.
constexpr std::array<std::array<float, CONFIG_RATIO_POINTS>, CONFIG_RATIO_RANGES> kBreakpoints{{
    {200.0f, 90.0f, 69.3f, 54.0f, 41.4f, 32.4f, 25.2f, 19.8f, 15.3f, 11.7f,
     9.0f,   6.93f, 5.4f,  4.14f, 3.24f, 2.52f, 1.98f, 1.53f, 1.17f, 0.0f},
    {20.0f, 9.0f, 6.93f, 5.4f, 4.14f, 3.24f, 2.52f, 1.98f, 1.53f, 1.17f, 0.9f},
    {2.0f, 0.9f, 0.693f, 0.54f, 0.414f, 0.324f, 0.252f, 0.198f, 0.153f, 0.117f, 0.09f, 0.0693f,
     0.054f},
    {0.1f, 0.0414f, 0.0324f, 0.0252f, 0.0198f, 0.0153f, 0.0117f, 0.009f},
}};

}  // namespace

// An index outside the table, a negative one included, makes at() throw.
float CRatioCorrections::Breakpoint(int range, int point) {
    return kBreakpoints.at(range).at(point);
}

void CRatioCorrections::Set(const CRatioTable& amp, const CRatioTable& phase) {
    const std::lock_guard lock(m_lock);
    m_afAmp = amp;
    m_afPhase = phase;
}

void CRatioCorrections::Add(const CRatioTable& amp, const CRatioTable& phase) {
    const std::lock_guard lock(m_lock);
    for (size_t t = 0; t < m_afAmp.size(); ++t) {
        for (size_t p = 0; p < m_afAmp[t].size(); ++p) {
            m_afAmp[t][p] += amp[t][p];
            m_afPhase[t][p] += phase[t][p];
        }
    }
}

void CRatioCorrections::Get(CRatioTable& amp, CRatioTable& phase) const {
    const std::lock_guard lock(m_lock);
    amp = m_afAmp;
    phase = m_afPhase;
}

CRatioCorrections::Correction CRatioCorrections::Interpolate(int range, float v) const {
    const std::lock_guard lock(m_lock);
    return Lookup(range, v);
}

std::array<CRatioCorrections::Correction, 2> CRatioCorrections::InterpolatePair(
    const std::array<int, 2>& ranges, const std::array<float, 2>& v) const {
    const std::lock_guard lock(m_lock);
    return {Lookup(ranges[0], v[0]), Lookup(ranges[1], v[1])};
}

CRatioCorrections::Correction CRatioCorrections::Lookup(int range, float v) const {
    if (range < 0 || range >= CONFIG_RATIO_RANGES) {
        return {};
    }
    const auto& bp = kBreakpoints[range];
    for (int k = 1; k < CONFIG_RATIO_POINTS; ++k) {
        // The breakpoints descend, so the first one below v closes the segment: on range 1, v = 10
        // stops at 9 and f = (10 - 9) / (20 - 9) = 0.09. A positive v stops at the first 0 of the
        // padding, so two zero breakpoints never form a divisor.
        if (v > bp[k]) {
            const float f = (v - bp[k]) / (bp[k - 1] - bp[k]);
            const auto& amp = m_afAmp[range];
            const auto& phase = m_afPhase[range];
            return {amp[k] + f * (amp[k - 1] - amp[k]), phase[k] + f * (phase[k - 1] - phase[k])};
        }
    }
    return {};
}
