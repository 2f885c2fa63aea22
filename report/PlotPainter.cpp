/*
 * Measures a plot and then draws it on a page. The constructor works out what depends on text
 * sizes: the width of the y values, the legend's rows and the total height, which a caller can
 * read before it picks a place. Draw takes the top, fixes the four edges of the frame from those
 * measures, and from then on Place can turn data values into page positions for the grid and the
 * series. The painter keeps a reference to the plot and pointers to its series, so the plot must
 * outlive it and its series must stay put in between.
 */
#include "report/PlotPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "report/PdfStyle.h"

namespace report {

namespace {

// Lengths on the page, in points like the pen widths. The height is that of the frame alone;
// title, labels and legend come on top of it.
constexpr double kAreaHeight = 165;
constexpr double kGap = 3;
constexpr double kTickLength = 3;
constexpr double kSampleLength = 18;
constexpr double kLegendSpacing = 14;
constexpr double kMarkerRadius = 1.7;

// Colours that stay apart on paper and in grey.
constexpr std::array<pdf::Colour, 6> kSeriesColours{{{0.05, 0.25, 0.6},
                                                     {0.8, 0.2, 0.1},
                                                     {0.1, 0.5, 0.2},
                                                     {0.55, 0.3, 0.65},
                                                     {0.85, 0.55, 0.0},
                                                     {0.0, 0.55, 0.6}}};

// Colours repeat after the sixth: index 6 gives the colour of index 0 again. The index is the
// place in the plot's series, so a series without a name uses up a colour too.
const pdf::Colour& SeriesColour(size_t index) {
    return kSeriesColours[index % kSeriesColours.size()];
}

// Shared by the curve and its legend sample, so the two match. Series drawn as markers have
// returned before either caller gets here.
pdf::Pen SeriesPen(const Series& series, size_t index) {
    return {1.0, SeriesColour(index),
            series.line == Series::Line::Dashed ? pdf::Dash::Dashed : pdf::Dash::Solid};
}

// Where x and y differ in length, the surplus values have no partner and are left out.
size_t PointCount(const Series& series) {
    return std::min(series.x.size(), series.y.size());
}

// Needs i below PointCount, as it reads both lists unchecked.
bool IsPoint(const Series& series, size_t i) {
    return std::isfinite(series.x[i]) && std::isfinite(series.y[i]);
}

// A point closer than this to the line drawn past it lies inside the line's stroke, a point wide.
constexpr double kSimplifyTolerance = 0.25;

// The square of the distance, which orders points as the distance does at a fraction of its
// cost.
double SquaredDistanceToSegment(const pdf::Point& p, const pdf::Point& a, const pdf::Point& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // The clamp measures to the nearer end where the foot of the perpendicular falls outside the
    // segment: for a (0,0), b (10,0) and p (13,4), t is 1.3 and becomes 1, and the result is 9 +
    // 16 = 25. Where a and b coincide, t is 0 and the distance to a counts, without a division by
    // zero.
    const double t =
        length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    const double ex = p.x - (a.x + t * dx);
    const double ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

// The points of a line that draw it as the eye sees it: each point left out lies within
// kSimplifyTolerance of the line through those kept (Douglas and Peucker's method), so that a
// trace of a thousand samples with the noise of its converter draws through the few points its
// shape needs, every spike kept.
std::vector<pdf::Point> Simplified(const std::vector<pdf::Point>& points) {
    // Also keeps an empty list away from front() and from size() - 1, which would wrap round.
    if (points.size() < 3) {
        return points;
    }
    std::vector<bool> keep(points.size(), false);
    keep.front() = true;
    keep.back() = true;
    // Spans still to be checked, as a stack instead of recursion. Both ends of a span on it are
    // points already kept.
    std::vector<std::pair<size_t, size_t>> spans{{0, points.size() - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        // Starting at the squared tolerance, 0.0625, makes a point count only beyond it: one 0.3
        // off the line gives 0.09 and is kept, one 0.2 off gives 0.04 and is not. If none counts,
        // `at` stays at `first` and the span is done.
        double farthest = kSimplifyTolerance * kSimplifyTolerance;
        size_t at = first;
        for (size_t i = first + 1; i < last; ++i) {
            const double d = SquaredDistanceToSegment(points[i], points[first], points[last]);
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        // The new point lies strictly between the ends, so both halves are shorter than the span
        // and the loop comes to an end.
        if (at != first) {
            keep[at] = true;
            spans.emplace_back(first, at);
            spans.emplace_back(at, last);
        }
    }
    std::vector<pdf::Point> kept;
    for (size_t i = 0; i < points.size(); ++i) {
        if (keep[i]) {
            kept.push_back(points[i]);
        }
    }
    return kept;
}

// The span of the points' x (or y) values; none gives the empty span.
std::pair<double, double> Span(const Plot& plot, const std::vector<double> Series::*axis) {
    // Starting the wrong way round lets the first point set both ends; with no point, low stays
    // above high and 0 to 1 is returned.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const Series& series : plot.series) {
        for (size_t i = 0; i < PointCount(series); ++i) {
            // Both coordinates must be finite: an x whose y is missing does not stretch the x
            // axis.
            if (IsPoint(series, i)) {
                low = std::min(low, (series.*axis)[i]);
                high = std::max(high, (series.*axis)[i]);
            }
        }
    }
    return low <= high ? std::pair(low, high) : std::pair(0.0, 1.0);
}

// Low and high are equal where the plot's values on this axis are all alike.
AxisScale ScaleOf(const Plot& plot, const std::vector<double> Series::*axis) {
    const auto [low, high] = Span(plot, axis);
    return AxisScale(low, high);
}

}  // namespace

PlotPainter::PlotPainter(pdf::PdfDocument& document, const Plot& plot)
    : m_document(document),
      m_plot(plot),
      m_xScale(ScaleOf(plot, &Series::x)),
      m_yScale(ScaleOf(plot, &Series::y)) {
    // The height of one digit stands for a line of axis text throughout: tick values, axis labels
    // and legend rows.
    m_labelHeight = document.Measure(style::kAxis, L"0").height;
    for (double tick : m_yScale.Ticks()) {
        m_yTicksWidth =
            std::max(m_yTicksWidth, document.Measure(style::kAxis, m_yScale.TickText(tick)).width);
    }
    double x = 0;
    for (size_t i = 0; i < plot.series.size(); ++i) {
        const Series& series = plot.series[i];
        // Skipped in the legend but still counted by i, so the named series keep the colours they
        // are drawn in.
        if (series.name.empty()) {
            continue;
        }
        const double width =
            kSampleLength + kGap + document.Measure(style::kAxis, series.name).width;
        // With x at 0 a name wider than the page stays in its row, as a new one would give it no
        // more room. Until the loop ends, m_legendRows is the number of the current row from 0;
        // the step after it makes it a count.
        if (x > 0 && x + width > style::kWidth) {
            x = 0;
            ++m_legendRows;
        }
        m_legend.push_back({&series, i, x, m_legendRows});
        x += width + kLegendSpacing;
    }
    if (!m_legend.empty()) {
        ++m_legendRows;
    }
    m_titleHeight =
        plot.title.empty() ? 0 : document.Measure(style::kPlotTitle, plot.title).height + kGap;
    // The terms for the x values, the x label and the legend follow Draw's steps below the frame,
    // so a change to one needs the other. With a label height of 10, an x label and two legend
    // rows they give 13 + 13 + 32 = 58.
    m_height = m_titleHeight + YLabelSpace() + kAreaHeight + kTickLength + m_labelHeight +
               (plot.xLabel.empty() ? 0 : m_labelHeight + kGap) +
               (m_legendRows > 0 ? 2 * kGap + m_legendRows * (m_labelHeight + kGap) : 0);
}

double PlotPainter::YLabelSpace() const {
    // The top tick's value reaches above the frame by half its height; the label stands above.
    return (m_plot.yLabel.empty() ? 0.5 : 1.5) * m_labelHeight + kGap;
}

pdf::Point PlotPainter::Place(double x, double y) const {
    return {m_areaLeft + m_xScale.Fraction(x) * (m_areaRight - m_areaLeft),
            m_areaBottom - m_yScale.Fraction(y) * (m_areaBottom - m_areaTop)};
}

// Does not check the room left on the page: the caller must have found space for Height() below
// `top`.
void PlotPainter::Draw(double top) {
    double y = top;
    if (!m_plot.title.empty()) {
        m_document.Text(style::kPlotTitle, style::kInk, m_plot.title, {style::kLeft, y});
        y += m_titleHeight;
    }
    // The last x tick's value reaches past the frame by half its width.
    const double lastTickHalf =
        m_document.Measure(style::kAxis, m_xScale.TickText(m_xScale.High())).width / 2;
    m_areaLeft = style::kLeft + m_yTicksWidth + kTickLength + kGap;
    m_areaRight = style::kLeft + style::kWidth - lastTickHalf;
    if (!m_plot.yLabel.empty()) {
        m_document.Text(style::kAxis, style::kQuiet, m_plot.yLabel, {style::kLeft, y});
        y += YLabelSpace();
    }
    m_areaTop = y;
    m_areaBottom = y + kAreaHeight;

    const pdf::Pen grid{0.3, style::kGrid};
    const pdf::Pen frame{0.6, style::kRule};
    for (double tick : m_yScale.Ticks()) {
        // Only the y of the result is used; the x passed in is just some value on the axis.
        const double ty = Place(m_xScale.Low(), tick).y;
        m_document.Line({m_areaLeft, ty}, {m_areaRight, ty}, grid);
        m_document.Line({m_areaLeft - kTickLength, ty}, {m_areaLeft, ty}, frame);
        const std::wstring text = m_yScale.TickText(tick);
        const double width = m_document.Measure(style::kAxis, text).width;
        m_document.Text(style::kAxis, style::kInk, text,
                        {m_areaLeft - kTickLength - kGap / 2 - width, ty - m_labelHeight / 2});
    }
    for (double tick : m_xScale.Ticks()) {
        const double tx = Place(tick, m_yScale.Low()).x;
        m_document.Line({tx, m_areaTop}, {tx, m_areaBottom}, grid);
        m_document.Line({tx, m_areaBottom}, {tx, m_areaBottom + kTickLength}, frame);
        const std::wstring text = m_xScale.TickText(tick);
        const double width = m_document.Measure(style::kAxis, text).width;
        m_document.Text(style::kAxis, style::kInk, text,
                        {tx - width / 2, m_areaBottom + kTickLength});
    }
    // Drawn after the grid so that the frame covers the grid lines at its edges, and before the
    // series so that curves lie over it.
    m_document.StrokeRect({m_areaLeft, m_areaTop}, m_areaRight - m_areaLeft,
                          m_areaBottom - m_areaTop, frame);
    for (size_t i = 0; i < m_plot.series.size(); ++i) {
        DrawSeries(m_plot.series[i], i);
    }

    y = m_areaBottom + kTickLength + m_labelHeight;
    if (!m_plot.xLabel.empty()) {
        y += kGap;
        const double width = m_document.Measure(style::kAxis, m_plot.xLabel).width;
        m_document.Text(style::kAxis, style::kQuiet, m_plot.xLabel,
                        {(m_areaLeft + m_areaRight - width) / 2, y});
        y += m_labelHeight;
    }
    y += 2 * kGap;
    for (const LegendItem& item : m_legend) {
        // The item's x was counted from 0 by the constructor, so the left margin is added here.
        const double rowTop = y + item.row * (m_labelHeight + kGap);
        DrawSample(*item.series, item.index, style::kLeft + item.x, rowTop + m_labelHeight / 2);
        m_document.Text(style::kAxis, style::kInk, item.series->name,
                        {style::kLeft + item.x + kSampleLength + kGap, rowTop});
    }
}

void PlotPainter::DrawSeries(const Series& series, size_t index) {
    const pdf::Colour& colour = SeriesColour(index);
    if (series.line == Series::Line::Markers) {
        for (size_t i = 0; i < PointCount(series); ++i) {
            if (IsPoint(series, i)) {
                m_document.FillCircle(Place(series.x[i], series.y[i]), kMarkerRadius, colour);
            }
        }
        return;
    }
    const pdf::Pen pen = SeriesPen(series, index);
    std::vector<pdf::Point> run;
    // Runs one step past the last point so that the final run is drawn too; the bound is tested
    // before IsPoint reads. Values 1, 2, gap, 4 give a line through the first two and, in the
    // extra step, a dot for the last.
    for (size_t i = 0; i <= PointCount(series); ++i) {
        if (i < PointCount(series) && IsPoint(series, i)) {
            run.push_back(Place(series.x[i], series.y[i]));
            continue;
        }
        // A single point between gaps would draw nothing as a line.
        if (run.size() == 1) {
            m_document.FillCircle(run.front(), kMarkerRadius, colour);
        }
        // Simplified after Place, so the tolerance is a length on paper whatever the axes' units.
        // Gaps in a row, or one at the start, bring an empty run here.
        m_document.Polyline(Simplified(run), pen);
        run.clear();
    }
}

// `y` is the middle of the legend row, not its top.
void PlotPainter::DrawSample(const Series& series, size_t index, double x, double y) {
    const pdf::Colour& colour = SeriesColour(index);
    if (series.line == Series::Line::Markers) {
        m_document.FillCircle({x + kSampleLength / 2, y}, kMarkerRadius, colour);
        return;
    }
    m_document.Line({x, y}, {x + kSampleLength, y}, SeriesPen(series, index));
}

}  // namespace report
