/*
 * Picks a tick step for a value range, turns the range into pixel positions and fills fixed arrays
 * of ticks and grid lines that Draw then paints. In the decimal and integer modes ComputeTicks
 * comes first, because it stores the step and widens min and max to whole steps. The scale must
 * match that widened range before PlaceTicks runs, since every position is measured from m_fMin
 * times m_fScale. The time mode leaves the range alone and chooses its step during placement.
 * Placed entries hold finished pixels and texts, so a change of range, scale or rectangle shows
 * only after placing again.
 */
#include "shell/graph/GraphAxis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>

#include "foundation/LangText.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "shell/graph/GraphMath.h"

namespace {

// A step the search may return. The factor is stored so that a tick count is a single
// multiplication, range * factor.
struct StepCandidate {
    float step;
    float factor;  // 1 / step, as the counts are compared
};

// The search takes the first entry that fits, so order matters: the tables for wide ranges run
// from small to large steps, those for narrow ranges from large to small.
constexpr StepCandidate kDecimalSteps[] = {
    {2, 0.5F},       {5, 0.2F},        {10, 0.1F},     {20, 0.05F},    {50, 0.02F},
    {100, 0.01F},    {200, 0.005F},    {500, 0.002F},  {1000, 0.001F}, {2000, 0.0005F},
    {5000, 0.0002F}, {10000, 0.0001F}, {20000, 5e-5F}, {50000, 2e-5F}, {100000, 1e-5F},
};
constexpr StepCandidate kDecimalSmallSteps[] = {
    {0.5F, 2},    {0.2F, 5},     {0.1F, 10},           {0.05F, 20},          {0.02F, 50},
    {0.01F, 100}, {0.005F, 200}, {0.002F, 499.99997F}, {0.001F, 999.99994F},
};
constexpr StepCandidate kIntegerSteps[] = {
    {2, 0.5F}, {3, 0.33333334F}, {4, 0.25F}, {5, 0.2F}, {7, 0.14285715F}, {10, 0.1F},
};
// Integer mode can go below 1 too: with bounds 3 and 8, a range of 2 gives 2 * 2 = 4 intervals and
// so the step 0.5.
constexpr StepCandidate kIntegerSmallSteps[] = {{0.5F, 2}, {0.2F, 5}, {0.1F, 10}};
// Steps in seconds, from 2 s up to 36000 s, which is 10 hours. Beyond that NextDecadeStep
// continues with 50000, no longer a whole number of hours.
constexpr StepCandidate kTimeSteps[] = {
    {2, 0.5F},
    {5, 0.2F},
    {10, 0.1F},
    {20, 0.05F},
    {30, 0.033333335F},
    {60, 0.016666668F},
    {120, 0.008333334F},
    {300, 0.0033333334F},
    {600, 0.0016666667F},
    {1200, 0.00083333335F},
    {1800, 0.00055555557F},
    {3600.0F, 0.00027777778F},
    {7200, 0.00013888889F},
    {18000, 5.5555556e-5F},
    {36000, 2.7777778e-5F},
};
constexpr StepCandidate kTimeSmallSteps[] = {
    {0.5F, 2}, {0.2F, 5}, {0.1F, 10}, {0.05F, 20}, {0.02F, 50}, {0.01F, 100},
};
// What the time mode takes when not even 0.01 s gives enough ticks.
constexpr float kTimeSmallestStep = 0.005F;

// The decimal and integer placements need up to two intervals more than the maximum count,
// for the outward rounding.
constexpr int kRoundingReserve = 3;

constexpr int kSecondsPerHour = 3600;
// Both this factor and the one for hours lie a hair above the exact 1/60 and 1/3600. A whole
// number of minutes or hours therefore never lands just below itself and loses one when truncated:
// 180 s gives 3, not 2.
constexpr float kSecondsToMinutes = 0.016666668F;
constexpr float kSecondsToHours = 0.00027777778F;

// The 1-2-5 steps beyond `after`, smallest first: the series of every mode goes on in decades
// for spans wider than its table.
float NextDecadeStep(float after) {
    // The power of ten at or below `after`: 36000 gives 10000, whose multiples 10000 and 20000 are
    // too small, so 50000 is returned.
    float decade = std::pow(10.0F, std::floor(std::log10(after)));
    for (int guard = 0; guard < 80; ++guard) {
        for (const float m : {1.0F, 2.0F, 5.0F}) {
            // The small margin keeps a step that was recomputed with a rounding error from
            // counting as larger than itself, which would make the callers' loops return to the
            // same step.
            if (m * decade > after * 1.0001F) {
                return m * decade;
            }
        }
        decade *= 10;
    }
    // Callers stop their loops on a step that is not finite; a multiple that overflows float ends
    // them the same way.
    return std::numeric_limits<float>::infinity();
}

}  // namespace

