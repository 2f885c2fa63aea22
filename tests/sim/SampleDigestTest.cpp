#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>

#include "sim/CircuitPort.h"
#include "sim/Scenario.h"
#include "sim/src/circuit/Terminal.h"
#include "tests/sim/SimTestSupport.h"

namespace sim {
namespace {
// Its own names: the sim tests are compiled together, and the circuit tests have their own.
namespace digest {

// The circuit's samples must stay the same bit for bit whatever is done to make the simulator
// faster: the converters' noise and the end-to-end results downstream depend on every bit. Each
// case drives the circuit of the preset transformer through a measurement's phases and folds
// every output of every sample into one digest (FNV-1a over the values' bit patterns). The
// digests were taken from the simulator as it computes today; a change that moves any sample
// by one rounding shows here. They hold for IEEE doubles without contracted multiply-adds,
// which is how the project builds.
class SampleDigest {
public:
    void Add(const CircuitOutputs& out) {
        for (const double v : out.terminalVolts)
            Add(v);
        for (const auto& line : out.shuntAmps) {
            for (const double v : line)
                Add(v);
        }
        for (const double v : out.channelAmps)
            Add(v);
        for (const double v : out.channelVolts)
            Add(v);
        for (const double v : out.stageAmps)
            Add(v);
        for (const double v : out.stageVolts)
            Add(v);
        for (const double v : out.busVolts)
            Add(v);
        Add(static_cast<uint64_t>(out.tapStepEnded) | static_cast<uint64_t>(out.hasTemperatures)
                                                          << 1);
        for (const double v : out.positionCelsius)
            Add(v);
    }
    uint64_t Value() const { return m_hash; }

private:
    void Add(double v) { Add(std::bit_cast<uint64_t>(v)); }
    void Add(uint64_t word) {
        for (int b = 0; b < 8; ++b) {
            m_hash = (m_hash ^ ((word >> (8 * b)) & 0xFF)) * 0x100000001B3ull;
        }
    }

