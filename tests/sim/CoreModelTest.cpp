#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "sim/src/circuit/Elements.h"
#include "sim/src/circuit/MnaSolver.h"
#include "sim/src/circuit/Netlist.h"
#include "sim/src/circuit/PwlState.h"
#include "sim/src/dut/CoreModel.h"
#include "sim/src/dut/PlayHysteresis.h"
#include "sim/src/dut/TransformerModel.h"
#include "tests/sim/TestTransformers.h"

namespace sim {
namespace {

// A single limb in per unit: flux base 1 Wb, MMF base 1 A-turn, so F is H and the flux is B.
CoreModel UnitLimb(double remanence = 0.0) {
    CoreParams params;
    params.remanencePu = remanence;
    return CoreModel(params, 1, 1.0, 1.0);
}

// Moves the field of a single limb to `to` in steps of at most 1e-3 per unit, so that no step
// overshoots a segment by much; the flux density reached.
double DriveTo(CoreModel& core, double to) {
    const double from = core.Field(0);
    const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(to - from) / 1e-3)));
    for (int k = 1; k <= steps; ++k) {
        core.Advance(std::vector<double>{from + (to - from) * k / steps});
    }
    return core.Induction(0);
}

TEST(PlayHysteresis, StopsSaturateAndFollowAgainAfterAReversal) {
    const std::vector<double> r = {0.5, 1.0};
    const std::vector<double> k = {1.0, 2.0};
    PlayHysteresis h(r, k);
    EXPECT_FALSE(h.Move(0.25));
    EXPECT_DOUBLE_EQ(h.Value(), 0.75);
    EXPECT_DOUBLE_EQ(h.Slope(), 3.0);
    EXPECT_TRUE(h.Move(0.75));  // the first stop reaches its bound
    EXPECT_DOUBLE_EQ(h.Value(), 0.5 + 1.5);
    EXPECT_EQ(h.FollowingMask(), 2u);
    EXPECT_TRUE(h.Move(0.5));  // reversed: both follow again
    EXPECT_EQ(h.FollowingMask(), 3u);
    EXPECT_DOUBLE_EQ(h.Value(), 0.25 + 1.0);
}

// The stop operators as plainly written: every stop clamped and the whole sum taken anew on
// every move, for any count of stops.
struct PlainStops {
    std::vector<double> r, k, stop;
    double input = 0.0;
    uint32_t following = 0;
    double value = 0.0;
    double slope = 0.0;

    PlainStops(std::vector<double> thresholds, std::vector<double> weights)
        : r(std::move(thresholds)), k(std::move(weights)), stop(r.size(), 0.0) {
        following = (1u << r.size()) - 1u;
        Sum();
    }
    void Sum() {
        value = 0.0;
        slope = 0.0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            value += k[i] * stop[i];
            if ((following >> i) & 1u)
                slope += k[i];
        }
    }
    void Saturate(int sign) {
        for (std::size_t i = 0; i < r.size(); ++i)
            stop[i] = sign > 0 ? r[i] : -r[i];
        following = 0;
        Sum();
    }
    bool Move(double b) {
        const double delta = b - input;
        input = b;
        if (delta == 0.0)
            return false;
        uint32_t mask = 0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const double s = stop[i] + delta;
            stop[i] = std::min(std::max(s, -r[i]), r[i]);
            mask |= static_cast<uint32_t>(s < r[i] && s > -r[i]) << i;
        }
        const bool turned = mask != following;
        following = mask;
        Sum();
        return turned;
    }
};