// Returns 0 for a range that cannot be divided, which the placement code reads as a request for a
// single tick. Otherwise the range is compared with the bounds: inside them the step is 1, above
// them the search goes through larger steps, below them through fractions.
float ChooseAxisStep(StepMode mode, float range, int maxTicks, int minTicks) {
    if (!std::isfinite(range) || range <= 0) {
        return 0;
    }
    const auto T = static_cast<float>(maxTicks);
    const auto t = static_cast<float>(minTicks);
    // Strict on both sides: with bounds 3 and 8, a range of 16 makes exactly 8 intervals of 2,
    // which is refused, and 3.2 intervals of 5, which is taken.
    const auto fits = [&](float factor) {
        const float count = range * factor;
        return t < count && count < T;
    };
    // Inclusive, unlike the test above, and ahead of the mode, so a range of exactly 8 with an
    // upper bound of 8 gets step 1 in every mode.
    if (t <= range && range <= T) {
        return 1;
    }
    std::span<const StepCandidate> series;
    std::span<const StepCandidate> small;
    switch (mode) {
        case StepMode::Time:
            series = kTimeSteps;
            small = kTimeSmallSteps;
            break;
        case StepMode::Integer:
            series = kIntegerSteps;
            small = kIntegerSmallSteps;
            break;
        default:
            series = kDecimalSteps;
            small = kDecimalSmallSteps;
            break;
    }
    if (range > T) {
        // With bounds 3 and 8 a decimal range of 30 gives 15 intervals of 2, too many, then 6
        // intervals of 5, so the step is 5.
        for (const StepCandidate& c : series) {
            if (fits(c.factor)) {
                return c.step;
            }
        }
        // Wider than the table reaches: decades on, and at the least a step that keeps the
        // tick entries within their number.
        for (float s = NextDecadeStep(series.back().step); std::isfinite(s);
             s = NextDecadeStep(s)) {
            if (fits(1.0F / s)) {
                return s;
            }
        }
        // Reached when the bounds are so close that no step falls between them. With bounds 4 and
        // 5 a decimal range of 3000000 makes 15, 6 and 3 intervals of 200000, 500000 and 1000000;
        // the limit of 17 then accepts 200000. Two more intervals from rounding make 19, which
        // need the full 20 ticks.
        const float limit = static_cast<float>(CGraphAxis::kMaxTicks - kRoundingReserve);
        for (float s = NextDecadeStep(series.back().step); std::isfinite(s);
             s = NextDecadeStep(s)) {
            if (range / s <= limit) {
                return s;
            }
        }
        return 1;
    }
    // The last entry is left out because it is the answer for decimal and integer ranges when
    // nothing larger fits, even if it gives too few ticks.
    for (size_t i = 0; i + 1 < small.size(); ++i) {
        if (fits(small[i].factor)) {
            return small[i].step;
        }
    }
    if (mode == StepMode::Time) {
        return fits(small.back().factor) ? small.back().step : kTimeSmallestStep;
    }
    return small.back().step;
}

// --- Settings applied to every entry.

void CGraphAxis::SetTickCount(int count) {
    // The count is both the number of ticks Draw paints and the index AddTick fills next, so it
    // must stay within the array.
    m_nTickCount = std::clamp(count, 0, kMaxTicks);
}

void CGraphAxis::SetGridLineCount(int count) {
    m_nGridLineCount = std::clamp(count, 0, kMaxTicks);
}

void CGraphAxis::SetTickColor(ui::Colorref color) {
    m_crTick = color;
    // Applied to all entries, used or not, because AddTick sets only points, label position and
    // text; ticks placed later rely on the look already being there.
    EachTick([&](CGraphTick& tick) { tick.SetLineColor(color); });
}

void CGraphAxis::SetTickWidth(int width) {
    EachTick([&](CGraphTick& tick) { tick.SetLineWidth(width); });
}

void CGraphAxis::SetTickLabelColor(ui::Colorref color) {
    m_crTickLabel = color;
    EachTick([&](CGraphTick& tick) { tick.SetLabelColor(color); });
}

