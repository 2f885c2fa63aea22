#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

#include "sim/src/circuit/Circuit.h"
#include "sim/src/dut/ResistorBox.h"
#include "sim/src/dut/TransformerModel.h"
#include "tests/sim/TestTransformers.h"

namespace sim {
namespace {

constexpr int8_t T(Terminal terminal) {
    return static_cast<int8_t>(terminal);
}

// Relay joining bus `group` to `terminal`, as the switch board numbers them.
int TerminalRelay(int group, Terminal terminal) {
    constexpr int kOffset[] = {12, 8, 4, 0, 24, 28, 20, 16};
    return 8 + group + kOffset[static_cast<int>(terminal)];
}

constexpr uint64_t Bit(int relay) {
    return uint64_t{1} << relay;
}

// Line state 0 on both lines: only the 5 mOhm segments stay in the loop.
constexpr uint64_t kShortShunts = Bit(1) | Bit(3);

struct FourWireCase {
    const char* name;
    Fixture::Kind fixture;
    uint64_t relays;
    Terminal plus;
    Terminal minus;
    double ohms;
};

class ResistorBoxFourWire : public ::testing::TestWithParam<FourWireCase> {};

TEST_P(ResistorBoxFourWire, MeasuredVoltageIsCurrentTimesResistance) {
    const FourWireCase& c = GetParam();
    Circuit circuit;
    circuit.SetFixture(c.fixture);
    circuit.SetDevice(std::make_unique<ResistorBox>());
    CircuitInputs in;
    in.mode = SupplyMode::Dc;
    in.channels[0] = {100.0, 5.0, 2.0, 100.0};
    in.relayImage = c.relays;
    in.voltageInputs[0] = {T(c.plus), T(c.minus)};
    CircuitOutputs out;
    for (int n = 0; n < 5; ++n) {
        circuit.Step(in, out);
    }
    const double amps = out.shuntAmps[0][0];
    // The 1 GOhm leaks of the nodes take a few nA.
    ASSERT_NEAR(amps, 2.0, 1e-7) << "the channel regulates its current";
    EXPECT_NEAR(out.channelAmps[0], amps, 1e-7);
    const double volts = out.terminalVolts[static_cast<size_t>(c.plus)] -
                         out.terminalVolts[static_cast<size_t>(c.minus)];
    // The 1 MOhm input and its sense conductors bypass the resistor: it carries the rest, less
    // the nanoamperes of the nodes' leaks.
    const double throughResistor = amps - volts / (Circuit::kInputOhms + 2 * Fixture::kCableOhms);
    EXPECT_NEAR(volts, throughResistor * c.ohms, 1e-7 * volts);
    EXPECT_EQ(circuit.FailedSteps(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Chain, ResistorBoxFourWire,
    ::testing::Values(FourWireCase{"r1", Fixture::Kind::Classic,
                                   Bit(TerminalRelay(2, Terminal::H2)) |
                                       Bit(TerminalRelay(0, Terminal::X0)) | kShortShunts,
                                   Terminal::H2, Terminal::H3, 0.010},
                      FourWireCase{"r2", Fixture::Kind::Classic,
                                   Bit(TerminalRelay(2, Terminal::H2)) |
                                       Bit(TerminalRelay(0, Terminal::X0)) | kShortShunts,
                                   Terminal::X2, Terminal::X3, 0.100},
                      FourWireCase{"r3", Fixture::Kind::Classic,
                                   Bit(TerminalRelay(2, Terminal::H2)) |
                                       Bit(TerminalRelay(0, Terminal::X0)) | kShortShunts,
                                   Terminal::X1, Terminal::X0, 1.0},
                      FourWireCase{
                          "r3_full_shunt_chain", Fixture::Kind::Classic,
                          Bit(TerminalRelay(2, Terminal::H2)) | Bit(TerminalRelay(0, Terminal::X0)),
                          Terminal::X1, Terminal::X0, 1.0},
                      FourWireCase{"r1_fast_wiring", Fixture::Kind::ClassicFast,
                                   Bit(TerminalRelay(2, Terminal::H1)) |
                                       Bit(TerminalRelay(0, Terminal::H0)) | kShortShunts,
                                   Terminal::H2, Terminal::H3, 0.010},
                      FourWireCase{"r3_fast_wiring", Fixture::Kind::ClassicFast,
                                   Bit(TerminalRelay(2, Terminal::H1)) |
                                       Bit(TerminalRelay(0, Terminal::H0)) | kShortShunts,
                                   Terminal::X1, Terminal::X0, 1.0}),
    [](const auto& row) { return std::string(row.param.name); });

// The empty clamps close on themselves, so an input across two of them reads the buses their
// relays join: the instrument checks its own paths that way.
TEST(Circuit, OpenFixtureCarriesNoCurrentAndItsInputsSeeTheBuses) {
    Circuit circuit;
    circuit.SetFixture(Fixture::Kind::Open);
    circuit.SetDevice(std::make_unique<ResistorBox>());
    CircuitInputs in;
    in.channels[0] = {30.0, 5.0, 2.0, 30.0};
    in.relayImage = Bit(TerminalRelay(2, Terminal::H2)) | Bit(TerminalRelay(0, Terminal::X0));
    in.voltageInputs[0] = {T(Terminal::H2), T(Terminal::X0)};
    CircuitOutputs out;
    for (int n = 0; n < 3; ++n) {
        circuit.Step(in, out);
    }
    EXPECT_NEAR(out.channelVolts[0], 30.0, 1e-9);
    EXPECT_NEAR(out.channelAmps[0], 0.0, 1e-4);
    EXPECT_NEAR(out.shuntAmps[0][0], 0.0, 1e-4);
    EXPECT_NEAR(out.terminalVolts[static_cast<size_t>(T(Terminal::H2))] -
                    out.terminalVolts[static_cast<size_t>(T(Terminal::X0))],
                30.0, 2e-3)
        << "less the input's 30 uA in the full shunt chain";
}

// The test cables without a device: each free clamp joins its cable's current and sense
// conductors, so the inputs see what the buses carry, while nothing else is there to carry
// current.
TEST(Circuit, FreeClampsShowTheBusVoltage) {
    Circuit circuit;
    circuit.SetFixture(Fixture::Kind::Standard);
    CircuitInputs in;
    in.channels[0] = {12.0, 5.0, 0.5, 12.0};
    in.relayImage = Bit(TerminalRelay(2, Terminal::H1)) | Bit(TerminalRelay(0, Terminal::H0));
    in.voltageInputs[0] = {T(Terminal::H1), T(Terminal::H0)};
    CircuitOutputs out;
    for (int n = 0; n < 3; ++n) {
        circuit.Step(in, out);
    }
    const double seen = out.terminalVolts[static_cast<size_t>(Terminal::H1)] -
                        out.terminalVolts[static_cast<size_t>(Terminal::H0)];
    // Less what the input's 12 uA drop across the relays and the return's shunt chain.
    EXPECT_NEAR(seen, 12.0, 1e-3);
    // The 1 MOhm input alone takes current.
    EXPECT_NEAR(out.channelAmps[0], 12.0 / Circuit::kInputOhms, 1e-6);
}

TEST(Circuit, FixtureChangesWhileRunning) {
    Circuit circuit;
    circuit.SetFixture(Fixture::Kind::Classic);
    circuit.SetDevice(std::make_unique<ResistorBox>());
    CircuitInputs in;
    in.channels[0] = {30.0, 5.0, 1.0, 30.0};
    in.relayImage =
        Bit(TerminalRelay(2, Terminal::H2)) | Bit(TerminalRelay(0, Terminal::X0)) | kShortShunts;
    in.voltageInputs[0] = {T(Terminal::X1), T(Terminal::X0)};
    CircuitOutputs out;
    // Without the box X1 hangs on its own cable and follows X0 through the input's 1 MOhm,
    // short of the insulation's leak.
    struct Row {
        Fixture::Kind kind;
        double amps;
        double voltsTolerance;
    };
    for (const Row& row :
         {Row{Fixture::Kind::Classic, 1.0, 1e-5}, Row{Fixture::Kind::Open, 0.0, 0.05},
          Row{Fixture::Kind::Classic, 1.0, 1e-5}}) {
        circuit.SetFixture(row.kind);
        for (int n = 0; n < 3; ++n) {
            circuit.Step(in, out);
        }
        EXPECT_NEAR(out.shuntAmps[0][0], row.amps, 1e-6);
        EXPECT_NEAR(out.terminalVolts[5] - out.terminalVolts[4], row.amps * 1.0,
                    row.voltsTolerance);
    }
    EXPECT_EQ(circuit.FailedSteps(), 0u);
}

TEST(Fixture, LvShortJoinsTheNeutralOnlyWhenAsked) {
    // On the resistor box the bars short R2 (X2-X3); with the neutral bar also R3 (X1-X0).
    for (const auto& [neutral, r3Volts] : {std::pair{false, 1.0}, std::pair{true, 0.0}}) {
        Circuit circuit;
        circuit.SetFixture(Fixture::Kind::LvShort, neutral);
        circuit.SetDevice(std::make_unique<ResistorBox>());
        CircuitInputs in;
        in.channels[0] = {30.0, 5.0, 1.0, 30.0};
        in.relayImage = Bit(TerminalRelay(2, Terminal::H2)) | Bit(TerminalRelay(0, Terminal::X0)) |
                        kShortShunts;
        in.voltageInputs[0] = {T(Terminal::X2), T(Terminal::X3)};
        in.voltageInputs[1] = {T(Terminal::X1), T(Terminal::X0)};
        CircuitOutputs out;
        circuit.Step(in, out);
        circuit.Step(in, out);
        ASSERT_NEAR(out.shuntAmps[0][0], 1.0, 1e-6);
        EXPECT_LT(std::abs(out.terminalVolts[6] - out.terminalVolts[7]), 0.1 * 1.0 * 0.100);
        EXPECT_NEAR(out.terminalVolts[5] - out.terminalVolts[4], r3Volts, 2e-3) << neutral;
        circuit.GetFixture().SetLvShort(false);
        circuit.Step(in, out);
        EXPECT_NEAR(out.terminalVolts[6] - out.terminalVolts[7], 0.100, 1e-6);
        EXPECT_NEAR(out.terminalVolts[5] - out.terminalVolts[4], 1.0, 1e-5);
    }
}

TEST(Fixture, KnowsItsNames) {
    EXPECT_EQ(Fixture::KindFromName("standard"), Fixture::Kind::Standard);
    EXPECT_EQ(Fixture::KindFromName("classic"), Fixture::Kind::Classic);
    EXPECT_EQ(Fixture::KindFromName("classic.fast"), Fixture::Kind::ClassicFast);
    EXPECT_EQ(Fixture::KindFromName("lv_short"), Fixture::Kind::LvShort);
    EXPECT_EQ(Fixture::KindFromName("open"), Fixture::Kind::Open);
    EXPECT_EQ(Fixture::KindFromName("Standard"), std::nullopt);
    EXPECT_EQ(Fixture::KindFromName(""), std::nullopt);
}

TEST(Circuit, RangeBitReturnsChannelTwoThroughLineA) {
    Circuit circuit;
    circuit.SetFixture(Fixture::Kind::Classic);
    circuit.SetDevice(std::make_unique<ResistorBox>());
    CircuitInputs in;
    in.channels[2] = {30.0, 5.0, 1.0, 30.0};
    in.relayImage =
        Bit(TerminalRelay(3, Terminal::H2)) | Bit(TerminalRelay(0, Terminal::X0)) | kShortShunts;
    CircuitOutputs out;
    circuit.Step(in, out);
    circuit.Step(in, out);
    // Without the range bit channel 2 returns through line B, which B0 does not reach.
    EXPECT_NEAR(out.channelAmps[2], 0.0, 1e-6);
    in.rangeBit = true;
    circuit.Step(in, out);
    circuit.Step(in, out);
    EXPECT_NEAR(out.channelAmps[2], 1.0, 1e-7);
    EXPECT_NEAR(out.shuntAmps[0][0], 1.0, 1e-7);
    EXPECT_NEAR(out.shuntAmps[1][0], 0.0, 1e-7);
}

TEST(Circuit, BypassedShuntSegmentsReadAboutZero) {
    Circuit circuit;
    circuit.SetFixture(Fixture::Kind::Classic);
    circuit.SetDevice(std::make_unique<ResistorBox>());
    CircuitInputs in;
    in.channels[0] = {30.0, 5.0, 1.0, 30.0};
    // Line A state 1: relay 2 bridges the 33 Ohm segment.
    in.relayImage =
        Bit(TerminalRelay(2, Terminal::H2)) | Bit(TerminalRelay(0, Terminal::X0)) | Bit(2);
    CircuitOutputs out;
    circuit.Step(in, out);
    circuit.Step(in, out);
    EXPECT_NEAR(out.shuntAmps[0][0], 1.0, 1e-7);
    EXPECT_NEAR(out.shuntAmps[0][1], 1.0, 1e-7);
    EXPECT_LT(std::abs(out.shuntAmps[0][2]), 1e-3);
}

// Phasor of a sampled sine over whole periods.
class Phasor {
public:
    explicit Phasor(int samplesPerPeriod) : m_step(2.0 * std::numbers::pi / samplesPerPeriod) {}
    void Add(int n, double value) {
        m_sum += value * std::polar(1.0, -m_step * n);
        ++m_count;
    }
    std::complex<double> Value() const { return 2.0 * m_sum / static_cast<double>(m_count); }

private:
    double m_step;
    std::complex<double> m_sum;
    int m_count = 0;
};

using testing::SinglePhase;

// The single-phase transformer on the AC bridge: H1 on the + side (B3), H0 on the - side (B2).
class BridgeRig {
public:
    static constexpr int kPeriod = 150;  // samples: 50.13 Hz

    explicit BridgeRig(Fixture::Kind fixture) {
        std::string error;
        auto model = TransformerModel::Create(SinglePhase(), error);
        EXPECT_TRUE(model) << error;
        m_circuit.SetFixture(fixture);
        m_circuit.SetDevice(std::move(model));
        m_in.mode = SupplyMode::AcBridge;
        m_in.ac.sideLimitVolts = {50.0, 50.0};
        m_in.ac.currentLimitAmps = 1.0;
        m_in.relayImage = Bit(TerminalRelay(3, Terminal::H1)) |
                          Bit(TerminalRelay(2, Terminal::H0)) | kShortShunts | Bit(5);
        m_in.voltageInputs[0] = {T(Terminal::H1), T(Terminal::H0)};
        m_in.voltageInputs[1] = {T(Terminal::X1), T(Terminal::X0)};
    }

    Circuit& Get() { return m_circuit; }
    CircuitInputs& In() { return m_in; }

    // Runs `settle` periods, then measures `periods`; returns HV, LV and bridge-current phasors.
    std::array<std::complex<double>, 3> Run(double amplitude, int settle, int periods) {
        Phasor hv(kPeriod);
        Phasor lv(kPeriod);
        Phasor amps(kPeriod);
        m_peakAmps = 0.0;
        CircuitOutputs out;
        for (int n = 0; n < (settle + periods) * kPeriod; ++n) {
            m_in.ac.generatorVolts = amplitude * std::sin(2.0 * std::numbers::pi * n / kPeriod);
            m_circuit.Step(m_in, out);
            if (n >= settle * kPeriod) {
                hv.Add(n, out.terminalVolts[1] - out.terminalVolts[0]);
                lv.Add(n, out.terminalVolts[5] - out.terminalVolts[4]);
                amps.Add(n, out.shuntAmps[1][0]);
                m_peakAmps = std::max(m_peakAmps, std::abs(out.shuntAmps[1][0]));
                EXPECT_NEAR(out.shuntAmps[0][0], -out.shuntAmps[1][0], 1e-6)
                    << "line A carries the bridge current back";
            }
        }
        return {hv.Value(), lv.Value(), amps.Value()};
    }
    double PeakAmps() const { return m_peakAmps; }

private:
    Circuit m_circuit;
    CircuitInputs m_in;
    double m_peakAmps = 0.0;
};

TEST(CircuitBridge, SinglePhaseTransformerShowsItsTurnsRatio) {
    BridgeRig rig(Fixture::Kind::Standard);
    const auto [hv, lv, amps] = rig.Run(10.0, 20, 10);
    EXPECT_NEAR(std::abs(hv), 20.0, 0.05) << "both sides swing about the centre";
    EXPECT_NEAR(std::abs(hv) / std::abs(lv), 6000.0 / 230.0, 6000.0 / 230.0 * 5e-4);
    EXPECT_NEAR(std::arg(hv / lv) * 180.0 / std::numbers::pi, 0.0, 0.1);
    EXPECT_EQ(rig.Get().FailedSteps(), 0u);
}

TEST(CircuitBridge, ShortedLvDrawsTheLeakageCurrent) {
    BridgeRig rig(Fixture::Kind::Standard);
    rig.Get().GetFixture().SetLvShort(true);
    const auto [hv, lv, amps] = rig.Run(10.0, 40, 10);
    // Short-circuit impedance seen from HV: uk x Z_base reactive, R_HV + a^2 R_LV resistive,
    // plus the short's bar and the instrument's path (two relays, two cables, two 5 mOhm
    // shunts, the centre relay).
    const double a = 6000.0 / 230.0;
    const double zBase = 6000.0 * 6000.0 / 25e3;
    const double ohms =
        18.0 + a * a * (0.052 + Fixture::kBarOhms) + 3 * 0.020 + 2 * 0.020 + 2 * 0.005;
    const std::complex<double> z(ohms, 0.035 * zBase * 50.13 / 50.0);
    // The magnetising branch takes 1/200 of the rated current at rated voltage: negligible here.
    EXPECT_NEAR(std::abs(amps), 20.0 / std::abs(z), 20.0 / std::abs(z) * 2e-3);
    EXPECT_NEAR(std::abs(lv), 0.0, 0.01 * std::abs(hv) / a);
}

TEST(CircuitBridge, StartsIntoAnInductiveLoadWithoutTrippingTheClamps) {
    // The supply's current limit rises from 0 with its setpoint lag while the bridge already
    // drives: held at 0 A, then released, the + side must not pass through the clamps.
    TransformerParams params = testing::Ynd11Grid();
    std::string error;
    Circuit circuit;
    circuit.SetDevice(TransformerModel::Create(params, error));
    CircuitInputs in;
    in.mode = SupplyMode::AcBridge;
    in.relayImage = Bit(TerminalRelay(3, Terminal::H1)) | Bit(TerminalRelay(2, Terminal::H0)) |
                    kShortShunts | Bit(5);
    in.voltageInputs[0] = {T(Terminal::H1), T(Terminal::H0)};
    in.voltageInputs[1] = {T(Terminal::X1), T(Terminal::X3)};
    in.ac.offsetVolts = 0.05;
    in.ac.sideLimitVolts = {33.0, 33.0};
    CircuitOutputs out;
    for (int n = 0; n < 300; ++n) {
        in.ac.generatorVolts = 10.0 * std::sin(2.0 * std::numbers::pi * n / 150.0);
        in.ac.currentLimitAmps = 1.0 - std::exp(-n / 7.5);
        circuit.Step(in, out);
        for (double volts : out.busVolts) {
            ASSERT_LT(std::abs(volts), 30.0) << "sample " << n;
        }
        ASSERT_LE(std::abs(out.stageAmps[1]), in.ac.currentLimitAmps + 1e-9) << "sample " << n;
    }
    EXPECT_EQ(circuit.FailedSteps(), 0u);
}

TEST(CircuitBridge, FoldbackHoldsTheBridgeCurrentToTheLimit) {
    BridgeRig rig(Fixture::Kind::Standard);
    rig.Get().GetFixture().SetLvShort(true);
    rig.In().ac.currentLimitAmps = 0.1;
    rig.Run(20.0, 20, 5);
    EXPECT_LE(rig.PeakAmps(), 0.1 + 1e-6);
    EXPECT_GT(rig.PeakAmps(), 0.1 - 1e-6);
}

TEST(CircuitBridge, SwitchedOffSideAbsorbsTheWindingsCurrentBelowTheProtection) {
    // Switched off with current in the winding, the + side does not cut the current like an
    // opening contact, which would drive it into the 150 V clamps: its stage takes it in at
    // channel 2's b until it has died away, as a DC channel absorbs at -b.
    BridgeRig rig(Fixture::Kind::Standard);
    rig.Get().GetFixture().SetLvShort(true);
    rig.Run(20.0, 20, 1);
    CircuitOutputs out;
    rig.Get().Step(rig.In(), out);
    const double switchedAmps = out.stageAmps[1];
    ASSERT_GT(std::abs(switchedAmps), 0.01) << "the winding carries current when switched off";

    constexpr double kAbsorbVolts = 10.0;
    rig.In().ac = {.sideLimitVolts = {0.0, 0.0}, .currentLimitAmps = 0.0};
    rig.In().channels[2].voltageB = kAbsorbVolts;
    double peakBusVolts = 0.0;
    int absorbing = 0;
    int samples = 0;
    for (; samples < 10 * BridgeRig::kPeriod && std::abs(out.stageAmps[1]) > 1e-9; ++samples) {
        rig.Get().Step(rig.In(), out);
        for (double volts : out.busVolts) {
            peakBusVolts = std::max(peakBusVolts, std::abs(volts));
        }
        EXPECT_LE(std::abs(out.stageVolts[1]), kAbsorbVolts + 1e-9) << "sample " << samples;
        if (std::abs(out.stageVolts[1] - (switchedAmps > 0 ? -kAbsorbVolts : kAbsorbVolts)) <
            1e-9) {
            ++absorbing;
        }
    }
    EXPECT_LT(samples, 10 * BridgeRig::kPeriod) << "the current dies away";
    EXPECT_GT(absorbing, 0);
    EXPECT_LE(peakBusVolts, kAbsorbVolts + 0.5);
    EXPECT_EQ(rig.Get().FailedSteps(), 0u);
}

}  // namespace
}  // namespace sim
