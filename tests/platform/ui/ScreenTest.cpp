/*
 * Drives a Screen without a display and checks what a viewer of it would see. Tests paint into the
 * back buffer and call Present, then read the result through ShownPixel or by writing a PNG and
 * decoding it with cairo. Overlays are drawn by callbacks that run on Repaint, and they lie above
 * whatever has been presented. Later tests end an overlay in different ways, from another thread
 * and after its screen has gone. Where the number of front changes matters, a counting subclass
 * stands in for the headless screen.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Files.h"
#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/base/Input.h"
#include "platform/ui/gfx/Dc.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "platform/ui/screen/Overlay.h"
#include "platform/ui/screen/Screen.h"
#include "testkit/TempFolder.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

// Black is also what a pixel shows before anything is presented there, so the tests use it to mean
// untouched or uncovered.
constexpr Colorref kBlack = Rgb(0, 0, 0);
constexpr Colorref kRed = Rgb(255, 0, 0);
constexpr Colorref kGreen = Rgb(0, 255, 0);
constexpr Colorref kBlue = Rgb(0, 0, 255);

// Paints the back buffer as a paint pass would.
void FillBack(Screen& screen, const Rect& rect, Colorref color) {
    // With a zero Point and the whole screen as clip, rect is taken in screen coordinates.
    Dc dc(screen.BackBuffer(), Point{}, {kScreenRect});
    dc.FillRect(rect, color);
}

// A PNG file read back: its size and pixels.
struct Png {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB

    // Pixels lie row by row, so in an 800-wide image (10, 10) is index 10 * 800 + 10 = 8010. There
    // is no range check: x and y must lie inside the image. Going through Rgb makes the result
    // comparable with the colour constants whatever the byte order of Colorref.
    Colorref At(int x, int y) const {
        const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
        return Rgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

std::optional<Png> ReadPng(const fs::path& file) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
    // On failure cairo returns an error surface rather than null, so the status tells whether the
    // file could be read, and the surface is destroyed on this path too.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return std::nullopt;
    }
    Png png{cairo_image_surface_get_width(image), cairo_image_surface_get_height(image), {}};
    // Rows are found by the stride in bytes, as cairo may pad a row beyond 4 * width.
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < png.height; ++y) {
        const unsigned char* row = cairo_image_surface_get_data(image) + y * stride;
        for (int x = 0; x < png.width; ++x) {
            uint32_t p = 0;
            // Each pixel is a 32-bit word in native byte order with blue lowest. The mask drops
            // the top byte, which is alpha or unused, leaving 0x00RRGGBB.
            std::memcpy(&p, row + 4 * x, 4);
            png.pixels.push_back(p & 0xFFFFFF);
        }
    }
    cairo_surface_destroy(image);
    return png;
}

// Counts the wake-ups a display backend would get.
class CountingScreen final : public Screen {
public:
    // An overlay may outlive its screen, so the overlays are detached here, while m_changes and
    // the override still exist. Once the base destructor runs, both are gone.
    ~CountingScreen() override { DetachOverlays(); }
    int Changes() const { return m_changes.load(); }

private:
    void OnFrontChanged() override { ++m_changes; }
    // Atomic because overlays are repainted and closed on different threads, and either can report
    // a change.
    std::atomic<int> m_changes{0};
};

// --- Presenting ----------------------------------------------------------------------------

TEST(ScreenPresentTest, BackBufferReachesFrontAndPngOnlyWhenPresented) {
    const testkit::TempFolder folder("screen");
    const fs::path png = folder / "shot.png";
    HeadlessScreen screen;
    // Rectangles exclude their right and bottom edges, so each of these two covers a single pixel.
    FillBack(screen, {10, 10, 11, 11}, kRed);
    FillBack(screen, {700, 400, 701, 401}, kGreen);

    ASSERT_TRUE(screen.WritePng(png).ok());
    std::optional<Png> before = ReadPng(png);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->At(10, 10), kBlack);

    // Just the red pixel is presented. The green one stays in the back buffer and must appear
    // neither in the PNG nor in ShownPixel.
    const Rect changed[] = {{10, 10, 11, 11}};
    screen.Present(changed);
    ASSERT_TRUE(screen.WritePng(png).ok());
    std::optional<Png> after = ReadPng(png);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->width, kScreenWidth);
    EXPECT_EQ(after->height, kScreenHeight);
    EXPECT_EQ(after->At(10, 10), kRed);
    EXPECT_EQ(after->At(11, 10), kBlack);
    EXPECT_EQ(after->At(700, 400), kBlack);  // painted, not presented
    EXPECT_EQ(screen.ShownPixel({10, 10}), kRed);
    EXPECT_EQ(screen.ShownPixel({700, 400}), kBlack);
}

TEST(ScreenPresentTest, RectanglesAreClippedToTheScreen) {
    CountingScreen screen;
    FillBack(screen, kScreenRect, kBlue);

    // One lies right of the screen, one ends just before (0, 0), and one has no width. With
    // nothing left after clipping, Present must not report a change either.
    const Rect outside[] = {{800, 0, 900, 10}, {-50, -50, 0, 0}, {5, 5, 5, 100}};
    screen.Present(outside);
    EXPECT_EQ(screen.Changes(), 0);
    EXPECT_EQ(screen.ShownPixel({0, 0}), kBlack);

    // Clipped to the 800 x 480 screen this leaves x 790 to 799 and y 470 to 479, so (799, 479)
    // turns blue and (789, 479) stays black.
    const Rect corner[] = {{790, 470, 900, 600}};
    screen.Present(corner);
    EXPECT_EQ(screen.Changes(), 1);
    EXPECT_EQ(screen.ShownPixel({799, 479}), kBlue);
    EXPECT_EQ(screen.ShownPixel({789, 479}), kBlack);
    EXPECT_EQ(screen.ShownPixel({800, 0}), std::nullopt);
    EXPECT_EQ(screen.ShownPixel({-1, 0}), std::nullopt);
}

TEST(ScreenPresentTest, WritePngReplacesAFileAndReportsAFolderThatIsNotThere) {
    const testkit::TempFolder folder("screen");
    HeadlessScreen screen;
    ASSERT_TRUE(plat::WriteFileAtomic(folder / "shot.png", "old").ok());
    ASSERT_TRUE(screen.WritePng(folder / "shot.png").ok());
    EXPECT_TRUE(ReadPng(folder / "shot.png"));

    // WritePng does not create the parent folder; the system's error code comes back in the
    // Status.
    plat::Status status = screen.WritePng(folder / "missing" / "shot.png");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code, ENOENT);
}

// --- Input ---------------------------------------------------------------------------------

TEST(ScreenInputTest, EventsReachTheInstalledSinkOnly) {
    HeadlessScreen screen;
    InputEvent press;
    press.kind = InputEvent::Kind::PenDown;
    press.pos = {12, 34};
    screen.Inject(press);  // no sink yet: dropped

    std::vector<InputEvent> got;
    screen.SetInputSink([&](const InputEvent& e) { got.push_back(e); });
    screen.Inject(press);
    // An empty function removes the sink, so of the three injected presses just the middle one
    // arrives.
    screen.SetInputSink({});
    screen.Inject(press);

    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, InputEvent::Kind::PenDown);
    EXPECT_EQ(got[0].pos, (Point{12, 34}));
}

// --- Overlays ------------------------------------------------------------------------------

class ScreenOverlayTest : public ::testing::Test {
protected:
    // An overlay that fills itself with `color` and counts its paints.
    std::shared_ptr<Overlay> Open(const Rect& rect, Colorref color) {
        // The callback draws from (0, 0) because its Dc has the overlay's own origin. It captures
        // the fixture, which therefore has to outlive the painting.
        return m_screen.OpenOverlay(rect, [this, rect, color](Dc& dc) {
            ++m_paints;
            dc.FillRect({0, 0, rect.Width(), rect.Height()}, color);
        });
    }

    CountingScreen m_screen;
    std::atomic<int> m_paints{0};
};

TEST_F(ScreenOverlayTest, ShowsItsLastPaintAboveTheFrontBuffer) {
    FillBack(m_screen, kScreenRect, kBlue);
    m_screen.Present(std::vector<Rect>{kScreenRect});
    std::shared_ptr<Overlay> overlay = Open({200, 165, 600, 315}, kRed);

    // Open but not painted: nothing shows, yet presses there are already dropped.
    EXPECT_EQ(m_screen.ShownPixel({200, 165}), kBlue);
    EXPECT_TRUE(m_screen.IsInOverlay({200, 165}));

    // Counted from here, since the Present above has already added to the total.
    const int changes = m_screen.Changes();
    overlay->Repaint();
    EXPECT_EQ(m_screen.Changes(), changes + 1);
    EXPECT_EQ(m_screen.ShownPixel({200, 165}), kRed);
    EXPECT_EQ(m_screen.ShownPixel({599, 314}), kRed);
    EXPECT_EQ(m_screen.ShownPixel({600, 314}), kBlue);
    EXPECT_EQ(m_screen.ShownPixel({199, 165}), kBlue);
    EXPECT_FALSE(m_screen.IsInOverlay({600, 165}));
    EXPECT_FALSE(m_screen.IsInOverlay({200, 164}));

    // Presenting under it keeps the overlay on top.
    FillBack(m_screen, kScreenRect, kGreen);
    m_screen.Present(std::vector<Rect>{kScreenRect});
    EXPECT_EQ(m_screen.ShownPixel({300, 200}), kRed);
    EXPECT_EQ(m_screen.ShownPixel({100, 100}), kGreen);

    const testkit::TempFolder folder("screen");
    const fs::path png = folder / "shot.png";
    ASSERT_TRUE(m_screen.WritePng(png).ok());
    std::optional<Png> shot = ReadPng(png);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->At(300, 200), kRed);
    EXPECT_EQ(shot->At(100, 100), kGreen);
}

TEST_F(ScreenOverlayTest, PaintsInItsOwnCoordinatesOntoWhatItDrewBefore) {
    int paint = 0;
    // The overlay's origin is (100, 50), so its local pixel (9, 9) is (109, 59) on the screen. The
    // second paint sets that pixel alone; red at (100, 50) afterwards shows that the first paint
    // was kept.
    std::shared_ptr<Overlay> overlay = m_screen.OpenOverlay({100, 50, 110, 60}, [&](Dc& dc) {
        if (paint++ == 0) {
            dc.FillRect({0, 0, 10, 10}, kRed);
        } else {
            dc.SetPixel(9, 9, kGreen);
        }
    });
    overlay->Repaint();
    overlay->Repaint();
    EXPECT_EQ(m_screen.ShownPixel({100, 50}), kRed);
    EXPECT_EQ(m_screen.ShownPixel({109, 59}), kGreen);
}

TEST_F(ScreenOverlayTest, LaterOverlaysLieAboveEarlierOnes) {
    std::shared_ptr<Overlay> lower = Open({0, 0, 100, 100}, kRed);
    std::shared_ptr<Overlay> upper = Open({50, 50, 150, 150}, kGreen);
    upper->Repaint();
    // The lower overlay is painted last on purpose: the order of opening decides which one covers
    // (75, 75), not the order of painting.
    lower->Repaint();
    EXPECT_EQ(m_screen.ShownPixel({75, 75}), kGreen);
    EXPECT_EQ(m_screen.ShownPixel({25, 25}), kRed);
}

// Every way an overlay leaves the screen, before or after its first paint.
enum class Ending { CloseBeforePaint, CloseAfterPaint, LastReferenceGoes };

class ScreenOverlayEndTest : public ScreenOverlayTest,
                             public ::testing::WithParamInterface<Ending> {};

TEST_P(ScreenOverlayEndTest, LeavesNothingBehind) {
    std::shared_ptr<Overlay> overlay = Open({10, 10, 50, 50}, kRed);
    // Expires only if the screen keeps no owning reference of its own, which lets dropping the
    // last handle end the overlay.
    std::weak_ptr<Overlay> watch = overlay;
    if (GetParam() != Ending::CloseBeforePaint) {
        overlay->Repaint();
        ASSERT_EQ(m_screen.ShownPixel({20, 20}), kRed);
    }
    const int changes = m_screen.Changes();
    if (GetParam() == Ending::LastReferenceGoes) {
        overlay.reset();
        EXPECT_TRUE(watch.expired());
    } else {
        overlay->Close();
        EXPECT_TRUE(overlay->IsClosed());
        overlay->Close();  // again: nothing more happens
        const int paints = m_paints;
        overlay->Repaint();
        EXPECT_EQ(m_paints, paints);
    }
    // Each ending gives exactly one change, even when nothing had been painted. The second Close
    // and the Repaint after it add none.
    EXPECT_EQ(m_screen.Changes(), changes + 1);
    EXPECT_EQ(m_screen.ShownPixel({20, 20}), kBlack);
    EXPECT_FALSE(m_screen.IsInOverlay({20, 20}));
}

INSTANTIATE_TEST_SUITE_P(Endings, ScreenOverlayEndTest,
                         ::testing::Values(Ending::CloseBeforePaint, Ending::CloseAfterPaint,
                                           Ending::LastReferenceGoes));

TEST_F(ScreenOverlayTest, CloseFromAnotherThreadWhilePainting) {
    std::shared_ptr<Overlay> overlay = Open({200, 165, 600, 315}, kRed);
    std::atomic<bool> closed{false};
    // A plain int is enough: the owner thread alone writes it, and it is read after the join.
    int paintsAfterClose = 0;
    std::thread owner([&] {
        // The progress window's thread: repaints until it sees the close. Only it paints, so
        // it can tell whether a Repaint ran the callback.
        while (!overlay->IsClosed()) {
            // Read before the paint count and the Repaint. The flag is set after Close has
            // returned, so if it is true here, a paint counted below began after the close.
            const bool wasClosed = closed;
            const int before = m_paints;
            overlay->Repaint();
            if (wasClosed && m_paints != before) {
                ++paintsAfterClose;
            }
        }
    });
    std::thread screenshots([&] {
        const testkit::TempFolder folder("screen");
        const fs::path png = folder / "shot.png";
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(m_screen.WritePng(png).ok());
            // The order matters: if the overlay were asked first whether it is closed, a Close
            // between the two calls could make both answers false.
            EXPECT_TRUE(m_screen.IsInOverlay({300, 200}) || overlay->IsClosed());
        }
    });
    // Lets painting get going first, so that Close can land in the middle of a paint.
    while (m_paints < 3) {
        std::this_thread::yield();
    }
    overlay->Close();  // must not wait for the paint under way
    closed = true;
    owner.join();
    screenshots.join();

    EXPECT_EQ(paintsAfterClose, 0);
    EXPECT_EQ(m_screen.ShownPixel({300, 200}), kBlack);
}

TEST(ScreenOverlayLifetimeTest, OverlayOutlivingItsScreenIsHarmless) {
    std::shared_ptr<Overlay> overlay;
    {
        HeadlessScreen screen;
        overlay = screen.OpenOverlay({0, 0, 10, 10}, [](Dc& dc) {
            dc.FillRect({0, 0, 10, 10}, kRed);
        });
        overlay->Repaint();
    }
    // The screen is destroyed by now, so Repaint and Close must work without it, and the overlay
    // still has to report itself closed.
    overlay->Repaint();
    overlay->Close();
    EXPECT_TRUE(overlay->IsClosed());
}

}  // namespace
}  // namespace ui
