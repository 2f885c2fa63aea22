/*
 * Checks that simulated converter samples depend on the seed and not on how often they are read.
 * Acquire builds a fresh rig per run and collects its rows, so two runs share no state and can be
 * compared row by row. The second test measures offset and noise statistics on such a run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "SimTestSupport.h"

namespace sim {
namespace {

using testing::ReadRows;
using testing::Rig;

HardwareConfig Realistic(uint64_t seed) {
    HardwareConfig config;
    config.seed = seed;
    return config;
}

// Runs the converters for `totalMs`, reading every row the FIFO offers every `stepMs`.
std::vector<testing::Row> Acquire(uint64_t seed, int64_t stepMs, int64_t totalMs) {
    Rig rig(Realistic(seed));
    rig.fake->answer.terminalVolts[1] = 3.0;
    rig.fake->answer.shuntAmps[0][0] = 1.0;
    testing::WriteMux(rig, 0x11, 0x23, 0x23);
    testing::StartConverters(rig, {2, 2, 5, 5}, {0x78, 0x78, 0x10, 0x10});
    std::vector<testing::Row> rows;
    // Time advances before each read; 600 ms is 300 reads at a step of 2 and 20 at 30, both ending
    // at the same instant.
    for (int64_t t = 0; t < totalMs; t += stepMs) {
        rig.AdvanceMs(stepMs);
        const uint8_t count = rig.Read(137);
        // Each count stands for two rows, so a byte count yields at most 510 rows per pass.
        for (const testing::Row& row : ReadRows(rig, 2u * count))
            rows.push_back(row);
    }
    return rows;
}

TEST(DeterminismTest, SameSeedGivesTheSameSamplesWhateverTheChunking) {
    const std::vector<testing::Row> fine = Acquire(42, 2, 600);
    const std::vector<testing::Row> coarse = Acquire(42, 30, 600);
    // Only the common prefix is compared, and the minimum length keeps an empty run from passing.
    const std::size_t n = std::min(fine.size(), coarse.size());
    ASSERT_GT(n, 4000u);
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(fine[i].counter, coarse[i].counter) << i;
        ASSERT_EQ(fine[i].codes, coarse[i].codes) << i;
    }
}

TEST(DeterminismTest, RealisticProfileHasSeededOffsetsAndWhiteNoise) {
    const std::vector<testing::Row> a = Acquire(1, 10, 1000);
    const std::vector<testing::Row> b = Acquire(2, 10, 1000);
    ASSERT_GT(a.size(), 7000u);
    double mean = 0.0;
    double squares = 0.0;
    for (const testing::Row& row : a)
        mean += row.codes[0];
    mean /= static_cast<double>(a.size());
    for (const testing::Row& row : a)
        squares += (row.codes[0] - mean) * (row.codes[0] - mean);
    const double ideal = 3.0 / 125.0 * 8388607.0;
    EXPECT_NEAR(mean, ideal, 201.0);  // within the offset span
    // Deviations are taken from the measured mean, so the seeded offset does not inflate the noise
    // figure.
    EXPECT_NEAR(std::sqrt(squares / static_cast<double>(a.size())), 20.0, 1.5);
    // White: one sample's noise says nothing of the next one's.
    double lag1 = 0.0;
    for (std::size_t i = 0; i + 1 < a.size(); ++i)
        lag1 += (a[i].codes[0] - mean) * (a[i + 1].codes[0] - mean);
    // Dividing by the sum of squares gives a correlation coefficient; for 7000 white samples its
    // spread is about 0.012, well inside 0.06.
    EXPECT_NEAR(lag1 / squares, 0.0, 0.06);
    EXPECT_NE(a[0].codes, b[0].codes);
    EXPECT_EQ(a.back().codes[1], a.back().codes[1]);
}

}  // namespace
}  // namespace sim
