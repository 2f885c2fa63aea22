#include "sim/src/supply/Generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

void Generator::SetDivider(uint16_t divider) {
    if (divider == m_divider)
        return;
    const uint64_t oldDen = Denominator();
    m_divider = divider;
    const uint64_t newDen = Denominator();
    // The waveform continues from the same phase at the new frequency.
    m_phase = ((m_phase * newDen + oldDen / 2) / oldDen) % newDen;
}

double Generator::Step() {
    const double phase = static_cast<double>(m_phase) / static_cast<double>(Denominator());
    const double value = AmplitudeVolts() * std::sin(2.0 * std::numbers::pi * phase);
    Skip();
    return value;
}

double Generator::FrequencyHz() const {
    return 3.3e7 / ((static_cast<double>(m_divider) + 2.0) * 256.0);
}

double Generator::AmplitudeVolts() const {
    return std::min(55.0, m_amplitudeCode / kAmplitudeCodePerVolt);
}

}  // namespace sim
