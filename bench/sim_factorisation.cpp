// A factorisation of the size the instrument with a three-phase device needs: what a change of
// topology or of a piecewise-linear state costs the circuit before its next step.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "sim/src/circuit/DenseLu.h"

namespace {

void BM_Factorisation(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> matrix(static_cast<size_t>(n * n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            matrix[static_cast<size_t>(r * n + c)] = value(rng) + (r == c ? n : 0.0);
        }
    }
    sim::DenseLu lu;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lu.Factor(matrix, n));
    }
}
BENCHMARK(BM_Factorisation)->Arg(60);

}  // namespace
