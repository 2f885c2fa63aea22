#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/src/circuit/Elements.h"
#include "sim/src/circuit/MnaSolver.h"
#include "sim/src/circuit/Netlist.h"
#include "sim/src/circuit/PwlState.h"

namespace sim {
namespace {

TEST(DenseLu, SolvesAPermutedSystemAndRefusesASingularOne) {
    // The first pivot is zero: only a row exchange finds the solution.
    const std::vector<double> a = {0, 2, 1, 1, 1, 1, 2, 1, 3};
    DenseLu lu;
    ASSERT_TRUE(lu.Factor(a, 3));
    std::vector<double> b = {2 * 1 + 1 * 3, 1 + 2 + 3, 2 * 1 + 2 + 3 * 3};
    b = {0 * 1 + 2 * 2 + 1 * 3, 1 * 1 + 1 * 2 + 1 * 3, 2 * 1 + 1 * 2 + 3 * 3};
    lu.Solve(b);
    EXPECT_NEAR(b[0], 1.0, 1e-12);
    EXPECT_NEAR(b[1], 2.0, 1e-12);
    EXPECT_NEAR(b[2], 3.0, 1e-12);

    const std::vector<double> singular = {1, 2, 2, 4};
    EXPECT_FALSE(lu.Factor(singular, 2));
}

}  // namespace
}  // namespace sim
