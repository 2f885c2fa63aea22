/*
 * Runs the dialog helpers against real windows and checks their rectangles, styles, texts, drawn
 * pixels and message handling. The fixture registers two dialog templates that differ in border
 * and control ids, then creates both dialogs, so a test can tell what the border changes. Work on
 * windows goes through ui.Run or driver.Do, and values needed afterwards are carried out in
 * captured variables. Expected rectangles follow from the template positions by plain arithmetic,
 * so moving a control there means working them out again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "FoundationUiFixture.h"
#include "foundation/LangText.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/Dc.h"

namespace foundation_ui_test {
namespace {

// Control ids follow from the dialog id: 701 to 703 here, 711 to 713 in the bordered one. The
// geometry test relies on that order when it adds 1 or 2 to the first id.
constexpr int kPlainDialog = 700;
constexpr int kBorderDialog = 710;
constexpr uint32_t kShown = ui::style::kVisible;

// Controls at the same client positions in both dialogs: a and b side by side, c below a.
constexpr ui::ControlTemplate kPlainControls[] = {
    {701, "Static", kShown, 0, L"One", {20, 30, 120, 60}},
    {702, "Button", kShown, 0, L"Two", {140, 25, 240, 70}},
    {703, "Static", kShown, 0, L"Three", {20, 100, 150, 130}},
};
// The rectangles must stay equal to those of kPlainControls, because the geometry test puts any
// difference between the dialogs down to the border.
constexpr ui::ControlTemplate kBorderControls[] = {
    {711, "Static", kShown, 0, L"One", {20, 30, 120, 60}},
    {712, "Button", kShown, 0, L"Two", {140, 25, 240, 70}},
    {713, "Static", kShown, 0, L"Three", {20, 100, 150, 130}},
};

class DialogHelpersTest : public FoundationUiTest {
protected:
    // The checks sit in lambdas because a fatal GoogleTest assertion returns from its function,
    // which does not compile in a constructor. The templates are registered first, since a dialog
    // names its template only by id.
    DialogHelpersTest() {
        ui.Run([this] {
            ui::ResourceRegistry& resources = ui.System().Resources();
            ASSERT_TRUE(resources
                            .Add({kPlainDialog, ui::style::kPopup | kShown, 0,
                                  ui::Rect{100, 50, 500, 350}, L"Plain", kPlainControls})
                            .ok());
            ASSERT_TRUE(
                resources
                    .Add({kBorderDialog, ui::style::kPopup | ui::style::kThinBorder | kShown, 0,
                          ui::Rect{100, 50, 500, 350}, L"Bordered", kBorderControls})
                    .ok());
        });
        plain = &ui.Make<ui::Dialog>(ui.System(), kPlainDialog);
        bordered = &ui.Make<ui::Dialog>(ui.System(), kBorderDialog);
        ui.Run([this] {
            ASSERT_TRUE(plain->Create(nullptr).ok());
            ASSERT_TRUE(bordered->Create(nullptr).ok());
        });
    }

    // The result of the search is dereferenced unchecked, so id must belong to a control of this
    // dialog.
    ui::Window& Control(ui::Dialog& dialog, int id) { return *dialog.FindDescendant(id); }

    ui::Dialog* plain = nullptr;
    ui::Dialog* bordered = nullptr;
};

TEST_F(DialogHelpersTest, HitRectanglesAreRelativeToTheParentsWindowRectangle) {
    // A helper call with its expected result. The id passed as first is 701 or 711, so the same
    // call serves both dialogs.
    struct Case {
        const char* name;
        std::function<void(ui::Rect&, ui::Dialog&, int first)> get;
        ui::Rect expected;  // in the dialog without border
    };
    const Case cases[] = {
        {"side by side",
         [&](ui::Rect& r, ui::Dialog& d, int f) {
             // The box around both controls is {20, 25, 240, 70}. It grows by 20 left and right
             // and by 10 above and below, giving {0, 15, 260, 80}.
             GetControlsHitRect(r, Control(d, f), Control(d, f + 1));
         },
         {0, 15, 260, 80}},
        {"one above the other",
         [&](ui::Rect& r, ui::Dialog& d, int f) {
             // The same margins around a and c: the box {20, 30, 150, 130} becomes {0, 20, 170,
             // 140}.
             GetDialogControlHitRect(r, Control(d, f), Control(d, f + 2));
         },
         {0, 20, 170, 140}},
        {"inflated",
         [&](ui::Rect& r, ui::Dialog& d, int f) {
             // The four amounts go left, top, right, bottom, each outward: 20 - 1, 30 - 2, 120 +
             // 3, 60 + 4.
             GetInflatedControlRect(r, Control(d, f), 1, 2, 3, 4);
         },
         {19, 28, 123, 64}},
        {"tap",
         [&](ui::Rect& r, ui::Dialog& d, int f) { GetControlTapRect(r, Control(d, f)); },
         {20, 20, 120, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Rect inPlain;
        ui::Rect inBordered;
        ui.Run([&] {
            c.get(inPlain, *plain, 701);
            c.get(inBordered, *bordered, 711);
        });
        EXPECT_EQ(inPlain, c.expected);
        // The controls have equal client positions in both dialogs. Measured from the window's
        // corner they lie one pixel further right and down when there is a border.
        EXPECT_EQ(inBordered, c.expected.Offset(1, 1)) << "the border lies before the client area";
    }
}

TEST_F(DialogHelpersTest, PopupStylesDropCaptionAndFramesAndTheBorderFormAddsTheThinBorder) {
    ui::Window& window = ui.Make<ui::Window>();
    ui.Run([&] {
        ui::CreateParams params;
        params.rect = {10, 10, 200, 100};
        // Starts with the caption and frames that must go, plus a client edge that must survive,
        // so the test sees both what is cleared and what is left.
        params.style = ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame;
        params.exStyle =
            ui::exstyle::kDialogModalFrame | ui::exstyle::kWindowEdge | ui::exstyle::kClientEdge;
        ASSERT_TRUE(window.Create(ui.System(), params).ok());
        SetPopupStyle(window);
        EXPECT_EQ(window.Style(), ui::style::kPopup);
        EXPECT_EQ(window.ExStyle(), ui::exstyle::kClientEdge) << "other bits stay";
        SetPopupStyleBorder(window);
        EXPECT_EQ(window.Style(), ui::style::kPopup | ui::style::kThinBorder);
        // The window is 200 - 10 = 190 wide, and the thin border leaves 188 for the client area.
        EXPECT_EQ(window.ClientRect().Width(), 190 - 2) << "the border takes a pixel each side";
    });
}

TEST_F(DialogHelpersTest, ForEachChildWindowVisitsDescendantsDepthFirst) {
    ui::Window& nested = ui.Make<ui::Window>();
    ui.Run([&] {
        ui::CreateParams params;
        // The parent is the button 702, not the dialog, so the walk has to go a level deeper to
        // find 704.
        params.parent = &Control(*plain, 702);
        params.rect = {2, 2, 20, 20};
        params.controlId = 704;
        params.text = L"Nested";
        ASSERT_TRUE(nested.Create(ui.System(), params).ok());
        std::vector<int> visited;
        // The callback returns false each time and the walk still goes on to the last window. The
        // nested 704 comes straight after its parent 702 and before the sibling 703.
        EXPECT_TRUE(ForEachChildWindow(*plain, [&](ui::Window& w) {
            visited.push_back(w.ControlId());
            return false;
        }));
        EXPECT_EQ(visited, (std::vector<int>{701, 702, 704, 703}));
        // The walk reports false when it has nothing to do: no callback, or a window without
        // children.
        EXPECT_FALSE(ForEachChildWindow(*plain, {})) << "no callback";
        EXPECT_FALSE(ForEachChildWindow(nested, [](ui::Window&) { return true; })) << "no child";
    });
}

TEST_F(DialogHelpersTest, TranslateDialogTakesOnlyLanguageTextsAndGivesEveryControlTheAppFont) {
    // Gives 702 a built-in text that must not appear. Both cases below expect "Two", so a fallback
    // to the built-in strings would fail.
    static const StringTableEntry kBuiltIn[] = {{702, L"Built-in text"}};
    BuiltInStringsScope strings{kBuiltIn};
    ui::Window& nested = ui.Make<ui::Window>();
    ui.Run([&] {
        ui::CreateParams params;
        params.parent = &Control(*plain, 702);
        params.rect = {2, 2, 20, 20};
        params.controlId = 704;
        params.text = L"Nested";
        ASSERT_TRUE(nested.Create(ui.System(), params).ok());
    });
    struct Case {
        const char* name;
        std::wstring file;
        std::vector<std::wstring> texts;  // title, 701, 702, 703, 704
    };
    // The case without a file has to come first, because a loaded language stays in force. Ids
    // that the file lacks, here 702 and 703, keep their present text, and 700 is the dialog's
    // title.
    const Case cases[] = {
        {"no language file", L"", {L"Plain", L"One", L"Two", L"Three", L"Nested"}},
        {"language file",
         L"Name=Deutsch\r\n700=Schlicht\r\n701=Eins\r\n704=Verschachtelt\r\n",
         {L"Schlicht", L"Eins", L"Two", L"Three", L"Verschachtelt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.file.empty()) {
            LoadLanguage(c.file);
        }
        ui.Run([&] {
            for (ui::Window* w : {static_cast<ui::Window*>(plain), &Control(*plain, 701),
                                  &Control(*plain, 702), &Control(*plain, 703), &nested}) {
                // Clears the fonts so that each case shows the helper setting them, not a leftover
                // from the case before.
                w->SetFont(nullptr, ui::Redraw::No);
            }
            TranslateDialog(kPlainDialog, *plain);
            std::vector<std::wstring> texts{plain->Text()};
            for (const int id : {701, 702, 703, 704}) {
                texts.push_back(plain->FindDescendant(id)->Text());
                EXPECT_EQ(plain->FindDescendant(id)->GetFont(), g_aFont24[1]) << id;
            }
            EXPECT_EQ(texts, c.texts);
            // Without this check the font comparisons above could pass with null on both sides.
            EXPECT_NE(g_aFont24[1], nullptr);
        });
    }
}

TEST_F(DialogHelpersTest, DrawCaptionBarFillsTheStripAndWritesTheTitleInBlack) {
    ui.Run([&] {
        // Wider than the dialog's 400 pixel client area and higher than the bar, so the pixels
        // just outside can be checked.
        ui::Bitmap target({420, 60});
        ui::Dc dc = target.Dc();
        dc.FillRect({0, 0, 420, 60}, ui::Rgb(230, 230, 240));
        DrawCaptionBar(dc, *plain);
        const ui::Rect client = plain->ClientRect();
        EXPECT_EQ(target.Pixel(0, 0), kCaptionBarColor);
        // The last pixel inside the bar, at 399 across and 23 down. The next two checks look just
        // below and just right of the bar, where the background must be untouched.
        EXPECT_EQ(target.Pixel(client.Width() - 1, 23), kCaptionBarColor);
        EXPECT_EQ(target.Pixel(0, 24), ui::Rgb(230, 230, 240));
        EXPECT_EQ(target.Pixel(client.Width(), 0), ui::Rgb(230, 230, 240));
        // Counts black pixels instead of comparing exact ones, because the glyph shapes depend on
        // the font.
        int black = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 100; ++x) {
                black += target.Pixel(x, y) == ui::Rgb(0, 0, 0) ? 1 : 0;
            }
        }
        EXPECT_GT(black, 0) << "the title is drawn";
        for (int y = 0; y < 24; ++y) {
            EXPECT_EQ(target.Pixel(2, y), kCaptionBarColor) << "text starts at x = 5";
        }
        EXPECT_EQ(dc.TextColor(), ui::Rgb(0, 0, 0));
        EXPECT_EQ(dc.GetBkMode(), ui::BkMode::Opaque) << "the Dc is left as found";
    });
}

TEST_F(DialogHelpersTest, DrawBitmapFrameTransparentDrawsOneFrameAroundItsColourKey) {
    ui.Run([] {
        constexpr ui::Colorref kKey = ui::Rgb(255, 0, 255);
        constexpr ui::Colorref kBackground = ui::Rgb(10, 20, 30);
        const ui::Colorref frameColours[] = {ui::Rgb(200, 0, 0), ui::Rgb(0, 200, 0),
                                             ui::Rgb(0, 0, 200)};
        // Three frames of 34 x 4: each its own colour, its bottom-left pixel and one pixel
        // inside of the key colour.
        ui::Bitmap strip({102, 4});
        {
            // The inner block ends this Dc before the strip is drawn or read.
            ui::Dc s = strip.Dc();
            for (int f = 0; f < 3; ++f) {
                s.FillRect({f * 34, 0, f * 34 + 34, 4}, frameColours[f]);
                // The draw call gets no key colour as an argument, yet these two pixels must let
                // the background show through.
                s.SetPixel(f * 34, 3, kKey);
                s.SetPixel(f * 34 + 5, 1, kKey);
            }
        }
        struct Case {
            const char* name;
            uint16_t frames;
            uint16_t frame;
            int width;
        };
        // With three frames each is 102 / 3 = 34 wide, so frame 2 starts at x = 68. A count of 0
        // draws the full strip and ignores the frame number.
        const Case cases[] = {{"frame 2 of 3", 3, 2, 34}, {"no frame count: the strip", 0, 2, 102}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ui::Bitmap target({120, 10});
            ui::Dc dc = target.Dc();
            dc.FillRect({0, 0, 120, 10}, kBackground);
            DrawBitmapFrameTransparent(dc, strip, 3, 2, c.frames, c.frame);
            const int source = c.frames == 0 ? 0 : c.frame * 34;
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 120; ++x) {
                    // Maps a target pixel back to the strip, with the picture drawn at (3, 2). For
                    // frame 2, target (3, 2) comes from strip pixel 68 + 3 - 3 = 68 in row 0.
                    const int sx = source + x - 3;
                    const int sy = y - 2;
                    ui::Colorref expected = kBackground;
                    // The range check comes before the strip is read, because sx and sy lie
                    // outside the picture for much of the target.
                    if (x >= 3 && x < 3 + c.width && sy >= 0 && sy < 4) {
                        const ui::Colorref pixel = strip.Pixel(sx, sy);
                        expected = pixel == kKey ? kBackground : pixel;
                    }
                    // A fatal check, so a wrong picture stops at its first bad pixel instead of
                    // reporting up to 1200 of them.
                    ASSERT_EQ(target.Pixel(x, y), expected) << x << "," << y;
                }
            }
        }
    });
}

TEST_F(DialogHelpersTest, PumpMessagesHandlesWhatWaitsAndWhatThatPosts) {
    std::atomic<int> handled{0};
    ui.Run([&] {
        plain->OnMessage(ui::msg::kPrivateBase + 1, [&](const ui::Message&) {
            ++handled;
            // Posted while the pump is already running, so one pass over the messages waiting at
            // the start would not be enough.
            plain->Post(ui::msg::kPrivateBase + 2);
            return intptr_t{0};
        });
        plain->OnMessage(ui::msg::kPrivateBase + 2, [&](const ui::Message&) {
            ++handled;
            return intptr_t{0};
        });
    });
    int seen = -1;
    driver.Do([&] {
        plain->Post(ui::msg::kPrivateBase + 1);
        PumpMessages();
        // The count is taken right after the pump returns. Read later, it could include messages
        // handled by the ordinary loop.
        seen = handled;
    });
    EXPECT_EQ(seen, 2);
}

TEST_F(DialogHelpersTest, TheSharedCancelHandlerEndsTheDialogWithZero) {
    ui::Dialog& dialog = ui.Make<ui::Dialog>(ui.System(), kBorderDialog);
    // Starts at a value other than 0, so the final check can't pass before RunModal has returned.
    std::atomic<int> code{-5};
    driver.Do([&] {
        dialog.OnMessage(ui::msg::kCommand, [&](const ui::Message& m) {
            // Only button 712 ends the dialog; other commands are swallowed with 0.
            if (ui::CommandControlId(m.w) == 712) {
                OnBnClickedCancel(dialog);
            }
            return intptr_t{0};
        });
        code = dialog.RunModal();
    });
    // The dialog is reached through driver.Modal(), so the click must come while RunModal is still
    // waiting. The click is what makes it return.
    driver.Click(driver.Ctl(driver.Modal(), 712));
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace foundation_ui_test