TEST(PlayHysteresis, EveryCountOfStopsMovesAsThePlainSumBitForBit) {
    // Rising into saturation and on past it, small reversals there, a swing to the other side,
    // minor loops on the way back, and steps of nothing.
    std::vector<double> path;
    for (int k = 0; k <= 60; ++k)
        path.push_back(0.05 * k);
    for (int k = 0; k < 40; ++k)
        path.push_back(3.0 + ((k % 3 == 0) ? -1e-9 : 1e-3 * k));
    for (int k = 0; k <= 80; ++k)
        path.push_back(3.0 - 0.0777 * k);
    for (int k = 0; k < 60; ++k)
        path.push_back(-2.0 + 0.3 * std::sin(0.7 * k) + 0.01 * k);
    path.insert(path.end(), {-1.3, -1.3, -1.3, 0.0, 0.0});
    for (std::size_t count = 1; count <= PlayHysteresis::kMaxStops; ++count) {
        SCOPED_TRACE("stops: " + std::to_string(count));
        std::vector<double> r;
        std::vector<double> k;
        for (std::size_t i = 0; i < count; ++i) {
            r.push_back(0.11 * static_cast<double>(i + 1) + 0.013 * static_cast<double>(i * i));
            k.push_back(0.3 / static_cast<double>(i + 2));
        }
        PlayHysteresis h(r, k);
        PlainStops plain(r, k);
        // The path, then again from every stop on its lower bound, and on its upper one.
        for (const int saturate : {0, -1, 1}) {
            if (saturate != 0) {
                h.Saturate(saturate);
                plain.Saturate(saturate);
            }
            for (std::size_t step = 0; step < path.size(); ++step) {
                SCOPED_TRACE("saturated " + std::to_string(saturate) + ", step " +
                             std::to_string(step));
                ASSERT_EQ(h.Move(path[step]), plain.Move(path[step]));
                ASSERT_EQ(h.FollowingMask(), plain.following);
                ASSERT_EQ(std::bit_cast<uint64_t>(h.Value()), std::bit_cast<uint64_t>(plain.value));
                ASSERT_EQ(std::bit_cast<uint64_t>(h.Slope()), std::bit_cast<uint64_t>(plain.slope));
            }
        }
    }
}

TEST(CoreModel, MajorLoopLeavesRemanenceAndIsSymmetric) {
    CoreModel core = UnitLimb();
    DriveTo(core, 2000.0);
    EXPECT_GT(core.Induction(0), 1.35 * 1.2);  // deep saturation
    const double up = DriveTo(core, 0.0);
    DriveTo(core, -2000.0);
    const double down = DriveTo(core, 0.0);
    EXPECT_NEAR(up, core.MajorRemanence(), 2e-3);
    EXPECT_GT(up, 0.5);
    EXPECT_LT(up, 0.9);
    EXPECT_NEAR(down, -up, 2e-3);
    // The descending branch crosses B = 0 at the coercive field, between 0 and -1 pu.
    CoreModel probe = UnitLimb();
    DriveTo(probe, 2000.0);
    DriveTo(probe, 0.0);
    double field = 0.0;
    for (int k = 0; k < 4000 && probe.Induction(0) > 0.0; ++k) {
        field -= 1e-3;
        probe.Advance(std::vector<double>{field});
    }
    EXPECT_LT(field, -0.1);
    EXPECT_GT(field, -1.0);
}

TEST(CoreModel, SaturationLeavesOnlyTheAirCoreSlope) {
    CoreModel core = UnitLimb();
    const double b1 = DriveTo(core, 1000.0);
    const double b2 = DriveTo(core, 1030.0);
    // dB/dH against the unsaturated region's roughly one.
    EXPECT_NEAR((b2 - b1) / 30.0, 1.0 / 3000.0, 1e-5);
    const double small1 = [] {
        CoreModel fresh = UnitLimb();
        return DriveTo(fresh, 0.01);
    }();
    EXPECT_GT(small1 / 0.01, 0.5);
}

TEST(CoreModel, MinorLoopsCloseAndALargerExcursionWipesThemOut) {
    auto prepared = [] {
        CoreModel core = UnitLimb();
        DriveTo(core, 40.0);
        DriveTo(core, 0.1);
        return core;
    };
    CoreModel core = prepared();
    const double first = DriveTo(core, -0.2);
    const double top1 = DriveTo(core, 0.1);
    const double second = DriveTo(core, -0.2);
    const double top2 = DriveTo(core, 0.1);
    EXPECT_NEAR(first, second, 1e-6);
    EXPECT_NEAR(top1, top2, 1e-6);
    EXPECT_LT(second, top2 - 0.01);  // a real loop, not a line

    // Down to -0.5 wipes out the (-0.2, 0.1) loop: the branch from there is the one the core
    // would follow without it.
    CoreModel plain = prepared();
    EXPECT_NEAR(DriveTo(core, -0.5), DriveTo(plain, -0.5), 1e-6);
    EXPECT_NEAR(DriveTo(core, 0.3), DriveTo(plain, 0.3), 1e-6);
}

