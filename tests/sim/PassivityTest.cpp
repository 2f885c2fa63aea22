// A transformer is a passive load: whatever the supply does, over a steady state its windings
// give back no more than they took, the voltage of a winding held at a direct current comes to
// its resistance times that current, and a delta left open loses the current that circulated in
// it. These checks drive an LV phase of Dyn11 transformers from the three supply channels in
// parallel, as the 32 A request wires them, and look at what the converters are given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "sim/Scenario.h"
#include "sim/src/circuit/Circuit.h"
#include "sim/src/dut/TransformerModel.h"
#include "tests/sim/TestTransformers.h"

namespace sim {
namespace {

constexpr int64_t kSamplesPerSecond = 7520;

constexpr std::size_t kX0 = 4;
constexpr std::size_t kX1 = 5;
constexpr std::size_t kH1 = 1;
constexpr std::size_t kH2 = 2;

// Relays of the 32 A request on X1 -> X0: buses B2 and B3 (the three channels) to X1, B0 and B1
// (the returns of lines A and B) to X0, both lines on their 5 mOhm segments.
constexpr uint64_t Bit(int relay) {
    return uint64_t{1} << relay;
}
constexpr uint64_t kLvPhaseRelays =
    Bit(1) | Bit(3) | Bit(6) | Bit(32) | Bit(33) | Bit(38) | Bit(39);

struct TransformerCase {
    const char* name;
    std::string scenario;
    double amps;  // through the LV phase: a quarter on channels 0 and 1, half on channel 2
};

// The 25 MVA 110/21 kV Dyn11 at tap 4 of 19: the HV delta has nine times the turns of an LV
// phase.
const TransformerCase kLarge{"Dyn11Large25Mva", testing::Dyn11Large(4), 20.0};
const TransformerCase kSmall{"Dyn11Small1Mva", testing::kDyn11Small, 32.0};

// The circuit with the transformer of a case on the standard fixture, driven sample by sample.
class LvPhaseRig {
public:
    // What the stages may source: the 32 A request's voltage limit at 20 A.
    static constexpr double kCeiling = 38.0;

    explicit LvPhaseRig(const TransformerCase& c) : m_amps(c.amps) {
        const ScenarioResult loaded = ParseScenario(c.scenario, c.name);
        EXPECT_TRUE(loaded.scenario) << loaded.error;
        m_port =
            BuildCircuit(loaded.scenario ? *loaded.scenario : *LoadScenario("no_dut").scenario);
        m_in.mode = SupplyMode::Dc;
        m_in.relayImage = kLvPhaseRelays;
        m_in.voltageInputs[0] = {static_cast<int8_t>(kH1), static_cast<int8_t>(kH2)};
        m_in.voltageInputs[1] = {static_cast<int8_t>(kX1), static_cast<int8_t>(kX0)};
    }

    // One sample with the supply's stages allowed to source up to `ceiling` volts (0 while the
    // hardware holds them off), at `share` of the test current.
    void Step(double ceiling, double share) {
        const double quarter = 0.25 * m_amps * share;
        m_in.sampleIndex = ++m_sample;
        m_in.channels[0] = {kCeiling, kAbsorb, quarter, ceiling};
        m_in.channels[1] = {kCeiling, kAbsorb, quarter, ceiling};
        m_in.channels[2] = {kCeiling, kAbsorb, 2.0 * quarter, ceiling};
        m_port->Step(m_in, m_out);
    }

    // Charges the phase: the current set up over ten seconds, then held for two.
    void Charge() {
        for (int64_t n = 1; n <= 12 * kSamplesPerSecond; ++n) {
            Step(kCeiling, std::min(1.0, static_cast<double>(n) / (10 * kSamplesPerSecond)));
        }
    }

    double LvVolts() const { return m_out.terminalVolts[kX1] - m_out.terminalVolts[kX0]; }
    double HvVolts() const { return m_out.terminalVolts[kH1] - m_out.terminalVolts[kH2]; }
    // Into X1: both lines carry it out of the instrument.
    double LvAmps() const { return m_out.shuntAmps[0][0] + m_out.shuntAmps[1][0]; }

