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
    // Every stop on the bound the input moves on towards: each stays there, and so does the sum.
    if (m_following == 0 && ((delta > 0.0 && m_allUpper) || (delta < 0.0 && m_allLower))) {
        return false;
    }
    switch (m_count) {
        case 1:
            return MoveStops<1>(delta);
        case 2:
            return MoveStops<2>(delta);
        case 3:
            return MoveStops<3>(delta);
        case 4:
            return MoveStops<4>(delta);
        case 5:
            return MoveStops<5>(delta);
        case 6:
            return MoveStops<6>(delta);
        case 7:
            return MoveStops<7>(delta);
        case 8:
            return MoveStops<8>(delta);
        default:
            return false;
    }
}

template <std::size_t N>
bool PlayHysteresis::MoveStops(double delta) {
    // Each stop clamped to its bounds without a branch, following while strictly inside them.
    uint32_t following = 0;
#pragma GCC unroll 8
    for (std::size_t i = 0; i < N; ++i) {
        const double r = m_threshold[i];
        const double s = m_stop[i] + delta;
        m_stop[i] = std::min(std::max(s, -r), r);
        following |= static_cast<uint32_t>((s < r) & (s > -r)) << i;
    }
    const bool turned = following != m_following;
    m_following = following;
    if (following == 0) {
        NoteBounds();
    }
    if (turned) {
        Sum();
    } else {
        SumValue<N>();
    }
    return turned;
}

void PlayHysteresis::Saturate(int sign) {
    for (std::size_t i = 0; i < m_count; ++i) {
        m_stop[i] = sign > 0 ? m_threshold[i] : -m_threshold[i];
    }
    m_following = 0;
    NoteBounds();
    Sum();
}

void PlayHysteresis::NoteBounds() {
    bool upper = true;
    bool lower = true;
    for (std::size_t i = 0; i < m_count; ++i) {
        upper = upper && m_stop[i] == m_threshold[i];
        lower = lower && m_stop[i] == -m_threshold[i];
    }
    m_allUpper = upper;
    m_allLower = lower;
}

void PlayHysteresis::Sum() {
    // Added up in stop order, in a register rather than the member, as SumValue does.
    double value = 0.0;
    double slope = 0.0;
    for (std::size_t i = 0; i < m_count; ++i) {
        value += m_weight[i] * m_stop[i];
        if ((m_following & (1u << i)) != 0) {
            slope += m_weight[i];
        }
    }
    m_value = value;
    m_slope = slope;
}

template <std::size_t N>
void PlayHysteresis::SumValue() {
    double value = 0.0;
#pragma GCC unroll 8
    for (std::size_t i = 0; i < N; ++i) {
        value += m_weight[i] * m_stop[i];
    }
    m_value = value;
}

}  // namespace sim