void CGraphAxis::SetTickLabelBkColor(ui::Colorref color) {
    m_crTickLabelBk = color;
    EachTick([&](CGraphTick& tick) { tick.SetLabelBkColor(color); });
}

void CGraphAxis::SetTickLabelBkMode(int mode) {
    EachTick([&](CGraphTick& tick) { tick.SetLabelBkMode(mode); });
}

void CGraphAxis::SetTickLabelVisible(bool visible) {
    m_bTickLabelVisible = visible;
    EachTick([&](CGraphTick& tick) { tick.SetLabelVisible(visible); });
}

void CGraphAxis::SetTickLabelFont(std::shared_ptr<const ui::Font> font) {
    m_tickLabelFont = font;
    EachTick([&](CGraphTick& tick) { tick.SetLabelFont(font); });
}

void CGraphAxis::SetTickLabelVertical(bool vertical) {
    m_bTickLabelVertical = vertical;
    EachTick([&](CGraphTick& tick) { tick.SetLabelVertical(vertical); });
}

void CGraphAxis::SetTickLabelAlign(int align) {
    m_nTickLabelAlign = align;
    EachTick([&](CGraphTick& tick) { tick.SetLabelAlign(align); });
}

void CGraphAxis::SetTickLabelRoom(int left, int right) {
    EachTick([&](CGraphTick& tick) { tick.SetLabelRoom(left, right); });
}

void CGraphAxis::SetGridColor(ui::Colorref color) {
    m_crGrid = color;
    EachGridLine([&](CGraphLine& line) { line.SetColor(color); });
}

void CGraphAxis::SetGridWidth(int width) {
    EachGridLine([&](CGraphLine& line) { line.SetWidth(width); });
}

void CGraphAxis::SetGridStyle(int style) {
    EachGridLine([&](CGraphLine& line) { line.SetStyle(style); });
}

// --- Geometry.

void CGraphAxis::SetRect(int x1, int y1, int x2, int y2) {
    m_nX1 = x1;
    m_nY1 = y1;
    m_nX2 = x2;
    m_nY2 = y2;
    // The old points must go first, or the line would run on from the previous rectangle.
    m_line.Reset();
    m_line.AddPoint(x1, y1);
    m_line.AddPoint(x2, y2);
}

void CGraphAxis::SetGridSpan(int x1, int y1, int x2, int y2) {
    m_nGridX1 = x1;
    m_nGridY1 = y1;
    m_nGridX2 = x2;
    m_nGridY2 = y2;
}

void CGraphAxis::SetDC(ui::Dc* dc) {
    // The axis holds a plain pointer and hands it to every part, so the Dc must outlive any
    // drawing done with it, and a new one has to be set here rather than on single parts.
    m_pDC = dc;
    m_line.SetDC(dc);
    m_title.SetDC(dc);
    for (CGraphTick& tick : m_aTicks) {
        tick.SetDC(dc);
    }
    for (CGraphLine& line : m_aGridLines) {
        line.SetDC(dc);
    }
}

int CGraphAxis::GetLength() const {
    // The orientation decides which coordinates count, while PositionOf takes its sense from the
    // direction. The two are set separately and have to agree. An orientation outside the enum
    // yields 0.
    switch (static_cast<AxisOrientation>(m_nOrientation)) {
        case AxisOrientation::Bottom:
        case AxisOrientation::Top:
            return std::abs(m_nX2 - m_nX1);
        case AxisOrientation::Left:
        case AxisOrientation::Right:
            return std::abs(m_nY2 - m_nY1);
    }
    return 0;
}

int CGraphAxis::GetStart() const {
    switch (static_cast<AxisOrientation>(m_nOrientation)) {
        case AxisOrientation::Bottom:
        case AxisOrientation::Top:
            // The left end, or for an upright axis the top, whichever way round SetRect got its
            // points.
            return std::min(m_nX1, m_nX2);
        case AxisOrientation::Left:
        case AxisOrientation::Right:
            return std::min(m_nY1, m_nY2);
    }
    return 0;
}

// --- Steps and ranges.

bool CGraphAxis::HasZeroSpan() const {
    const float range = m_fMax - m_fMin;
    // The finite test also catches two finite ends whose difference overflows, such as -3e38 and
    // 3e38.
    return !std::isfinite(range) || range <= 0;
}