TEST(CoreModel, DecreasingAlternatingCyclesRemoveTheRemanence) {
    CoreModel core = UnitLimb(0.6);
    EXPECT_NEAR(core.Induction(0), 0.6, 1e-6);
    EXPECT_NEAR(core.Field(0), 0.0, 1e-6);
    double amplitude = 500.0;
    for (int cycle = 0; cycle < 60; ++cycle) {
        DriveTo(core, -amplitude);
        DriveTo(core, amplitude * 0.9);
        amplitude *= 0.8;
    }
    DriveTo(core, 0.0);
    EXPECT_LT(std::abs(core.Induction(0)), 0.02);
}

// The segment a limb's key names is the count of the curve's breaks (in units of the knee) that
// its flux density has reached, for any knee, on every step up into deep saturation, down
// through zero into the other saturation and back, small steps and large ones alike, each limb
// of a three-limb core included.
TEST(CoreModel, TheKeyNamesTheSegmentOfEachLimbsFluxDensity) {
    constexpr std::array<double, 8> kBreakRatios = {0.75, 0.85, 0.92, 1.0, 1.05, 1.1, 1.2, 1.35};
    struct Case {
        double knee;
        int limbs;
        double step;  // per unit of field per Advance
    };
    for (const Case& c : {Case{1.2, 1, 0.01}, Case{0.9, 1, 0.07}, Case{1.37, 1, 3.0},
                          Case{1.1, 3, 0.02}, Case{1.23, 3, 5.0}}) {
        CoreParams params;
        params.kneePu = c.knee;
        CoreModel core(params, c.limbs, 1.0, 1.0);
        // The last break lies near 314 units of field times the knee.
        for (const double to : {500.0, -500.0, 0.5, -3.0, 500.0}) {
            std::vector<double> mmf(static_cast<size_t>(c.limbs), 0.0);
            const double from = core.Field(0);
            const int steps = static_cast<int>(std::ceil(std::abs(to - from) / c.step));
            for (int k = 1; k <= steps; ++k) {
                const double field = from + (to - from) * k / steps;
                for (size_t limb = 0; limb < mmf.size(); ++limb) {
                    mmf[limb] = limb == 1 ? -0.5 * field : field;
                }
                core.Advance(mmf);
                for (int limb = 0; limb < c.limbs; ++limb) {
                    const double ratio = std::abs(core.Induction(limb)) / c.knee;
                    const auto segment = static_cast<uint64_t>(
                        std::count_if(kBreakRatios.begin(), kBreakRatios.end(),
                                      [&](double r) { return ratio >= r; }));
                    ASSERT_EQ((core.SegmentKey() >> (12 * limb)) & 15u, segment)
                        << "knee " << c.knee << " limb " << limb << " B " << core.Induction(limb);
                }
            }
        }
    }
}

TEST(CoreModel, RemanenceStartsOnTheCurveWithoutCorrection) {
    CoreParams params;
    params.remanencePu = -0.5;
    const CoreModel core(params, 3, 2.0, 3.0);
    EXPECT_NEAR(core.Induction(0), -0.5, 1e-6);
    EXPECT_NEAR(core.Induction(1), 0.0, 1e-12);
    EXPECT_NEAR(core.Induction(2), 0.5, 1e-6);
    for (int limb = 0; limb < 3; ++limb) {
        EXPECT_NEAR(core.Field(limb), 0.0, 1e-6);
        EXPECT_NEAR(core.FluxCorrection()[static_cast<size_t>(limb)], 0.0, 1e-9);
    }
    // Beyond what a major loop can leave: the major remanence.
    params.remanencePu = 0.99;
    const CoreModel full(params, 1, 1.0, 1.0);
    EXPECT_NEAR(full.Induction(0), full.MajorRemanence(), 1e-6);
}

// Flux returning through the other limbs when one limb alone is magnetised: the pattern the
// magnetic-balance test sees as induced voltages.
TEST(CoreModel, OuterLimbFluxReturnsMostlyThroughTheMiddle) {
    struct Case {
        int injected;
        int other;
        double low;
        double high;
    };
    for (const Case& c : {Case{0, 1, 0.6, 0.9}, Case{0, 2, 0.1, 0.4}, Case{2, 1, 0.6, 0.9},
                          Case{1, 0, 0.4, 0.6}, Case{1, 2, 0.4, 0.6}}) {
        CoreModel core(CoreParams{}, 3, 1.0, 1.0);
        std::vector<double> mmf(3, 0.0);
        mmf[static_cast<size_t>(c.injected)] = 0.01;
        core.Advance(mmf);
        const double share = -core.Flux(c.other) / core.Flux(c.injected);
        EXPECT_GT(share, c.low) << c.injected << " -> " << c.other;
        EXPECT_LT(share, c.high) << c.injected << " -> " << c.other;
    }
}

