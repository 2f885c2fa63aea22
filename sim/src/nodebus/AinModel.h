#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "sim/HardwareConfig.h"

namespace sim {

// The board's auxiliary analog inputs: three rails and the mains, as 10-bit counts.
class AinModel {
public:
    static constexpr int kInputs = 4;
    // Counts that give aux 2 = 5.00 V, aux 1 = 12.0 V, aux 3 = 3.30 V and aux 0 = 230 V.
    static constexpr std::array<uint16_t, kInputs> kCounts{887, 860, 906, 584};

    explicit AinModel(const HardwareConfig& config) : m_seed(config.seed), m_noise(config.noise) {}

    // Input i at sample n: nothing for an input that does not exist.
    std::optional<uint16_t> Read(int input, int64_t n) const;

private:
    uint64_t m_seed;
    NoiseProfile m_noise;
};

}  // namespace sim