void CGraphAxis::ComputeTicks() {
    switch (static_cast<StepMode>(m_nStepMode)) {
        case StepMode::Decimal:
            ComputeDecimalTicks();
            break;
        case StepMode::Integer:
            ComputeIntegerTicks();
            break;
        case StepMode::Time:
            // Min, max and the stored step stay as they are, so GetStep does not report the step
            // that the time ticks will use.
            break;
    }
}

void CGraphAxis::ComputeDecimalTicks() {
    m_fStep = ChooseAxisStep(StepMode::Decimal, m_fMax - m_fMin, m_nMaxTicks, m_nMinTicks);
    RoundOutward();
}

void CGraphAxis::ComputeIntegerTicks() {
    m_fStep = ChooseAxisStep(StepMode::Integer, m_fMax - m_fMin, m_nMaxTicks, m_nMinTicks);
    RoundOutward();
}

// Overwrites min and max, so the raw range has to be set before each computation; a second run on
// the rounded range widens it again.
void CGraphAxis::RoundOutward() {
    if (m_fStep <= 0) {
        // A zero span keeps its single value: one tick, nothing to round.
        m_fMaxInSteps = 0;
        m_fMinInSteps = 0;
        return;
    }
    const float inverse = 1.0F / m_fStep;
    // Truncation goes toward zero, which already rounds outward for a negative max and a positive
    // min; the other two cases need one step more. With step 5, the range -7 to 23 gives -1 and 4,
    // then -2 and 5, so it becomes -10 to 25. A max of 0 or more that is already a multiple also
    // moves up one step.
    m_fMaxInSteps = std::trunc(m_fMax * inverse);
    m_fMinInSteps = std::trunc(m_fMin * inverse);
    if (m_fMax >= 0) {
        m_fMaxInSteps += 1;
    }
    if (m_fMin < 0) {
        m_fMinInSteps -= 1;
    }
    m_fMax = m_fStep * m_fMaxInSteps;
    m_fMin = m_fStep * m_fMinInSteps;
}

int CGraphAxis::PositionOf(float v) const {
    const int offset = GraphPixelOffset((v - m_fMin) * m_fScale);
    if (static_cast<AxisDirection>(m_nDirection) == AxisDirection::Vertical) {
        // Pixel rows grow downward, so an upright axis counts back from its lower end: start 10,
        // length 200 and offset 50 give 160, where a horizontal axis gives 60.
        return GetStart() + GetLength() - offset;
    }
    return GetStart() + offset;
}

// --- Placement.

void CGraphAxis::PlaceTicks(bool gridLines) {
    if (static_cast<StepMode>(m_nStepMode) == StepMode::Time) {
        PlaceTimeTicks(gridLines);
    } else {
        PlaceStepTicks(gridLines);
    }
}

// Places `count` evenly spaced values. A count of 0 only clears the old entries, and without
// `gridLines` the old grid lines stay.
void CGraphAxis::PlaceValues(float first, float step, int count, bool gridLines, float labelStep) {
    ResetTicks();
    if (gridLines) {
        ResetGridLines();
    }
    float value = first;
    for (int j = 0; j < count && j < kMaxTicks; ++j) {
        const int position = PositionOf(value);
        AddTick(position, BuildLabels(value, m_nTickLabelFormat, labelStep));
        if (gridLines) {
            AddGridLine(position);
        }
        // Repeated addition, matching the sum PlaceTimeTicks uses to check its last value.
        value += step;
    }
}

