// One circuit step per converter sample: the instrument wiring with a preset's fixture and
// device under test, as the register-level models drive it. 7519.53125 steps make a simulated
// second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string_view>

#include "sim/CircuitPort.h"
#include "sim/Scenario.h"

namespace {

using namespace sim;

// Terminal indices as the circuit port numbers them.
enum TerminalIndex : int { H0, H1, H2, H3, X0, X1, X2, X3 };

constexpr uint64_t Bit(int relay) {
    return uint64_t{1} << relay;
}

// The relay that joins bus `group` to a terminal.
int TerminalRelay(int group, TerminalIndex terminal) {
    constexpr int kOffset[] = {12, 8, 4, 0, 24, 28, 20, 16};
    return 8 + group + kOffset[terminal];
}

std::unique_ptr<CircuitPort> PresetCircuit(std::string_view preset) {
    const ScenarioResult loaded = LoadScenario(preset);
    return loaded.scenario ? BuildCircuit(*loaded.scenario) : nullptr;
}

void Report(benchmark::State& state) {
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSampleSeconds, benchmark::Counter::kIsRate);
}

// Classic resistance: constant current through the resistor box, four-wire inputs on R1.
void BM_StepResistorBoxDc(benchmark::State& state) {
    const auto circuit = PresetCircuit("resistor_box");
    if (!circuit) {
        state.SkipWithError("no resistor_box preset");
        return;
    }
    CircuitInputs in;
    in.channels[0] = {30.0, 5.0, 2.0, 30.0};
    in.relayImage = Bit(TerminalRelay(2, H2)) | Bit(TerminalRelay(0, X0)) | Bit(1) | Bit(3);
    in.voltageInputs[0] = {2, 3};
    in.voltageInputs[1] = {6, 7};
    CircuitOutputs out;
    for (auto _ : state) {
        ++in.sampleIndex;
        circuit->Step(in, out);
        benchmark::DoNotOptimize(out);
    }
    Report(state);
}
BENCHMARK(BM_StepResistorBoxDc);

// Winding resistance of a HV phase: constant current into H1-H0 of the 40 MVA YNd11.
void BM_StepTransformerDc(benchmark::State& state) {
    const auto circuit = PresetCircuit("ynd11_oltc");
    if (!circuit) {
        state.SkipWithError("no ynd11_oltc preset");
        return;
    }
    CircuitInputs in;
    in.channels[0] = {48.0, 30.0, 10.0, 48.0};
    in.relayImage = Bit(TerminalRelay(2, H1)) | Bit(TerminalRelay(0, H0)) | Bit(1) | Bit(3);
    in.voltageInputs[0] = {1, 0};
    in.voltageInputs[1] = {5, 7};
    CircuitOutputs out;
    for (auto _ : state) {
        ++in.sampleIndex;
        circuit->Step(in, out);
        benchmark::DoNotOptimize(out);
    }
    Report(state);
}
BENCHMARK(BM_StepTransformerDc);

// Turns ratio: the AC bridge on H1-H0 of the YNd11, inputs on H1-H0 and X1-X3.
void BM_StepTransformerAc(benchmark::State& state) {
    const auto circuit = PresetCircuit("ynd11_oltc");
    if (!circuit) {
        state.SkipWithError("no ynd11_oltc preset");
        return;
    }
    CircuitInputs in;
    in.mode = SupplyMode::AcBridge;
    in.ac.sideLimitVolts = {50.0, 50.0};
    in.ac.currentLimitAmps = 1.0;
    in.relayImage =
        Bit(TerminalRelay(3, H1)) | Bit(TerminalRelay(2, H0)) | Bit(1) | Bit(3) | Bit(5);
    in.voltageInputs[0] = {1, 0};
    in.voltageInputs[1] = {5, 7};
    CircuitOutputs out;
    for (auto _ : state) {
        ++in.sampleIndex;
        in.ac.generatorVolts =
            33.5 * std::sin(2.0 * std::numbers::pi * static_cast<double>(in.sampleIndex) / 150.0);
        circuit->Step(in, out);
        benchmark::DoNotOptimize(out);
    }
    Report(state);
}
BENCHMARK(BM_StepTransformerAc);

}  // namespace
