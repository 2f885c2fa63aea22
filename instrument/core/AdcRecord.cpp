/*
 * Carries a record's filter states over to another range's scale and derives the peak estimate
 * from them, computing in double between fixed-point states.
 */
#include "instrument/core/AdcRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace {

int64_t SaturateToInt64(double v) {
    constexpr double kMax = 9.2e18;
    // The negated test also catches NaN, which becomes 0, since casting it to an integer would be
    // undefined.
    if (!(v > -kMax)) {
        return v != v ? 0 : static_cast<int64_t>(-kMax);
    }
    return static_cast<int64_t>(std::min(v, kMax));
}

}  // namespace

void CAdcRecord::ChangeRange(int range, double oldScale, double newScale) {
    if (oldScale != 0.0 && newScale != 0.0) {
        const double factor = oldScale / newScale;
        for (int64_t* stage : {&m_nS1, &m_nS2, &m_nS3, &m_nSlow}) {
            *stage = SaturateToInt64(static_cast<double>(*stage) / 65536.0 * factor * 65536.0);
        }
        for (int64_t* stage : {&m_nM1, &m_nM2, &m_nM3}) {
            // Mean squares scale with the factor squared: at factor 2, a mean square of 9 has root
            // 3, becomes 6 and is stored as 36.
            const double root = std::sqrt(static_cast<double>(*stage) / 65536.0) * factor;
            *stage = SaturateToInt64(root * root * 65536.0);
        }
    }
    m_nRange = static_cast<uint8_t>(range);
}

int64_t CAdcRecord::PeakEstimate() const {
    const auto rms =
        static_cast<int64_t>(std::sqrt(static_cast<double>(m_nM3 >> 16)) * 1.4142135381698608);
    return std::llabs(m_nS3 >> 16) + rms;
}
