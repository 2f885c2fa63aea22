#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace sim {

// The hysteretic part of a limb's magnetisation, a Prandtl-Ishlinskii sum of stop operators
// driven by the flux density: H_hyst = sum k_i s_i with each stop s_i following dB inside
// [-r_i, r_i] and saturating at the bounds. The sum remembers the turning points that matter,
// so minor loops close and a larger excursion wipes out the smaller ones inside it.
class PlayHysteresis {
public:
    static constexpr std::size_t kMaxStops = 8;

    // Thresholds r_i > 0 and weights k_i >= 0, at most kMaxStops of each, equally many.
    PlayHysteresis(std::span<const double> thresholds, std::span<const double> weights);

    // Moves the input to b. True when a stop turned between following and saturated.
    bool Move(double b);
    double Input() const { return m_input; }
    double Value() const { return m_value; }
    // dH/dB for a further move in the direction of the last one.
    double Slope() const { return m_slope; }
    // Bit i set while stop i follows the input.
    uint32_t FollowingMask() const { return m_following; }
    // Every stop at its upper bound (sign > 0) or lower bound, the input kept: the state a
    // large excursion in that direction leaves.
    void Saturate(int sign);

private:
    // Move for a count of stops known when compiling, the loops unrolled.
    template <std::size_t N>
    bool MoveStops(double delta);
    // With no stop following: whether every stop is on its upper bound, or on its lower one.
    void NoteBounds();
    // Value and slope; the slope follows from the mask of following stops alone.
    void Sum();
    // The value of the first N stops, added up in stop order.
    template <std::size_t N>
    void SumValue();

    std::size_t m_count = 0;
    std::array<double, kMaxStops> m_threshold{};
    std::array<double, kMaxStops> m_weight{};
    std::array<double, kMaxStops> m_stop{};
    double m_input = 0.0;
    double m_value = 0.0;
    double m_slope = 0.0;
    uint32_t m_following = 0;
    // Every stop on its upper (lower) bound; set while no stop follows.
    bool m_allUpper = false;
    bool m_allLower = false;
};

}  // namespace sim
