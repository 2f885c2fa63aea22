#include "sim/src/supply/Generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace sim {

void Generator::SetDivider(uint16_t divider) {
    if (divider == m_divider)
        return;
    const uint64_t oldDen = Denominator();
    m_divider = divider;
    const uint64_t newDen = Denominator();
    // The waveform continues from the same phase at the new frequency.
    m_phase = ((m_phase * newDen + oldDen / 2) / oldDen) % newDen;
    StartRound();
}

void Generator::SetAmplitudeCode(uint16_t code) {
    m_amplitudeVolts = std::min(55.0, code / kAmplitudeCodePerVolt);
}

void Generator::StartRound() {
    const uint64_t den = Denominator();
    m_round = static_cast<std::size_t>(den / std::gcd(den, uint64_t{120}));
    m_place = 0;
    m_sines.clear();
}

double Generator::Sine() {
    if (m_place < m_sines.size())
        return m_sines[m_place];
    const double phase = static_cast<double>(m_phase) / static_cast<double>(Denominator());
    const double sine = std::sin(2.0 * std::numbers::pi * phase);
    if (m_round <= kMaxRound) {
        // A round kept from a phase the samples skipped past starts again here.
        if (m_place != m_sines.size())
            StartRound();
        m_sines.push_back(sine);
    }
    return sine;
}

double Generator::Step() {
    const double value = AmplitudeVolts() * Sine();
    Skip();
    return value;
}

void Generator::Skip() {
    // (m_phase + 120) % Denominator(), without a division per sample.
    const uint64_t den = Denominator();
    m_phase += 120;
    while (m_phase >= den)
        m_phase -= den;
    if (++m_place == m_round)
        m_place = 0;
}

double Generator::FrequencyHz() const {
    return 3.3e7 / ((static_cast<double>(m_divider) + 2.0) * 256.0);
}

}  // namespace sim
