#include "sim/src/util/CounterRng.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace sim {

uint64_t CounterRng::Bits(uint64_t seed, uint64_t stream, uint64_t index) {
    return KeyedBits(StreamKey(seed, stream), index);
}

double CounterRng::Uniform(uint64_t seed, uint64_t stream, uint64_t index) {
    return KeyedUniform(StreamKey(seed, stream), index);
}

double CounterRng::Gaussian(uint64_t seed, uint64_t stream, uint64_t index) {
    return KeyedGaussian(StreamKey(seed, stream), index);
}

uint64_t CounterRng::StreamKey(uint64_t seed, uint64_t stream) {
    return Mix(Mix(seed) ^ stream);
}

double CounterRng::KeyedGaussian(uint64_t key, uint64_t index) {
    const double u1 = KeyedUniform(key, 2 * index);
    const double u2 = KeyedUniform(key, 2 * index + 1);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

void CounterRng::KeyedGaussians(const std::array<uint64_t, 4>& keys, uint64_t index, unsigned mask,
                                std::array<double, 4>& out) {
    std::array<double, 4> u1{};
    std::array<double, 4> u2{};
    for (std::size_t c = 0; c < 4; ++c) {
        if ((mask >> c) & 1u) {
            u1[c] = KeyedUniform(keys[c], 2 * index);
            u2[c] = KeyedUniform(keys[c], 2 * index + 1);
        }
    }
    std::array<double, 4> logs{};
    for (std::size_t c = 0; c < 4; ++c) {
        if ((mask >> c) & 1u)
            logs[c] = std::log(u1[c]);
    }
    for (std::size_t c = 0; c < 4; ++c) {
        if ((mask >> c) & 1u)
            out[c] = std::cos(2.0 * std::numbers::pi * u2[c]);
    }
    for (std::size_t c = 0; c < 4; ++c) {
        if ((mask >> c) & 1u)
            out[c] = std::sqrt(-2.0 * logs[c]) * out[c];
    }
}

}  // namespace sim
