#include "sim/src/util/CounterRng.h"

#include <cmath>
#include <numbers>

namespace sim {
namespace {

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

}  // namespace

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

uint64_t CounterRng::KeyedBits(uint64_t key, uint64_t index) {
    return Mix(key ^ index);
}

double CounterRng::KeyedUniform(uint64_t key, uint64_t index) {
    // 53 random bits, shifted up by one step so that 0 never occurs (log in KeyedGaussian).
    return static_cast<double>((KeyedBits(key, index) >> 11) + 1) * 0x1.0p-53;
}

double CounterRng::KeyedGaussian(uint64_t key, uint64_t index) {
    const double u1 = KeyedUniform(key, 2 * index);
    const double u2 = KeyedUniform(key, 2 * index + 1);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

}  // namespace sim