    uint64_t m_hash = 0xCBF29CE484222325ull;
};

// What a run gave: its digest, and the largest current in line A's shunt and voltage on the
// first input, which show that the run drove its windings as meant.
struct RunResult {
    uint64_t digest = 0;
    double peakAmps = 0.0;
    double peakVolts = 0.0;
    bool tapStepEnded = false;
    void Add(const CircuitOutputs& out, SampleDigest& digestOf) {
        digestOf.Add(out);
        peakAmps = std::max(peakAmps, std::abs(out.shuntAmps[0][0]));
        peakVolts = std::max(peakVolts, std::abs(out.terminalVolts[1] - out.terminalVolts[0]));
        tapStepEnded = tapStepEnded || out.tapStepEnded;
    }
};

constexpr int8_t T(Terminal terminal) {
    return static_cast<int8_t>(terminal);
}

using testing::kShortShunts;
using testing::TerminalRelayBit;

constexpr uint64_t kEarthing = uint64_t{1} << 5;

std::unique_ptr<CircuitPort> PresetCircuit() {
    const ScenarioResult loaded = LoadScenario("ynd11_oltc");
    EXPECT_TRUE(loaded.scenario) << loaded.error;
    return loaded.scenario ? BuildCircuit(*loaded.scenario) : nullptr;
}

// What the inputs of every run start from: the supply in `mode`, the relays in `relayImage`, and
// the inputs reading H1-H0 and X1-X3.
CircuitInputs RunInputs(SupplyMode mode, uint64_t relayImage) {
    CircuitInputs in;
    in.mode = mode;
    in.relayImage = relayImage;
    in.voltageInputs[0] = {T(Terminal::H1), T(Terminal::H0)};
    in.voltageInputs[1] = {T(Terminal::X1), T(Terminal::X3)};
    return in;
}

// Steps the preset's circuit through samples 1 to `samples`; `setSample(n, in, circuit)` sets
// sample n's inputs, and commands the circuit, before its step.
template <typename SetSample>
RunResult Drive(CircuitInputs in, int64_t samples, SetSample setSample) {
    auto circuit = PresetCircuit();
    if (!circuit)
        return {};
    SampleDigest digest;
    RunResult run;
    CircuitOutputs out;
    for (int64_t n = 1; n <= samples; ++n) {
        in.sampleIndex = n;
        setSample(n, in, *circuit);
        circuit->Step(in, out);
        run.Add(out, digest);
    }
    run.digest = digest.Value();
    return run;
}

// A winding-resistance run on H1-H0 at 5 A: the current rises with the supply's ramp, the
// shunt chain changes range, a tap step is made under current, the windings heat, and the
// supply is switched off to let the winding discharge into its absorbing stage.
RunResult ResistanceRun() {
    const CircuitInputs start =
        RunInputs(SupplyMode::Dc, TerminalRelayBit(2, Terminal::H1) |
                                      TerminalRelayBit(0, Terminal::H0) | kEarthing);
    return Drive(start, 36000, [](int64_t n, CircuitInputs& in, CircuitPort& circuit) {
        SupplyChannelState& channel = in.channels[0];
        if (n < 26000) {
            channel.voltageA = 100.0;
            channel.voltageMax = 100.0;
            channel.voltageB = 2.0;
            channel.currentC = std::min(5.0, static_cast<double>(n) * 5.0 / 3000.0);
        } else {
            channel = {.voltageA = 0.0, .voltageB = 30.0, .currentC = 0.0, .voltageMax = 0.0};
        }
        in.relayImage |= n == 12000 ? kShortShunts : 0;
        if (n == 16000) {
            circuit.SetHeating(200e3);
            circuit.CommandTap(1);
        }
        in.raiseContact = n >= 16000 && n < 16400;
    });
}

// A three-phase turns-ratio run's first phase: the bridge drives H1-H0 at 10 V, 50 Hz while
// its current limit rises, the inputs read H1-H0 and X1-X3, and the bridge is switched off.
RunResult RatioRun() {
    CircuitInputs start = RunInputs(SupplyMode::AcBridge, TerminalRelayBit(3, Terminal::H1) |
                                                              TerminalRelayBit(2, Terminal::H0) |
                                                              kShortShunts | kEarthing);
    start.ac.offsetVolts = 0.05;
    return Drive(start, 15000, [](int64_t n, CircuitInputs& in, CircuitPort&) {
        if (n < 13000) {
            in.ac.sideLimitVolts = {33.0, 33.0};
            in.ac.currentLimitAmps = 1.0 - std::exp(-static_cast<double>(n) / 7.5);
            in.ac.generatorVolts =
                10.0 * std::sin(2.0 * std::numbers::pi * static_cast<double>(n) / 150.0);
        } else {
            in.ac = {.sideLimitVolts = {0.0, 0.0}, .currentLimitAmps = 0.0};
            in.channels[2].voltageB = 10.0;
        }
    });
}

TEST(SampleDigest, MeasurementRunsGiveTheSameSamplesBitForBit) {
    struct Case {
        const char* name;
        RunResult (*run)();
        uint64_t expected;
        double amps;   // the current the run drives
        double volts;  // the least peak voltage across H1-H0
    };
    const Case cases[] = {
        {"winding resistance", &ResistanceRun, 0x277a98cf5b856841, 5.0, 2.0},
        {"turns ratio", &RatioRun, 0x36a21d8c7cddbb50, 0.0, 15.0},
    };
    for (const Case& c : cases) {
        const RunResult run = c.run();
        EXPECT_EQ(run.digest, c.expected) << c.name << ": 0x" << std::hex << run.digest;
        if (c.amps > 0.0) {
            EXPECT_NEAR(run.peakAmps, c.amps, 1e-3) << c.name;
        }
        EXPECT_GT(run.peakVolts, c.volts) << c.name;
    }
}

}  // namespace digest
}  // namespace
}  // namespace sim
