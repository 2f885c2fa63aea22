/*
 * Checks the line drawing of Dc pixel by pixel: thin, dashed, wide and null pens, polylines,
 * clipping and a moved origin. A typical test selects a pen on a fresh canvas, sets the start with
 * MoveTo, draws with LineTo and compares the ink with a written-out pixel set or a pattern string.
 * One test calls the rasteriser directly and looks at the spans it returns. The pen, the current
 * position and the progress through a dash pattern carry over from one LineTo to the next, so the
 * order of calls decides the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/gfx/Dc.h"
#include "platform/ui/gfx/LineRaster.h"
#include "tests/platform/ui/GfxCanvas.h"

namespace ui {
namespace {

using test::Canvas;
using test::PixelSet;

constexpr Colorref kInk = Rgb(200, 0, 0);
constexpr Colorref kGfxLinesBack = Rgb(0, 0, 200);

struct LineCase {
    const char* name;
    Point from;
    Point to;
    PixelSet pixels;
};

// Exact pixel sets: the end pixel is never drawn, the minor coordinate is the nearest pixel and
// a tie stays on the start's side (so a line and its reverse may differ on ties).
const LineCase kLineCases[] = {
    {"horizontal", {1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    {"horizontal reversed", {5, 1}, {1, 1}, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
    {"vertical", {2, 1}, {2, 4}, {{2, 1}, {2, 2}, {2, 3}}},
    {"vertical upward", {2, 4}, {2, 1}, {{2, 4}, {2, 3}, {2, 2}}},
    {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
    {"anti-diagonal", {3, 0}, {0, 3}, {{3, 0}, {2, 1}, {1, 2}}},
    {"shallow with ties", {0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
    {"shallow with ties reversed", {4, 2}, {0, 0}, {{4, 2}, {3, 2}, {2, 1}, {1, 1}}},
    {"shallow", {0, 0}, {6, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}}},
    {"steep", {0, 0}, {1, 3}, {{0, 0}, {0, 1}, {1, 2}}},
    {"steep leftward", {5, 0}, {3, 5}, {{5, 0}, {5, 1}, {4, 2}, {4, 3}, {3, 4}}},
    {"one pixel", {3, 3}, {4, 3}, {{3, 3}}},
    {"zero length", {3, 3}, {3, 3}, {}},
};

TEST(GfxLines, ThinLinesDrawTheBresenhamPixelsWithoutTheEnd) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(12, 12, kGfxLinesBack);
        Dc dc = canvas.MakeDc();
        dc.SelectPen(Pen{kInk});
        dc.MoveTo(c.from.x, c.from.y);
        dc.LineTo(c.to.x, c.to.y);
        EXPECT_EQ(canvas.PixelsOf(kInk), c.pixels);
        // Counting all ink, not just the pen's colour, catches stray or blended pixels in a third
        // colour.
        EXPECT_EQ(canvas.Ink().size(), c.pixels.size());
        // The position moves to the end point although its pixel was not drawn, so a following
        // LineTo starts with exactly that pixel.
        EXPECT_EQ(dc.CurrentPosition(), c.to);
    }
}

TEST(GfxLines, PolylineDrawsEachCornerOnceAndLeavesTheLastPointOut) {
    Canvas canvas(10, 10, kGfxLinesBack);
    Dc dc = canvas.MakeDc();
    dc.SelectPen(Pen{kInk});
    const Point points[] = {{1, 1}, {5, 1}, {5, 5}};
    dc.Polyline(points);
    // The corner (5, 1) is missing from the first segment as its end and supplied by the second as
    // its start; (5, 5) ends the last segment and stays out.
    const PixelSet expected{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}, {5, 4}};
    EXPECT_EQ(canvas.PixelsOf(kInk), expected);
    // Unlike LineTo, Polyline leaves the current position alone, here at the zero point of a new
    // Dc.
    EXPECT_EQ(dc.CurrentPosition(), Point{});
}

// One row of 30 pixels drawn from x = 0: 'x' ink, 'o' background colour, '.' untouched.
std::string RowPattern(const Canvas& canvas, Colorref untouched) {
    std::string row;
    for (int x = 0; x < 30; ++x) {
        const Colorref c = canvas.At(x, 0);
        // Ink is tested first, and any colour that is neither ink nor untouched shows as 'o'.
        row += c == kInk ? 'x' : c == untouched ? '.' : 'o';
    }
    return row;
}

// The row is written for transparent mode only; the test derives the opaque row from it.
struct DashCase {
    PenStyle style;
    const char* transparent;
};

// Dot repeats every 6 pixels and the other three broken styles every 24, so 30 pixels show a full
// period and the start of the next. DashDot, for example, is 9 ink, 6 gap, 3 ink, 6 gap.
const DashCase kDashCases[] = {
    {PenStyle::Solid, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    {PenStyle::Dash, "xxxxxxxxxxxxxxxxxx......xxxxxx"},
    {PenStyle::Dot, "xxx...xxx...xxx...xxx...xxx..."},
    {PenStyle::DashDot, "xxxxxxxxx......xxx......xxxxxx"},
    {PenStyle::DashDotDot, "xxxxxxxxx...xxx...xxx...xxxxxx"},
    {PenStyle::Null, ".............................."},
};

TEST(GfxLines, DashGapsAreFilledOnlyInOpaqueMode) {
    const Colorref untouched = Rgb(255, 255, 255);
    const Colorref bk = Rgb(0, 160, 0);
    for (const DashCase& c : kDashCases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        for (BkMode mode : {BkMode::Transparent, BkMode::Opaque}) {
            Canvas canvas(40, 3, untouched);
            Dc dc = canvas.MakeDc();
            dc.SelectPen(Pen{kInk, 1, c.style});
            dc.SetBkMode(mode);
            dc.SetBkColor(bk);
            dc.MoveTo(0, 0);
            dc.LineTo(30, 0);
            std::string expected = c.transparent;
            // A null pen draws neither dashes nor gaps, so its row stays untouched in opaque mode
            // too.
            if (mode == BkMode::Opaque && c.style != PenStyle::Null) {
                std::replace(expected.begin(), expected.end(), '.', 'o');
            }
            EXPECT_EQ(RowPattern(canvas, untouched), expected);
        }
    }
}

TEST(GfxLines, DashPatternRunsOnAcrossLineToAndRestartsAtMoveTo) {
    Canvas whole(40, 3);
    Canvas pieces(40, 3);
    Dc a = whole.MakeDc();
    Dc b = pieces.MakeDc();
    for (Dc* dc : {&a, &b}) {
        dc->SelectPen(Pen{kInk, 1, PenStyle::DashDot});
        dc->SetBkMode(BkMode::Transparent);
        dc->MoveTo(0, 0);
    }
    a.LineTo(30, 0);
    // The joints at 7 and 20 fall inside the first dash and inside the second gap. If the pattern
    // restarted at 7, ink would run on to 15 instead of stopping after 8.
    b.LineTo(7, 0);
    b.LineTo(20, 0);
    b.LineTo(30, 0);
    EXPECT_TRUE(whole.SamePixels(pieces));

    b.MoveTo(0, 1);
    b.LineTo(30, 1);
    // Row 0 ended 30 pixels into a 24-pixel pattern. Without the restart, row 1 would begin 6
    // pixels in and show only 3 ink pixels before its first gap.
    for (int x = 0; x < 30; ++x) {
        EXPECT_EQ(pieces.At(x, 1), pieces.At(x, 0)) << x;
    }
}

TEST(GfxLines, ClipAppliesToLinesWithoutShiftingTheDashes) {
    const Colorref untouched = Rgb(255, 255, 255);
    Canvas canvas(40, 5, untouched);
    // The clip opens at x = 20, inside the gap from 18 to 23. Counting the dashes from the clip
    // edge instead of the line's start would wrongly put ink at 20 to 29.
    Dc dc = canvas.MakeDc({}, {Rect{20, 0, 30, 5}});
    dc.SelectPen(Pen{kInk, 1, PenStyle::Dash});
    dc.SetBkMode(BkMode::Transparent);
    dc.MoveTo(0, 2);
    dc.LineTo(40, 2);
    PixelSet expected;
    for (int x = 24; x < 30; ++x) {  // 18 ink, 6 gap, then ink again from 24
        expected.insert({x, 2});
    }
    EXPECT_EQ(canvas.Ink(), expected);
}

TEST(GfxLines, OriginMovesClientCoordinates) {
    Canvas canvas(20, 20, kGfxLinesBack);
    // Client (0, 0) lies on surface pixel (10, 5), and the expected pixels are surface
    // coordinates.
    Dc dc = canvas.MakeDc(Point{10, 5});
    dc.SelectPen(Pen{kInk});
    dc.MoveTo(0, 0);
    dc.LineTo(3, 0);
    EXPECT_EQ(canvas.PixelsOf(kInk), (PixelSet{{10, 5}, {11, 5}, {12, 5}}));
}

TEST(GfxLines, FarAwayEndPointsOnlyCostTheirVisiblePart) {
    std::vector<LineSpan> spans;
    DashState dash(PenStyle::Solid);
    // The line is 4,000,000,000 pixels long, more than a 32-bit int can hold, yet the result must
    // be one span covering 0 to 100 in row 7.
    RasterizeLine(Point{-2'000'000'000, 7}, Point{2'000'000'000, 7}, Rect{0, 0, 100, 50}, dash,
                  spans);
    EXPECT_EQ(spans, (std::vector<LineSpan>{{7, 0, 100, true}}));

    spans.clear();
    RasterizeLine(Point{5, -2'000'000'000}, Point{5, 2'000'000'000}, Rect{0, 0, 100, 50}, dash,
                  spans);
    // A vertical line yields one span for each visible row, here 50.
    EXPECT_EQ(spans.size(), 50u);
}

// Pixels whose centres lie within `radius` of the centre of pixel `c`, with one pixel of
// tolerance either way: the inner set must be ink, nothing beyond the outer ring may be.
void ExpectDisc(const Canvas& canvas, Point c, double radius, bool leftHalfOnly) {
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            // Right of the centre the body of the line covers the disc's surroundings, so only the
            // left side can be judged.
            if (leftHalfOnly && x > c.x) {
                continue;
            }
            const double d = std::hypot(x - c.x, y - c.y);
            // For width 5 the radius is 2.5: pixels up to 1.5 away must be ink, those from 3.5 on
            // must be background, and the ring between is not judged.
            if (d <= radius - 1) {
                EXPECT_EQ(canvas.At(x, y), kInk) << x << "," << y;
            } else if (d >= radius + 1) {
                EXPECT_EQ(canvas.At(x, y), kGfxLinesBack) << x << "," << y;
            }
        }
    }
}

TEST(GfxLines, WidePensHaveRoundCaps) {
    for (int width : {4, 5, 9, 13}) {
        SCOPED_TRACE(width);
        Canvas canvas(60, 40, kGfxLinesBack);
        Dc dc = canvas.MakeDc();
        dc.SelectPen(Pen{kInk, width});
        dc.MoveTo(20, 20);
        dc.LineTo(40, 20);
        // The cap at the start is half a disc of the pen's width.
        ExpectDisc(canvas, Point{20, 20}, width / 2.0, true);
        // The body is the pen's width high, whichever pixel rows the half pixels fall on.
        int rows = 0;
        // Column 30 is halfway along the line, out of reach of both caps, whose radius is at most
        // 6.5.
        for (int y = 0; y < canvas.Height(); ++y) {
            rows += canvas.At(30, y) == kInk;
        }
        EXPECT_NEAR(rows, width, 1);
        // The end is drawn too (wide pens have no end-pixel rule): the cap reaches past it.
        EXPECT_EQ(canvas.At(40 + (width - 1) / 2 - 1, 20), kInk);
        // With width 9 the ink check falls on x = 43 and this one on x = 46; the pixels between
        // are left open for rounding.
        EXPECT_EQ(canvas.At(40 + width / 2 + 2, 20), kGfxLinesBack);
    }
}

TEST(GfxLines, NullPenOnlyMoves) {
    Canvas canvas(10, 10, kGfxLinesBack);
    Dc dc = canvas.MakeDc();
    dc.SelectPen(Pen::Null());
    dc.MoveTo(1, 1);
    dc.LineTo(8, 8);
    // No ink may appear, but the position still has to follow LineTo, as the next check shows.
    EXPECT_TRUE(canvas.Ink().empty());
    EXPECT_EQ(dc.CurrentPosition(), (Point{8, 8}));
}

}  // namespace
}  // namespace ui