void CGraphAxis::PlaceStepTicks(bool gridLines) {
    const float s = m_fStep;
    if (s <= 0 || HasZeroSpan()) {
        // One tick at min, or none if min itself is not finite.
        PlaceValues(m_fMin, 0, std::isfinite(m_fMin) ? 1 : 0, gridLines, 0);
        return;
    }
    const float n = (m_fMax - m_fMin) / s;
    int k = GraphTrunc(n);
    // Rounds the interval count to the nearest whole number, so that a quotient like 6.9999 still
    // counts as 7.
    if (n - static_cast<float>(k) > 0.5F) {
        ++k;
    }
    // The loop below includes k, so k intervals make k + 1 ticks.
    k = std::clamp(k, 0, kMaxTicks - 1);
    float first = s * std::trunc(m_fMin / s);
    // Truncation puts a positive min that is no multiple one step too low: min 7 with step 5 gives
    // 5, which moves up to 10. For min -7 it gives -5, already inside.
    if (first < m_fMin) {
        first += s;
    }
    const auto last = [&] { return PositionOf(first + static_cast<float>(k) * s); };
    // Moving the first tick up, or rounding k up, can push the last one past the end of the axis.
    // The check is made in pixels, where the far end of an upright axis is its start. The first
    // tick is kept in any case.
    if (static_cast<AxisDirection>(m_nDirection) == AxisDirection::Vertical) {
        if (k >= 1 && last() < GetStart()) {
            --k;
            if (k >= 1 && last() < GetStart()) {
                --k;
            }
        }
    } else if (k >= 1 && last() > GetStart() + GetLength()) {
        --k;
    }
    ResetTicks();
    if (gridLines) {
        ResetGridLines();
    }
    for (int j = 0; j <= k; ++j) {
        // Multiplied afresh for each tick, so rounding errors do not build up along the axis.
        const float value = first + static_cast<float>(j) * s;
        const int position = PositionOf(value);
        AddTick(position, BuildLabels(value, m_nTickLabelFormat, s));
        if (gridLines) {
            AddGridLine(position);
        }
    }
}

void CGraphAxis::PlaceTimeTicks(bool gridLines) {
    const float s = ChooseAxisStep(StepMode::Time, m_fMax - m_fMin, m_nMaxTicks, m_nMinTicks);
    if (s <= 0) {
        PlaceValues(m_fMin, 0, std::isfinite(m_fMin) ? 1 : 0, gridLines, 0);
        return;
    }
    const float n = (m_fMax - m_fMin) / s;
    int k = GraphTrunc(n);
    if (n - static_cast<float>(k) > 0.5F) {
        ++k;
    }
    float first = s * std::trunc(m_fMin / s);
    if (first < m_fMin) {
        first += s;
        // The skipped part at the lower end costs an interval. From 70 to 400 with bounds 3 and 8
        // the step is 60 and k is 5; first moves from 60 to 120 and k to 4, giving 120, 180, 240,
        // 300 and 360.
        --k;
    }
    k = std::min(k, kMaxTicks - 1);
    // The values add up step by step, so the last one is the sum the labels show.
    float last = first;
    for (int j = 0; j < k; ++j) {
        last += s;
    }
    // k can drop to -1 here, which makes the count 0 and leaves the axis without ticks.
    if (k >= 0 && last > m_fMax) {
        --k;
    }
    PlaceValues(first, s, k + 1, gridLines, s);
}

void CGraphAxis::AddTick(int position, std::wstring text) {
    if (m_nTickCount >= kMaxTicks) {
        return;
    }
    // Entries are reused in order, so the line of an earlier placement is cleared before new
    // points go in.
    CGraphTick& tick = m_aTicks[static_cast<size_t>(m_nTickCount++)];
    tick.ResetLine();
    const int L = m_nTickLength;
    const int G = m_nLabelGap;
    // `position` is an x for bottom and top axes and a y for left and right ones. The tick starts
    // on the axis line and points away from the graph, with the label one gap further: a left axis
    // at x 100 with length 5 and gap 3 draws from 100 to 95 and puts the label at 92.
    int fromX = position, fromY = m_nY1, toX = position, toY = m_nY1;
    int labelX = position, labelY = m_nY1;
    switch (static_cast<AxisOrientation>(m_nOrientation)) {
        case AxisOrientation::Bottom:
            toY = m_nY1 + L;
            labelY = m_nY1 + L + G;
            break;
        case AxisOrientation::Left:
            fromX = m_nX1;
            fromY = toY = labelY = position;
            toX = m_nX1 - L;
            labelX = m_nX1 - L - G;
            break;
        case AxisOrientation::Top:
            toY = m_nY1 - L;
            labelY = m_nY1 - L - G;
            break;
        case AxisOrientation::Right:
            fromX = m_nX1;
            fromY = toY = labelY = position;
            toX = m_nX1 + L;
            labelX = m_nX1 + L + G;
            break;
    }
    // Hidden ticks get no points but still get their label.
    if (m_bTicksVisible) {
        tick.AddLinePoint(fromX, fromY);
        tick.AddLinePoint(toX, toY);
    }
    tick.SetLabelX(labelX);
    tick.SetLabelY(labelY);
    tick.SetLabelText(std::move(text));
}

