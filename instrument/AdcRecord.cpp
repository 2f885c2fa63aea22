#include "instrument/AdcRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void CAdcRecord::Smooth(int64_t sample, int k1) {
    Stage(m_nS1, sample, k1);
    Stage(m_nS2, m_nS1, k1);
    Stage(m_nS3, m_nS2, k1);
    Stage(m_nSlow, m_nS3, 13);
}

int64_t CAdcRecord::ReducedDeviation(int64_t deviation) {
    constexpr int64_t kLimit = (int64_t{1} << 31) - 1;
    return std::clamp<int64_t>(deviation >> 8, -kLimit, kLimit);
}

void CAdcRecord::AddSquare(int64_t deviation, int k2) {
    const int64_t reduced = ReducedDeviation(deviation);
    Stage(m_nM1, reduced * reduced, k2);
    Stage(m_nM2, m_nM1, k2);
    Stage(m_nM3, m_nM2, k2);
}

int64_t CAdcRecord::PeakEstimate() const {
    const auto rms =
        static_cast<int64_t>(std::sqrt(static_cast<double>(m_nM3 >> 16)) * 1.4142135381698608);
    return std::llabs(m_nS3 >> 16) + rms;
}
