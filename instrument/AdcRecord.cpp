/*
 * Turns the smoothed mean and mean square, both scaled by 65536, into a peak in counts.
 */
#include "instrument/AdcRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int64_t CAdcRecord::PeakEstimate() const {
    const auto rms =
        static_cast<int64_t>(std::sqrt(static_cast<double>(m_nM3 >> 16)) * 1.4142135381698608);
    return std::llabs(m_nS3 >> 16) + rms;
}
