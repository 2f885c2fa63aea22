#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/VirtualClock.h"
#include "sim/Hardware.h"
#include "sim/src/circuit/Circuit.h"
#include "sim/src/dut/ResistorBox.h"
#include "tests/sim/SimTestSupport.h"

namespace sim {
namespace {

int FixtureFaultTerminalRelay(int group, Terminal terminal) {
    constexpr int kOffset[] = {12, 8, 4, 0, 24, 28, 20, 16};
    return 8 + group + kOffset[static_cast<int>(terminal)];
}

constexpr uint64_t FixtureFaultBit(int relay) {
    return uint64_t{1} << relay;
}

constexpr size_t Index(Terminal terminal) {
    return static_cast<size_t>(terminal);
}

// Channel 0 sources `amps` from bus B2 on `from` back through B0 on `to`, only the 5 mOhm
// shunts in the loop; the voltage input of channel 0 on the pair (plus, minus). The calibrator
// gives `calibratorVolts` when set.
struct FixtureCase {
    const char* name;
    const char* fixture;
    bool resistorBox;
    Terminal from;
    Terminal to;
    double amps;
    Terminal plus;
    Terminal minus;
    std::optional<double> calibratorVolts;
    // Fault switches before the run.
    std::optional<std::pair<Terminal, bool>> openConductor;  // terminal, sense
    std::vector<std::pair<std::size_t, std::size_t>> swaps;
    double volts;   // expected on the voltage input
    double loaded;  // expected current through the shunt
    double tolerance = 1e-5;
};

class FixtureAndCableFaults : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureAndCableFaults, ShowOnTheTerminals) {
    const FixtureCase& c = GetParam();
    Circuit circuit;
    if (c.resistorBox) {
        circuit.SetDevice(std::make_unique<ResistorBox>());
    }
    ASSERT_TRUE(circuit.SetFixture(std::string(c.fixture)));
    if (c.openConductor) {
        ASSERT_TRUE(
            circuit.SetOpenConductor(Index(c.openConductor->first), c.openConductor->second, true));
    }
    ASSERT_TRUE(circuit.SetSwappedCables(c.swaps));
    CircuitInputs in;
    in.mode = SupplyMode::Dc;
    in.channels[0] = {20.0, 5.0, c.amps, 20.0};
    in.relayImage = FixtureFaultBit(FixtureFaultTerminalRelay(2, c.from)) |
                    FixtureFaultBit(FixtureFaultTerminalRelay(0, c.to)) | FixtureFaultBit(1) |
                    FixtureFaultBit(3);
    in.voltageInputs[0] = {static_cast<int8_t>(c.plus), static_cast<int8_t>(c.minus)};
    in.calibratorOn = c.calibratorVolts.has_value();
    in.calibratorVolts = c.calibratorVolts.value_or(0.0);
    CircuitOutputs out;
    for (int n = 0; n < 20; ++n) {
        in.sampleIndex = n;
        circuit.Step(in, out);
    }
    const double volts = out.terminalVolts[Index(c.plus)] - out.terminalVolts[Index(c.minus)];
    EXPECT_NEAR(volts, c.volts, c.tolerance);
    EXPECT_NEAR(out.shuntAmps[0][0], c.loaded, 1e-6);
}

using enum Terminal;

INSTANTIATE_TEST_SUITE_P(
    Cases, FixtureAndCableFaults,
    ::testing::Values(
        // The reference resistors of the current calibration, one per range; the voltage
        // input's 1 MOhm takes its share beside the larger ones.
        FixtureCase{
            "cal_current_0_1", "cal_current", false, H1, H0, 1.0, H1, H0, {}, {}, {}, 0.1, 1.0},
        FixtureCase{
            "cal_current_1", "cal_current", false, H3, H2, 0.1, H3, H2, {}, {}, {}, 0.1, 0.1},
        FixtureCase{"cal_current_100",
                    "cal_current",
                    false,
                    X1,
                    X0,
                    0.01,
                    X1,
                    X0,
                    {},
                    {},
                    {},
                    1.0 * 1e6 / (1e6 + 1e2),
                    0.01},
        FixtureCase{"cal_current_1k",
                    "cal_current",
                    false,
                    X3,
                    X2,
                    0.001,
                    X3,
                    X2,
                    {},
                    {},
                    {},
                    1.0 * 1e6 / (1e6 + 1e3),
                    0.001},
        // The calibrator on both pairs, nothing sourced.
        FixtureCase{
            "cal_voltage_hv", "cal_voltage", false, H1, H0, 0.0, H1, H0, 10.0, {}, {}, 10.0, 0.0},
        FixtureCase{
            "cal_voltage_lv", "cal_voltage", false, H1, H0, 0.0, X1, X0, -5.0, {}, {}, -5.0, 0.0},
        FixtureCase{
            "cal_voltage_off", "cal_voltage", false, H1, H0, 0.0, H1, H0, {}, {}, {}, 0.0, 0.0},
        // R1 (10 mOhm, H2-H3) of the resistor box, 2 A: healthy, a broken current conductor
        // (no current, the channel at its limit), a broken sense conductor (nothing seen),
        // the two cables exchanged (the voltage reversed).
        FixtureCase{"r1", "classic", true, H2, X0, 2.0, H2, H3, {}, {}, {}, 0.020, 2.0},
        FixtureCase{"r1_open_current",
                    "classic",
                    true,
                    H2,
                    X0,
                    2.0,
                    H2,
                    H3,
                    {},
                    std::pair{H2, false},
                    {},
                    0.0,
                    0.0},
        FixtureCase{"r1_open_sense",
                    "classic",
                    true,
                    H2,
                    X0,
                    2.0,
                    H2,
                    H3,
                    {},
                    std::pair{H3, true},
                    {},
                    0.0,
                    2.0,
                    0.005},
        FixtureCase{"r1_swapped",
                    "classic",
                    true,
                    H3,
                    X0,
                    2.0,
                    H2,
                    H3,
                    {},
                    {},
                    {{Index(H2), Index(H3)}},
                    -0.020,
                    2.0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(HardwareSwitches, RefuseWhatTheCircuitCannotDo) {
    auto circuit = std::make_unique<Circuit>();
    circuit->SetDevice(std::make_unique<ResistorBox>());
    circuit->SetFixture(Fixture::Kind::Classic);
    plat::VirtualClock clock;
    Hardware hardware(clock, testing::Rig::IdealConfig(), std::move(circuit));
    EXPECT_FALSE(hardware.SetFixture("bogus"));
    EXPECT_FALSE(hardware.SetLvShort(true));                   // the classic wiring has no bars
    EXPECT_EQ(hardware.CommandTap(+1), TapAnswer::NoChanger);  // a resistor box has none
    EXPECT_EQ(hardware.CommandTapTo(3), TapAnswer::NoChanger);
    EXPECT_FALSE(hardware.SetOpenConductor(8, false, true));
    const std::vector<std::pair<std::size_t, std::size_t>> twice = {{0, 1}, {1, 2}};
    EXPECT_FALSE(hardware.SetSwappedCables(twice));
    const std::vector<std::pair<std::size_t, std::size_t>> outside = {{0, 9}};
    EXPECT_FALSE(hardware.SetSwappedCables(outside));
    EXPECT_TRUE(hardware.SetSwappedCables({}));
    EXPECT_TRUE(hardware.SetFixture("standard"));
    EXPECT_TRUE(hardware.SetLvShort(true));
}

// A scripted circuit without a thermal model reports no temperatures: placed probes then read
// the room.
TEST(HardwareSwitches, OpenCircuitKeepsEverySwitchHarmless) {
    plat::VirtualClock clock;
    Hardware hardware(clock, testing::Rig::IdealConfig(), std::make_unique<OpenCircuit>());
    EXPECT_FALSE(hardware.SetFixture("standard"));
    EXPECT_EQ(hardware.CommandTap(-1), TapAnswer::NoChanger);
    hardware.SetHeating(10.0);
    hardware.SetAmbient(25.0);
}

}  // namespace
}  // namespace sim
