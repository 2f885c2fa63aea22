#include "instrument/RatioCorrections.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class RatioCorrectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CRatioTable amp{};
        CRatioTable phase{};
        for (int r = 0; r < CONFIG_RATIO_RANGES; ++r) {
            for (int p = 0; p < CONFIG_RATIO_POINTS; ++p) {
                amp[r][p] = static_cast<float>(100 * r + p);
                phase[r][p] = -static_cast<float>(100 * r + p) / 10.0f;
            }
        }
        m_corrections.Set(amp, phase);
    }

    CRatioCorrections m_corrections;
};

TEST_F(RatioCorrectionsTest, InterpolatesBetweenTheBreakpointsAroundTheValue) {
    struct Case {
        int range;
        float v;
        float amp;
    };
    const Case kCases[] = {
        // 95 V lies between 200 and 90: f = 5 / 110 from point 1 towards point 0.
        {0, 95.0f, 1.0f + 5.0f / 110.0f * (0.0f - 1.0f)},
        // Exactly on a breakpoint: the segment below it, at its top.
        {0, 90.0f, 2.0f + 1.0f * (1.0f - 2.0f)},
        // Above the first breakpoint the first segment is extended.
        {0, 310.0f, 1.0f + 2.0f * (0.0f - 1.0f)},
        // Range 1 ends at 0.9, then zeros: 0.45 is half-way from point 11 to point 10.
        {1, 0.45f, 111.0f + 0.5f * (110.0f - 111.0f)},
        {3, 0.05f, 301.0f + (0.05f - 0.0414f) / (0.1f - 0.0414f) * (300.0f - 301.0f)},
    };
    for (const auto& c : kCases) {
        const auto correction = m_corrections.Interpolate(c.range, c.v);
        EXPECT_NEAR(correction.m_fAmplitude, c.amp, 1e-4) << c.range << " " << c.v;
        EXPECT_NEAR(correction.m_fPhase, -c.amp / 10.0f, 1e-5) << c.range << " " << c.v;
    }
}

// No reading, or a range without a table, gets no correction instead of whatever an earlier
// lookup left behind.
TEST_F(RatioCorrectionsTest, NoBreakpointOrNoTableGivesNoCorrection) {
    for (const auto& [range, v] :
         {std::pair{0, 0.0f}, std::pair{1, -3.0f}, std::pair{4, 10.0f}, std::pair{-1, 10.0f},
          std::pair{2, std::numeric_limits<float>::quiet_NaN()}}) {
        const auto correction = m_corrections.Interpolate(range, v);
        EXPECT_EQ(correction.m_fAmplitude, 0.0f) << range << " " << v;
        EXPECT_EQ(correction.m_fPhase, 0.0f) << range << " " << v;
    }
}

// A calibration adds to every point while the hardware thread looks up a ratio's two channels
// on different ranges: both corrections always come from the same state of the tables.
TEST(RatioCorrections, BothChannelsOfARatioSeeOneStateOfTheTables) {
    CRatioCorrections corrections;
    CRatioTable ones{};
    for (auto& range : ones) {
        range.fill(1.0f);
    }
    std::atomic<bool> done{false};
    std::thread calibration([&] {
        for (int i = 0; i < 20'000; ++i) {
            corrections.Add(ones, ones);
        }
        done = true;
    });
    int mixed = 0;
    while (!done) {
        const auto pair = corrections.InterpolatePair({0, 2}, {50.0f, 0.5f});
        mixed +=
            pair[0].m_fAmplitude != pair[1].m_fAmplitude || pair[0].m_fPhase != pair[1].m_fPhase
                ? 1
                : 0;
    }
    calibration.join();
    EXPECT_EQ(mixed, 0);
}

TEST_F(RatioCorrectionsTest, BreakpointsAreTheFixedDescendingTables) {
    EXPECT_FLOAT_EQ(CRatioCorrections::Breakpoint(0, 0), 200.0f);
    EXPECT_FLOAT_EQ(CRatioCorrections::Breakpoint(0, 19), 0.0f);
    EXPECT_FLOAT_EQ(CRatioCorrections::Breakpoint(1, 10), 0.9f);
    EXPECT_FLOAT_EQ(CRatioCorrections::Breakpoint(1, 11), 0.0f);
    EXPECT_FLOAT_EQ(CRatioCorrections::Breakpoint(2, 12), 0.054f);
    EXPECT_FLOAT_EQ(CRatioCorrections::Breakpoint(3, 7), 0.009f);
    EXPECT_FLOAT_EQ(CRatioCorrections::Breakpoint(3, 8), 0.0f);
    CRatioTable amp{};
    CRatioTable phase{};
    m_corrections.Get(amp, phase);
    EXPECT_EQ(amp[2][5], 205.0f);
    EXPECT_EQ(phase[2][5], -20.5f);
}

}  // namespace
