/*
 * Builds transformer models into small circuits, drives them with sampled sine voltages and checks
 * ratios, phase angles, currents and winding resistances. ThreePhaseRig owns the netlist, the
 * model and the list of sources; Run steps a solver over that netlist and reduces the samples to
 * phasors, which the tests then compare. Tables of cases cover vector groups, winding pairs and
 * refused combinations, and single tests cover taps, temperature, the short circuit and the core's
 * flux pattern. Elements must be added before Run, because the solver is built there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/src/circuit/Elements.h"
#include "sim/src/circuit/MnaSolver.h"
#include "sim/src/circuit/Netlist.h"
#include "sim/src/dut/Connections.h"
#include "sim/src/dut/TransformerModel.h"
#include "tests/sim/TestTransformers.h"

namespace sim {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
// The measuring window in Run holds whole periods of this many samples, so constant offsets and
// harmonics sum to zero in the correlation and leave the fundamental.
constexpr int kPeriod = 150;  // samples per period: 50.13 Hz

using testing::GridTransformer;

using TerminalPair = std::pair<Terminal, Terminal>;

// A balanced positive-sequence source on H1, H2, H3 against earth, H0 (where the winding has it)
// earthed; or, as the ratio bridge does, one source between two terminals, the others open.
class ThreePhaseRig {
public:
    // With an injection there is one source, from the pair's first terminal to earth, and the
    // second terminal is tied to earth through 1e-3 ohm, so nearly the full source voltage stands
    // across the pair.
    explicit ThreePhaseRig(const TransformerParams& params,
                           std::optional<TerminalPair> injection = std::nullopt) {
        std::string error;
        m_model = TransformerModel::Create(params, error);
        EXPECT_TRUE(m_model) << error;
        m_model->Attach(m_net, MnaSolver::kSampleSeconds);
        auto node = [&](Terminal terminal) { return m_net.Node(DeviceNodeName(terminal)); };
        if (injection) {
            m_sources.push_back(&m_net.Add<VoltageSource>(node(injection->first), kEarth));
            m_net.Add<Resistor>(node(injection->second), kEarth, 1e-3);
            return;
        }
        // Relies on H1, H2 and H3 having the consecutive enumerator values 1 to 3. The index in
        // m_sources then sets the phase shift applied in Run.
        for (int k = 0; k < 3; ++k) {
            m_sources.push_back(
                &m_net.Add<VoltageSource>(node(static_cast<Terminal>(1 + k)), kEarth));
        }
        if (m_model->HasTerminal(Terminal::H0)) {
            m_net.Add<Resistor>(node(Terminal::H0), kEarth, 1e-3);
        }
    }

    TransformerModel& Model() { return *m_model; }
    Netlist& Net() { return m_net; }

    // Phasors of v(a) - v(b) per pair over `periods` after `settle`, source `peak` volts; the
    // phasor of the first winding's current (HV, limb 0) last.
    std::vector<std::complex<double>> Run(double peak, int settle, int periods,
                                          const std::vector<std::pair<Terminal, Terminal>>& pairs) {
        // A fresh solver for each call takes the netlist as it stands, so a test may change the
        // tap between calls or add resistors before the first one.
        MnaSolver solver(m_net);
        // One slot more than there are pairs, for the winding current; with an empty pair list
        // back() is the sole element, which is how the short-circuit test uses it.
        std::vector<std::complex<double>> sums(pairs.size() + 1);
        std::vector<std::pair<NodeId, NodeId>> nodes;
        nodes.reserve(pairs.size());
        for (const auto& [a, b] : pairs) {
            nodes.emplace_back(m_net.Node(DeviceNodeName(a)), m_net.Node(DeviceNodeName(b)));
        }
        const double w = 2.0 * std::numbers::pi / kPeriod;
        // With settle 2 and periods 4 this makes 900 steps: the first 300 let the start-up
        // transient decay, the other 600 are measured.
        for (int n = 0; n < (settle + periods) * kPeriod; ++n) {
            for (size_t k = 0; k < m_sources.size(); ++k) {
                // Source k lags the first by k times 120 degrees, which is positive sequence for
                // H1, H2, H3. A single injected source has k = 0 and hence no shift.
                m_sources[k]->SetVolts(peak * std::sin(w * n - 2.0 * std::numbers::pi / 3.0 * k));
            }
            EXPECT_TRUE(solver.Step());
            if (n < settle * kPeriod) {
                continue;
            }
            for (size_t p = 0; p < pairs.size(); ++p) {
                const double v =
                    solver.NodeVoltage(nodes[p].first) - solver.NodeVoltage(nodes[p].second);
                // Correlating A * sin(wn + phi) with exp(-jwn) over N samples gives A * N / 2 at
                // the angle phi - 90 degrees. The scaling below restores A, and the common -90
                // degrees cancel when two phasors are divided.
                sums[p] += v * std::polar(1.0, -w * n);
            }
            sums.back() += m_model->Windings()->Current(0) * std::polar(1.0, -w * n);
        }
        for (auto& sum : sums) {
            sum *= 2.0 / (periods * kPeriod);
        }
        return sums;
    }

private:
    // The netlist is declared first so that it is destroyed last and outlives the model attached
    // to it; m_sources holds plain pointers to elements added to the netlist.
    Netlist m_net;
    std::unique_ptr<TransformerModel> m_model;
    std::vector<VoltageSource*> m_sources;
};

// Lag of b behind a in degrees, 0..360.
double Lag(std::complex<double> a, std::complex<double> b) {
    // With a at 0 and b at +30 degrees the quotient has the angle -30, which the next line turns
    // into a lag of 330, clock 11. Rounding noise just below zero is left alone there.
    const double lag = std::arg(a / b) * kDegrees;
    return lag < -1e-6 ? lag + 360.0 : lag;
}

struct VectorGroupCase {
    const char* name;
    Connection hv;
    Connection lv;
    int clock;
};

class VectorGroup : public ::testing::TestWithParam<VectorGroupCase> {};

TEST_P(VectorGroup, LineVoltagesHaveTheRatioAndTheClock) {
    const VectorGroupCase& c = GetParam();
    ThreePhaseRig rig(GridTransformer(c.hv, c.lv, c.clock, 110e3, 21e3));
    // The list alternates HV and LV pairs, so v[p] and v[p + 1] belong together: first H1-H2 with
    // X1-X2, then H2-H3 with X2-X3.
    const auto v = rig.Run(100.0, 2, 4,
                           {{Terminal::H1, Terminal::H2},
                            {Terminal::X1, Terminal::X2},
                            {Terminal::H2, Terminal::H3},
                            {Terminal::X2, Terminal::X3}});
    for (size_t p = 0; p < 4; p += 2) {
        // The magnetising current's drop over the HV leakage is the only deviation (~3e-4).
        EXPECT_NEAR(std::abs(v[p]) / std::abs(v[p + 1]), 110.0 / 21.0, 110.0 / 21.0 * 1e-3);
        // Shifts the lag into the range -15 to 345 so that clock 0 does not wrap: a measured
        // 359.95 becomes 374.95, then 14.95, then -0.05, which is within 0.1 of 0. Clock 11 stays
        // at 330.
        EXPECT_NEAR(std::fmod(Lag(v[p], v[p + 1]) + 15.0, 360.0) - 15.0, 30.0 * (c.clock % 12),
                    0.1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, VectorGroup,
    ::testing::Values(VectorGroupCase{"Yy0", Connection::Y, Connection::Y, 0},
                      VectorGroupCase{"YNyn0", Connection::Yn, Connection::Yn, 0},
                      VectorGroupCase{"Yy6", Connection::Y, Connection::Y, 6},
                      VectorGroupCase{"Yy4", Connection::Y, Connection::Y, 4},
                      VectorGroupCase{"Yd1", Connection::Y, Connection::D, 1},
                      VectorGroupCase{"Yd5", Connection::Y, Connection::D, 5},
                      VectorGroupCase{"Yd7", Connection::Y, Connection::D, 7},
                      VectorGroupCase{"YNd11", Connection::Yn, Connection::D, 11},
                      VectorGroupCase{"Dy1", Connection::D, Connection::Y, 1},
                      VectorGroupCase{"Dyn5", Connection::D, Connection::Yn, 5},
                      VectorGroupCase{"Dyn11", Connection::D, Connection::Yn, 11},
                      VectorGroupCase{"Dd0", Connection::D, Connection::D, 0},
                      VectorGroupCase{"Dd6", Connection::D, Connection::D, 6},
                      VectorGroupCase{"Dz0", Connection::D, Connection::Z, 0},
                      VectorGroupCase{"Dzn6", Connection::D, Connection::Zn, 6},
                      VectorGroupCase{"Yzn1", Connection::Y, Connection::Zn, 1},
                      VectorGroupCase{"Yz11", Connection::Y, Connection::Z, 11},
                      VectorGroupCase{"Zy1", Connection::Z, Connection::Y, 1},
                      VectorGroupCase{"Zd0", Connection::Z, Connection::D, 0},
                      VectorGroupCase{"Zz0", Connection::Z, Connection::Z, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// The winding pairs the program's connection sets measure: one limb's HV and LV windings, so
// the ratio is the turns ratio and the voltages are in phase.
struct WindingPairCase {
    const char* name;
    Connection hv;
    Connection lv;
    int clock;
    double hvVolts;
    double lvVolts;
    // The order within a pair carries the polarity. Dyn5 and Dyn11 are 180 degrees apart, so the
    // first reads X0-X1 and the second X1-X0 to be in phase with H1-H2.
    Terminal hvA, hvB, lvA, lvB;
    // Ratio of winding voltages, not of line voltages. YNd at 110/21 kV has 110000 / sqrt(3) =
    // 63509 V on the HV winding, and 63509 / 21000 = 3.0242; Dyn at 20000/400 V has 20000 / 230.94
    // = 86.603.
    double turnsRatio;
};

class WindingPair : public ::testing::TestWithParam<WindingPairCase> {};

TEST_P(WindingPair, IsInPhaseWithTheTurnsRatio) {
    const WindingPairCase& c = GetParam();
    ThreePhaseRig rig(GridTransformer(c.hv, c.lv, c.clock, c.hvVolts, c.lvVolts));
    const auto v = rig.Run(100.0, 2, 4, {{c.hvA, c.hvB}, {c.lvA, c.lvB}});
    EXPECT_NEAR(std::abs(v[0]) / std::abs(v[1]), c.turnsRatio, c.turnsRatio * 1e-3);
    EXPECT_NEAR(std::arg(v[0] / v[1]) * kDegrees, 0.0, 0.1);
}

TEST_P(WindingPair, KeepsTheTurnsRatioWhenOnlyThatPairIsExcited) {
    // The ratio bridge feeds one HV pair; the other limbs carry the returning flux and a delta
    // its circulating current. The turns ratio must still come out within 0.05 %.
    const WindingPairCase& c = GetParam();
    // The rig earths the second HV terminal and leaves the others open, so for Dyn the source at
    // H1 works against H2 while H3 floats.
    ThreePhaseRig rig(GridTransformer(c.hv, c.lv, c.clock, c.hvVolts, c.lvVolts),
                      TerminalPair{c.hvA, c.hvB});
    const auto v = rig.Run(30.0, 4, 4, {{c.hvA, c.hvB}, {c.lvA, c.lvB}});
    EXPECT_NEAR(std::abs(v[0]) / std::abs(v[1]), c.turnsRatio, c.turnsRatio * 5e-4);
    EXPECT_NEAR(std::arg(v[0] / v[1]) * kDegrees, 0.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, WindingPair,
    ::testing::Values(
        WindingPairCase{"YNd11_H1H0_X1X3", Connection::Yn, Connection::D, 11, 110e3, 21e3,
                        Terminal::H1, Terminal::H0, Terminal::X1, Terminal::X3, 3.0242},
        WindingPairCase{"YNd1_H1H0_X1X2", Connection::Yn, Connection::D, 1, 110e3, 21e3,
                        Terminal::H1, Terminal::H0, Terminal::X1, Terminal::X2, 3.0242},
        WindingPairCase{"Dyn5_H1H2_X0X1", Connection::D, Connection::Yn, 5, 20e3, 400.0,
                        Terminal::H1, Terminal::H2, Terminal::X0, Terminal::X1, 86.603},
        WindingPairCase{"Dyn1_H1H2_X0X2", Connection::D, Connection::Yn, 1, 20e3, 400.0,
                        Terminal::H1, Terminal::H2, Terminal::X0, Terminal::X2, 86.603},
        WindingPairCase{"Dyn11_H1H2_X1X0", Connection::D, Connection::Yn, 11, 20e3, 400.0,
                        Terminal::H1, Terminal::H2, Terminal::X1, Terminal::X0, 86.603},
        WindingPairCase{"YNyn0_H2H0_X2X0", Connection::Yn, Connection::Yn, 0, 110e3, 21e3,
                        Terminal::H2, Terminal::H0, Terminal::X2, Terminal::X0, 110.0 / 21.0},
        WindingPairCase{"Dd0_H3H1_X3X1", Connection::D, Connection::D, 0, 110e3, 21e3, Terminal::H3,
                        Terminal::H1, Terminal::X3, Terminal::X1, 110.0 / 21.0}),
    [](const auto& row) { return std::string(row.param.name); });

struct ImpossibleCase {
    const char* name;
    Connection hv;
    Connection lv;
    int clock;
};

class ImpossibleGroup : public ::testing::TestWithParam<ImpossibleCase> {};

TEST_P(ImpossibleGroup, IsRefusedWithAReason) {
    const ImpossibleCase& c = GetParam();
    std::string error;
    EXPECT_FALSE(LayoutConnections(c.hv, c.lv, c.clock, error));
    EXPECT_FALSE(error.empty());
    TransformerParams params = GridTransformer(c.hv, c.lv, c.clock, 110e3, 21e3);
    EXPECT_EQ(TransformerModel::Create(params, error), nullptr);
}

// Windings of one kind on both sides shift in steps of 60 degrees, so their clocks are even; a
// star against a delta or zigzag adds 30 degrees and needs an odd clock. The last two rows show
// that the clock must lie within 0 to 11: 12 is refused, not reduced to 0.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ImpossibleGroup,
    ::testing::Values(ImpossibleCase{"Yy_odd", Connection::Y, Connection::Y, 1},
                      ImpossibleCase{"Yd_even", Connection::Y, Connection::D, 0},
                      ImpossibleCase{"Dyn_even", Connection::D, Connection::Yn, 2},
                      ImpossibleCase{"Dd_odd", Connection::D, Connection::D, 1},
                      ImpossibleCase{"Zy_even", Connection::Z, Connection::Y, 2},
                      ImpossibleCase{"single_on_one_side", Connection::Single, Connection::Y, 0},
                      ImpossibleCase{"single_clock_3", Connection::Single, Connection::Single, 3},
                      ImpossibleCase{"clock_12", Connection::Yn, Connection::Yn, 12},
                      ImpossibleCase{"clock_negative", Connection::Yn, Connection::Yn, -2}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TransformerModel, RefusesImpossibleValues) {
    std::string error;
    TransformerParams params = GridTransformer(Connection::Yn, Connection::D, 11, 110e3, 21e3);
    params.ukPercent = 0.0;
    EXPECT_EQ(TransformerModel::Create(params, error), nullptr);
    // Starts from fresh parameters; otherwise the zero ukPercent would still be refused and hide
    // whether the tap data is.
    params = GridTransformer(Connection::Yn, Connection::D, 11, 110e3, 21e3);
    params.tap = {17, 18, 1.25, 0.0085};
    EXPECT_EQ(TransformerModel::Create(params, error), nullptr);
    // At position 17 the turns factor would be 1 + (9 - 17) * 0.20 = -0.6.
    params.tap = {17, 9, 20.0, 0.0085};  // position 17 would have no turns left
    EXPECT_EQ(TransformerModel::Create(params, error), nullptr);
}

TEST(TransformerModel, TapPositionScalesTheHvTurns) {
    TransformerParams params = GridTransformer(Connection::Yn, Connection::D, 11, 110e3, 21e3);
    params.tap = {17, 9, 1.25, 0.0085};
    ThreePhaseRig rig(params);
    for (int position : {1, 9, 17}) {
        ASSERT_TRUE(rig.Model().SetTap(position));
        const auto v =
            rig.Run(100.0, 2, 4, {{Terminal::H1, Terminal::H0}, {Terminal::X1, Terminal::X3}});
        // Positions below the nominal 9 add turns: position 1 gives the factor 1.10 and a ratio of
        // 3.3266, position 17 gives 0.90 and 2.7218.
        const double expected = 3.0242 * (1.0 + (9 - position) * 0.0125);
        EXPECT_NEAR(std::abs(v[0]) / std::abs(v[1]), expected, expected * 1e-3) << position;
    }
    // Both lie just outside 1 to 17. A refused call must leave the position alone, so Tap() still
    // returns 17 from the loop's last pass.
    EXPECT_FALSE(rig.Model().SetTap(0));
    EXPECT_FALSE(rig.Model().SetTap(18));
    EXPECT_EQ(rig.Model().Tap(), 17);
}

// A changer on the LV winding sets the LV turns and resistance; the HV keeps its own.
TEST(TransformerModel, TapPositionOnTheLvScalesItsTurnsAndResistance) {
    TransformerParams params = GridTransformer(Connection::Yn, Connection::D, 11, 110e3, 21e3);
    params.tap = {17, 9, 1.25, 0.002, RegulatedWinding::Lv};
    ThreePhaseRig rig(params);
    for (int position : {1, 9, 17}) {
        SCOPED_TRACE(position);
        ASSERT_TRUE(rig.Model().SetTap(position));
        const auto v =
            rig.Run(100.0, 2, 4, {{Terminal::H1, Terminal::H0}, {Terminal::X1, Terminal::X3}});
        // More LV turns lower the ratio, hence the division: position 1 gives 3.0242 / 1.1 =
        // 2.7493 and position 17 gives 3.0242 / 0.9 = 3.3602.
        const double expected = 3.0242 / (1.0 + (9 - position) * 0.0125);
        EXPECT_NEAR(std::abs(v[0]) / std::abs(v[1]), expected, expected * 1e-3);
        // Branches: the three HV phases, then the three LV phases.
        const CoupledInductors& windings = *rig.Model().Windings();
        EXPECT_NEAR(windings.Branch(0).ohms, 0.600, 1e-12);
        // This makes 0.086 ohm at position 1, 0.070 at position 9 and 0.054 at position 17.
        EXPECT_NEAR(windings.Branch(3).ohms, 0.070 + (9 - position) * 0.002, 1e-12);
    }
}

// A ratio reference's taps: each position's own voltage sets the LV turns, the resistance
// still steps.
TEST(TransformerModel, TapVoltagesOfEachPositionSetTheLvTurns) {
    TransformerParams params = testing::SinglePhase();
    params.tap = {3, 1, 0.0, 0.01, RegulatedWinding::Lv};
    // The percentage step is 0.0, so the turns can differ only through this list, which needs one
    // voltage for each position. No netlist is involved, as the turns are read from the model
    // directly.
    params.tap.positionVolts = {params.lv.ratedVolts, 23.0, 0.023};
    std::string error;
    const auto model = TransformerModel::Create(params, error);
    ASSERT_NE(model, nullptr) << error;
    for (const auto& [position, volts] :
         {std::pair{1, params.lv.ratedVolts}, std::pair{2, 23.0}, std::pair{3, 0.023}}) {
        ASSERT_TRUE(model->SetTap(position));
        EXPECT_NEAR(model->StringTurns(Side::Hv) / model->StringTurns(Side::Lv),
                    params.hv.ratedVolts / volts, params.hv.ratedVolts / volts * 1e-12)
            << position;
    }
    params.tap.positionVolts.pop_back();
    EXPECT_EQ(TransformerModel::Create(params, error), nullptr);
    EXPECT_NE(error.find("each of the 3 positions"), std::string::npos) << error;
}

TEST(TransformerModel, WindingResistanceFollowsTheTemperatureOfItsMaterial) {
    TransformerParams params = GridTransformer(Connection::Yn, Connection::D, 11, 110e3, 21e3);
    params.lv.material = Material::Aluminium;
    ThreePhaseRig rig(params);
    // The HV uses the constant 235 and the aluminium LV 225, both from a reference of 20 degrees.
    // The HV factor is 310 / 255 = 1.2157 and the LV factor 300 / 245 = 1.2245, which is enough to
    // tell the materials apart.
    rig.Model().SetCelsius(75.0);
    const CoupledInductors* windings = rig.Model().Windings();
    ASSERT_NE(windings, nullptr);
    // Branches: the three HV phases, then the three LV phases.
    EXPECT_NEAR(windings->Branch(0).ohms, 0.600 * (235.0 + 75.0) / (235.0 + 20.0), 1e-12);
    EXPECT_NEAR(windings->Branch(3).ohms, 0.070 * (225.0 + 75.0) / (225.0 + 20.0), 1e-12);
}

TEST(TransformerModel, ShortedLvDrawsTheRatedCurrentAtTheShortCircuitVoltage) {
    ThreePhaseRig rig(GridTransformer(Connection::Yn, Connection::D, 11, 110e3, 21e3));
    Netlist& net = rig.Net();
    const NodeId x1 = net.Node(DeviceNodeName(Terminal::X1));
    const NodeId x2 = net.Node(DeviceNodeName(Terminal::X2));
    const NodeId x3 = net.Node(DeviceNodeName(Terminal::X3));
    net.Add<Resistor>(x1, x2, 1e-6);
    net.Add<Resistor>(x2, x3, 1e-6);
    const double phasePeak = 110e3 / std::sqrt(3.0) * std::sqrt(2.0) * 0.12;
    // With X/R near 29 the offset in the current has a time constant of some 4.7 periods, so after
    // 25 periods less than 1 % of it remains.
    const double peak = std::abs(rig.Run(phasePeak, 25, 5, {}).back());
    // uk = 12 % at rated voltage drives the rated current; the test runs at 50.13 Hz, so the
    // reactance is 0.26 % higher. The resistances add a little in quadrature.
    const double ratedPeak = 40e6 / 3.0 / (110e3 / std::sqrt(3.0)) * std::sqrt(2.0);
    const double zBase = 110e3 * 110e3 / 40e6;
    const double x = 0.12 * zBase * 50.13 / 50.0;
    // The LV resistance counts on the HV side with the square of the turns ratio: 0.600 + 0.070 *
    // 9.146 = 1.240 ohm.
    const double r = 0.600 + 0.070 * 3.0242 * 3.0242;
    // The numerator equals the applied peak voltage, 296.9 A * 36.3 ohm = 10778 V; divided by
    // hypot(36.39, 1.24) it gives about 296 A.
    const double expected = ratedPeak * 0.12 * zBase / std::hypot(x, r);
    EXPECT_NEAR(peak, expected, expected * 5e-3);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// The magnetic-balance test: one HV phase excited against the neutral, the voltages induced in
// the other phases show how its flux returns through the other limbs. The remanence left in
// the outer limbs does not disturb the small-signal pattern.
TEST(TransformerModel, MagneticBalancePatternOfAThreeLimbCore) {
    struct Case {
        Terminal injected;
        Terminal other;
        double low;
        double high;
    };
    // From the middle limb the flux splits about evenly, so both outer phases see near 0.5. From
    // an outer limb the middle one, with the shorter path, takes the larger part and the far limb
    // the rest, so the bounds 0.6 to 0.9 and 0.1 to 0.4 are complementary.
    for (const Case& c :
         {Case{Terminal::H2, Terminal::H1, 0.4, 0.6}, Case{Terminal::H2, Terminal::H3, 0.4, 0.6},
          Case{Terminal::H1, Terminal::H2, 0.6, 0.9}, Case{Terminal::H1, Terminal::H3, 0.1, 0.4},
          Case{Terminal::H3, Terminal::H2, 0.6, 0.9}}) {
        // Both stars bring out the neutral, so the HV phases can be read against H0, and there is
        // no delta to carry a circulating current.
        TransformerParams params = GridTransformer(Connection::Yn, Connection::Yn, 0, 110e3, 21e3);
        params.core.remanencePu = 0.6;
        ThreePhaseRig rig(params, TerminalPair{c.injected, Terminal::H0});
        const auto v = rig.Run(30.0, 4, 4, {{c.injected, Terminal::H0}, {c.other, Terminal::H0}});
        const double share = std::abs(v[1]) / std::abs(v[0]);
        EXPECT_GT(share, c.low) << TerminalName(c.injected) << " -> " << TerminalName(c.other);
        EXPECT_LT(share, c.high) << TerminalName(c.injected) << " -> " << TerminalName(c.other);
    }
}

}  // namespace
}  // namespace sim
