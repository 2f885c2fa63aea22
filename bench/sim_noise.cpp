// The converters' noise of one sample, four streams drawn together: the counter generator's
// uniforms and sqrt(-2 log u1) cos(2 pi u2) from the library's logarithm and cosine as the
// converters drew it before, against the noise kernels at each vector width, the grouped draw
// of one sample, and the rows kernels at each width with the block drawn ahead that the
// converters take. Time per sample of four channels.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "sim/src/util/CounterRng.h"
#include "sim/src/util/GaussianRows.h"
#include "sim/src/util/NoiseKernels.h"

namespace {

using sim::CounterRng;

std::array<uint64_t, 4> Keys() {
    std::array<uint64_t, 4> keys{};
    for (std::size_t c = 0; c < keys.size(); ++c)
        keys[c] = CounterRng::StreamKey(1, CounterRng::kConverterNoise + c);
    return keys;
}

void Uniforms(const std::array<uint64_t, 4>& keys, uint64_t index, std::array<double, 4>& u1,
              std::array<double, 4>& u2) {
    for (std::size_t c = 0; c < 4; ++c) {
        u1[c] = CounterRng::KeyedUniform(keys[c], 2 * index);
        u2[c] = CounterRng::KeyedUniform(keys[c], 2 * index + 1);
    }
}

// The draw as it stood with the library's logarithm and cosine, to time the kernels against.
void LibraryGaussians(const double* u1, const double* u2, double* out) {
    for (std::size_t c = 0; c < 4; ++c)
        out[c] = std::sqrt(-2.0 * std::log(u1[c])) * std::cos(2.0 * std::numbers::pi * u2[c]);
}

template <void (*kGaussians)(const double*, const double*, double*)>
void BM_NoiseKernel(benchmark::State& state) {
    if (kGaussians == &sim::noise::GaussiansWide && !sim::noise::WideAvailable()) {
        state.SkipWithError("the processor has no AVX2");
        return;
    }
    const auto keys = Keys();
    uint64_t index = 0;
    for (auto _ : state) {
        std::array<double, 4> u1{};
        std::array<double, 4> u2{};
        std::array<double, 4> out{};
        Uniforms(keys, index++, u1, u2);
        kGaussians(u1.data(), u2.data(), out.data());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_NoiseKernel<&LibraryGaussians>)->Name("BM_NoiseLibrary");
BENCHMARK(BM_NoiseKernel<&sim::noise::GaussiansPlain>)->Name("BM_NoisePlain");
BENCHMARK(BM_NoiseKernel<&sim::noise::GaussiansWide>)->Name("BM_NoiseWide");

void BM_NoiseGrouped(benchmark::State& state) {
    const auto keys = Keys();
    uint64_t index = 0;
    for (auto _ : state) {
        std::array<double, 4> out{};
        CounterRng::KeyedGaussians(keys, index++, 0xFu, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_NoiseGrouped);

// The rows kernel at each width, a block of rows to a call as the converters draw them.
template <sim::noise::GaussianRowsFn kRows>
void BM_NoiseRowsKernel(benchmark::State& state) {
    if ((kRows == &sim::noise::GaussianRowsWide && !sim::noise::WideAvailable()) ||
        (kRows == &sim::noise::GaussianRowsWidest && !sim::noise::WidestAvailable())) {
        state.SkipWithError("the processor has no vectors this wide");
        return;
    }
    const auto keys = Keys();
    std::array<double, 4 * sim::GaussianRows::kBlockRows> out{};
    uint64_t index = 0;
    for (auto _ : state) {
        if (index % sim::GaussianRows::kBlockRows == 0)
            kRows(keys.data(), index, sim::GaussianRows::kBlockRows, out.data());
        benchmark::DoNotOptimize(out[4 * (index % sim::GaussianRows::kBlockRows) + 3]);
        ++index;
    }
}
BENCHMARK(BM_NoiseRowsKernel<&sim::noise::GaussianRowsPlain>)->Name("BM_NoiseRowsPlain");
BENCHMARK(BM_NoiseRowsKernel<&sim::noise::GaussianRowsWide>)->Name("BM_NoiseRowsWide");
BENCHMARK(BM_NoiseRowsKernel<&sim::noise::GaussianRowsWidest>)->Name("BM_NoiseRowsWidest");

// The converters' draw: sample after sample from the block drawn ahead.
void BM_NoiseRows(benchmark::State& state) {
    sim::GaussianRows rows(Keys());
    uint64_t index = 0;
    for (auto _ : state) {
        const auto noise = rows.At(index++);
        benchmark::DoNotOptimize(noise.data());
        benchmark::DoNotOptimize(noise[3]);
    }
}
BENCHMARK(BM_NoiseRows);

}  // namespace