    const TransformerModel& Model() const {
        return static_cast<const TransformerModel&>(*static_cast<Circuit&>(*m_port).Device());
    }
    // The LV winding that carries the current.
    int LoadedBranch() const {
        const CoupledInductors& windings = *Model().Windings();
        int loaded = 0;
        for (int k = 1; k < windings.BranchCount(); ++k) {
            if (std::fabs(windings.Current(k)) > std::fabs(windings.Current(loaded))) {
                loaded = k;
            }
        }
        return loaded;
    }
    // Its resistance at its present temperature.
    double LvWindingOhms() const { return Model().Windings()->Branch(LoadedBranch()).ohms; }
    // Its flux linkage, counted with the current into X1: leakage and core flux.
    double LvLinkage() const {
        const CoupledInductors& windings = *Model().Windings();
        const int k = LoadedBranch();
        const WindingBranch& branch = windings.Branch(k);
        const double sign =
            static_cast<Circuit&>(*m_port).Nodes().NodeName(branch.from) == "dut.X1" ? 1.0 : -1.0;
        return sign * (branch.leakageHenry * windings.Current(k) +
                       branch.turns * Model().Core().Flux(branch.limb));
    }
    // The current circulating in the HV delta: the smallest of its three branch currents.
    double DeltaAmps() const {
        const CoupledInductors& windings = *Model().Windings();
        double amps = std::fabs(windings.Current(0));
        for (int k = 1; k < 3; ++k) {
            amps = std::min(amps, std::fabs(windings.Current(k)));
        }
        return amps;
    }
    uint64_t FailedSteps() const { return static_cast<Circuit&>(*m_port).FailedSteps(); }

private:
    static constexpr double kAbsorb = 0.25;

    double m_amps;
    std::unique_ptr<CircuitPort> m_port;
    CircuitInputs m_in;
    CircuitOutputs m_out;
    int64_t m_sample = 0;
};

void PrintTo(const TransformerCase& c, std::ostream* out) {
    *out << c.name;
}

class LvPhase : public ::testing::TestWithParam<TransformerCase> {};

// Held at its current, the phase takes power at every sample, its voltage comes to R I, and the
// open delta's circulating current and its terminal voltage die away instead of standing.
TEST_P(LvPhase, HeldAtADirectCurrentIsResistiveAndTheOpenDeltaDecays) {
    LvPhaseRig rig(GetParam());
    rig.Charge();
    const double deltaAtStart = rig.DeltaAmps();
    const double hvAtStart = std::fabs(rig.HvVolts());
    double lowestPower = 1e9;
    for (int64_t n = 0; n < 30 * kSamplesPerSecond; ++n) {
        rig.Step(LvPhaseRig::kCeiling, 1.0);
        lowestPower = std::min(lowestPower, rig.LvVolts() * rig.LvAmps());
    }
    EXPECT_GT(lowestPower, 0.0);
    EXPECT_NEAR(rig.LvAmps(), GetParam().amps, 1e-4 * GetParam().amps);
    const double ohms = rig.LvWindingOhms();
    // Less the 1 MOhm input's share of the current.
    EXPECT_NEAR(rig.LvVolts() / rig.LvAmps(), ohms, 2e-4 * ohms);
    EXPECT_LT(rig.DeltaAmps(), 0.5 * deltaAtStart);
    EXPECT_LT(std::fabs(rig.HvVolts()), std::max(0.5 * hvAtStart, 1e-3));
    EXPECT_EQ(rig.FailedSteps(), 0u);
}

// Held at its current while the supply's stages are switched off for 14 samples of every 15, as
// an over-voltage latch acknowledged at once would do, the phase's flux swings with every
// switching. Whatever it does, the volt-seconds the converters see across the phase are its
// resistance's share plus the change of its flux linkage, and nothing else: a winding cannot
// show a voltage its flux and its current do not account for.
TEST_P(LvPhase, SwitchedOffAndOnItShowsNoVoltSecondsItsFluxDoesNotAccountFor) {
    LvPhaseRig rig(GetParam());
    rig.Charge();
    constexpr int kCycle = 15;
    const double linkageBefore = rig.LvLinkage();
    double emf = 0.0;
    double resistive = 0.0;
    for (int64_t n = 0; n < 2 * kSamplesPerSecond; ++n) {
        rig.Step(n % kCycle == 0 ? LvPhaseRig::kCeiling : 0.0, 1.0);
        const double drop = rig.LvWindingOhms() * rig.LvAmps();
        emf += (rig.LvVolts() - drop) * kSampleSeconds;
        resistive += drop * kSampleSeconds;
    }
    EXPECT_NEAR(emf, rig.LvLinkage() - linkageBefore, 1e-4 * resistive);
    EXPECT_EQ(rig.FailedSteps(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Dyn11, LvPhase, ::testing::Values(kLarge, kSmall),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace sim
