// Every key of a scenario file reaches the model it describes: the same scenario with and
// without the key's line must behave differently where that model acts.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "sim/CircuitPort.h"
#include "sim/Scenario.h"
#include "sim/src/circuit/Terminal.h"
#include "tests/sim/SimTestSupport.h"

namespace sim {
namespace {
// Its own names: the sim tests are compiled together.
namespace keys {

using Behaviour = std::vector<double>;

Scenario LoadedText(const std::string& text) {
    const ScenarioResult loaded = ParseScenario(text, "key test");
    EXPECT_TRUE(loaded.scenario) << loaded.error;
    return loaded.scenario ? *loaded.scenario : Scenario{};
}

constexpr int8_t T(Terminal terminal) {
    return static_cast<int8_t>(terminal);
}

// The device and the fixture under a fixed test, sampled every 10 ms: direct current from
// stage 1 into H1 and H3 against H0 and H2, from stage 2 into X1 and X3 against X0 and X2, and
// a tap step up asked at the start, over long enough for the motor and the diverter. What the
// terminals, the supply channels and the probe positions show.
Behaviour CircuitBehaviour(const Scenario& scenario) {
    using testing::TerminalRelayBit;
    const std::unique_ptr<CircuitPort> circuit = BuildCircuit(scenario);
    (void)circuit->CommandTap(1);
    CircuitInputs in;
    in.mode = SupplyMode::Dc;
    in.channels[0] = {40.0, 5.0, 2.0, 40.0};
    in.channels[2] = {40.0, 5.0, 2.0, 40.0};
    in.relayImage = TerminalRelayBit(2, Terminal::H1) | TerminalRelayBit(2, Terminal::H3) |
                    TerminalRelayBit(0, Terminal::H0) | TerminalRelayBit(0, Terminal::H2) |
                    TerminalRelayBit(3, Terminal::X1) | TerminalRelayBit(3, Terminal::X3) |
                    TerminalRelayBit(1, Terminal::X0) | TerminalRelayBit(1, Terminal::X2) |
                    testing::kShortShunts;
    in.topologyVersion = 1;
    in.voltageInputs[0] = {T(Terminal::H1), T(Terminal::H0)};
    in.voltageInputs[1] = {T(Terminal::X1), T(Terminal::X0)};
    CircuitOutputs out;
    Behaviour seen;
    constexpr int64_t kSamples = 6 * 7520;
    constexpr int64_t kEvery = 75;
    for (int64_t n = 1; n <= kSamples; ++n) {
        in.sampleIndex = n;
        circuit->Step(in, out);
        if (n % kEvery == 0) {
            seen.insert(seen.end(), out.terminalVolts.begin(), out.terminalVolts.end());
            seen.insert(seen.end(), out.channelAmps.begin(), out.channelAmps.end());
            seen.insert(seen.end(), out.positionCelsius.begin(), out.positionCelsius.end());
        }
    }
    return seen;
}

// The simulated board as the program finds it: the revision and alarm registers, the module
// table, and a hundred converter rows with the voltage inputs on H1-H0 and X1-X0 while the
// calibrator gives 10 V.
Behaviour BoardBehaviour(const Scenario& scenario) {
    testing::Rig rig(scenario);
    EXPECT_TRUE(rig.hardware->CalibratorLink().WriteAscii("F0R5M+10.0O1=\n"));
    rig.AdvanceMs(500);
    Behaviour seen{static_cast<double>(rig.Read(159)), static_cast<double>(rig.Read(152))};
    for (const uint8_t value : rig.Read(testing::ModuleTableRegisters()))
        seen.push_back(value);
    testing::WriteMux(rig, 0x11, 0x23, 0x23);
    testing::StartConverters(rig, {2, 2, 5, 5}, {0x78, 0x78, 0x10, 0x10});
    rig.AdvanceMs(20);
    for (const testing::Row& row : testing::ReadRows(rig, 100))
        seen.insert(seen.end(), row.codes.begin(), row.codes.end());
    return seen;
}

struct KeyCase {
    const char* line;  // the key=value line added to the base
    const char* base;  // a scenario in which the key's model acts
    Behaviour (*behaviour)(const Scenario&);
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.line;
}

constexpr const char* kYnd11 = "preset=ynd11_oltc\n";
// Windings or oil away from the room, so that their time constants and their material show.
constexpr const char* kWarmWindings = "preset=ynd11_oltc\nthermal.winding_c=60\n";
constexpr const char* kWarmOil = "preset=ynd11_oltc\nthermal.oil_c=60\n";
// At the top of the range, where the number of positions decides whether the step is taken.
constexpr const char* kTopTap = "preset=ynd11_oltc\noltc.position=17\n";
constexpr const char* kBox = "preset=resistor_box\nfixture=standard\n";
constexpr const char* kShortedStar = "preset=yyn0_dist\nfixture=lv_short\n";
constexpr const char* kNothing = "preset=no_dut\n";
// The calibrator on the voltage inputs and a current the converters read where none flows.
constexpr const char* kSignals = "preset=cal_voltage\nfault.current_drift=0.5\n";

const KeyCase kKeyCases[] = {
    {"sim.seed=7", kNothing, BoardBehaviour},
    {"sim.noise=ideal", kNothing, BoardBehaviour},
    {"instrument.revision=4", kNothing, BoardBehaviour},
    {"instrument.gain_error.0=0.01", kSignals, BoardBehaviour},
    {"instrument.gain_error.1=0.01", kSignals, BoardBehaviour},
    {"instrument.gain_error.2=0.01", kSignals, BoardBehaviour},
    {"instrument.gain_error.3=0.01", kSignals, BoardBehaviour},
    {"thermal.ambient_c=30", kNothing, BoardBehaviour},
    {"thermal.ambient_c=30", kYnd11, CircuitBehaviour},
    {"thermal.winding_c=30", kYnd11, CircuitBehaviour},
    {"thermal.oil_c=30", kYnd11, CircuitBehaviour},
    {"thermal.winding_tau_s=60", kWarmWindings, CircuitBehaviour},
    {"thermal.oil_tau_s=600", kWarmOil, CircuitBehaviour},
    {"thermal.heating_kw=500", kYnd11, CircuitBehaviour},
    {"dut=none", kYnd11, CircuitBehaviour},
    {"dut.r1=0.02", kBox, CircuitBehaviour},
    {"dut.r2=0.2", kBox, CircuitBehaviour},
    {"dut.r3=2", kBox, CircuitBehaviour},
    {"dut.jumper=0.01", kBox, CircuitBehaviour},
    {"dut.rated_va=20e6", kYnd11, CircuitBehaviour},
    {"dut.rated_hz=60", kYnd11, CircuitBehaviour},
    {"dut.uk_percent=6", kYnd11, CircuitBehaviour},
    {"dut.clock=1", kYnd11, CircuitBehaviour},
    {"dut.ref_c=75", kYnd11, CircuitBehaviour},
    {"dut.hv.connection=y", kYnd11, CircuitBehaviour},
    {"dut.hv.rated_v=100000", kYnd11, CircuitBehaviour},
    {"dut.hv.phase_ohms=0.5", kYnd11, CircuitBehaviour},
    {"dut.hv.material=aluminium", kWarmWindings, CircuitBehaviour},
    {"dut.lv.connection=z", kYnd11, CircuitBehaviour},
    {"dut.lv.rated_v=20000", kYnd11, CircuitBehaviour},
    {"dut.lv.phase_ohms=0.05", kYnd11, CircuitBehaviour},
    {"dut.lv.material=aluminium", kWarmWindings, CircuitBehaviour},
    {"core.i0_percent=1", kYnd11, CircuitBehaviour},
    {"core.outer_limb_factor=3", kYnd11, CircuitBehaviour},
    {"core.zero_seq_factor=100", kYnd11, CircuitBehaviour},
    {"core.knee=2", kYnd11, CircuitBehaviour},
    {"core.remanence=-0.6", kYnd11, CircuitBehaviour},
    {"oltc=off_circuit", kYnd11, CircuitBehaviour},
    {"oltc.positions=19", kTopTap, CircuitBehaviour},
    {"oltc.nominal=8", kYnd11, CircuitBehaviour},
    {"oltc.position=5", kYnd11, CircuitBehaviour},
    {"oltc.step_percent=2", kYnd11, CircuitBehaviour},
    {"oltc.ohms_per_step=0.01", kYnd11, CircuitBehaviour},
    {"oltc.tap_volts=120000,119000,118000,117000,116000,115000,114000,113000,112000,111000,"
     "110000,109000,108000,107000,106000,105000,104000",
     kYnd11, CircuitBehaviour},
    {"oltc.winding=lv", kYnd11, CircuitBehaviour},
    {"oltc.transition_ohms=10", kYnd11, CircuitBehaviour},
    {"oltc.motor_delay_s=1", kYnd11, CircuitBehaviour},
    {"oltc.interruption_ms=20", kYnd11, CircuitBehaviour},
    {"fixture=lv_short", kYnd11, CircuitBehaviour},
    {"fixture.lv_short.neutral=1", kShortedStar, CircuitBehaviour},
    {"probe.int.0=45", kNothing, BoardBehaviour},
    {"fault.supply_fail=on", kNothing, BoardBehaviour},
};

class ScenarioKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ScenarioKey, ChangesWhatItsModelDoes) {
    const KeyCase& c = GetParam();
    const Behaviour without = c.behaviour(LoadedText(c.base));
    const Behaviour with = c.behaviour(LoadedText(std::string(c.base) + c.line + "\n"));
    EXPECT_NE(with, without) << "'" << c.line << "' changes nothing";
}

INSTANTIATE_TEST_SUITE_P(EveryKey, ScenarioKey, ::testing::ValuesIn(kKeyCases));

}  // namespace keys
}  // namespace
}  // namespace sim
