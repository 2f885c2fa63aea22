#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sim {

// Counter-based random numbers: every draw is a pure function of (seed, stream, index), so a
// sample's noise does not depend on how many draws came before it or how reads were chunked.
class CounterRng {
public:
    // Streams in use, one per consumer, so that no two consumers share draws.
    enum Stream : uint64_t {
        kConverterNoise = 0x100,   // + converter channel
        kConverterOffset = 0x200,  // + converter channel; index = range key
        kAuxInput = 0x300,         // + input
    };

    static uint64_t Bits(uint64_t seed, uint64_t stream, uint64_t index);
    // Uniform in (0, 1].
    static double Uniform(uint64_t seed, uint64_t stream, uint64_t index);
    // Standard normal.
    static double Gaussian(uint64_t seed, uint64_t stream, uint64_t index);

    // What every draw of a stream starts from: a consumer that draws much from one stream keeps
    // it instead of mixing seed and stream again for each draw. The keyed draws equal the
    // others bit for bit: KeyedBits(StreamKey(s, t), i) == Bits(s, t, i), and so on.
    static uint64_t StreamKey(uint64_t seed, uint64_t stream);
    static uint64_t KeyedBits(uint64_t key, uint64_t index) { return Mix(key ^ index); }
    static double KeyedUniform(uint64_t key, uint64_t index) {
        // 53 random bits, shifted up by one step so that 0 never occurs (log in KeyedGaussian).
        return static_cast<double>((KeyedBits(key, index) >> 11) + 1) * 0x1.0p-53;
    }
    // sqrt(-2 log u1) cos(2 pi u2) of the index's two uniforms (2 index, 2 index + 1), within an
    // ulp or so of what the library's logarithm and cosine give (see NoiseKernels.h).
    static double KeyedGaussian(uint64_t key, uint64_t index);
    // out[c] = KeyedGaussian(keys[c], index) for each c of bits 0..3 of `mask`, bit for bit: the
    // four streams in the lanes of one vector.
    static void KeyedGaussians(const std::array<uint64_t, 4>& keys, uint64_t index, unsigned mask,
                               std::array<double, 4>& out);

    // out[4 r + c] = KeyedGaussian(keys[c], first + r) for the rows r < rows, bit for bit: the
    // mixing, the uniforms and the Gaussians of a block of indices worked out in vector lanes.
    static void KeyedGaussianRows(const std::array<uint64_t, 4>& keys, uint64_t first,
                                  std::size_t rows, double* out);

    // The mixing of key ^ index behind every draw, of one value or of each lane of a vector of
    // them (the noise kernels mix four streams at once): always inlined, so that a kernel built
    // for wider vectors mixes in them.
    template <typename U>
    [[gnu::always_inline]] static inline U Mix(U x) {
        x += 0x9E3779B97F4A7C15ULL;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
        return x ^ (x >> 31);
    }
};

}  // namespace sim
