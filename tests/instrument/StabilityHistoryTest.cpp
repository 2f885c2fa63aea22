#include "instrument/core/StabilityHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/NoValue.h"

namespace {

TEST(StabilityHistory, ToleranceHasAFloorAndScalesForTheThreeLags) {
    struct Case {
        float tolerance;
        float t1;
    };
    constexpr Case kCases[] = {
        {1e-6f, 1e-6f}, {0.0f, 1e-6f}, {-1.0f, 1e-6f}, {0.0003f, 3e-6f}, {0.001f, 1e-5f}};
    for (const auto& c : kCases) {
        CStabilityHistory history;
        history.SetTolerance(c.tolerance, CStabilityHistory::StableFlags::On);
        EXPECT_FLOAT_EQ(history.GetTolerance(0), c.t1) << c.tolerance;
        EXPECT_FLOAT_EQ(history.GetTolerance(1), 10 * c.t1) << c.tolerance;
        EXPECT_FLOAT_EQ(history.GetTolerance(2), 60 * c.t1) << c.tolerance;
    }
    CStabilityHistory nan;
    nan.SetTolerance(std::numeric_limits<float>::quiet_NaN(), CStabilityHistory::StableFlags::On);
    EXPECT_FLOAT_EQ(nan.GetTolerance(0), 1e-6f);
}

TEST(StabilityHistory, DefaultsAreTheMeasuringTolerances) {
    CStabilityHistory history;
    EXPECT_FLOAT_EQ(history.GetTolerance(0), 3e-6f);
    EXPECT_FLOAT_EQ(history.GetTolerance(1), 3e-5f);
    EXPECT_FLOAT_EQ(history.GetTolerance(2), 0.00018f);
}

TEST(StabilityHistory, AValueEqualToTheSecondBeforeIsStableFromTheSecondEntry) {
    CStabilityHistory history;
    history.Add({1.0f, 2.0f, 3.0f, 4.0f}, 4);
    // The first entry compares against the zeros of an empty history.
    for (int k = 0; k < 4; ++k) {
        EXPECT_FALSE(history.IsStable(k)) << k;
    }
    history.Add({1.0f, 2.0f, 3.0f, 4.0f}, 2);
    EXPECT_TRUE(history.IsStable(0));
    EXPECT_TRUE(history.IsStable(1));
    // Histories 2 and 3 took no entry; the slot holds the zero of an empty history.
    EXPECT_FALSE(history.IsStable(2));
    EXPECT_FALSE(history.IsStable(3));
}

TEST(StabilityHistory, DriftAboveToleranceOfEveryLagIsNotStable) {
    CStabilityHistory history;
    float r = 1.0f;
    for (int n = 0; n < 70; ++n) {
        // 1e-4 per second: above 3e-6 per second, 3e-5 per 10 s and 1.8e-4 per 59 s.
        r *= 1.0001f;
        history.Add({r, 1.0f, 0, 0}, 2);
    }
    EXPECT_FALSE(history.IsStable(0));
    EXPECT_TRUE(history.IsStable(1));
}

TEST(StabilityHistory, DriftWithinTheOneSecondToleranceIsStable) {
    CStabilityHistory history;
    float r = 1.0f;
    for (int n = 0; n < 60; ++n) {
        // 2e-6 per second is within the 3e-6 of the one-second comparison.
        r *= 1.000002f;
        history.Add({r, 0, 0, 0}, 1);
    }
    EXPECT_TRUE(history.IsStable(0));
}

TEST(StabilityHistory, ValuesWithoutResultAndDisabledStabilityAreNeverStable) {
    CStabilityHistory history;
    history.Add({NO_VALUE_FLOAT, 1.0f, 0, 0}, 2);
    history.Add({NO_VALUE_FLOAT, 1.0f, 0, 0}, 2);
    EXPECT_FALSE(history.IsStable(0));
    EXPECT_TRUE(history.IsStable(1));

    history.SetTolerance(0.0003f, CStabilityHistory::StableFlags::Off);
    history.Add({1.0f, 1.0f, 0, 0}, 2);
    history.Add({1.0f, 1.0f, 0, 0}, 2);
    EXPECT_FALSE(history.IsStable(0));
    EXPECT_FALSE(history.IsStable(1));
}

// A reading that turns: the core taking up its flux pulls it 0.3 % below the resistance (1.0),
// and it climbs back, standing still for a moment at the bottom of its dip.
float Dip(int n) {
    const float d = static_cast<float>(n - 30);
    return std::min(1.0f, 0.997f + 1e-6f * d * d);
}

// The flags after a run of one-second values at the measuring tolerances: a steady or settling
// resistance is stable; a drift that met its own value for one second, a reading at its turn or
// passing what it read a minute before, a voltage against the current and no voltage at all are
// not. Only a resistance that keeps rising, as a winding warmed from outside does, is rising.
struct SequenceCase {
    const char* name;
    int seconds;
    float (*value)(int second);
    bool stable;
    bool rising = false;
};

constexpr SequenceCase kSequences[] = {
    {"Settled", 70, [](int) { return 0.044f; }, true},
    // 5e-5 each way: beyond the ten-second tolerance, within the 59-second one.
    {"NoiseAboveTheTenSecondTolerance", 70,
     [](int n) { return 1.0f + 5e-5f * static_cast<float>(n % 3 - 1); }, true},
    // 2e-6 per second of a winding warming under its test current: within the criterion.
    {"WarmingWithinTheCriterion", 70, [](int n) { return 1.0f + 2e-6f * static_cast<float>(n); },
     true},
    {"SettlingOntoItsValue", 70,
     [](int n) { return 1.0f + 0.01f * std::exp(-static_cast<float>(n) / 4.0f); }, true},
    // Falling 4e-4 per second, the last second repeating the one before.
    {"DriftMeetingItsValueForOneSecond", 70,
     [](int n) { return 1.0f - 4e-4f * static_cast<float>(std::min(n, 68)); }, false},
    {"DriftMeetingItsValueWithinTheFirstMinute", 20,
     [](int n) { return 1.0f - 4e-4f * static_cast<float>(std::min(n, 18)); }, false},
    // Come to rest after a step: ten seconds on, the step has left the seconds compared; two
    // seconds on, the reading may as well be turning.
    {"AtRestTenSecondsAfterAStep", 70, [](int n) { return n < 59 ? 1.0f : 1.01f; }, true},
    {"TwoSecondsAfterAStep", 70, [](int n) { return n < 67 ? 1.0f : 1.01f; }, false},
    {"AtTheBottomOfADip", 31, Dip, false},
    {"ClimbingBackPastWhatItReadAMinuteBefore", 61, Dip, false},
    // The LV pair at -0.57 V while 19.7 A flow into it.
    {"VoltageAgainstTheCurrent", 70, [](int) { return -0.57f / 19.7f; }, false},
    {"NoVoltage", 70, [](int) { return 0.0f; }, false},
    // 2e-4 per second: the HV winding of a transformer under its heating supply, some 0.05 K a
    // second.
    {"WarmingUnderAHeatingSupply", 70, [](int n) { return 0.6f * (1.0f + 2e-4f * n); }, false,
     true},
    {"WarmingForTwelveSeconds", 12, [](int n) { return 0.6f * (1.0f + 2e-4f * n); }, false, true},
    {"CoolingAfterTheHeating", 70, [](int n) { return 0.6f * (1.0f - 2e-4f * n); }, false},
    {"StillTakingItsCharge", 70,
     [](int n) { return 0.6f * (1.0f + 0.5f * std::exp(-static_cast<float>(n) / 60.0f)); }, false},
    // Still rising in the second before.
    {"WarmingThatMetItsValueForOneSecond", 70,
     [](int n) { return 1.0f + 4e-4f * static_cast<float>(std::min(n, 68)); }, false, true},
    {"RisingAgainstTheCurrent", 70, [](int n) { return -0.05f + 1e-4f * n; }, false},
};

TEST(StabilityHistory, RefusesWhatIsNoSettledResistance) {
    for (const SequenceCase& c : kSequences) {
        CStabilityHistory history;
        history.SetTolerance(0.0003f, CStabilityHistory::StableFlags::On);
        for (int n = 0; n < c.seconds; ++n) {
            history.Add({c.value(n), 0, 0, 0}, 1);
        }
        EXPECT_EQ(history.IsStable(0), c.stable) << c.name;
        EXPECT_EQ(history.IsRising(0), c.rising) << c.name;
    }
}

// Whatever second the reading of a dip is taken at, it is stable only within 0.1 % of the
// resistance it climbs back to, and it gets there.
TEST(StabilityHistory, ADipIsStableOnlyOnceItHasClimbedBack) {
    CStabilityHistory history;
    history.SetTolerance(0.0003f, CStabilityHistory::StableFlags::On);
    int stableFrom = -1;
    for (int n = 0; n < 180; ++n) {
        history.Add({Dip(n), 0, 0, 0}, 1);
        if (history.IsStable(0)) {
            EXPECT_NEAR(Dip(n), 1.0f, 0.001f) << "second " << n;
            stableFrom = stableFrom < 0 ? n : stableFrom;
        }
    }
    EXPECT_GE(stableFrom, 0);
}

TEST(StabilityHistory, IndicesWrapAfterSixtyEntries) {
    CStabilityHistory history;
    for (int n = 0; n < 59; ++n) {
        history.Add({static_cast<float>(n), 0, 0, 0}, 1);
    }
    EXPECT_EQ(history.GetWriteIndex(), 59);
    history.Add({59.0f, 0, 0, 0}, 1);
    EXPECT_EQ(history.GetWriteIndex(), 0);
    history.Add({100.0f, 0, 0, 0}, 1);
    EXPECT_EQ(history.GetEntry(0, 0), 100.0f);
    EXPECT_FALSE(history.IsStable(7));
}

}  // namespace
