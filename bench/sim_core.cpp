// The magnetisation update of a three-limb core per converter sample: a ratio-test excitation
// (small flux, every stop following) and a demagnetisation swing into saturation, where limbs
// change segments and stops turn. The budget is 0.3 us per sample.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>

#include "sim/src/dut/CoreModel.h"

namespace {

using namespace sim;

void Run(benchmark::State& state, double amplitude) {
    CoreParams params;
    params.remanencePu = 0.6;
    CoreModel core(params, 3, 1.0, 1.0);
    constexpr int kPeriod = 150;
    std::array<double, 3> mmf{};
    int n = 0;
    for (auto _ : state) {
        const double w = 2.0 * std::numbers::pi * n / kPeriod;
        for (int limb = 0; limb < 3; ++limb) {
            mmf[static_cast<size_t>(limb)] =
                amplitude * std::sin(w - 2.0 * std::numbers::pi / 3.0 * limb);
        }
        core.Advance(mmf);
        benchmark::DoNotOptimize(core.SegmentKey());
        n = (n + 1) % kPeriod;
    }
}

void BM_CoreSmallSignal(benchmark::State& state) {
    Run(state, 0.01);
}
BENCHMARK(BM_CoreSmallSignal);

void BM_CoreIntoSaturation(benchmark::State& state) {
    Run(state, 50.0);
}
BENCHMARK(BM_CoreIntoSaturation);

}  // namespace
