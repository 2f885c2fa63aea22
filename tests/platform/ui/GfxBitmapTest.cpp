/*
 * Checks how bitmaps are decoded from PNG bytes, drawn with a colour key, copied, shared by a
 * store and cut into image lists. The pictures are generated strips: StripPng paints the frames on
 * a cairo surface and encodes them, and Strip decodes the bytes again, so most tests pass through
 * the PNG decoder as well. Each frame has its own fill and marker colour, which lets a test tell
 * from the canvas which frame was drawn and what was left out.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "platform/ui/gfx/Dc.h"
#include "platform/ui/gfx/ImageList.h"
#include "tests/platform/ui/GfxCanvas.h"
#include "tests/platform/ui/PngBytes.h"

namespace ui {
namespace {

using test::Canvas;

// Background of the canvases. It matches no strip colour, so a pixel that still has it was not
// drawn on.
constexpr Colorref kBack = Rgb(10, 20, 30);
constexpr Colorref kKey = Rgb(255, 0, 255);
constexpr Colorref kWhite = Rgb(255, 255, 255);

// PNG bytes of a strip of `frames` frames, `frameWidth` x `height` each: frame i is filled with
// colour `fill(i)`, has the key colour in its bottom-left pixel and in its left column, and
// one pixel of colour Rgb(i, 100, 100) at (1, 1).
std::vector<uint8_t> StripPng(int frames, int frameWidth, int height, Colorref key,
                              cairo_format_t format = CAIRO_FORMAT_RGB24) {
    cairo_surface_t* surface = cairo_image_surface_create(format, frames * frameWidth, height);
    {
        // The Dc lives in its own block so that drawing is finished before the surface is encoded
        // and destroyed.
        Dc dc(surface, Point{}, {Rect{0, 0, frames * frameWidth, height}});
        for (int i = 0; i < frames; ++i) {
            const int left = i * frameWidth;
            // The fill covers the whole frame and must come first, or it would wipe out the key
            // column and the marker.
            dc.FillRect(Rect{left, 0, left + frameWidth, height}, Rgb(0, 50 * i, 200));
            dc.FillRect(Rect{left, 0, left + 1, height}, key);
            dc.SetPixel(left + 1, 1, Rgb(i, 100, 100));
        }
    }
    std::vector<uint8_t> png = ui::test::PngBytes(surface);
    cairo_surface_destroy(surface);
    return png;
}

Bitmap Strip(int frames, int frameWidth, int height, Colorref key = kKey) {
    auto bitmap = Bitmap::FromPng(StripPng(frames, frameWidth, height, key));
    EXPECT_TRUE(bitmap.ok());
    return std::move(bitmap.value());
}

TEST(GfxBitmap, DecodesPngBytes) {
    for (cairo_format_t format : {CAIRO_FORMAT_RGB24, CAIRO_FORMAT_ARGB32}) {
        auto bitmap = Bitmap::FromPng(StripPng(2, 48, 48, kKey, format));
        ASSERT_TRUE(bitmap.ok());
        EXPECT_EQ(bitmap->GetSize(), (Size{96, 48}));
        EXPECT_EQ(bitmap->FrameWidth(2), 48);
        // Zero frames means the strip is not divided, so the full width comes back.
        EXPECT_EQ(bitmap->FrameWidth(0), 96);
        EXPECT_EQ(bitmap->Pixel(0, 47), kKey);
        // Frame 1 starts at 48, so its marker is at x = 49.
        EXPECT_EQ(bitmap->Pixel(49, 1), Rgb(1, 100, 100));
        // One past the right edge: reading outside gives kNoColor, not the nearest pixel.
        EXPECT_EQ(bitmap->Pixel(96, 0), kNoColor);
    }
}

TEST(GfxBitmap, RejectsBytesThatAreNoPng) {
    const std::vector<uint8_t> garbage{'n', 'o', 't', ' ', 'p', 'n', 'g'};
    EXPECT_FALSE(Bitmap::FromPng(garbage).ok());
    std::vector<uint8_t> truncated = StripPng(1, 8, 8, kKey);
    // The bytes still begin like a PNG but stop halfway, so the decoder has to notice the missing
    // data.
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(Bitmap::FromPng(truncated).ok());
    EXPECT_FALSE(Bitmap::FromPng({}).ok());
}

TEST(GfxBitmap, ColourKeyLeavesTheTargetUnchanged) {
    const Bitmap strip = Strip(3, 34, 10);  // 102 pixels wide: frame 2 starts at x = 68
    Canvas canvas(60, 30, kBack);
    Dc dc = canvas.MakeDc();
    // Frame 2 of three goes to (5, 7) and covers x from 5 to 38 and y from 7 to 16. Column 5 is
    // the key, so the ink starts at 6, and the marker lands on row 7 + 1 = 8.
    dc.DrawFrame(strip, 5, 7, 3, 2);
    // The key column shows the background, the rest of the frame is copied.
    for (int y = 7; y < 17; ++y) {
        EXPECT_EQ(canvas.At(5, y), kBack);
        EXPECT_EQ(canvas.At(6, y), y == 8 ? Rgb(2, 100, 100) : Rgb(0, 100, 200));
        EXPECT_EQ(canvas.At(38, y), Rgb(0, 100, 200));
        EXPECT_EQ(canvas.At(39, y), kBack);
    }
    EXPECT_EQ(canvas.InkBox(), (Rect{6, 7, 39, 17}));
}

TEST(GfxBitmap, FramesOfAStripAndTheWholeStrip) {
    const Bitmap strip = Strip(3, 34, 10);
    struct Case {
        int frames;
        int frame;
        Rect ink;
        Colorref marker;  // at frame pixel (1, 1)
    };
    // With 0 frames the strip is drawn whole, 102 pixels wide. A frame number below 0 or equal to
    // the count draws nothing, so even the marker position keeps the background.
    const Case cases[] = {
        {3, 0, Rect{1, 0, 34, 10}, Rgb(0, 100, 100)},
        {3, 1, Rect{1, 0, 34, 10}, Rgb(1, 100, 100)},
        {3, 2, Rect{1, 0, 34, 10}, Rgb(2, 100, 100)},
        {0, 0, Rect{1, 0, 102, 10}, Rgb(0, 100, 100)},
        {3, 3, Rect{}, kBack},
        {3, -1, Rect{}, kBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames * 10 + c.frame);
        Canvas canvas(110, 10, kBack);
        Dc dc = canvas.MakeDc();
        dc.DrawFrame(strip, 0, 0, c.frames, c.frame);
        EXPECT_EQ(canvas.InkBox(), c.ink);
        EXPECT_EQ(canvas.At(1, 1), c.marker);
    }
}

TEST(GfxBitmap, KeyIsTakenPerFrame) {
    // Frame 1's bottom-left pixel is the fill colour of frame 1: that colour goes, the key of
    // frame 0 stays.
    Bitmap strip = Strip(2, 8, 4);
    {
        Dc dc = strip.Dc();
        dc.SetPixel(8, 3, Rgb(0, 50, 200));
    }
    Canvas canvas(10, 4, kBack);
    Dc dc = canvas.MakeDc();
    // Of the 32 pixels in frame 1, only the three remaining key pixels and the marker reach the
    // canvas.
    dc.DrawFrame(strip, 0, 0, 2, 1);
    EXPECT_EQ(canvas.PixelsOf(kKey).size(), 3u);  // the key column but its last pixel
    EXPECT_EQ(canvas.PixelsOf(Rgb(0, 50, 200)).size(), 0u);
}

TEST(GfxBitmap, BlitCopiesAsItIsWithinTheClip) {
    const Bitmap strip = Strip(1, 20, 20);
    Canvas canvas(40, 40, kBack);
    // The clip ends at x = 15, so of the 20 columns copied to x = 10 only five arrive; the height
    // is not cut.
    Dc dc = canvas.MakeDc(Point{}, {Rect{0, 0, 15, 40}});
    dc.Blit(Point{10, 10}, strip, Rect{0, 0, 20, 20});
    EXPECT_EQ(canvas.InkBox(), (Rect{10, 10, 15, 30}));
    // Unlike DrawFrame, Blit has no transparent colour: the key column is copied too.
    EXPECT_EQ(canvas.At(10, 10), kKey);
    EXPECT_EQ(canvas.At(11, 11), Rgb(0, 100, 100));
    // A source rectangle reaching past the bitmap copies only what exists.
    Canvas other(40, 40, kBack);
    Dc all = other.MakeDc();
    all.Blit(Point{0, 0}, strip, Rect{15, 15, 30, 30});
    EXPECT_EQ(other.InkBox(), (Rect{0, 0, 5, 5}));
}

TEST(GfxBitmap, BitmapDcDrawsOffscreen) {
    Bitmap bitmap(Size{16, 8});
    EXPECT_EQ(bitmap.Pixel(3, 3), Rgb(0, 0, 0));
    {
        Dc dc = Dc::ForBitmap(bitmap);
        EXPECT_EQ(dc.ClipBox(), (Rect{0, 0, 16, 8}));
        dc.FillRect(Rect{2, 2, 4, 4}, kWhite);
    }
    EXPECT_EQ(bitmap.Pixel(2, 2), kWhite);
    // Right and bottom edges are exclusive: the fill from 2 to 4 covers pixels 2 and 3.
    EXPECT_EQ(bitmap.Pixel(4, 4), Rgb(0, 0, 0));
    Bitmap moved = std::move(bitmap);
    EXPECT_EQ(moved.Pixel(3, 3), kWhite);
}

TEST(GfxBitmap, StoreDecodesOnceAndSharesThePicture) {
    BitmapStore store;
    store.Register(2201, StripPng(2, 48, 48, kKey));
    // An id without usable bytes is still listed by Ids, but Get returns null for it.
    store.Register(9, {});
    EXPECT_TRUE(store.Contains(2201));
    EXPECT_FALSE(store.Contains(2202));
    EXPECT_EQ(store.Ids(), (std::vector<uint16_t>{9, 2201}));
    EXPECT_EQ(store.Get(2202), nullptr);
    EXPECT_EQ(store.Get(9), nullptr);

    std::vector<std::shared_ptr<const Bitmap>> got(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i) {
        // Each thread writes only its own slot, and the slots are read after the joins, so the
        // vector needs no lock. The index is captured by value because the loop goes on changing
        // it.
        threads.emplace_back([&, i] { got[i] = store.Get(2201); });
    }
    for (auto& t : threads) {
        t.join();
    }
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0]->GetSize(), (Size{96, 48}));
    for (const auto& bitmap : got) {
        // Compares pointers: all four threads must have been given the same decoded object.
        EXPECT_EQ(bitmap, got[0]);
    }
    // Registering again replaces the picture.
    store.Register(2201, StripPng(1, 49, 49, kKey));
    EXPECT_EQ(store.Get(2201)->GetSize(), (Size{49, 49}));
}

TEST(GfxBitmap, ImageListCutsStripsAndDrawsWithWhiteAsMask) {
    ImageList empty(Size{1, 30});
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.ImageSize().cy, 30);

    ImageList list(Size{8, 6});
    // Add returns the index of the strip's first image: 0, then 3 after three images. A refused
    // strip returns -1 and leaves the count alone.
    EXPECT_EQ(list.Add(Strip(3, 8, 6, kWhite)), 0);
    EXPECT_EQ(list.Add(Strip(2, 8, 6, kWhite)), 3);
    EXPECT_EQ(list.Add(Strip(1, 5, 6, kWhite)), -1);  // narrower than one image
    EXPECT_EQ(list.Count(), 5);

    Canvas canvas(20, 10, kBack);
    Dc dc = canvas.MakeDc();
    list.Draw(dc, 4, Point{3, 2});
    // Index 5 is one past the last image and must draw nothing; otherwise the ink box would begin
    // near the canvas corner.
    list.Draw(dc, 5, Point{0, 0});
    EXPECT_EQ(canvas.InkBox(), (Rect{4, 2, 11, 8}));
    EXPECT_EQ(canvas.At(3, 2), kBack);             // white column is masked
    EXPECT_EQ(canvas.At(4, 3), Rgb(1, 100, 100));  // image 4 = frame 1 of the second strip
}

}  // namespace
}  // namespace ui