void CGraphAxis::AddGridLine(int position) {
    if (m_nGridLineCount >= kMaxTicks) {
        return;
    }
    CGraphLine& line = m_aGridLines[static_cast<size_t>(m_nGridLineCount++)];
    line.Reset();
    // Values running upward need level lines, so the position becomes y and the grid span supplies
    // both x ends.
    if (static_cast<AxisDirection>(m_nDirection) == AxisDirection::Vertical) {
        line.AddPoint(m_nGridX1, position);
        line.AddPoint(m_nGridX2, position);
    } else {
        line.AddPoint(position, m_nGridY1);
        line.AddPoint(position, m_nGridY2);
    }
}

void CGraphAxis::ResetTicks() {
    for (CGraphTick& tick : m_aTicks) {
        tick.ResetLine();
    }
    // Old label texts remain in the entries, but Draw stops at the count and AddTick overwrites
    // them.
    m_nTickCount = 0;
}

void CGraphAxis::ResetGridLines() {
    for (CGraphLine& line : m_aGridLines) {
        line.Reset();
    }
    m_nGridLineCount = 0;
}

// --- Labels.

namespace {

std::wstring TwoDigits(int v) {
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%02d", v);
    return text;
}

// "m:ss" of a number of seconds, with a leading "-" for negative values.
std::wstring MinSecText(float v) {
    const int m = GraphTrunc(v * kSecondsToMinutes);
    // Works on absolute values so that the sign appears once: -75 gives m = -1 and 75 - 60 = 15,
    // hence "-1:15".
    const int sec = std::abs(GraphTrunc(v)) - std::abs(m) * 60;
    // The sign comes from v because m is 0 within the first minute: -30 must read "-0:30".
    return (v < 0 ? L"-" : L"") + IntToText(std::abs(m)) + L":" + TwoDigits(sec);
}

// "h:mm" of a number of seconds.
std::wstring HourMinText(float v) {
    const int h = GraphTrunc(v * kSecondsToHours);
    // The integer division drops the remaining seconds: 5459 gives 1859 / 60 = 30, so "1:30".
    const int mm = (std::abs(GraphTrunc(v)) - std::abs(h) * kSecondsPerHour) / 60;
    return (v < 0 ? L"-" : L"") + IntToText(std::abs(h)) + L":" + TwoDigits(mm);
}

constexpr unsigned kTextMilli = 3177;
constexpr uint32_t kTwoDigits = 2;

}  // namespace

std::wstring CGraphAxis::BuildLabels(float v, int format, float step) const {
    // A callback overrides every format, and the step is then ignored.
    if (m_pfnTickLabel) {
        return m_pfnTickLabel(v);
    }
    switch (static_cast<TickFormat>(format)) {
        case TickFormat::Number:
            // Steps below 1 use the three-digit setting, so that neighbouring labels can still
            // differ.
            return FormatSignificant(v, step >= 1 ? kTwoDigits : StrippedDigits(3));
        case TickFormat::Seconds:
            return FormatSignificant(v, kTwoDigits) + LoadLangString(kUnitSecondShort);
        case TickFormat::Minutes:
            return FormatSignificant(v * kSecondsToMinutes, kTwoDigits) +
                   LoadLangString(kUnitMinuteShort);
        case TickFormat::Hours:
            return FormatSignificant(v * kSecondsToHours, kTwoDigits) +
                   LoadLangString(kUnitHourShort);
        case TickFormat::MinSec:
            return MinSecText(v);
        case TickFormat::HourMin:
            return HourMinText(v);
        case TickFormat::MinSecOrHourMin:
            // Decided by the axis maximum, not by v, so all labels of an axis share one form: with
            // max 7200 the value 1800 reads "0:30", with max 3600 it reads "30:00".
            return m_fMax > kSecondsPerHour ? HourMinText(v) : MinSecText(v);
        case TickFormat::Milliseconds:
            return FormatSignificant(v * 1000, kTwoDigits) + LoadLangString(kTextMilli) +
                   LoadLangString(kUnitSecondShort);
        case TickFormat::Integer:
            return IntToText(GraphTrunc(v));
    }
    return {};
}

void CGraphAxis::Draw() const {
    m_line.Draw();
    m_title.Draw();
    for (int i = 0; i < m_nTickCount; ++i) {
        m_aTicks[static_cast<size_t>(i)].Draw();
    }
    // Grid lines are painted last, over the axis line and ticks.
    if (m_bGridVisible) {
        for (int i = 0; i < m_nGridLineCount; ++i) {
            m_aGridLines[static_cast<size_t>(i)].Draw();
        }
    }
}
