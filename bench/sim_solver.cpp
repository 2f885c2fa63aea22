// One circuit step per converter sample: the instrument wiring with a device under test, as the
// register-level models drive it. 7519.53125 steps make a simulated second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "sim/src/circuit/Circuit.h"
#include "sim/src/circuit/DenseLu.h"
#include "sim/src/dut/ResistorBox.h"
#include "sim/src/dut/TransformerModel.h"

namespace {

using namespace sim;

constexpr uint64_t Bit(int relay) {
    return uint64_t{1} << relay;
}

int TerminalRelay(int group, Terminal terminal) {
    constexpr int kOffset[] = {12, 8, 4, 0, 24, 28, 20, 16};
    return 8 + group + kOffset[static_cast<int>(terminal)];
}

std::unique_ptr<TransformerModel> Ynd11() {
    TransformerSpec spec;
    spec.ratedVa = 40e6;
    spec.ukPercent = 12.0;
    spec.hv = {Connection::Yn, 110e3, 0.600, Material::Copper};
    spec.lv = {Connection::D, 21e3, 0.070, Material::Copper};
    spec.clock = 11;
    spec.tap = {17, 9, 1.25, 0.0085};
    std::string error;
    return TransformerModel::Create(spec, error);
}

void Report(benchmark::State& state) {
    state.counters["sim_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * MnaSolver::kSampleSeconds,
                           benchmark::Counter::kIsRate);
}

// Classic resistance: constant current through the resistor box, four-wire inputs on R1.
void BM_StepResistorBoxDc(benchmark::State& state) {
    Circuit circuit;
    circuit.SetFixture(Fixture::Kind::Classic);
    circuit.SetDevice(std::make_unique<ResistorBox>());
    CircuitInputs in;
    in.channels[0] = {30.0, 5.0, 2.0, 30.0};
    in.relayImage =
        Bit(TerminalRelay(2, Terminal::H2)) | Bit(TerminalRelay(0, Terminal::X0)) | Bit(1) | Bit(3);
    in.voltageInputs[0] = {2, 3};
    in.voltageInputs[1] = {6, 7};
    CircuitOutputs out;
    for (auto _ : state) {
        circuit.Step(in, out);
        benchmark::DoNotOptimize(out);
    }
    Report(state);
}
BENCHMARK(BM_StepResistorBoxDc);

// Winding resistance of a HV phase: constant current into H1-H0 of the 40 MVA YNd11.
void BM_StepTransformerDc(benchmark::State& state) {
    Circuit circuit;
    circuit.SetDevice(Ynd11());
    CircuitInputs in;
    in.channels[0] = {48.0, 30.0, 10.0, 48.0};
    in.relayImage =
        Bit(TerminalRelay(2, Terminal::H1)) | Bit(TerminalRelay(0, Terminal::H0)) | Bit(1) | Bit(3);
    in.voltageInputs[0] = {1, 0};
    in.voltageInputs[1] = {5, 7};
    CircuitOutputs out;
    for (auto _ : state) {
        circuit.Step(in, out);
        benchmark::DoNotOptimize(out);
    }
    Report(state);
}
BENCHMARK(BM_StepTransformerDc);

// Turns ratio: the AC bridge on H1-H0 of the YNd11, inputs on H1-H0 and X1-X3.
void BM_StepTransformerAc(benchmark::State& state) {
    Circuit circuit;
    circuit.SetDevice(Ynd11());
    CircuitInputs in;
    in.mode = SupplyMode::AcBridge;
    in.ac.sideLimitVolts = {50.0, 50.0};
    in.ac.currentLimitAmps = 1.0;
    in.relayImage = Bit(TerminalRelay(3, Terminal::H1)) | Bit(TerminalRelay(2, Terminal::H0)) |
                    Bit(1) | Bit(3) | Bit(5);
    in.voltageInputs[0] = {1, 0};
    in.voltageInputs[1] = {5, 7};
    CircuitOutputs out;
    int64_t n = 0;
    for (auto _ : state) {
        in.ac.generatorVolts =
            33.5 * std::sin(2.0 * std::numbers::pi * static_cast<double>(n++) / 150.0);
        circuit.Step(in, out);
        benchmark::DoNotOptimize(out);
    }
    Report(state);
}
BENCHMARK(BM_StepTransformerAc);

// A factorisation of the size the instrument with a three-phase device needs.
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
    DenseLu lu;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lu.Factor(matrix, n));
    }
}
BENCHMARK(BM_Factorisation)->Arg(60);

}  // namespace
