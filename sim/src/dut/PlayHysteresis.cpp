#include "sim/src/dut/PlayHysteresis.h"

#include <algorithm>
#include <cassert>

namespace sim {

PlayHysteresis::PlayHysteresis(std::span<const double> thresholds, std::span<const double> weights)
    : m_count(std::min(thresholds.size(), kMaxStops)) {
    assert(thresholds.size() == weights.size() && thresholds.size() <= kMaxStops);
    for (std::size_t i = 0; i < m_count; ++i) {
        assert(thresholds[i] > 0.0 && weights[i] >= 0.0);
        m_threshold[i] = thresholds[i];
        m_weight[i] = weights[i];
    }
    // A virgin core: every stop at rest in the middle, following the first move.
    m_following = (1u << m_count) - 1u;
    Sum();
}

bool PlayHysteresis::Move(double b) {
    const double delta = b - m_input;
    m_input = b;
    if (delta == 0.0) {
        return false;
    }
    // Each stop clamped to its bounds without a branch, following while strictly inside them.
    uint32_t following = 0;
    for (std::size_t i = 0; i < m_count; ++i) {
        const double r = m_threshold[i];
        const double s = m_stop[i] + delta;
        m_stop[i] = std::min(std::max(s, -r), r);
        following |= static_cast<uint32_t>((s < r) & (s > -r)) << i;
    }
    const bool turned = following != m_following;
    m_following = following;
    if (turned) {
        Sum();
    } else {
        SumValue();
    }
    return turned;
}

void PlayHysteresis::Saturate(int sign) {
    for (std::size_t i = 0; i < m_count; ++i) {
        m_stop[i] = sign > 0 ? m_threshold[i] : -m_threshold[i];
    }
    m_following = 0;
    Sum();
}

void PlayHysteresis::Sum() {
    SumValue();
    double slope = 0.0;
    for (std::size_t i = 0; i < m_count; ++i) {
        if ((m_following & (1u << i)) != 0) {
            slope += m_weight[i];
        }
    }
    m_slope = slope;
}

void PlayHysteresis::SumValue() {
    // Added up in stop order, in a register rather than the member.
    double value = 0.0;
    for (std::size_t i = 0; i < m_count; ++i) {
        value += m_weight[i] * m_stop[i];
    }
    m_value = value;
}

}  // namespace sim
