#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "sim/src/circuit/DenseLu.h"
#include "sim/src/circuit/Elements.h"
#include "sim/src/circuit/MnaSolver.h"
#include "sim/src/circuit/Netlist.h"
#include "sim/src/circuit/PwlState.h"
#include "sim/src/circuit/SolveKernels.h"

namespace sim {
namespace {

TEST(DenseLu, SolvesASystemThatNeedsARowExchange) {
    // The first pivot is zero: only a row exchange finds the solution.
    const std::vector<double> a = {0, 2, 1, 1, 1, 1, 2, 1, 3};
    DenseLu lu;
    ASSERT_TRUE(lu.Factor(a, 3));
    const std::vector<double> b = {0 * 1 + 2 * 2 + 1 * 3, 1 * 1 + 1 * 2 + 1 * 3,
                                   2 * 1 + 1 * 2 + 3 * 3};
    std::vector<double> x(3);
    lu.Solve(b, x);
    EXPECT_NEAR(x[0], 1.0, 1e-12);
    EXPECT_NEAR(x[1], 2.0, 1e-12);
    EXPECT_NEAR(x[2], 3.0, 1e-12);
}

// A solve sums, for each unknown, the nonzero right-hand side entries times the inverse's
// column in column order; however the solve groups its columns, its results must be those of
// that plain sum bit for bit, whatever the size and whichever entries are zero.
TEST(DenseLu, SolveGivesThePlainColumnSumBitForBit) {
    struct Case {
        int n;
        std::vector<int> nonzero;  // indices of the nonzero right-hand side entries
    };
    const Case cases[] = {
        {1, {0}},
        {2, {1}},
        {3, {0, 2}},
        {5, {0, 1, 2}},
        {6, {0, 1, 2, 3}},
        {7, {0, 2, 3, 4, 6}},
        {9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {8, {}},
        {11, {10, 3, 7, 1, 5, 9, 2}},
        {10, {0, 1, 3, 4, 6, 8}},
        {12, {0, 1, 2, 3, 4, 5, 7, 8, 9, 11}},
        {13, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        const auto n = static_cast<size_t>(c.n);
        // A well-conditioned matrix with irregular entries, so that roundings differ by order.
        std::vector<double> a(n * n);
        for (size_t r = 0; r < n; ++r) {
            for (size_t k = 0; k < n; ++k) {
                a[r * n + k] = r == k ? 10.0 + 0.37 * static_cast<double>(r)
                                      : std::sin(static_cast<double>(3 * r + 7 * k + 1)) / 3.0;
            }
        }
        DenseLu lu;
        ASSERT_TRUE(lu.Factor(a, c.n)) << c.n;
        // The inverse's columns, each the solve of a unit right-hand side.
        std::vector<std::vector<double>> inverse(n, std::vector<double>(n));
        for (size_t k = 0; k < n; ++k) {
            std::vector<double> unit(n, 0.0);
            unit[k] = 1.0;
            lu.Solve(unit, inverse[k]);
        }
        std::vector<double> b(n, 0.0);
        for (const int k : c.nonzero) {
            b[static_cast<size_t>(k)] = 1.0 / (1.0 + 0.113 * k) - 0.61;
        }
        std::vector<double> expected(n, 0.0);
        for (size_t k = 0; k < n; ++k) {
            if (b[k] != 0.0) {
                for (size_t r = 0; r < n; ++r) {
                    expected[r] += b[k] * inverse[k][r];
                }
            }
        }
        std::vector<double> x(n, 1.0);
        lu.Solve(b, x);
        // Told the rows that may be nonzero (these and every third row besides, ascending), the
        // solve looks at those alone and still sums the nonzero ones in column order.
        std::vector<int> rows(c.nonzero);
        for (int k = 0; k < c.n; k += 3) {
            rows.push_back(k);
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        std::vector<double> xOverRows(n, 1.0);
        lu.Solve(b, rows, xOverRows);
        for (size_t r = 0; r < n; ++r) {
            EXPECT_EQ(std::memcmp(&x[r], &expected[r], sizeof(double)), 0)
                << "n " << c.n << " row " << r << ": " << x[r] << " against " << expected[r];
            EXPECT_EQ(std::memcmp(&xOverRows[r], &expected[r], sizeof(double)), 0)
                << "n " << c.n << " row " << r << " over rows: " << xOverRows[r] << " against "
                << expected[r];
        }
    }
}

// The inverse's columns are formed by the first solve that needs each: a factorisation whose
// solves reach its columns one pattern at a time, in any order, gives the same bits as one whose
// first solve formed them all, pivoted rows included.
TEST(DenseLu, ColumnsFormedOnDemandGiveTheSameSolvesBitForBit) {
    constexpr size_t n = 9;
    std::vector<double> a(n * n);
    for (size_t r = 0; r < n; ++r) {
        for (size_t k = 0; k < n; ++k) {
            // Zero on most of the diagonal, so that the factorisation swaps rows.
            a[r * n + k] = r == k && r % 3 != 0 ? 0.0
                                                : std::cos(static_cast<double>(5 * r + 3 * k + 2)) +
                                                      (k == (r + 1) % n ? 4.0 : 0.0);
        }
    }
    const std::vector<std::vector<size_t>> patterns = {
        {8}, {0, 4}, {2, 3, 8}, {1}, {5, 6, 7, 0}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}};
    DenseLu onDemand;
    DenseLu allFirst;
    ASSERT_TRUE(onDemand.Factor(a, static_cast<int>(n)));
    ASSERT_TRUE(allFirst.Factor(a, static_cast<int>(n)));
    std::vector<double> x(n);
    allFirst.Solve(std::vector<double>(n, 0.5), x);
    for (size_t p = 0; p < patterns.size(); ++p) {
        std::vector<double> b(n, 0.0);
        for (const size_t k : patterns[p]) {
            b[k] = 1.0 / (1.0 + 0.29 * static_cast<double>(k + p)) - 0.41;
        }
        std::vector<double> got(n, 1.0);
        std::vector<double> expected(n, 2.0);
        onDemand.Solve(b, got);
        allFirst.Solve(b, expected);
        for (size_t r = 0; r < n; ++r) {
            EXPECT_EQ(std::memcmp(&got[r], &expected[r], sizeof(double)), 0)
                << "pattern " << p << " row " << r << ": " << got[r] << " against " << expected[r];
        }
        // The solution solves the system.
        for (size_t r = 0; r < n; ++r) {
            double lhs = 0.0;
            for (size_t k = 0; k < n; ++k) {
                lhs += a[r * n + k] * got[k];
            }
            EXPECT_NEAR(lhs, b[r], 1e-9) << "pattern " << p << " row " << r;
        }
    }
}

// The solve's kernels, two rows at a time and four where the processor has the vectors, against
// the plain row-by-row sums: the same bits for every size, whole vectors and remainders alike,
// with zeros, negative zeros and values whose sums round differently in another order.
TEST(SolveKernels, EveryWidthGivesThePlainSumsBitForBit) {
    struct Case {
        size_t rows;
        size_t columns;
    };
    const Case cases[] = {{1, 1}, {2, 3},  {3, 4},  {4, 5},  {5, 2},   {6, 6},  {7, 9},
                          {8, 8}, {13, 7}, {53, 1}, {53, 4}, {53, 19}, {54, 23}};
    const auto value = [](size_t i) {
        if (i % 11 == 3)
            return 0.0;
        if (i % 13 == 5)
            return -0.0;
        return std::sin(static_cast<double>(7 * i + 1)) *
               std::pow(10.0, static_cast<double>(i % 9) - 4);
    };
    const bool wide = kernels::WideAvailable();
    for (const Case& c : cases) {
        const size_t n = c.rows;
        std::vector<double> a(n * c.columns);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = value(i);
        std::vector<double> v(c.columns);
        std::vector<const double*> columns(c.columns);
        for (size_t k = 0; k < c.columns; ++k) {
            v[k] = value(1000 + 3 * k);
            columns[k] = &a[k * n];
        }
        std::vector<double> start(n);
        for (size_t r = 0; r < n; ++r)
            start[r] = value(500 + r);
        std::vector<double> expected = start;
        std::vector<double> fromZero(n, 0.0);
        for (size_t r = 0; r < n; ++r) {
            for (size_t k = 0; k < c.columns; ++k) {
                expected[r] += v[k] * a[k * n + r];
                fromZero[r] += v[k] * a[k * n + r];
            }
        }
        std::vector<kernels::AddColumnsFn> addColumns = {&kernels::AddColumnsPlain};
        std::vector<kernels::AddProductFn> addProduct = {&kernels::AddProductPlain};
        if (wide) {
            addColumns.push_back(&kernels::AddColumnsWide);
            addProduct.push_back(&kernels::AddProductWide);
        }
        for (size_t width = 0; width < addColumns.size(); ++width) {
            std::vector<double> x = start;
            addColumns[width](v.data(), columns.data(), c.columns, x.data(), n);
            std::vector<double> y(n, 1e300);
            addProduct[width](a.data(), n, c.columns, v.data(), start.data(), y.data());
            std::vector<double> z(n, 1e300);
            addProduct[width](a.data(), n, c.columns, v.data(), nullptr, z.data());
            for (size_t r = 0; r < n; ++r) {
                EXPECT_EQ(std::memcmp(&x[r], &expected[r], sizeof(double)), 0)
                    << "columns, kernel " << width << ", " << n << " x " << c.columns << ", row "
                    << r << ": " << x[r] << " against " << expected[r];
                EXPECT_EQ(std::memcmp(&y[r], &expected[r], sizeof(double)), 0)
                    << "product, kernel " << width << ", " << n << " x " << c.columns << ", row "
                    << r << ": " << y[r] << " against " << expected[r];
                EXPECT_EQ(std::memcmp(&z[r], &fromZero[r], sizeof(double)), 0)
                    << "product from zero, kernel " << width << ", " << n << " x " << c.columns
                    << ", row " << r << ": " << z[r] << " against " << fromZero[r];
            }
        }
    }
}

// The step's mean and its settled test, two unknowns at a time and four where the processor has
// the vectors, against the plain loops: the same means bit for bit, every one of them even where
// the test stops early, and the same verdict for steps that move one unknown (first, inside the
// pairs or the odd last one) by a hair under or over its bound, or to NaN.
TEST(SolveKernels, StepMeanAndSettledTestMatchThePlainLoops) {
    constexpr double kRel = 1e-12;
    constexpr double kFloor = 1e-12;
    const auto plainSettled = [&](const std::vector<double>& x, const std::vector<double>& next) {
        for (size_t i = 0; i < x.size(); ++i) {
            const double bound = kRel * std::max(std::abs(x[i]), std::abs(next[i])) + kFloor;
            if (std::abs(next[i] - x[i]) > bound) {
                return false;
            }
        }
        return true;
    };
    struct Case {
        size_t n;
        size_t moved;  // the unknown that moves
        double by;     // its move in units of its bound; NaN: it becomes NaN
    };
    std::vector<kernels::StepMeanFn> widths = {&kernels::StepMeanPlain};
    if (kernels::WideAvailable()) {
        widths.push_back(&kernels::StepMeanWide);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {{1, 0, 0.5},    {1, 0, 2.0},   {2, 1, 0.99},   {2, 1, 1.01},
                          {7, 6, 1.01},   {7, 6, 0.99},  {8, 3, 1.01},   {8, 4, 3.0},
                          {9, 0, 1.01},   {9, 5, nan},   {60, 59, 1.01}, {61, 60, 1.01},
                          {61, 33, 0.99}, {53, 2, 1.01}, {53, 17, 1.01}, {53, 40, nan},
                          {53, 52, 0.99}};
    for (const Case& c : cases) {
        std::vector<double> x(c.n);
        for (size_t i = 0; i < c.n; ++i) {
            x[i] = i % 5 == 2 ? -0.0 : std::sin(static_cast<double>(3 * i + 1)) * 40.0;
        }
        std::vector<double> next = x;
        const double bound = kRel * std::abs(x[c.moved]) + kFloor;
        next[c.moved] = std::isnan(c.by) ? nan : x[c.moved] + c.by * bound;
        for (size_t width = 0; width < widths.size(); ++width) {
            std::vector<double> mean(c.n, 1e300);
            EXPECT_EQ(widths[width](x.data(), next.data(), mean.data(), c.n, kRel, kFloor),
                      plainSettled(x, next))
                << "kernel " << width << ", " << c.n << " unknowns, " << c.moved << " moved by "
                << c.by;
            for (size_t i = 0; i < c.n; ++i) {
                const double plain = 0.5 * (x[i] + next[i]);
                EXPECT_EQ(std::memcmp(&mean[i], &plain, sizeof(double)), 0)
                    << "kernel " << width << ", " << c.n << " unknowns, mean " << i << ": "
                    << mean[i] << " against " << plain;
            }
        }
    }
}

TEST(DenseLu, RefusesASingularMatrix) {
    DenseLu lu;
    EXPECT_FALSE(lu.Factor(std::vector<double>{1, 2, 2, 4}, 2));
    EXPECT_FALSE(lu.Factor(std::vector<double>{0, 0, 0, 0}, 2));
}

// DC networks with closed-form node voltages.
struct DcCase {
    const char* name;
    double volts;
    std::vector<double> ohms;  // R1..R5, meaning per network
    bool bridge;
    double expected;  // voltage of the probed node (divider) or across the bridge
};

class DcNetwork : public ::testing::TestWithParam<DcCase> {};

TEST_P(DcNetwork, MatchesTheClosedForm) {
    const DcCase& c = GetParam();
    Netlist net;
    const NodeId top = net.Node("top");
    const NodeId left = net.Node("left");
    const NodeId right = net.Node("right");
    net.Add<VoltageSource>(top, kEarth).SetVolts(c.volts);
    net.Add<Resistor>(top, left, c.ohms[0]);
    net.Add<Resistor>(left, kEarth, c.ohms[1]);
    if (c.bridge) {
        net.Add<Resistor>(top, right, c.ohms[2]);
        net.Add<Resistor>(right, kEarth, c.ohms[3]);
        net.Add<Resistor>(left, right, c.ohms[4]);
    }
    MnaSolver solver(net);
    ASSERT_TRUE(solver.Step());
    const double probed =
        c.bridge ? solver.NodeVoltage(left) - solver.NodeVoltage(right) : solver.NodeVoltage(left);
    // The 1 GOhm leaks are the only deviation.
    EXPECT_NEAR(probed, c.expected, 1e-6 * std::abs(c.volts));
}

// Bridge: 10 V over (100 + 200) and (300 + 100), 50 Ohm across. Thevenin: left 6.6667 V
// behind 66.667 Ohm, right 2.5 V behind 75 Ohm; 4.1667 V over 191.667 Ohm.
INSTANTIATE_TEST_SUITE_P(
    Networks, DcNetwork,
    ::testing::Values(DcCase{"divider", 12.0, {1000.0, 3000.0}, false, 9.0},
                      DcCase{"milliohm_divider", 1.0, {0.010, 0.100}, false, 1.0 / 0.110 * 0.100},
                      DcCase{"balanced_bridge", 10.0, {100, 200, 50, 100, 1}, true, 0.0},
                      DcCase{"loaded_bridge",
                             10.0,
                             {100, 200, 300, 100, 50},
                             true,
                             (20.0 / 3.0 - 2.5) * 50.0 / (200.0 / 3.0 + 75.0 + 50.0)}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MnaSolver, ChargesAnInductanceAlongTheExponential) {
    // 10 V switched onto 2 Ohm + 20 mH: tau = 10 ms, 75 samples.
    const double volts = 10.0;
    const double ohms = 2.0;
    const double henry = 0.02;
    Netlist net;
    const NodeId top = net.Node("top");
    net.Add<VoltageSource>(top, kEarth).SetVolts(volts);
    auto& coil = net.Add<CoupledInductors>(std::vector<WindingBranch>{{top, kEarth, ohms, henry}},
                                           nullptr, MnaSolver::kSampleSeconds);
    MnaSolver solver(net);
    const double tau = henry / ohms;
    double worst = 0.0;
    for (int n = 1; n <= 600; ++n) {
        ASSERT_TRUE(solver.Step());
        const double t = n * solver.Dt();
        const double exact = volts / ohms * (1.0 - std::exp(-t / tau));
        worst = std::max(worst, std::abs(coil.Current(0) - exact));
    }
    // The first step is taken as two backward-Euler halves; their local error, dt^2/(8 tau^2)
    // of the final current, then decays. Trapezoidal steps add (dt/tau)^2/12 per time constant.
    const double dtOverTau = solver.Dt() / tau;
    EXPECT_LT(worst, volts / ohms * dtOverTau * dtOverTau);
    EXPECT_NEAR(coil.Current(0), volts / ohms * (1.0 - std::exp(-600 * solver.Dt() / tau)), 1e-6);
}

// A coil on a source, settled, then driven anew, then with its resistance moved (as a winding
// follows its temperature): the settled solution must stand for a full solve at every sample.
TEST(MnaSolver, SettledSolutionStandsForAFullSolveWithinItsBound) {
    struct CoilRig {
        explicit CoilRig(MnaSolver::Settled settled)
            : source(net.Add<VoltageSource>(net.Node("top"), kEarth)),
              coil(net.Add<CoupledInductors>(
                  std::vector<WindingBranch>{{net.Node("top"), kEarth, 2.0, 0.02}}, nullptr,
                  MnaSolver::kSampleSeconds)),
              solver(net, MnaSolver::kSampleSeconds, settled) {}
        Netlist net;
        VoltageSource& source;
        CoupledInductors& coil;
        MnaSolver solver;
    };
    CoilRig reused(MnaSolver::Settled::Reuse);
    CoilRig solved(MnaSolver::Settled::SolveEachStep);
    struct Phase {
        double volts;
        double ohms;
    };
    // tau = 10 ms, 75 samples; each phase lasts forty of them.
    constexpr int kPhaseSamples = 3000;
    double worst = 0.0;
    for (const Phase phase : {Phase{10.0, 2.0}, Phase{12.0, 2.0}, Phase{12.0, 2.0008}}) {
        for (CoilRig* rig : {&reused, &solved}) {
            rig->source.SetVolts(phase.volts);
            rig->coil.SetBranch(0, phase.ohms, 0.02, 1.0);
        }
        for (int n = 0; n < kPhaseSamples; ++n) {
            ASSERT_TRUE(reused.solver.Step());
            ASSERT_TRUE(solved.solver.Step());
            worst = std::max(worst, std::abs(reused.coil.Current(0) - solved.coil.Current(0)));
        }
        EXPECT_NEAR(reused.coil.Current(0), phase.volts / phase.ohms, 1e-9);
    }
    // What a slow settling has left when it stops: the bound per step times its steps.
    EXPECT_LT(worst, 6.0 * 100 * (MnaSolver::kSettledRelative + MnaSolver::kSettledFloor));
    // Each phase settles within some twenty time constants, half of it.
    EXPECT_GT(reused.solver.SettledSteps(), 4u * kPhaseSamples / 3);
    EXPECT_EQ(solved.solver.SettledSteps(), 0u);
}

TEST(MnaSolver, ReusesTheFactorisationOfAConfigurationSeenBefore) {
    Netlist net;
    const NodeId top = net.Node("top");
    net.Add<VoltageSource>(top, kEarth).SetVolts(1.0);
    net.Add<Resistor>(top, kEarth, 10.0);
    auto& relay = net.Add<Resistor>(top, kEarth, 10.0, Resistor::State::Open);
    MnaSolver solver(net);
    ASSERT_TRUE(solver.Step());
    ASSERT_TRUE(solver.Step());
    EXPECT_EQ(solver.Factorisations(), 1u);

    for (int cycle = 0; cycle < 3; ++cycle) {
        relay.SetClosed(true);
        ASSERT_TRUE(solver.Step());
        EXPECT_NEAR(solver.NodeVoltage(top), 1.0, 1e-12);
        relay.SetClosed(false);
        ASSERT_TRUE(solver.Step());
    }
    EXPECT_EQ(solver.Factorisations(), 2u);
    EXPECT_GE(solver.Cache().Hits(), 5u);

    // A new value is a new topology.
    relay.SetOhms(20.0);
    relay.SetClosed(true);
    ASSERT_TRUE(solver.Step());
    EXPECT_EQ(solver.Factorisations(), 3u);
}

TEST(MnaSolver, SegmentChangesComeBackToCachedFactorisations) {
    // A channel limited to 1 A sourcing into a load switched between 5 and 20 Ohm (via a
    // source-side voltage step): CV and CC alternate, each solved with its cached factor.
    Netlist net;
    const NodeId plus = net.Node("plus");
    auto& channel = net.Add<SupplyChannel>(plus, kEarth);
    net.Add<Resistor>(plus, kEarth, 10.0);
    MnaSolver solver(net);
    for (int cycle = 0; cycle < 5; ++cycle) {
        channel.SetDrive({5.0, 1.0, 5.0});  // 0.5 A at 5 V: constant voltage
        ASSERT_TRUE(solver.Step());
        EXPECT_EQ(channel.State(), PwlState::PlusCv);
        channel.SetDrive({20.0, 1.0, 5.0});  // needs 2 A: constant current
        ASSERT_TRUE(solver.Step());
        EXPECT_EQ(channel.State(), PwlState::Cc);
    }
    EXPECT_LE(solver.Factorisations(), 3u);
    EXPECT_GT(solver.Cache().Hits(), 5u);
}

// The solver clears and solves only the rows the sources, the piecewise-linear elements and the
// winding blocks stamp: a row they write that the netlist does not list would be left out of the
// solve (and never cleared).
TEST(Netlist, ListsEveryRowTheRightHandSideStampsWrite) {
    Netlist net;
    const NodeId a = net.Node("a");
    const NodeId b = net.Node("b");
    const NodeId c = net.Node("c");
    net.Node("unstamped");
    std::vector<WindingBranch> branches = {{a, b, 1.0, 0.01}, {c, kEarth, 2.0, 0.02}};
    auto& block =
        net.Add<CoupledInductors>(std::move(branches), nullptr, MnaSolver::kSampleSeconds);
    auto& source = net.Add<VoltageSource>(a, kEarth);
    source.SetVolts(3.0);
    net.Add<Resistor>(b, c, 5.0);
    auto& channel = net.Add<SupplyChannel>(c, kEarth);
    channel.SetDrive({5.0, 1.0, 5.0});
    auto& clamp = net.Add<Clamp>(b, kEarth, 1.0);
    ASSERT_TRUE(net.RhsByKind());
    MnaSolver solver(net);
    // Currents in both branches, the channel at its limit and the clamp conducting.
    for (int n = 0; n < 20; ++n) {
        ASSERT_TRUE(solver.Step());
    }
    ASSERT_EQ(channel.State(), PwlState::Cc);
    ASSERT_EQ(clamp.State(), PwlState::PlusCv);
    MnaSystem system;
    system.ResetRhs(net.Unknowns());
    for (Element* element : net.RhsElements()) {
        element->StampRhs(system, {StepKind::Trapezoidal, MnaSolver::kSampleSeconds});
    }
    const std::vector<int>& rows = net.RhsRows();
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end());
    const std::span<const double> rhs = system.Rhs();
    for (size_t r = 0; r < rhs.size(); ++r) {
        if (rhs[r] != 0.0) {
            EXPECT_NE(std::find(rows.begin(), rows.end(), static_cast<int>(r)), rows.end())
                << "row " << r;
        }
    }
    EXPECT_EQ(std::find(rows.begin(), rows.end(), MnaSystem::Row(*net.FindNode("unstamped"))),
              rows.end());
    EXPECT_GT(block.Current(1), 0.0);
}

// The solver takes its factorisation as still current while the netlist's epoch stands, so
// every change of what keys the matrix must move the epoch, and a call that changes nothing
// need not.
TEST(Netlist, EpochMovesWithEveryEntryOfTheMatrixKey) {
    Netlist net;
    const NodeId top = net.Node("top");
    auto& relay = net.Add<Resistor>(top, kEarth, 10.0, Resistor::State::Open);
    auto& block = net.Add<CoupledInductors>(std::vector<WindingBranch>{{top, kEarth, 1.0, 0.01}},
                                            nullptr, MnaSolver::kSampleSeconds);
    auto& channel = net.Add<SupplyChannel>(top, kEarth);
    auto& clamp = net.Add<Clamp>(top, kEarth, 1.0);
    auto& source = net.Add<VoltageSource>(net.Node("other"), kEarth);
    struct Case {
        const char* what;
        std::function<void()> act;
        bool moves;
    };
    const Case cases[] = {
        {"relay closes", [&] { relay.SetClosed(true); }, true},
        {"relay stays closed", [&] { relay.SetClosed(true); }, false},
        {"relay opens", [&] { relay.SetClosed(false); }, true},
        {"new resistance", [&] { relay.SetOhms(20.0); }, true},
        {"same resistance", [&] { relay.SetOhms(20.0); }, false},
        {"winding values", [&] { block.SetBranch(0, 1.5, 0.01, 1.0); }, true},
        {"channel held open", [&] { channel.SetActive(false); }, false},
        {"source disabled", [&] { source.SetEnabled(false); }, true},
        {"source volts", [&] { source.SetVolts(2.0); }, false},
        {"clamp rewired", [&] { clamp.Rewire(kEarth, top); }, true},
        {"clamp segment",
         [&] {
             std::vector<double> x(static_cast<size_t>(net.Unknowns()), 0.0);
             x[static_cast<size_t>(MnaSystem::Row(top))] = 2.0;
             ASSERT_TRUE(clamp.UpdateState(x));
         },
         true},
        {"clamp back to rest", [&] { clamp.Reset(); }, true},
        {"clamp at rest", [&] { clamp.Reset(); }, false},
    };
    for (const Case& c : cases) {
        const uint64_t before = net.Epoch();
        c.act();
        EXPECT_EQ(net.Epoch() != before, c.moves) << c.what;
    }
}

// A settled solution stands without stamping anything while the drive epoch and the matrix's
// epoch stand, so every change of a source's value or of a limit a segment depends on must
// move the drive epoch; a call that changes nothing need not.
TEST(Netlist, DriveEpochMovesWithEverySourceValueAndLimit) {
    Netlist net;
    const NodeId top = net.Node("top");
    auto& source = net.Add<VoltageSource>(top, kEarth);
    auto& channel = net.Add<SupplyChannel>(top, kEarth);
    auto& side = net.Add<FoldbackSource>(net.Node("side"), kEarth);
    struct Case {
        const char* what;
        std::function<void()> act;
        bool moves;
    };
    const Case cases[] = {
        {"source volts", [&] { source.SetVolts(2.0); }, true},
        {"same source volts", [&] { source.SetVolts(2.0); }, false},
        {"source at zero", [&] { source.SetVolts(0.0); }, true},
        {"source at minus zero", [&] { source.SetVolts(-0.0); }, true},
        {"channel setpoint",
         [&] {
             channel.SetDrive({5.0, 1.0, 5.0});
         },
         true},
        {"same channel drive",
         [&] {
             channel.SetDrive({5.0, 1.0, 5.0});
         },
         false},
        {"channel voltage limit",
         [&] {
             channel.SetDrive({4.0, 1.0, 5.0});
         },
         true},
        {"channel absorbing limit",
         [&] {
             channel.SetDrive({4.0, 1.0, 6.0});
         },
         true},
        {"channel held open", [&] { channel.SetActive(false); }, true},
        {"channel still held open", [&] { channel.SetActive(false); }, false},
        {"channel let go", [&] { channel.SetActive(true); }, true},
        {"bridge side volts", [&] { side.SetDrive(3.0, 1.0, 10.0); }, true},
        {"same bridge side drive", [&] { side.SetDrive(3.0, 1.0, 10.0); }, false},
        {"bridge side current limit", [&] { side.SetDrive(3.0, 2.0, 10.0); }, true},
        {"bridge side bound", [&] { side.SetDrive(3.0, 2.0, 2.0); }, true},
        {"volts beyond the same bound", [&] { side.SetDrive(4.0, 2.0, 2.0); }, false},
        {"bridge side off", [&] { side.SetActive(false); }, true},
        {"bridge side still off", [&] { side.SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        const uint64_t before = net.DriveEpoch();
        c.act();
        EXPECT_EQ(net.DriveEpoch() != before, c.moves) << c.what;
    }
}

TEST(FactorCache, EvictsTheLeastRecentlyUsed) {
    FactorCache cache(2);
    const std::vector<double> one = {1.0};
    ASSERT_TRUE(cache.Insert({1}).Factor(one, 1));
    ASSERT_TRUE(cache.Insert({2}).Factor(one, 1));
    ASSERT_NE(cache.Find({1}), nullptr);  // 1 is now the most recent
    ASSERT_TRUE(cache.Insert({3}).Factor(one, 1));
    EXPECT_EQ(cache.Find({2}), nullptr);
    EXPECT_NE(cache.Find({1}), nullptr);
    EXPECT_NE(cache.Find({3}), nullptr);
    EXPECT_EQ(cache.Size(), 2u);
}

// A supply channel into a resistive load: which segment and what voltage and current.
struct ChannelCase {
    const char* name;
    SupplyChannel::Drive drive;
    double loadOhms;
    PwlState state;
    double volts;
    double amps;
};

class SupplyChannelLoad : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(SupplyChannelLoad, SettlesOnTheRightSegment) {
    const ChannelCase& c = GetParam();
    Netlist net;
    const NodeId plus = net.Node("plus");
    auto& channel = net.Add<SupplyChannel>(plus, kEarth);
    net.Add<Resistor>(plus, kEarth, c.loadOhms);
    channel.SetDrive(c.drive);
    MnaSolver solver(net);
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(solver.Step());
    }
    EXPECT_EQ(channel.State(), c.state);
    EXPECT_NEAR(channel.Voltage(solver.Solution()), c.volts, 1e-6);
    EXPECT_NEAR(channel.Current(solver.Solution()), c.amps, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, SupplyChannelLoad,
    ::testing::Values(
        ChannelCase{
            "light_load_constant_voltage", {10.0, 1.0, 5.0}, 100.0, PwlState::PlusCv, 10.0, 0.1},
        ChannelCase{"heavy_load_constant_current", {10.0, 1.0, 5.0}, 2.0, PwlState::Cc, 2.0, 1.0},
        ChannelCase{"no_setpoint_open", {10.0, 0.0, 5.0}, 2.0, PwlState::Open, 0.0, 0.0},
        ChannelCase{"disabled_stage_open", {0.0, 1.0, 5.0}, 2.0, PwlState::Open, 0.0, 0.0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SupplyChannel, DischargesAnInductanceAtTheAbsorbVoltageThenOpens) {
    Netlist net;
    const NodeId plus = net.Node("plus");
    auto& channel = net.Add<SupplyChannel>(plus, kEarth);
    auto& coil = net.Add<CoupledInductors>(std::vector<WindingBranch>{{plus, kEarth, 1.0, 0.1}},
                                           nullptr, MnaSolver::kSampleSeconds);
    MnaSolver solver(net);
    channel.SetDrive({20.0, 2.0, 30.0});
    for (int n = 0; n < 20000 && channel.State() != PwlState::Cc; ++n) {
        ASSERT_TRUE(solver.Step());
    }
    for (int n = 0; n < 10000; ++n) {
        ASSERT_TRUE(solver.Step());
    }
    ASSERT_EQ(channel.State(), PwlState::Cc);
    EXPECT_NEAR(coil.Current(0), 2.0, 1e-6);

    // Setpoint 0: the current freewheels into -b and dies in L/R ln(1 + I R / b) = 6.5 ms,
    // about 49 samples, instead of the 0.1 s time constant.
    channel.SetDrive({20.0, 0.0, 30.0});
    ASSERT_TRUE(solver.Step());
    EXPECT_EQ(channel.State(), PwlState::MinusCv);
    EXPECT_NEAR(channel.Voltage(solver.Solution()), -30.0, 1e-9);
    int samples = 1;
    while (channel.State() == PwlState::MinusCv && samples < 1000) {
        ASSERT_TRUE(solver.Step());
        ++samples;
    }
    EXPECT_EQ(channel.State(), PwlState::Open);
    EXPECT_NEAR(samples * solver.Dt(), 0.1 * std::log(1.0 + 2.0 / 30.0), 2 * solver.Dt());
    for (int n = 0; n < 10; ++n) {
        ASSERT_TRUE(solver.Step());
    }
    EXPECT_NEAR(coil.Current(0), 0.0, 1e-6);
}

TEST(Clamp, HoldsAnInterruptedInductiveCurrentAtItsLimit) {
    Netlist net;
    const NodeId top = net.Node("top");
    const NodeId coilEnd = net.Node("coil");
    net.Add<VoltageSource>(top, kEarth).SetVolts(10.0);
    auto& contact = net.Add<Resistor>(top, coilEnd, 0.01);
    auto& coil = net.Add<CoupledInductors>(std::vector<WindingBranch>{{coilEnd, kEarth, 1.0, 0.5}},
                                           nullptr, MnaSolver::kSampleSeconds);
    auto& clamp = net.Add<Clamp>(coilEnd, kEarth, 150.0);
    MnaSolver solver(net);
    for (int n = 0; n < 40000; ++n) {
        ASSERT_TRUE(solver.Step());
    }
    const double before = coil.Current(0);
    contact.SetClosed(false);
    ASSERT_TRUE(solver.Step());
    EXPECT_EQ(clamp.State(), PwlState::MinusCv);
    EXPECT_NEAR(solver.NodeVoltage(coilEnd), -150.0, 1e-9);
    EXPECT_LT(coil.Current(0), before);
    EXPECT_GT(coil.Current(0), 0.0);
}

TEST(MnaSolver, KeepsTheLastSolutionOnASingularMatrixAndRecovers) {
    // Two ideal sources across one node pair cannot both hold.
    Netlist net;
    const NodeId top = net.Node("top");
    net.Add<VoltageSource>(top, kEarth).SetVolts(5.0);
    net.Add<Resistor>(top, kEarth, 10.0);
    MnaSolver solver(net);
    ASSERT_TRUE(solver.Step());
    auto& second = net.Add<VoltageSource>(top, kEarth);
    second.SetVolts(6.0);
    EXPECT_FALSE(solver.Step());
    EXPECT_DOUBLE_EQ(solver.NodeVoltage(top), 5.0);
    second.SetEnabled(false);
    ASSERT_TRUE(solver.Step());
    EXPECT_NEAR(solver.NodeVoltage(top), 5.0, 1e-12);
}

}  // namespace
}  // namespace sim
