/*
 * Derives each draw from a key and an index alone, with no state carried between draws. The seeded
 * functions form the key and defer to the keyed ones, and Gaussians go to a vector kernel.
 */
#include "sim/src/util/CounterRng.h"

#include <cstddef>

#include "sim/src/util/NoiseKernels.h"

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
    // Mixing the seed first keeps pairs apart: with a plain seed ^ stream, (1, 2) and (2, 1) would
    // both give 3.
    return Mix(Mix(seed) ^ stream);
}

double CounterRng::KeyedGaussian(uint64_t key, uint64_t index) {
    std::array<double, 4> out{};
    // Mask 1 draws lane 0 only.
    KeyedGaussians({key, key, key, key}, index, 1u, out);
    return out[0];
}

void CounterRng::KeyedGaussians(const std::array<uint64_t, 4>& keys, uint64_t index, unsigned mask,
                                std::array<double, 4>& out) {
    // Chosen once, on the first call.
    static const noise::GaussiansFn gaussians = noise::Gaussians();
    // A stream left out draws nothing; its lane works on u1 = 1, u2 = 0.
    std::array<double, 4> u1{1.0, 1.0, 1.0, 1.0};
    std::array<double, 4> u2{};
    for (std::size_t c = 0; c < 4; ++c) {
        if ((mask >> c) & 1u) {
            // Index 5 uses draws 10 and 11, so neighbouring indices share no uniform.
            u1[c] = KeyedUniform(keys[c], 2 * index);
            u2[c] = KeyedUniform(keys[c], 2 * index + 1);
        }
    }
    std::array<double, 4> drawn;
    gaussians(u1.data(), u2.data(), drawn.data());
    for (std::size_t c = 0; c < 4; ++c) {
        // Entries outside the mask keep the caller's values.
        if ((mask >> c) & 1u)
            out[c] = drawn[c];
    }
}

void CounterRng::KeyedGaussianRows(const std::array<uint64_t, 4>& keys, uint64_t first,
                                   std::size_t rows, double* out) {
    static const noise::GaussianRowsFn gaussianRows = noise::GaussianRows();
    // Writes 4 * rows doubles, which out must have room for.
    gaussianRows(keys.data(), first, rows, out);
}

}  // namespace sim