// A winding charged by a supply channel, as the resistance measurement does: constant voltage
// while the core takes up flux, then, once it saturates, constant current at R x I.
TEST(CoreModel, DcChargeChangesFromConstantVoltageToConstantCurrentAtSaturation) {
    TransformerParams params = testing::SinglePhase(10.0);
    params.core.i0Percent = 1.0;
    std::string error;
    auto model = TransformerModel::Create(params, error);
    ASSERT_TRUE(model) << error;
    Netlist net;
    model->Attach(net, MnaSolver::kSampleSeconds);
    auto& channel = net.Add<SupplyChannel>(net.Node(DeviceNodeName(Terminal::H1)), kEarth);
    net.Add<Resistor>(net.Node(DeviceNodeName(Terminal::H0)), kEarth, 1e-3);
    channel.SetDrive({20.0, 2.0, 20.0});
    MnaSolver solver(net);
    int firstCc = -1;
    std::vector<double> amps;
    for (int n = 0; n < 20000; ++n) {
        ASSERT_TRUE(solver.Step());
        if (channel.State() == PwlState::Cc && firstCc < 0) {
            firstCc = n;
        }
        amps.push_back(channel.Current(solver.Solution()));
    }
    // The rated volt-seconds of a 600 V winding take a few thousand samples at 20 V, with a
    // current of the order of the magnetising current until the knee.
    ASSERT_GT(firstCc, 1000);
    EXPECT_LT(amps[static_cast<size_t>(firstCc / 2)], 1.0);
    EXPECT_EQ(channel.State(), PwlState::Cc);
    EXPECT_NEAR(channel.Current(solver.Solution()), 2.0, 1e-6);
    EXPECT_NEAR(channel.Voltage(solver.Solution()), 2.0 * (1.8 + 1e-3), 0.05);
    EXPECT_GT(model->Core().Induction(0), 1.0);
}

// Demagnetisation as the instrument does it: the winding driven alternately positive and
// negative with shrinking volt-seconds, first through saturation. The remanence left is far
// below where it started, and stays when the drive ends.
TEST(CoreModel, AlternatingSwingsOfAWindingRemoveTheRemanence) {
    TransformerParams params = testing::SinglePhase(10.0);
    params.core.i0Percent = 1.0;
    params.core.remanencePu = 0.7;
    std::string error;
    auto model = TransformerModel::Create(params, error);
    ASSERT_TRUE(model) << error;
    Netlist net;
    model->Attach(net, MnaSolver::kSampleSeconds);
    auto& source = net.Add<VoltageSource>(net.Node("drive"), kEarth);
    net.Add<Resistor>(net.Node("drive"), net.Node(DeviceNodeName(Terminal::H1)), 0.5);
    net.Add<Resistor>(net.Node(DeviceNodeName(Terminal::H0)), kEarth, 1e-3);
    MnaSolver solver(net);
    EXPECT_NEAR(model->Core().Induction(0), 0.7, 1e-6);
    // Rated flux of a 600 V winding: 600 sqrt(2) / (2 pi 50) V s; at 30 V, 0.09 s per unit.
    constexpr double kSecondsPerUnit =
        600.0 * std::numbers::sqrt2 / (2.0 * std::numbers::pi * 50.0) / 30.0;
    double previous = 0.7;
    double amplitude = 1.6;
    int sign = -1;
    for (int swing = 0; swing < 30; ++swing) {
        source.SetVolts(sign * 30.0);
        const auto samples =
            static_cast<int>((previous + amplitude) * kSecondsPerUnit / MnaSolver::kSampleSeconds);
        for (int n = 0; n < samples; ++n) {
            ASSERT_TRUE(solver.Step());
        }
        previous = amplitude;
        amplitude *= 0.8;
        sign = -sign;
    }
    source.SetVolts(0.0);
    for (int n = 0; n < 8000; ++n) {
        ASSERT_TRUE(solver.Step());
    }
    EXPECT_LT(std::abs(model->Core().Induction(0)), 0.1);
    EXPECT_LT(std::abs(model->Windings()->Current(0)), 1e-3);
}

}  // namespace
}  // namespace sim
