/*
 * Checks CMyButton by its pixels: where the bitmap and text land, which fill and frame colours
 * show, and which messages a press sends. The fixture builds a dialog at the screen's origin with
 * one owner-drawn button, so button coordinates are screen coordinates as well. A test changes the
 * button through Configure on the UI thread and then compares single pixels with colours and
 * positions worked out from the Setup arguments. The parent dialog's handlers write to a log,
 * which shows the order of the notifications.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "FoundationUiFixture.h"
#include "foundation/ui/MyButton.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "platform/ui/gfx/Dc.h"
#include "platform/ui/screen/Screen.h"
#include "tests/platform/ui/PngBytes.h"

namespace foundation_ui_test {
namespace {

constexpr int kMyButtonDialogId = 730;
constexpr int kButton = 731;
constexpr uint16_t kMyButtonStripId = 65001;
constexpr ui::Colorref kNormalFrame = ui::Rgb(200, 0, 0);
constexpr ui::Colorref kDisabledFrame = ui::Rgb(0, 0, 200);
constexpr ui::Colorref kFramePen = ui::Rgb(100, 100, 100);
constexpr int kNotSet = CMyButton::kMarginNotSet;

// The 10 by 10 rectangle is just a start: the tests give the button its place and size with Setup
// before they look at it.
constexpr ui::ControlTemplate kMyButtonControls[] = {
    {kButton, "Button", ui::style::kVisible | ui::ButtonStyle::kOwnerDraw, 0, L"", {0, 0, 10, 10}},
};

class MyButtonTest : public FoundationUiTest {
protected:
    MyButtonTest() {
        // Two 20 x 20 frames, normal red and disabled blue, each with its colour key in the
        // bottom-left corner.
        ui::Bitmap strip({40, 20});
        {
            // The inner block ends the drawing context before PngBytes reads the finished strip.
            ui::Dc dc = strip.Dc();
            dc.FillRect({0, 0, 20, 20}, kNormalFrame);
            dc.FillRect({20, 0, 40, 20}, kDisabledFrame);
            dc.SetPixel(0, 19, ui::Rgb(255, 0, 255));
            dc.SetPixel(20, 19, ui::Rgb(255, 0, 255));
        }
        // Stored under the id that tests pass to Setup, so the button finds the strip as it would
        // any other bitmap resource.
        ui::BitmapStore::Shared().Register(kMyButtonStripId, ui::test::PngBytes(strip));
        // ASSERT_TRUE returns from the function it stands in and cannot be used directly in a
        // constructor, so it sits in a lambda. A failure leaves just that lambda; the constructor
        // carries on.
        ui.Run([this] {
            ASSERT_TRUE(ui.System()
                            .Resources()
                            .Add({kMyButtonDialogId, ui::style::kPopup | ui::style::kVisible, 0,
                                  ui::Rect{0, 0, 800, 480}, L"Buttons", kMyButtonControls})
                            .ok());
        });
        dialog = &ui.Make<ui::Dialog>(ui.System(), kMyButtonDialogId);
        button = &ui.Make<CMyButton>();
        // Binding the button and adding the handlers comes before Create, so the dialog's control
        // is this CMyButton from the start and no early message is missed.
        ui.Run([this] {
            dialog->Bind(kButton, *button);
            dialog->OnMessage(WM_BUTTON_PRESSED, [this](const ui::Message& m) {
                // This message carries the control id as the whole of `w`, whereas kCommand packs
                // it and needs CommandControlId to take it out.
                log.push_back("pressed " + std::to_string(m.w));
                return intptr_t{0};
            });
            dialog->OnMessage(ui::msg::kCommand, [this](const ui::Message& m) {
                log.push_back("clicked " + std::to_string(ui::CommandControlId(m.w)));
                return intptr_t{0};
            });
            ASSERT_TRUE(dialog->Create(nullptr).ok());
        });
    }

    void Configure(const std::function<void(CMyButton&)>& setup) {
        driver.Do([&] { setup(*button); });
    }
    // The first column from the left in row y of [x0, x1) that shows the colour; -1 for none.
    int FirstColumn(int y, int x0, int x1, ui::Colorref colour) {
        for (int x = x0; x < x1; ++x) {
            if (Pixel(x, y) == colour) {
                return x;
            }
        }
        return -1;
    }
    // The width of a title in the font that the tests use with font argument 0. Nothing is drawn,
    // so a scratch bitmap of one pixel is enough to measure on.
    int TextWidth(const std::wstring& text) {
        return driver.Read<int>([&] {
            ui::Bitmap scratch({1, 1});
            ui::Dc dc = scratch.Dc();
            dc.SelectFont(g_aFontSet[1]);
            return dc.CalcTextRect(text, {0, 0, 800, 480}, ui::TextFormat::Center).Width();
        });
    }

    ui::Dialog* dialog = nullptr;
    CMyButton* button = nullptr;
    // Handlers append on the UI thread, so tests read and clear it through the driver.
    std::vector<std::string> log;  // UI thread
};

// A narrow, tall button in the upward font shows its whole title along its height, centred:
// the text runs from the bottom of its box to the top, inside the button.
TEST_F(MyButtonTest, UpwardTextLiesAlongTheHeight) {
    constexpr int kUpwardFont = 3;
    const std::wstring title = L"Dynamic Resistance  [\u03A9]";
    Configure([&title](CMyButton& b) {
        b.SetText(title);
        // The arguments are x, y, width, height, fill style, scheme, selected, font, a value that
        // is 0 throughout these tests, layout, bitmap id, frame count, the two margins and the
        // frame shape. Shape 5 leaves the frame out.
        b.Setup(100, 100, 30, 195, 1, 0, 0, kUpwardFont, 0, 0, 0, 0, kNotSet, kNotSet, 5);
    });
    // Measured in the upward font itself. The width reported is the length of the line, which on
    // the button runs along the height.
    const int length = driver.Read<int>([&title] {
        ui::Bitmap scratch({1, 1});
        ui::Dc dc = scratch.Dc();
        dc.SelectFont(g_aFont16Vertical[1]);
        return dc.CalcTextRect(title, {0, 0, 800, 480}, ui::TextFormat::Center).Width();
    });
    ASSERT_LT(length, 195) << "the title fits the height";
    // The rows and columns of the button that show ink.
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;
    for (int y = 100; y < 295; ++y) {
        for (int x = 100; x < 130; ++x) {
            const ui::Colorref c = Pixel(x, y);
            // Dark on all three channels means ink. The button's gradient goes from white to (164,
            // 169, 176), far above 80, so the background is not counted.
            if (ui::RedOf(c) < 80 && ui::GreenOf(c) < 80 && ui::BlueOf(c) < 80) {
                // Rows are scanned downwards, so the first hit fixes the top and the latest one is
                // the bottom. Columns start again in each row and need min and max.
                top = top < 0 ? y : top;
                bottom = y;
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(top, 0) << "the title shows";
    // Ink may fall a little short of the measured length, so nine tenths are enough: a length of
    // 170 asks for 153 rows.
    EXPECT_GE(bottom - top + 1, length * 9 / 10) << "the whole title, along the height";
    EXPECT_LE(right - left + 1, 20) << "one line across the width";
    EXPECT_NEAR((top + bottom) / 2, 100 + 195 / 2, 6) << "centred along the height";
}

TEST_F(MyButtonTest, WithoutMarginsBitmapAndTextShareTheFreeWidthInThreeEqualGaps) {
    Configure([](CMyButton& b) {
        b.SetText(L"Go");
        b.Setup(100, 100, 200, 50, 1, 0, 0, 0, 0, 0, kMyButtonStripId, 2, kNotSet, kNotSet, 0);
    });
    const int textWidth = TextWidth(L"Go");
    // The three gaps lie before the bitmap, between bitmap and text, and after the text. With a
    // text 30 wide, (200 - 20 - 30) / 3 = 50 puts the bitmap at x = 150.
    const int gap = (200 - 20 - textWidth) / 3;
    EXPECT_EQ(FirstColumn(125, 100, 300, kNormalFrame), 100 + gap);
    // A 20-high bitmap in a 50-high button starts (50 - 20) / 2 = 15 rows down, at row 115, so row
    // 114 must not show it.
    EXPECT_EQ(Pixel(100 + gap, 115), kNormalFrame) << "the bitmap is centred vertically";
    EXPECT_NE(Pixel(100 + gap, 114), kNormalFrame);
}

TEST_F(MyButtonTest, MarginsPlaceTheBitmap) {
    struct Case {
        const char* name;
        int margin1;
        int margin2;
        int layout;
        // A function, because the expected place depends on a text width known only at run time.
        std::function<int(int textWidth)> bitmapLeft;  // relative to the button
    };
    // A margin that is set is used as it is, and the width left over is halved where one is
    // missing. With a text 30 wide, the second margin alone gives (200 - 10 - 20 - 30) / 2 = 70,
    // and text first with the first margin alone gives 10 + 30 + 140 / 2 = 110. With text first
    // and both set, the second margin is the gap between text and bitmap.
    const Case cases[] = {
        {"first margin", 10, 10, 0, [](int) { return 10; }},
        {"second margin only", kNotSet, 10, 0, [](int t) { return (200 - 10 - 20 - t) / 2; }},
        {"text first, both margins", 10, 10, 1, [](int t) { return 10 + t + 10; }},
        {"text first, first margin only", 10, kNotSet, 1,
         [](int t) { return 10 + t + (200 - 10 - t - 20) / 2; }},
    };
    const int textWidth = TextWidth(L"Go");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure([&](CMyButton& b) {
            b.SetText(L"Go");
            b.Setup(100, 100, 200, 50, 1, 0, 0, 0, 0, c.layout, kMyButtonStripId, 2, c.margin1,
                    c.margin2, 0);
        });
        EXPECT_EQ(FirstColumn(125, 100, 300, kNormalFrame), 100 + c.bitmapLeft(textWidth));
    }
}

TEST_F(MyButtonTest, ADisabledButtonShowsTheSecondFrameAndGreyText) {
    Configure([](CMyButton& b) {
        b.SetText(L"OK");
        b.Setup(100, 100, 200, 50, 0, 0, 0, 0, 0, 0, kMyButtonStripId, 2, 10, 10, 0);
        b.SetEnabled(false);
    });
    // With a first margin of 10 the bitmap covers x 110 to 129 and y 115 to 134. Blue here means
    // that the strip's second frame was picked.
    EXPECT_EQ(Pixel(115, 120), kDisabledFrame);
    bool grey = false;
    bool black = false;
    for (int y = 100; y < 150; ++y) {
        // The text starts at 100 + 10 + 20 + 10 = 140, after the margin, the bitmap and the second
        // margin, so the scan leaves the bitmap out.
        for (int x = 140; x < 300; ++x) {
            grey = grey || Pixel(x, y) == ui::Rgb(132, 130, 132);
            black = black || Pixel(x, y) == ui::Rgb(0, 0, 0);
        }
    }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(black);
}

TEST_F(MyButtonTest, SolidFillsFollowSchemeSelectionAndFramesTheirShape) {
    struct Case {
        const char* name;
        uint16_t scheme;
        uint32_t selected;
        uint32_t shape;
        ui::Colorref fill;
        bool left, top, right, bottom;
    };
    // Shape 0 draws all four sides, 1 to 4 leave out the left, right, top and bottom side, and 5
    // draws none. Selected, schemes 1 and 2 share one green, while scheme 0 has a light colour of
    // its own.
    const Case cases[] = {
        {"scheme 0, all sides", 0, 0, 0, ui::Rgb(137, 137, 158), true, true, true, true},
        {"scheme 1 selected, open left", 1, 1, 1, ui::Rgb(153, 204, 0), false, true, true, true},
        {"scheme 2, open right", 2, 0, 2, ui::Rgb(220, 230, 230), true, true, false, true},
        {"scheme 0 selected, open top", 0, 1, 3, ui::Rgb(230, 230, 240), true, false, true, true},
        {"scheme 1, open bottom", 1, 0, 4, ui::Rgb(189, 192, 197), true, true, true, false},
        {"no frame", 2, 1, 5, ui::Rgb(153, 204, 0), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure([&](CMyButton& b) {
            // An empty title keeps the middle pixel free to show the fill.
            b.SetText(L"");
            b.Setup(100, 100, 200, 50, 0, c.scheme, c.selected, 0, 0, 0, 0, 0, kNotSet, kNotSet,
                    c.shape);
        });
        EXPECT_EQ(Pixel(200, 125), c.fill);
        // The button covers x 100 to 299 and y 100 to 149, so these four pixels lie on the middle
        // of its sides. Comparing the match with a flag also catches a line drawn on a side that
        // should be open.
        EXPECT_EQ(Pixel(100, 125) == kFramePen, c.left);
        EXPECT_EQ(Pixel(200, 100) == kFramePen, c.top);
        EXPECT_EQ(Pixel(299, 125) == kFramePen, c.right);
        EXPECT_EQ(Pixel(200, 149) == kFramePen, c.bottom);
        // The line next to an open side reaches the corner.
        EXPECT_EQ(Pixel(100, 149) == kFramePen, c.left || c.bottom);
        EXPECT_EQ(Pixel(299, 100) == kFramePen, c.top || c.right);
    }
}

TEST_F(MyButtonTest, APressedButtonTurnsItsGradientOverAndDarkensItsSolidFace) {
    const ui::Colorref white = ui::Rgb(255, 255, 255);
    struct Case {
        const char* name;
        uint16_t fillStyle;
        uint16_t scheme;
        uint32_t selected;
        ui::PushState push;
        ui::Colorref top;  // the first and the last row inside the frame
        ui::Colorref bottom;
    };
    // A pressed solid face is the unselected colour made darker: by 60 per channel in schemes 0
    // and 1, as in 137 to 77, and by 30 in scheme 2. Scheme 1 is selected here and still gives
    // (129, 132, 137), which is 60 below its unselected (189, 192, 197), so pressing overrides the
    // selection. A pressed gradient keeps its two colours and swaps their ends.
    const Case cases[] = {
        {"solid scheme 0 pressed", 0, 0, 0, ui::PushState::Pushed, ui::Rgb(77, 77, 98),
         ui::Rgb(77, 77, 98)},
        {"solid scheme 1 selected and pressed", 0, 1, 1, ui::PushState::Pushed,
         ui::Rgb(129, 132, 137), ui::Rgb(129, 132, 137)},
        {"solid scheme 2 pressed", 0, 2, 0, ui::PushState::Pushed, ui::Rgb(190, 200, 200),
         ui::Rgb(190, 200, 200)},
        {"gradient scheme 0", 1, 0, 0, ui::PushState::Released, white, ui::Rgb(164, 169, 176)},
        {"gradient scheme 0 pressed", 1, 0, 0, ui::PushState::Pushed, ui::Rgb(164, 169, 176),
         white},
        {"gradient scheme 1 selected", 1, 1, 1, ui::PushState::Released, white, ui::Rgb(0, 128, 0)},
        {"gradient scheme 2 selected and pressed", 1, 2, 1, ui::PushState::Pushed,
         ui::Rgb(180, 120, 120), ui::Rgb(231, 195, 198)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a frame the gradient's end rows show their colours exactly.
        Configure([&](CMyButton& b) {
            b.SetText(L"");
            b.Setup(100, 100, 200, 50, c.fillStyle, c.scheme, c.selected, 0, 0, 0, 0, 0, kNotSet,
                    kNotSet, 5);
            b.SetState(c.push);
        });
        EXPECT_EQ(Pixel(200, 100), c.top);
        EXPECT_EQ(Pixel(200, 149), c.bottom);
    }
}

TEST_F(MyButtonTest, SetupSizeAndSetLookKeepThePlaceAndOwnersChangeTheStateAlone) {
    Configure([](CMyButton& b) {
        b.SetText(L"");
        b.Setup(100, 100, 200, 50, 0, 0, 0, 0, 0, 0, 0, 0, kNotSet, kNotSet, 0);
        // Takes no position: the corner stays at (100, 100), and 120 by 40 moves the far corner to
        // (220, 140).
        b.SetupSize(120, 40, 0, 1, 1, 0, 0, 0, 0, 0, kNotSet, kNotSet, 5);
    });
    const ui::WindowId id = driver.Ctl(driver.Top(kMyButtonDialogId), kButton);
    EXPECT_EQ(driver.ScreenRect(id), (ui::Rect{100, 100, 220, 140}));
    EXPECT_EQ(Pixel(100, 100), ui::Rgb(153, 204, 0)) << "scheme 1 selected, without a frame";
    // x = 250 was inside the old 200-wide button. Shrinking must have the parent paint that strip
    // again.
    EXPECT_EQ(Pixel(250, 120), ui::Rgb(230, 230, 240)) << "the old size is background again";

    // Takes neither place nor size, so the rectangle from SetupSize has to survive.
    Configure([](CMyButton& b) { b.SetLook(0, 2, 0, 0, 0, 0, kMyButtonStripId, 2, 10, 10, 0); });
    EXPECT_EQ(driver.ScreenRect(id), (ui::Rect{100, 100, 220, 140}));
    EXPECT_EQ(Pixel(101, 101), ui::Rgb(220, 230, 230));
    // With no text the margins of 10 do not count. The bitmap sits at 100 + (120 - 20) / 2 = 150,
    // and x = 155 would miss it if it stood at the margin.
    EXPECT_EQ(Pixel(155, 115), kNormalFrame) << "the bitmap alone is centred";
    EXPECT_EQ(Pixel(100, 120), kFramePen);

    // Three single setters on top of the last look. What they do not touch must stay: the size,
    // and the frame on the right edge, whose last column is 219.
    Configure([](CMyButton& b) {
        b.SetSelected(1);
        b.SetBitmapId(0);
        b.SetFrameShape(1);
    });
    EXPECT_EQ(Pixel(155, 115), ui::Rgb(153, 204, 0)) << "selected, no bitmap";
    EXPECT_EQ(Pixel(100, 120), ui::Rgb(153, 204, 0)) << "open on the left";
    EXPECT_EQ(Pixel(219, 120), kFramePen);
    EXPECT_EQ(driver.Describe(id).at("selected"), L"1");
    EXPECT_EQ(driver.Describe(id).at("bitmap"), L"0");
}

TEST_F(MyButtonTest, APressTellsTheParentFirstAndALongPressClicksOnce) {
    Configure([](CMyButton& b) {
        b.SetText(L"Go");
        b.Setup(100, 100, 200, 50, 1, 0, 0, 0, 0, 0, 0, 0, kNotSet, kNotSet, 0);
    });
    const ui::WindowId id = driver.Ctl(driver.Top(kMyButtonDialogId), kButton);
    // One click gives two notifications, and the order matters: the parent hears of the press
    // before the command.
    driver.Click(id);
    EXPECT_EQ(driver.Read<std::vector<std::string>>([&] { return log; }),
              (std::vector<std::string>{"pressed 731", "clicked 731"}));
    driver.Do([&] { log.clear(); });
    // Holding for a second must not repeat the command. Only the clicks are counted, so the number
    // of press messages is left open.
    driver.Hold(id, 1000);
    const std::vector<std::string> held =
        driver.Read<std::vector<std::string>>([&] { return log; });
    EXPECT_EQ(std::count(held.begin(), held.end(), "clicked 731"), 1);
    EXPECT_EQ(driver.Describe(id).at("bitmap"), L"0");
    EXPECT_EQ(driver.Describe(id).at("selected"), L"0");
}

}  // namespace
}  // namespace foundation_ui_test
