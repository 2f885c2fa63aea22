/*
 * Drives the graph's axis through its stages and checks the numbers that come out: the step, the
 * rounded range, and the ticks with their labels and pixel positions. MakeAxis sets up an axis on
 * a fixed plot area. A test then usually calls ComputeTicks, sets the scale in pixels per unit
 * from the resulting range, and calls PlaceTicks, which fills the ticks and grid lines read back
 * here. The time tests skip ComputeTicks, and the label test calls BuildLabels alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GraphTestSupport.h"
#include "shell/graph/GraphAxis.h"

namespace graph_test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A left axis 200 pixels high (y 250 up to 50) or a bottom axis 400 wide (x 50 to 450).
CGraphAxis MakeAxis(StepMode mode, AxisDirection direction, float min, float max, int maxTicks,
                    int minTicks) {
    // The order of the values matters in SetRect: the vertical axis runs from y 250 to y 50, so
    // its start is at the bottom, where the smallest value belongs.
    CGraphAxis axis;
    axis.SetStepMode(static_cast<int>(mode));
    axis.SetGridDirection(static_cast<int>(direction));
    if (direction == AxisDirection::Vertical) {
        axis.SetOrientation(static_cast<int>(AxisOrientation::Left));
        axis.SetRect(50, 250, 50, 50);
    } else {
        axis.SetOrientation(static_cast<int>(AxisOrientation::Bottom));
        axis.SetRect(50, 250, 450, 250);
    }
    // The same plot area for both directions, 400 by 200 pixels; grid lines cross it from the axis
    // to the far side.
    axis.SetGridSpan(50, 250, 450, 50);
    axis.SetMaxTicks(maxTicks);
    axis.SetMinTicks(minTicks);
    axis.SetMin(min);
    axis.SetMax(max);
    return axis;
}

std::vector<std::wstring> Labels(const CGraphAxis& axis) {
    std::vector<std::wstring> labels;
    labels.reserve(static_cast<size_t>(axis.GetTickCount()));
    for (int i = 0; i < axis.GetTickCount(); ++i) {
        labels.push_back(axis.GetTick(i).GetLabel().GetText());
    }
    return labels;
}

struct StepCase {
    const char* name;
    StepMode mode;
    float min, max;
    int maxTicks, minTicks;
    // A step of 0 is the expected answer for a range without width.
    float step;  // expected
    float roundedMin, roundedMax;
};

// The step chosen and the range rounded outward, including the spans that would divide by
// zero or run out of tick entries.
TEST_F(GraphTest, AxisChoosesStepAndRoundsOutward) {
    // For 0 to 95 with at most 9 ticks, a step of 10 would need ten intervals, so 20 is chosen and
    // the top becomes 100. A positive maximum already on a step moves up one more (5000 to 6000 at
    // step 1000), and a negative minimum on a step moves down (-3 to -4), while a minimum of 0
    // stays.
    const StepCase cases[] = {
        {"within bounds: step 1", StepMode::Decimal, 0.3F, 7.2F, 8, 3, 1, 0, 8},
        {"wide: first fitting step", StepMode::Decimal, 0, 95, 9, 3, 20, 0, 100},
        {"narrow: max on a step still grows", StepMode::Decimal, 0.3F, 0.8F, 8, 3, 0.1F, 0.3F,
         0.9F},
        {"integer steps", StepMode::Integer, -2.5F, 7.5F, 8, 3, 2, -4, 8},
        {"negative range", StepMode::Decimal, -3, -1, 8, 1, 1, -4, -1},
        {"zero span keeps its value", StepMode::Decimal, 5, 5, 8, 3, 0, 5, 5},
        {"constant negative value", StepMode::Decimal, -5, -5, 8, 3, 0, -5, -5},
        {"huge span goes on in decades", StepMode::Decimal, 0, 1e9F, 8, 3, 2e8F, 0, 1.2e9F},
        {"huge integer span", StepMode::Integer, 0, 5000, 8, 3, 1000, 0, 6000},
        {"tiny span takes the smallest step", StepMode::Decimal, 1, 1.00001F, 8, 3, 0.001F, 0.999F,
         1.001F},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGraphAxis axis =
            MakeAxis(c.mode, AxisDirection::Vertical, c.min, c.max, c.maxTicks, c.minTicks);
        axis.ComputeTicks();
        EXPECT_FLOAT_EQ(axis.GetStep(), c.step);
        // The tolerance grows with the value, since a float near 1.2e9 cannot be exact to a small
        // fixed amount; the added 1e-6 serves an expected 0.
        EXPECT_NEAR(axis.GetMin(), c.roundedMin, std::fabs(c.roundedMin) * 1e-5 + 1e-6);
        EXPECT_NEAR(axis.GetMax(), c.roundedMax, std::fabs(c.roundedMax) * 1e-5 + 1e-6);
        // Uses the rounded range, so it has to follow ComputeTicks. For the two constant values
        // the range is 0 and the scale infinite, and PlaceTicks must still give at least one tick.
        axis.SetScale(200 / (axis.GetMax() - axis.GetMin()));
        axis.PlaceTicks(true);
        EXPECT_GE(axis.GetTickCount(), 1);
        EXPECT_LE(axis.GetTickCount(), CGraphAxis::kMaxTicks);
        EXPECT_EQ(axis.GetGridLineCount(), axis.GetTickCount());
    }
}

// Spans that are no numbers at all give no ticks beyond the entries and no crash; a span too
// wide for the steps and tick bounds beyond 20 never overrun the 20 entries.
TEST_F(GraphTest, AxisNeverOverrunsItsTickEntries) {
    struct Case {
        const char* name;
        StepMode mode;
        float min, max;
        int maxTicks;
    } const cases[] = {
        {"infinite max", StepMode::Decimal, 0, kInf, 8},
        {"NaN min", StepMode::Integer, std::nanf(""), 3, 8},
        {"beyond every step", StepMode::Decimal, -3e37F, 3e37F, 8},
        {"bounds beyond 20 ticks", StepMode::Decimal, 0, 29, 30},
        {"time bounds beyond 20 ticks", StepMode::Time, 0, 40, 60},
        {"time span of years", StepMode::Time, 0, 1e9F, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGraphAxis axis = MakeAxis(c.mode, AxisDirection::Horizontal, c.min, c.max, c.maxTicks, 1);
        axis.ComputeTicks();
        // Any scale will do here, as only the counts are checked and no positions.
        axis.SetScale(1);
        axis.PlaceTicks(true);
        // Only an upper limit: an axis whose range is not a number may end up with no ticks.
        EXPECT_LE(axis.GetTickCount(), CGraphAxis::kMaxTicks);
        EXPECT_LE(axis.GetGridLineCount(), CGraphAxis::kMaxTicks);
    }
}

TEST_F(GraphTest, TimeAxisLabelsMinutesAndHours) {
    struct Case {
        const char* name;
        float max;
        int format;
        std::vector<std::wstring> labels;
    } const cases[] = {
        {"600 s steps as m:ss",
         3000,
         static_cast<int>(TickFormat::MinSecOrHourMin),
         {L"0:00", L"10:00", L"20:00", L"30:00", L"40:00", L"50:00"}},
        {"beyond an hour as h:mm",
         18000,
         static_cast<int>(TickFormat::MinSecOrHourMin),
         {L"0:00", L"1:00", L"2:00", L"3:00", L"4:00", L"5:00"}},
        {"minutes",
         3000,
         static_cast<int>(TickFormat::Minutes),
         {L"0m", L"10m", L"20m", L"30m", L"40m", L"50m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ComputeTicks is not called, so the labels show that PlaceTicks alone finds the time
        // step.
        CGraphAxis axis = MakeAxis(StepMode::Time, AxisDirection::Horizontal, 0, c.max, 9, 3);
        axis.SetTickLabelFormat(c.format);
        // Spreads the range over the 400 pixels of the axis: 600 s out of 3000 and 3600 s out of
        // 18000 both come to 80 pixels.
        axis.SetScale(400 / c.max);
        axis.PlaceTicks(false);
        EXPECT_EQ(Labels(axis), c.labels);
        // The time mode does not round its range.
        EXPECT_FLOAT_EQ(axis.GetMax(), c.max);
    }
}

TEST_F(GraphTest, TickLabelTexts) {
    // The step takes part in the text: 0.35 at step 0.05 keeps two decimals, while 40 at step 20
    // has none. Format 4 writes -75 as -1:15, with the sign once in front, and format 8 cuts
    // toward zero, so -3.7 gives -3.
    struct Case {
        int format;
        float v;
        float step;
        std::wstring text;
    } const cases[] = {
        {0, 40, 20, L"40"},    {0, 0.35F, 0.05F, L"0.35"}, {1, 20, 10, L"20s"},
        {2, 120, 60, L"2.0m"}, {3, 7200, 3600, L"2.0h"},   {4, -75, 5, L"-1:15"},
        {4, 65, 5, L"1:05"},   {5, 5400, 600, L"1:30"},    {7, 0.05F, 0.01F, L"50ms"},
        {8, 3.7F, 1, L"3"},    {8, -3.7F, 1, L"-3"},       {9, 1, 1, L""},
    };
    // One axis with its defaults serves all rows, because value, format and step are passed with
    // each call.
    CGraphAxis axis;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(axis.BuildLabels(c.v, c.format, c.step), c.text);
    }
}

// Ticks sit at their pixel rows, a last tick above the top is dropped, and labels stand beyond
// the marks by the gap even when the marks are hidden.
TEST_F(GraphTest, TickPlacementAlongAVerticalAxis) {
    CGraphAxis axis = MakeAxis(StepMode::Decimal, AxisDirection::Vertical, 0, 9.9F, 8, 3);
    axis.SetTickLength(5);
    axis.SetLabelGap(3);
    axis.ComputeTicks();
    // The positions below are worked out for a step of 2, so another step ends the test here.
    ASSERT_FLOAT_EQ(axis.GetStep(), 2);
    // The graph may set the range back to its own: 0..11.2 rounds to six intervals, and the
    // sixth (12) lies above the top.
    axis.SetMax(11.2F);
    // About 17.86 pixels per unit, for the range just set and not for the 0 to 10 that
    // ComputeTicks left.
    axis.SetScale(200 / 11.2F);
    axis.PlaceTicks(true);
    ASSERT_EQ(axis.GetTickCount(), 6);
    const CGraphTick& top = axis.GetTick(5);
    EXPECT_EQ(top.GetLabel().GetText(), L"10");
    // The value 10 lies 178.57 pixels up the axis; cut to 178 and taken from 250, that is row 72.
    // Rounding to the nearest pixel would give 71.
    EXPECT_EQ(top.GetLine().GetStart(), (ui::Point{50, 72}));
    // The mark points left, away from the plot, by the tick length of 5.
    EXPECT_EQ(top.GetLine().GetEnd(), (ui::Point{45, 72}));
    // The first grid line belongs to the value 0, so it lies on the bottom edge.
    EXPECT_EQ(axis.GetGridLine(0).GetStart(), (ui::Point{50, 250}));
    EXPECT_EQ(axis.GetGridLine(0).GetEnd(), (ui::Point{450, 250}));

    axis.SetTicksVisible(false);
    axis.PlaceTicks(false);
    // A hidden mark is a line without points; the tick itself stays in the list and keeps its
    // label.
    EXPECT_EQ(axis.GetTick(1).GetLine().GetPointCount(), 0);
    EXPECT_EQ(axis.GetTick(1).GetLabel().GetText(), L"2.0");
}

}  // namespace
}  // namespace graph_test
