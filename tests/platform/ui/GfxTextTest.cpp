/*
 * Checks fonts, text measuring, line breaking and text drawing through Dc. Fonts come from a
 * factory set up by the project's font configuration, and the expected sizes are mostly taken from
 * the font itself or from a measuring call instead of being written as numbers. Drawn text is
 * judged by its ink box, or by comparing two canvases that must match pixel for pixel. Several
 * tests draw or measure the same text again, with another factory, after many other texts or on
 * several threads, because none of that may change the result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/gfx/Dc.h"
#include "platform/ui/gfx/FontConfig.h"
#include "platform/ui/gfx/FontFactory.h"
#include "platform/ui/gfx/TextLayout.h"
#include "tests/platform/ui/GfxCanvas.h"

namespace ui {
namespace {

using test::Canvas;

constexpr Colorref kGfxTextBack = Rgb(255, 255, 255);
constexpr Colorref kText = Rgb(0, 0, 0);

class GfxText : public ::testing::Test {
protected:
    // A positive height is the height of the whole line cell, while a negative one yields a taller
    // line for the same number. The escapement is in tenths of a degree, so 900 is a quarter turn.
    std::shared_ptr<const Font> Tahoma(int height, int weight = 400, int escapement = 0) {
        return FontFactory::Shared().Get(FontParams{L"Tahoma", height, weight, escapement});
    }

    // Draws into a fresh canvas in transparent mode with the given font.
    void Draw(Canvas& canvas, const std::shared_ptr<const Font>& font,
              const std::function<void(Dc&)>& draw) {
        // Each call makes a new Dc, so no selection carries over from an earlier draw; only the
        // canvas keeps its pixels.
        Dc dc = canvas.MakeDc();
        dc.SelectFont(font);
        dc.SetBkMode(BkMode::Transparent);
        dc.SetTextColor(kText);
        draw(dc);
    }
};

TEST_F(GfxText, TheProjectFontConfigurationIsInEffect) {
    EXPECT_TRUE(FontFactory::Shared().ConfigStatus().ok());
    // The family reported is that of the font really used, not the name asked for: Tahoma is
    // mapped to DejaVu Sans.
    EXPECT_EQ(Tahoma(-16)->Family(), L"DejaVu Sans");
    EXPECT_EQ(Tahoma(-24, 700)->Family(), L"DejaVu Sans");
    EXPECT_EQ(
        FontFactory::Shared().Get(FontParams{L"SimSun", -16, 400, 0, kCharsetGb2312, 6})->Family(),
        L"WenQuanYi Micro Hei");
    // A face the file does not know still ends in the project's fonts.
    EXPECT_EQ(FontFactory::Shared().Get(FontParams{L"Arial", -16})->Family(), L"DejaVu Sans");
}

TEST_F(GfxText, UnreadableConfigurationIsAnError) {
    EXPECT_FALSE(FontConfig::Load(::testing::TempDir() + "/no-such-fonts.conf").ok());
}

TEST_F(GfxText, FactorySharesOneFontForEqualParams) {
    // Comparing shared pointers compares addresses, so this requires the very same font object,
    // and the next line requires a different one for another weight.
    EXPECT_EQ(Tahoma(-16), Tahoma(-16));
    EXPECT_NE(Tahoma(-16), Tahoma(-16, 700));
}

TEST_F(GfxText, MeasuringIsStableAndInWholePixels) {
    for (int height : {-10, -12, -16, -24, -50}) {
        SCOPED_TRACE(height);
        auto font = Tahoma(height);
        EXPECT_EQ(font->LineHeight(), font->Ascent() + font->Descent());
        // The requested size is a lower limit for the line, since ascent and descent together take
        // at least that much.
        EXPECT_GE(font->LineHeight(), -height);
        const Size one = MeasureLine(*font, L"0");
        const Size ten = MeasureLine(*font, L"0000000000");
        EXPECT_GT(one.cx, 0);
        EXPECT_EQ(ten.cx, 10 * one.cx);  // whole-pixel advances add up exactly
        EXPECT_EQ(ten.cy, font->LineHeight());
        EXPECT_EQ(MeasureLine(*font, L"Winding 1 Ω"), MeasureLine(*font, L"Winding 1 Ω"));
    }
    // A second factory over the same file measures the same.
    auto config = FontConfig::Load(FontConfig::DefaultFile());
    // Stops the test here on failure, because the value is used on the next line.
    ASSERT_TRUE(config.ok());
    FontFactory other(config.value());
    EXPECT_EQ(MeasureLine(*other.Get(FontParams{L"Tahoma", -16}), L"Ratio 10.000"),
              MeasureLine(*Tahoma(-16), L"Ratio 10.000"));
}

TEST_F(GfxText, PositiveHeightIsTheCellHeight) {
    auto font = Tahoma(20);
    EXPECT_NEAR(font->LineHeight(), 20, 1);
    // With 20 the whole line fits in about 20 pixels; with -20 the line comes out taller.
    EXPECT_LT(font->LineHeight(), Tahoma(-20)->LineHeight());
}

TEST(GfxTextRules, PrefixesAndLineBreaks) {
    // Read from the left, a pair of ampersands becomes one and a single ampersand is dropped. In
    // "a&&&b" the first two give "&" and the third vanishes; one at the very end vanishes too.
    EXPECT_EQ(StripPrefixes(L"7¤&&"), L"7¤&");
    EXPECT_EQ(StripPrefixes(L"&Open"), L"Open");
    EXPECT_EQ(StripPrefixes(L"a&&&b"), L"a&b");
    EXPECT_EQ(StripPrefixes(L"end&"), L"end");

    struct Case {
        std::wstring text;
        // The views point at string literals, which live as long as the program, so they cannot
        // dangle.
        std::vector<std::wstring_view> lines;
    };
    // "\r\n" is one break, but "\n\r" is two and leaves an empty line between. A break at the end
    // adds an empty last line, and empty text still gives one line.
    const Case cases[] = {
        {L"a\r\nb", {L"a", L"b"}},      {L"a\rb", {L"a", L"b"}}, {L"a\nb", {L"a", L"b"}},
        {L"a\n\rb", {L"a", L"", L"b"}}, {L"a\r\n", {L"a", L""}}, {L"", {L""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.lines);
    }
}

TEST_F(GfxText, DoubleAmpersandDrawsLikeOneAmpersand) {
    Canvas prefixed(120, 30, kGfxTextBack);
    Canvas plain(120, 30, kGfxTextBack);
    Draw(prefixed, Tahoma(-16), [](Dc& dc) {
        // "&&" must draw one ampersand and "&G" a plain G. The canvases are compared whole, so an
        // underline below the G would fail the test.
        dc.DrawText(L"7¤&&x &Go", Rect{2, 2, 118, 28}, TextFormat::Left);
    });
    Draw(plain, Tahoma(-16), [](Dc& dc) {
        dc.DrawText(L"7¤&x Go", Rect{2, 2, 118, 28}, TextFormat::NoPrefix);
    });
    // Two blank canvases would match as well, so the reference must have ink.
    EXPECT_FALSE(plain.Ink().empty());
    EXPECT_TRUE(prefixed.SamePixels(plain));
}

TEST_F(GfxText, LineBreaksStackLinesUnlessSingleLine) {
    // The small canvas does not matter, because the calls below only measure and use a box larger
    // than the surface.
    Canvas canvas(10, 10);
    Dc dc = canvas.MakeDc();
    auto font = Tahoma(-16);
    dc.SelectFont(font);
    const int h = font->LineHeight();
    const Rect box{0, 0, 300, 300};
    // The text holds one break of each kind, "\r\n", "\r" and "\n", so it makes four lines.
    EXPECT_EQ(dc.DrawText(L"a\r\nb\rc\nd", box, TextFormat::CalcRect), 4 * h);
    EXPECT_EQ(dc.DrawText(L"a\r\nb\rc\nd", box, TextFormat::SingleLine | TextFormat::CalcRect), h);
    // Empty text has height 0 here, although SplitLines returns one empty line for it.
    EXPECT_EQ(dc.DrawText(L"", box, TextFormat::CalcRect), 0);
}

TEST_F(GfxText, WordBreakSplitsOnBlanksAndKeepsLongRunsWhole) {
    Canvas canvas(10, 10);
    Dc dc = canvas.MakeDc();
    auto font = Tahoma(-16);
    dc.SelectFont(font);
    const int h = font->LineHeight();
    const int two = dc.TextExtent(L"aaa bbb").cx;
    // Two spare pixels let "aaa bbb" fit while " ccc" does not, so the text must wrap after the
    // second word.
    const Rect box{10, 20, 10 + two + 2, 400};

    const Rect wrapped = dc.CalcTextRect(L"aaa bbb ccc", box, TextFormat::WordBreak);
    EXPECT_EQ(wrapped.Height(), 2 * h);
    EXPECT_EQ(wrapped.Width(), two);  // the blank at the break does not count
    EXPECT_EQ(wrapped.TopLeft(), box.TopLeft());
    EXPECT_EQ(dc.DrawText(L"aaa bbb ccc", box, TextFormat::WordBreak), 2 * h);

    // A run without blanks has no place to break, so it stays on one line and the measured
    // rectangle grows wider than the box.
    const std::wstring run = L"WWWWWWWWWWWWWWWWWWWW";
    const Rect whole = dc.CalcTextRect(run, box, TextFormat::WordBreak);
    EXPECT_EQ(whole.Height(), h);
    EXPECT_EQ(whole.Width(), dc.TextExtent(run).cx);
    EXPECT_GT(whole.Width(), box.Width());

    // Without WordBreak nothing wraps.
    EXPECT_EQ(dc.CalcTextRect(L"aaa bbb ccc", box, TextFormat::Left).Height(), h);
    // CJK text breaks between characters.
    const int cjk = dc.TextExtent(L"中文中文").cx;
    // The box holds four of the eight characters. There are no blanks, so reaching two lines
    // requires breaks between characters.
    EXPECT_GE(dc.CalcTextRect(L"中文中文中文中文", Rect{0, 0, cjk + 1, 100}, TextFormat::WordBreak)
                  .Height(),
              2 * h);
}

TEST_F(GfxText, KeptShapesDrawAndWrapAsNewOnes) {
    // A font of its own, so that nothing drawn before has shaped these texts yet.
    auto config = FontConfig::Load(FontConfig::DefaultFile());
    ASSERT_TRUE(config.ok());
    FontFactory factory(config.value());
    auto font = factory.Get(FontParams{L"Tahoma", -16});
    const std::wstring text = L"Outputs off: aaa bbb ccc ddd";
    // The narrow width holds two short words and forces wrapping; the wide one holds the whole
    // text on one line.
    const int narrow = MeasureLine(*font, L"aaa bbb").cx + 2;
    const int wide = MeasureLine(*font, text).cx + 2;
    struct Drawn {
        // Held by pointer because a Canvas can be neither copied nor moved, while Drawn has to be
        // returned from the lambda.
        std::unique_ptr<Canvas> canvas;
        Rect narrowRect;
        Rect wideRect;
    };
    // Measures the text at both widths and then draws it at the narrow one. The test runs this
    // three times and expects the same outcome each time.
    auto draw = [&] {
        Drawn drawn{std::make_unique<Canvas>(wide + 4, 120, kGfxTextBack), {}, {}};
        Draw(*drawn.canvas, font, [&](Dc& dc) {
            drawn.narrowRect =
                dc.CalcTextRect(text, Rect{0, 0, narrow, 120}, TextFormat::WordBreak);
            drawn.wideRect = dc.CalcTextRect(text, Rect{0, 0, wide, 120}, TextFormat::WordBreak);
            dc.DrawText(text, Rect{2, 2, 2 + narrow, 120}, TextFormat::WordBreak);
        });
        return drawn;
    };
    const Drawn first = draw();
    // The same paragraph at another width breaks anew.
    EXPECT_GT(first.narrowRect.Height(), first.wideRect.Height());
    const Drawn again = draw();
    EXPECT_TRUE(again.canvas->SamePixels(*first.canvas));
    EXPECT_EQ(again.narrowRect, first.narrowRect);
    EXPECT_EQ(again.wideRect, first.wideRect);
    // Many other texts later (a clock that keeps changing) the kept ones may be gone; the text
    // still comes out the same.
    for (int i = 0; i < 2000; ++i) {
        (void)MeasureLine(*font, std::to_wstring(i));
        // The counter makes every round's text new, and the 10-pixel width makes it wrap, so
        // wrapped paragraphs are replaced as well as single lines.
        Canvas scratch(40, 40, kGfxTextBack);
        Draw(scratch, font, [&](Dc& dc) {
            dc.DrawText(std::to_wstring(i) + L" x y", Rect{0, 0, 10, 40}, TextFormat::WordBreak);
        });
    }
    const Drawn later = draw();
    EXPECT_TRUE(later.canvas->SamePixels(*first.canvas));
    EXPECT_EQ(later.narrowRect, first.narrowRect);
    EXPECT_EQ(later.wideRect, first.wideRect);
}

TEST_F(GfxText, CalcRectDoesNotDraw) {
    Canvas canvas(100, 40, kGfxTextBack);
    Draw(canvas, Tahoma(-16), [](Dc& dc) {
        EXPECT_GT(dc.DrawText(L"Hello", Rect{0, 0, 100, 40}, TextFormat::CalcRect), 0);
        // In opaque mode any drawing would also fill the cell with red, so a call that wrongly
        // drew would be plain to see.
        dc.SetBkMode(BkMode::Opaque);
        dc.SetBkColor(Rgb(255, 0, 0));
        dc.DrawText(L"Hello", Rect{0, 0, 100, 40}, TextFormat::CalcRect | TextFormat::WordBreak);
    });
    EXPECT_TRUE(canvas.Ink().empty());
}

TEST_F(GfxText, AlignmentMovesTheInk) {
    const Rect box{10, 10, 210, 60};
    struct Case {
        TextFormat format;
        int expectedCentreX;  // of the ink, pixels from the box's left
        int expectedCentreY;  // of the ink, pixels from the box's top
    };
    auto font = Tahoma(-16);
    // "HIH" reads the same from both ends, so the centre of its ink lies close to the centre of
    // its measured width.
    const int w = MeasureLine(*font, L"HIH").cx;
    const int h = font->LineHeight();
    const int midY = font->Ascent() / 2;  // caps stand on the baseline
    // The box is 200 by 50. With a line height of 19, for example, centring moves the text down by
    // (50 - 19) / 2 = 15 and bottom alignment by 31.
    const Case cases[] = {
        {TextFormat::Left | TextFormat::SingleLine, w / 2, midY},
        {TextFormat::Center | TextFormat::SingleLine, 100, midY},
        {TextFormat::Right | TextFormat::SingleLine, 200 - w / 2, midY},
        {TextFormat::Center | TextFormat::VCenter | TextFormat::SingleLine, 100,
         (50 - h) / 2 + midY},
        {TextFormat::Right | TextFormat::Bottom | TextFormat::SingleLine, 200 - w / 2,
         50 - h + midY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        Canvas canvas(220, 70, kGfxTextBack);
        Draw(canvas, font, [&](Dc& dc) { dc.DrawText(L"HIH", box, c.format); });
        const Rect ink = canvas.InkBox();
        ASSERT_FALSE(ink.IsEmpty());
        // The tolerance of 3 allows for the space beside the letters and for capitals not filling
        // the ascent.
        EXPECT_NEAR((ink.left + ink.right) / 2.0 - box.left, c.expectedCentreX, 3);
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0 - box.top, c.expectedCentreY, 3);
    }
}

TEST_F(GfxText, TextIsClippedToItsRectangleUnlessNoClip) {
    const Rect box{10, 10, 30, 30};
    Canvas clipped(200, 40, kGfxTextBack);
    Draw(clipped, Tahoma(-16), [&](Dc& dc) { dc.DrawText(L"A long text", box, TextFormat::Left); });
    const Rect ink = clipped.InkBox();
    EXPECT_FALSE(ink.IsEmpty());
    // The intersection equals the ink box only if no ink lies outside the rectangle.
    EXPECT_EQ(ink.Intersect(box), ink);

    Canvas unclipped(200, 40, kGfxTextBack);
    Draw(unclipped, Tahoma(-16),
         [&](Dc& dc) { dc.DrawText(L"A long text", box, TextFormat::NoClip); });
    EXPECT_GT(unclipped.InkBox().right, box.right + 20);
}

TEST_F(GfxText, OpaqueModeFillsTheTextCell) {
    const Colorref bk = Rgb(0, 200, 0);
    Canvas canvas(100, 40, kGfxTextBack);
    auto font = Tahoma(-16);
    // The Dc is made here instead of through Draw, which would switch to transparent mode; a new
    // Dc is opaque.
    Dc dc = canvas.MakeDc();
    dc.SelectFont(font);
    dc.SetBkColor(bk);
    dc.TextOut(5, 5, L"ab");
    const Size extent = dc.TextExtent(L"ab");
    // The fill covers the measured cell exactly, so the ink box starts at the text position and
    // has the size of the extent.
    EXPECT_EQ(canvas.InkBox(), (Rect{5, 5, 5 + extent.cx, 5 + extent.cy}));
    EXPECT_EQ(canvas.At(5, 5), bk);

    Canvas clear(100, 40, kGfxTextBack);
    Draw(clear, font, [](Dc& target) { target.TextOut(5, 5, L"ab"); });
    EXPECT_EQ(clear.At(5, 5), kGfxTextBack);
}

TEST_F(GfxText, GlyphsAreGreyAntialiased) {
    Canvas canvas(100, 40, kGfxTextBack);
    Draw(canvas, Tahoma(-16), [](Dc& dc) { dc.TextOut(5, 5, L"Sow"); });
    bool grey = false;
    for (const auto& [x, y] : canvas.Ink()) {
        const Colorref c = canvas.At(x, y);
        // Grey smoothing keeps red and blue equal, while subpixel smoothing would tint the edges.
        // One pixel between the text and background levels is enough.
        grey = grey || (RedOf(c) > 40 && RedOf(c) < 215 && RedOf(c) == BlueOf(c));
    }
    EXPECT_TRUE(grey);
}

TEST_F(GfxText, RotatedTextRunsUpwardWithGlyphTopsToTheLeft) {
    // 900 tenths of a degree turn the text a quarter circle, so it reads from bottom to top.
    auto font = Tahoma(-16, 400, 900);
    const Size extent = MeasureLine(*font, L"HELLO");
    Canvas canvas(100, 120, kGfxTextBack);
    Draw(canvas, font, [](Dc& dc) { dc.TextOut(40, 100, L"HELLO"); });
    const Rect ink = canvas.InkBox();
    ASSERT_FALSE(ink.IsEmpty());
    // Upward from (40, 100) and to its right, within the turned cell.
    EXPECT_GE(ink.left, 40);
    // In the turned cell the line height runs to the right from x = 40 and the text width runs up
    // from y = 100. The extra pixel allows for smoothed edges.
    EXPECT_LE(ink.right, 40 + extent.cy + 1);
    EXPECT_LE(ink.bottom, 101);
    EXPECT_GE(ink.top, 100 - extent.cx - 1);
    EXPECT_GT(ink.Height(), ink.Width());
    // Capitals have no descent: with the tops to the left, the ink stays left of the baseline.
    EXPECT_LE(ink.right, 40 + font->Ascent() + 1);
}

TEST_F(GfxText, FallbackFindsGlyphsForSignsAndCjk) {
    auto tahoma = Tahoma(-16);
    auto simsun = FontFactory::Shared().Get(FontParams{L"SimSun", -16, 400, 0, kCharsetGb2312});
    for (const std::wstring text : {L"µ", L"Ω", L"°", L"±", L"中文"}) {
        for (const auto& font : {tahoma, simsun}) {
            Canvas canvas(60, 30, kGfxTextBack);
            Draw(canvas, font, [&](Dc& dc) { dc.TextOut(2, 2, text); });
            EXPECT_FALSE(canvas.Ink().empty());
        }
    }
    // CJK in Tahoma comes from WenQuanYi Micro Hei, exactly as in SimSun (no missing-glyph box).
    Canvas viaTahoma(80, 30, kGfxTextBack);
    Canvas viaSimSun(80, 30, kGfxTextBack);
    Draw(viaTahoma, tahoma, [](Dc& dc) { dc.TextOut(0, 0, L"中文"); });
    Draw(viaSimSun, simsun, [](Dc& dc) { dc.TextOut(0, 0, L"中文"); });
    // Equal advances and equal ink widths show that both requests end at the same glyphs; ink
    // alone could also come from a placeholder box.
    EXPECT_EQ(MeasureLine(*tahoma, L"中文").cx, MeasureLine(*simsun, L"中文").cx);
    EXPECT_EQ(viaTahoma.InkBox().Width(), viaSimSun.InkBox().Width());
}

TEST_F(GfxText, ThreadsDrawTextWithSharedFontsAlike) {
    // The UI thread and the progress overlay draw text at the same time.
    auto font = Tahoma(-16, 700);
    Canvas reference(120, 30, kGfxTextBack);
    Draw(reference, font, [](Dc& dc) { dc.TextOut(2, 2, L"Saving... 42%"); });
    constexpr int kThreads = 3;
    std::vector<std::unique_ptr<Canvas>> canvases;
    std::vector<std::thread> threads;
    canvases.reserve(kThreads);
    threads.reserve(kThreads);
    // All canvases are in place before the first thread starts, so no thread indexes the vector
    // while it grows.
    for (int t = 0; t < kThreads; ++t) {
        canvases.push_back(std::make_unique<Canvas>(120, 30, kGfxTextBack));
    }
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes it while threads run. The rest
        // is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                Draw(*canvases[t], font, [](Dc& dc) {
                    // Wipes the previous round, since drawing smoothed text over itself 20 times
                    // would darken its grey edges and spoil the comparison.
                    dc.FillRect(Rect{0, 0, 120, 30}, kGfxTextBack);
                    dc.TextOut(2, 2, L"Saving... 42%");
                });
                // Asks for sizes from -10 to -29, so the shared factory is also used while other
                // threads draw.
                FontFactory::Shared().Get(FontParams{L"Tahoma", -10 - i});
            }
        });
    }
    for (auto& thread : threads) {
        // The canvases may be read only after every thread has finished.
        thread.join();
    }
    for (const auto& canvas : canvases) {
        EXPECT_TRUE(canvas->SamePixels(reference));
    }
}

TEST_F(GfxText, StockFontDrawsWhenNoneIsSelected) {
    Canvas canvas(60, 30, kGfxTextBack);
    Dc dc = canvas.MakeDc();
    dc.SetBkMode(BkMode::Transparent);
    dc.TextOut(2, 2, L"Ok");
    EXPECT_FALSE(canvas.Ink().empty());
    // Measuring falls back to the same stock font as drawing, so the extent has that font's line
    // height.
    EXPECT_EQ(dc.TextExtent(L"Ok").cy, Dc::StockFont()->LineHeight());
}

}  // namespace
}  // namespace ui
