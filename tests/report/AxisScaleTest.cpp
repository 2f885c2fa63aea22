/*
 * Checks that an axis built from a lowest and a highest value gets ticks at round steps that
 * enclose both. The first and last tick are the ends of the axis, and TickText prints a tick with
 * as many decimals as its step needs.
 */
#include "report/AxisScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct ScaleCase {
    const char* name;
    double low;
    double high;
    std::vector<std::wstring> ticks;
};

const double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// With -0.73 to 0.5 and a step of 0.2 the ends move out to -0.8 and 0.6. Equal ends are widened
// about the value, swapped ends are put in order, and a NaN gives the axis from 0 to 1.
const ScaleCase kScaleCases[] = {
    {"unit span", 0, 1, {L"0.0", L"0.2", L"0.4", L"0.6", L"0.8", L"1.0"}},
    {"ends on steps", 0.2, 0.8, {L"0.2", L"0.3", L"0.4", L"0.5", L"0.6", L"0.7", L"0.8"}},
    {"either side of zero",
     -0.73,
     0.5,
     {L"-0.8", L"-0.6", L"-0.4", L"-0.2", L"0.0", L"0.2", L"0.4", L"0.6"}},
    {"taps", 1, 33, {L"0", L"5", L"10", L"15", L"20", L"25", L"30", L"35"}},
    {"cooling curve", 20.4, 86, {L"20", L"30", L"40", L"50", L"60", L"70", L"80", L"90"}},
    {"quarter steps",
     0,
     1.6,
     {L"0.00", L"0.25", L"0.50", L"0.75", L"1.00", L"1.25", L"1.50", L"1.75"}},
    {"thousands", 0, 12000, {L"0", L"2000", L"4000", L"6000", L"8000", L"10000", L"12000"}},
    {"one value", 5, 5, {L"4.90", L"4.95", L"5.00", L"5.05", L"5.10"}},
    {"one value of zero", 0, 0, {L"-1.0", L"-0.5", L"0.0", L"0.5", L"1.0"}},
    {"reversed", 1, 0, {L"0.0", L"0.2", L"0.4", L"0.6", L"0.8", L"1.0"}},
    {"no number", kNotANumber, 3, {L"0.0", L"0.2", L"0.4", L"0.6", L"0.8", L"1.0"}},
};

TEST(AxisScale, TicksAreRoundAndTakeTheRangeIn) {
    for (const ScaleCase& c : kScaleCases) {
        SCOPED_TRACE(c.name);
        const report::AxisScale scale(c.low, c.high);
        std::vector<std::wstring> ticks;
        for (double tick : scale.Ticks()) {
            ticks.push_back(scale.TickText(tick));
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_DOUBLE_EQ(scale.Low(), scale.Ticks().front());
        EXPECT_DOUBLE_EQ(scale.High(), scale.Ticks().back());
        // Left out for NaN, which min and max cannot order. The tolerance allows for rounding
        // where an end lies on a tick.
        if (std::isfinite(c.low) && std::isfinite(c.high)) {
            EXPECT_GE(scale.Fraction(std::min(c.low, c.high)), -1e-12);
            EXPECT_LE(scale.Fraction(std::max(c.low, c.high)), 1 + 1e-12);
        }
    }
}

TEST(AxisScale, AValueThatRoundsToZeroHasNoSign) {
    const report::AxisScale scale(-1, 1);
    // With one decimal this would otherwise print as -0.0.
    EXPECT_EQ(scale.TickText(-1e-12), L"0.0");
    EXPECT_EQ(scale.TickText(-0.5), L"-0.5");
}

}  // namespace
