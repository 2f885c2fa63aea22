/*
 * Checks filled rectangles, outlined rectangles, ellipses, gradients, clipping and the saved state
 * of Dc against exact pixels. Tests draw on a small canvas and compare its ink with sets built
 * from rectangles by two helpers, one listing the pixels of a rectangle and one subtracting sets.
 * Pen, fill and background have different colours, so a pixel tells which part of a shape drew it.
 * Clip rectangles passed when a Dc is made are in surface coordinates, while drawing calls and
 * clip queries use client coordinates shifted by the origin.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ui/gfx/Dc.h"
#include "tests/platform/ui/GfxCanvas.h"

namespace ui {
namespace {

using test::Canvas;
using test::PixelSet;

constexpr Colorref kGfxShapesBack = Rgb(255, 255, 255);
constexpr Colorref kPen = Rgb(200, 0, 0);
constexpr Colorref kFill = Rgb(0, 0, 200);

// Right and bottom are exclusive, so {3, 4, 11, 9} gives 8 by 5, or 40 pixels; an empty rectangle
// gives an empty set.
PixelSet Area(const Rect& r) {
    PixelSet set;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            set.insert({x, y});
        }
    }
    return set;
}

// The first set is taken by value, so erasing from it leaves the caller's set intact. Points of b
// that are not in a are ignored.
PixelSet Minus(PixelSet a, const PixelSet& b) {
    for (const auto& p : b) {
        a.erase(p);
    }
    return a;
}

TEST(GfxShapes, FillRectCoversExactlyLeftTopToRightBottomExclusive) {
    Canvas canvas(20, 20, kGfxShapesBack);
    Dc dc = canvas.MakeDc();
    const Rect r{3, 4, 11, 9};
    dc.FillRect(r, kFill);
    EXPECT_EQ(canvas.Ink(), Area(r));
    dc.FillRect(Rect{5, 5, 5, 9}, kPen);  // empty
    // This rectangle lies outside r, so any pixel a null brush drew would show up as extra ink.
    dc.FillRect(Rect{12, 12, 15, 15}, Brush::Null());
    EXPECT_EQ(canvas.Ink(), Area(r));
}

// The two pixel sets of a case must not overlap, because the test adds their sizes to get the
// total ink.
struct RectangleCase {
    const char* name;
    Pen pen;
    Brush brush;
    PixelSet pen_pixels;
    PixelSet fill_pixels;
};

TEST(GfxShapes, RectangleOutlineOnTheOuterPixelsAndBrushInside) {
    const Rect r{2, 3, 10, 8};
    // The rectangle has 8 by 5 pixels and its inside 6 by 3, so the ring has 40 - 18 = 22. With a
    // null pen the brush takes over the ring as well and fills all 40.
    const PixelSet ring = Minus(Area(r), Area(r.Inflate(-1, -1)));
    const RectangleCase cases[] = {
        {"pen and brush", Pen{kPen}, Brush{kFill}, ring, Area(r.Inflate(-1, -1))},
        {"null brush", Pen{kPen}, Brush::Null(), ring, {}},
        {"null pen", Pen::Null(), Brush{kFill}, {}, Area(r)},
        {"null pen and brush", Pen::Null(), Brush::Null(), {}, {}},
    };
    for (const RectangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(14, 12, kGfxShapesBack);
        Dc dc = canvas.MakeDc();
        dc.SelectPen(c.pen);
        dc.SelectBrush(c.brush);
        dc.Rectangle(r);
        EXPECT_EQ(canvas.PixelsOf(kPen), c.pen_pixels);
        EXPECT_EQ(canvas.PixelsOf(kFill), c.fill_pixels);
        // With both colours matched above, equal totals rule out pixels in any other colour.
        EXPECT_EQ(canvas.Ink().size(), c.pen_pixels.size() + c.fill_pixels.size());
    }
}

TEST(GfxShapes, RectangleWithAWidePenCentresItOnTheOutline) {
    Canvas canvas(40, 40, kGfxShapesBack);
    Dc dc = canvas.MakeDc();
    dc.SelectPen(Pen{kPen, 4});
    dc.SelectBrush(Brush::Null());
    dc.Rectangle(Rect{10, 10, 30, 25});
    // Across the left side at mid-height: the 4-pixel band straddles pixel column 10.
    int first = -1;
    int count = 0;
    // Stopping at 20 keeps the right side, near column 30, out of the count.
    for (int x = 0; x < 20; ++x) {
        if (canvas.At(x, 17) == kPen) {
            first = first < 0 ? x : first;
            ++count;
        }
    }
    EXPECT_NEAR(count, 4, 1);
    // A 4-pixel band centred on column 10 starts at about 8 or 9. The tolerance leaves open which
    // way the half pixels round.
    EXPECT_NEAR(first, 9, 1);
    EXPECT_EQ(canvas.At(20, 17), kGfxShapesBack);  // null brush
}

TEST(GfxShapes, EllipseDotIsTwoRPlusOneWideAndCentred) {
    for (int r : {0, 1, 2, 3, 4, 6, 13}) {
        SCOPED_TRACE(r);
        const Point c{20, 20};
        Canvas canvas(41, 41, kGfxShapesBack);
        Dc dc = canvas.MakeDc();
        dc.SelectPen(Pen{kPen});
        dc.SelectBrush(Brush{kFill});
        // The extra 1 makes up for the exclusive right and bottom: r = 3 gives {17, 17, 24, 24}, 7
        // pixels wide around 20, and r = 0 gives a single pixel.
        dc.Ellipse(Rect{c.x - r, c.y - r, c.x + r + 1, c.y + r + 1});
        EXPECT_EQ(canvas.InkBox(), (Rect{c.x - r, c.y - r, c.x + r + 1, c.y + r + 1}));
        // Symmetric about the centre pixel, with the outline on the outer pixels.
        for (const auto& [x, y] : canvas.Ink()) {
            // Mirroring maps x to 40 - x, so 17 must be matched by 23. Only the presence of ink is
            // compared, not whether it is pen or fill.
            EXPECT_NE(canvas.At(2 * c.x - x, y), kGfxShapesBack) << x << "," << y;
            EXPECT_NE(canvas.At(x, 2 * c.y - y), kGfxShapesBack) << x << "," << y;
        }
        EXPECT_EQ(canvas.At(c.x - r, c.y), kPen);
        EXPECT_EQ(canvas.At(c.x, c.y + r), kPen);
        // At r = 0 the centre is itself the outline and has the pen's colour, so the fill is
        // checked only from r = 2 on.
        if (r >= 2) {
            EXPECT_EQ(canvas.At(c.x, c.y), kFill);
        }
    }
}

TEST(GfxShapes, EllipseNullPenFillsTheWholeShapeAndNullBrushLeavesTheInside) {
    Canvas filled(30, 30, kGfxShapesBack);
    Dc a = filled.MakeDc();
    a.SelectPen(Pen::Null());
    a.SelectBrush(Brush{kFill});
    a.Ellipse(Rect{5, 5, 25, 15});
    EXPECT_EQ(filled.InkBox(), (Rect{5, 5, 25, 15}));
    EXPECT_TRUE(filled.PixelsOf(kPen).empty());

    Canvas ring(30, 30, kGfxShapesBack);
    Dc b = ring.MakeDc();
    b.SelectPen(Pen{kPen});
    b.SelectBrush(Brush::Null());
    b.Ellipse(Rect{5, 5, 25, 15});
    EXPECT_EQ(ring.InkBox(), (Rect{5, 5, 25, 15}));
    // (15, 10) is the middle of the rectangle, well away from the outline.
    EXPECT_EQ(ring.At(15, 10), kGfxShapesBack);
    EXPECT_TRUE(ring.PixelsOf(kFill).empty());
}

TEST(GfxShapes, GradientRunsFromTheTopColourInTheFirstRowToTheBottomColourInTheLast) {
    const Colorref top = Rgb(255, 255, 255);
    const Colorref bottom = Rgb(164, 169, 176);
    Canvas canvas(10, 30, Rgb(0, 0, 0));
    Dc dc = canvas.MakeDc();
    // Covers rows 5 to 24 and columns 2 to 7, so row 25 and column 1 must keep the black
    // background.
    dc.GradientV(Rect{2, 5, 8, 25}, top, bottom);
    EXPECT_EQ(canvas.At(2, 5), top);
    EXPECT_EQ(canvas.At(7, 5), top);
    EXPECT_EQ(canvas.At(2, 24), bottom);
    EXPECT_EQ(canvas.At(2, 25), Rgb(0, 0, 0));
    EXPECT_EQ(canvas.At(1, 10), Rgb(0, 0, 0));
    // Red falls from 255 to 164 on the way down, so no row may be redder than the one above it,
    // and both ends of a row must match.
    for (int y = 6; y < 25; ++y) {
        EXPECT_LE(RedOf(canvas.At(2, y)), RedOf(canvas.At(2, y - 1)));
        EXPECT_EQ(canvas.At(2, y), canvas.At(7, y));
    }
    // Row 15 is the eleventh of 20. An even blend gives about 207 there, within 4 of the midpoint
    // 209.5.
    EXPECT_NEAR(RedOf(canvas.At(2, 15)), (255 + 164) / 2.0, 4);

    Canvas one(4, 4, Rgb(0, 0, 0));
    Dc d1 = one.MakeDc();
    // A single row is first and last at once; the top colour is the one expected.
    d1.GradientV(Rect{0, 1, 4, 2}, top, bottom);
    EXPECT_EQ(one.At(0, 1), top);
}

TEST(GfxShapes, ClipListLimitsEveryOperation) {
    const std::vector<Rect> clip{Rect{0, 0, 5, 5}, Rect{10, 10, 15, 12}};
    // Each entry draws well beyond both clip rectangles, so ignoring the clip would leave ink
    // outside the allowed area. The wide diagonal also passes through both of them.
    const std::vector<std::function<void(Dc&)>> draws{
        [](Dc& dc) {
            dc.FillRect(Rect{0, 0, 20, 20}, kFill);
        },
        [](Dc& dc) {
            dc.SelectBrush(Brush{kFill});
            dc.Rectangle(Rect{0, 0, 20, 20});
            dc.Ellipse(Rect{0, 0, 20, 20});
        },
        [](Dc& dc) {
            dc.GradientV(Rect{0, 0, 20, 20}, kFill, kPen);
        },
        [](Dc& dc) {
            dc.SelectPen(Pen{kPen, 7});
            dc.MoveTo(0, 0);
            dc.LineTo(19, 19);
        },
    };
    PixelSet allowed = Area(clip[0]);
    for (const auto& p : Area(clip[1])) {
        allowed.insert(p);
    }
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        Canvas canvas(20, 20, kGfxShapesBack);
        Dc dc = canvas.MakeDc({}, clip);
        draws[i](dc);
        // An empty canvas would pass the next check without proving anything, so some ink is
        // required first.
        EXPECT_FALSE(canvas.Ink().empty());
        EXPECT_TRUE(Minus(canvas.Ink(), allowed).empty());
    }
}

TEST(GfxShapes, EmptyClipListDrawsNothing) {
    Canvas canvas(10, 10, kGfxShapesBack);
    // An empty clip list means that nothing is visible. It differs from leaving the list out,
    // which makes the whole surface drawable.
    Dc dc = canvas.MakeDc({}, {});
    dc.FillRect(Rect{0, 0, 10, 10}, kFill);
    dc.SelectPen(Pen{kPen, 3});
    dc.MoveTo(0, 0);
    dc.LineTo(9, 9);
    dc.TextOut(0, 0, L"x");
    EXPECT_TRUE(canvas.Ink().empty());
    EXPECT_TRUE(dc.ClipBox().IsEmpty());
}

TEST(GfxShapes, IntersectClipAndClipBoxUseClientCoordinates) {
    Canvas canvas(40, 40, kGfxShapesBack);
    Dc dc = canvas.MakeDc(Point{10, 10}, {Rect{10, 10, 30, 30}});
    EXPECT_EQ(dc.ClipBox(), (Rect{0, 0, 20, 20}));
    // In client coordinates the old clip is {0, 0, 20, 20}. Intersecting cuts the new one at top 0
    // and right 20, which leaves {5, 0, 20, 8}.
    dc.IntersectClip(Rect{5, -5, 100, 8});
    EXPECT_EQ(dc.ClipBox(), (Rect{5, 0, 20, 8}));
    dc.FillRect(Rect{0, 0, 40, 40}, kFill);
    // The remaining clip moved by the origin (10, 10) gives {15, 10, 30, 18} on the surface.
    EXPECT_EQ(canvas.Ink(), Area(Rect{15, 10, 30, 18}));
    EXPECT_TRUE(dc.IsVisible(Point{5, 0}));
    EXPECT_FALSE(dc.IsVisible(Point{4, 0}));
}

TEST(GfxShapes, SetPixelHonoursTheClipAndGetPixelReadsThroughTheOrigin) {
    Canvas canvas(20, 20, kGfxShapesBack);
    Dc dc = canvas.MakeDc(Point{5, 5}, {Rect{5, 5, 10, 10}});
    dc.SetPixel(0, 0, kPen);
    // Client (6, 6) is surface (11, 11), beyond the clip's exclusive edge at 10.
    dc.SetPixel(6, 6, kPen);  // outside the clip
    EXPECT_EQ(canvas.Ink(), (PixelSet{{5, 5}}));
    EXPECT_EQ(dc.GetPixel(0, 0), kPen);
    EXPECT_EQ(dc.GetPixel(6, 6), kGfxShapesBack);  // reads ignore the clip
    // Client x = -6 is surface x = -1, and x = 15 below is surface x = 20, one past the last
    // column. Reads off the surface return kNoColor.
    EXPECT_EQ(dc.GetPixel(-6, 0), kNoColor);
    EXPECT_EQ(dc.GetPixel(15, 0), kNoColor);
}

TEST(GfxShapes, SaveAndRestoreBringBackSelectionsColoursAndClip) {
    Canvas canvas(20, 20, kGfxShapesBack);
    Dc dc = canvas.MakeDc();
    dc.SelectPen(Pen{kPen, 3});
    dc.SetTextColor(kPen);
    dc.SetBkMode(BkMode::Transparent);
    dc.MoveTo(4, 4);
    {
        // Saves the state now and brings it back when the block ends, so the checks after the
        // brace need no explicit Restore.
        DcState state(dc);
        dc.SelectPen(Pen{kFill});
        dc.SelectBrush(Brush::Null());
        dc.SetTextColor(kFill);
        dc.SetBkColor(kFill);
        dc.SetBkMode(BkMode::Opaque);
        dc.IntersectClip(Rect{0, 0, 2, 2});
        dc.MoveTo(9, 9);
        dc.FillRect(Rect{0, 0, 20, 20}, kFill);
        // The fill asked for the whole canvas, so four pixels of ink show that the narrowed clip
        // was in force inside the block.
        EXPECT_EQ(canvas.Ink(), Area(Rect{0, 0, 2, 2}));
    }
    EXPECT_EQ(dc.CurrentPen(), (Pen{kPen, 3}));
    // Brush and background colour were changed only inside the block, so the defaults of a new Dc
    // must return.
    EXPECT_EQ(dc.CurrentBrush(), Brush{});
    EXPECT_EQ(dc.TextColor(), kPen);
    EXPECT_EQ(dc.BkColor(), kGfxShapesBack);
    EXPECT_EQ(dc.GetBkMode(), BkMode::Transparent);
    EXPECT_EQ(dc.CurrentPosition(), (Point{4, 4}));
    EXPECT_EQ(dc.ClipBox(), (Rect{0, 0, 20, 20}));
    dc.Restore();  // nothing saved: no change
    EXPECT_EQ(dc.ClipBox(), (Rect{0, 0, 20, 20}));
}

TEST(GfxShapes, SelectReturnsThePreviousObject) {
    Canvas canvas(4, 4);
    Dc dc = canvas.MakeDc();
    // The first call of each setter returns what a new Dc starts with: the default pen and brush,
    // opaque mode, black text and no font.
    EXPECT_EQ(dc.SelectPen(Pen{kPen, 2}), Pen{});
    EXPECT_EQ(dc.SelectPen(Pen{}), (Pen{kPen, 2}));
    EXPECT_EQ(dc.SelectBrush(Brush{kFill}), Brush{});
    EXPECT_EQ(dc.SetBkMode(BkMode::Transparent), BkMode::Opaque);
    EXPECT_EQ(dc.SetTextColor(kPen), Rgb(0, 0, 0));
    EXPECT_EQ(dc.SelectFont(nullptr), nullptr);
}

}  // namespace
}  // namespace ui
