/*
 * Checks how the shell's own labels, pictures, progress bars and input fields paint themselves and
 * how they report a right press. One dialog holds them all; a test changes a control on the
 * user-interface thread through the driver and then reads screen pixels at places worked out from
 * the dialog template. Messages take another path: the controls send them to the dialog, whose
 * handlers add them to a shared log that the tests take and empty. The picture strip has to be
 * registered and the objects bound before the dialog is created.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ShellUiTest.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/base/Message.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/ProgressBar.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/MyBtnLabel.h"
#include "shell/MyBtnPicture.h"
#include "shell/MyComboBox.h"
#include "shell/MyEdit.h"
#include "shell/MyLabel.h"
#include "shell/MyPicture.h"
#include "shell/MyProgressCtrl.h"
#include "tests/platform/ui/PngBytes.h"

namespace shell_test {
namespace {

constexpr int kMyControlsDialogId = 770;
constexpr int kBtnLabel = 771;
constexpr int kBtnPicture = 772;
constexpr int kPicture = 773;
constexpr int kProgress = 774;
constexpr int kVerticalProgress = 775;
constexpr int kMyControlsLabel = 776;
constexpr int kEdit = 777;
constexpr int kCombo = 778;

// A strip of two 20 x 20 frames, normal red and disabled blue, each with a magenta colour key
// in its bottom-left corner.
constexpr uint16_t kStripId = 65002;
// The two frames differ in colour so that a single pixel tells which of them was drawn.
constexpr ui::Colorref kNormalFrame = ui::Rgb(200, 0, 0);
constexpr ui::Colorref kDisabledFrame = ui::Rgb(0, 0, 200);
constexpr ui::Colorref kKey = ui::Rgb(255, 0, 255);

// The one-pixel frame that the button labels and button pictures draw round themselves.
constexpr ui::Colorref kFramePen = ui::Rgb(100, 100, 100);

constexpr uint32_t kMyControlsShown = ui::style::kChild | ui::style::kVisible;

// The labels, the bar and the pictures each at a place of their own; the bars 100 x 20 and
// 20 x 100.
constexpr ui::ControlTemplate kMyControlsControls[] = {
    {kBtnLabel,
     "Static",
     kMyControlsShown | ui::StaticStyle::kNotify,
     0,
     L"Go",
     {100, 100, 300, 150}},
    {kBtnPicture,
     "Static",
     kMyControlsShown | ui::StaticStyle::kBitmap,
     0,
     L"65002",
     {100, 200, 160, 240}},
    {kPicture,
     "Static",
     kMyControlsShown | ui::StaticStyle::kBitmap,
     0,
     L"65002",
     {400, 200, 440, 220}},
    {kProgress, "msctls_progress32", kMyControlsShown, 0, L"", {400, 100, 500, 120}},
    {kVerticalProgress,
     "msctls_progress32",
     kMyControlsShown | ui::ProgressStyle::kVertical,
     0,
     L"",
     {600, 100, 620, 200}},
    {kMyControlsLabel,
     "Static",
     kMyControlsShown | ui::StaticStyle::kNotify,
     0,
     L"Caption",
     {100, 300, 250, 330}},
    {kEdit, "Edit", kMyControlsShown, ui::exstyle::kClientEdge, L"1.25", {300, 300, 450, 336}},
    {kCombo, "ComboBox", kMyControlsShown | 0x0003, 0, L"", {500, 300, 700, 400}},
};

// A dialog of one control of each kind, each bound to its object; the dialog writes down every
// right-press message and command it hears.
class MyControlsTest : public ShellUiTest {
protected:
    // Registers the bitmap first, since the picture controls name it by the text 65002 in their
    // templates, then the dialog template, and creates the dialog last.
    MyControlsTest() {
        ui::Bitmap strip({40, 20});
        {
            // The drawing context lives in a block of its own, so it is gone before the bitmap is
            // encoded as PNG below.
            ui::Dc dc = strip.Dc();
            dc.FillRect({0, 0, 20, 20}, kNormalFrame);
            dc.FillRect({20, 0, 40, 20}, kDisabledFrame);
            // The key goes in the last row of each frame, at x 0 and x 20. The picture tests look
            // for what shows through at just these points.
            dc.SetPixel(0, 19, kKey);
            dc.SetPixel(20, 19, kKey);
        }
        ui::BitmapStore::Shared().Register(kStripId, ui::test::PngBytes(strip));
        ui.Run([this] {
            ASSERT_TRUE(ui.System()
                            .Resources()
                            .Add({kMyControlsDialogId, ui::style::kPopup | ui::style::kVisible, 0,
                                  ui::Rect{0, 0, 800, 480}, L"Controls", kMyControlsControls})
                            .ok());
        });
        dialog = &ui.Make<ui::Dialog>(ui.System(), kMyControlsDialogId);
        ui.Run([this] {
            dialog->Bind(kBtnLabel, btnLabel);
            dialog->Bind(kBtnPicture, btnPicture);
            dialog->Bind(kPicture, picture);
            dialog->Bind(kProgress, progress);
            dialog->Bind(kVerticalProgress, verticalProgress);
            dialog->Bind(kMyControlsLabel, label);
            dialog->Bind(kEdit, edit);
            dialog->Bind(kCombo, combo);
            // The three messages share one handler that writes id, wParam and lParam as text, for
            // example the message number, 777 and 0 for the edit field. Comparing whole entries
            // therefore checks the sender and the parameters too.
            for (const uint32_t id : {WM_LABEL_RCLICK, WM_EDIT_RCLICK, WM_COMBO_RCLICK}) {
                dialog->OnMessage(id, [this](const ui::Message& m) {
                    log.push_back(std::to_string(m.id) + " " + std::to_string(m.w) + " " +
                                  std::to_string(m.l));
                    return intptr_t{0};
                });
            }
            ASSERT_TRUE(dialog->Create(nullptr).ok());
        });
    }

    // The controls are the fixture's own: their windows go on the user-interface thread first.
    ~MyControlsTest() override {
        // The body of a destructor runs before the members go, so the windows are destroyed while
        // the control objects bound to them still exist.
        ui.Run([this] { dialog->Destroy(); });
    }

    ui::WindowId Id(int controlId) {
        return driver.Ctl(driver.Top(kMyControlsDialogId), controlId);
    }
    // Hands over the entries and leaves the log empty in one step on the user-interface thread, so
    // what one check has read cannot turn up in the next.
    std::vector<std::string> TakeLog() {
        return driver.Read<std::vector<std::string>>([&] { return std::exchange(log, {}); });
    }
    // Whether any pixel of the rectangle has the colour, and whether all have it.
    bool AnyPixel(const ui::Rect& r, ui::Colorref colour) {
        // Right and bottom are exclusive, as in the control rectangles. An empty rectangle gives
        // false.
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (Pixel(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    }
    // Stops at the first pixel that differs. An empty rectangle gives true, so the callers pass
    // areas that have pixels.
    bool AllPixels(const ui::Rect& r, ui::Colorref colour) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (Pixel(x, y) != colour) {
                    return false;
                }
            }
        }
        return true;
    }

    ui::Dialog* dialog = nullptr;
    CMyBtnLabel btnLabel;
    CMyBtnPicture btnPicture;
    CMyPicture picture;
    CMyProgressCtrl progress;
    CMyProgressCtrl verticalProgress;
    CMyLabel label;
    CMyEdit edit;
    CMyComboBox combo;
    std::vector<std::string> log;  // UI thread
};

// Builds the entry that the dialog's handler writes for a message carrying the control id in
// wParam and 0 in lParam.
std::string Logged(uint32_t message, int controlId) {
    return std::to_string(message) + " " + std::to_string(controlId) + " 0";
}

// The label is 200 x 50 at (100, 100), its short text in the middle.
TEST_F(MyControlsTest, ButtonLabelsFillByGradientSchemeAndHighlightAndFrameOnRequest) {
    struct Case {
        const char* name;
        uint8_t gradient;
        uint32_t scheme;
        uint32_t highlight;
        uint8_t frame;
        ui::Colorref top;  // the first row inside the frame
        ui::Colorref bottom;
    };
    const ui::Colorref white = ui::Rgb(255, 255, 255);
    // A gradient replaces the scheme's face colour: scheme 2 is yellow when solid but runs from
    // white to grey here, and a highlight changes its lower end to green. A scheme number beyond
    // the table, 7, paints like scheme 0. Scheme 3 keeps its green when highlighted, while scheme
    // 0 turns red.
    const Case cases[] = {
        {"scheme 0", 0, 0, 0, 1, ui::Rgb(215, 210, 210), ui::Rgb(215, 210, 210)},
        {"scheme 0 highlighted", 0, 0, 1, 1, ui::Rgb(255, 0, 0), ui::Rgb(255, 0, 0)},
        {"scheme 1 highlighted", 0, 1, 1, 0, ui::Rgb(189, 192, 197), ui::Rgb(189, 192, 197)},
        {"scheme 2", 0, 2, 0, 1, ui::Rgb(255, 255, 0), ui::Rgb(255, 255, 0)},
        {"scheme 3 highlighted", 0, 3, 1, 0, ui::Rgb(0, 255, 0), ui::Rgb(0, 255, 0)},
        {"scheme beyond the table", 0, 7, 0, 0, ui::Rgb(215, 210, 210), ui::Rgb(215, 210, 210)},
        {"gradient", 1, 2, 0, 0, white, ui::Rgb(164, 169, 176)},
        {"gradient highlighted", 1, 1, 1, 0, white, ui::Rgb(153, 204, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([&] {
            // Keeps the place and size of the template, so the pixel positions below hold for each
            // case.
            btnLabel.Setup(100, 100, 200, 50, c.gradient, 0, 0, c.frame, c.scheme);
            btnLabel.SetHighlight(c.highlight);
        });
        // With a frame the outermost rows belong to it, so the face is read one row further in: y
        // 101 and 148 instead of 100 and 149. The column x 110 lies well left of the centred text.
        const int inset = c.frame != 0 ? 1 : 0;
        EXPECT_EQ(Pixel(110, 100 + inset), c.top);
        EXPECT_EQ(Pixel(110, 149 - inset), c.bottom);
        for (const ui::Point corner : {ui::Point{100, 100}, {299, 100}, {100, 149}, {299, 149}}) {
            // Compares two truths, so it fails both when a requested frame is missing and when an
            // unrequested one is drawn. The last pixels of the 200 x 50 label are x 299 and y 149.
            EXPECT_EQ(Pixel(corner.x, corner.y) == kFramePen, c.frame != 0);
        }
    }
}

TEST_F(MyControlsTest, ButtonLabelTextIsBlackWhileEnabledAndTakesTheSchemeColourWhenDisabled) {
    // The text "Go" lies well inside the middle 100 x 40 of the label.
    const ui::Rect middle{150, 105, 250, 145};
    struct Case {
        const char* name;
        uint32_t scheme;
        bool enabled;
        ui::Colorref text;
    };
    const Case cases[] = {
        {"enabled", 0, true, ui::Rgb(0, 0, 0)},
        {"scheme 0 disabled", 0, false, ui::Rgb(132, 130, 132)},
        {"scheme 3 disabled", 3, false, ui::Rgb(0, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([&] {
            btnLabel.Setup(100, 100, 200, 50, 0, 0, 0, 1, c.scheme);
            btnLabel.SetEnabled(c.enabled);
        });
        EXPECT_TRUE(AnyPixel(middle, c.text));
        // Black must be present when enabled and absent when disabled; a disabled label that kept
        // its black text would fail here.
        EXPECT_EQ(AnyPixel(middle, ui::Rgb(0, 0, 0)), c.enabled);
    }
    // Scheme 3 writes its disabled text in its face colour: nothing of it shows.
    EXPECT_TRUE(AllPixels(middle, ui::Rgb(0, 255, 0)));
}

TEST_F(MyControlsTest, ButtonPicturesCentreTheirFrameOnTheFaceAndShowTheDisabledOne) {
    struct Case {
        const char* name;
        uint16_t gradient;
        uint8_t highlight;
        bool enabled;
        ui::Colorref top;  // the face's top and bottom colour
        ui::Colorref bottom;
        ui::Colorref frame;
    };
    const ui::Colorref grey = ui::Rgb(215, 210, 210);
    // The disabled case differs from the solid one just in the picture's frame; the face keeps its
    // grey.
    const Case cases[] = {
        {"solid", 0, 0, true, grey, grey, kNormalFrame},
        {"solid highlighted", 0, 1, true, ui::Rgb(255, 0, 0), ui::Rgb(255, 0, 0), kNormalFrame},
        {"gradient", 1, 0, true, ui::Rgb(255, 255, 255), ui::Rgb(164, 169, 176), kNormalFrame},
        {"gradient highlighted", 1, 1, true, ui::Rgb(255, 255, 255), ui::Rgb(153, 204, 0),
         kNormalFrame},
        {"disabled", 0, 0, false, grey, grey, kDisabledFrame},
    };
    // Inside the frame a gradient's rows are one step of the 40 away from its ends.
    const auto near = [](ui::Colorref a, ui::Colorref b) {
        return std::abs(ui::RedOf(a) - ui::RedOf(b)) <= 8 &&
               std::abs(ui::GreenOf(a) - ui::GreenOf(b)) <= 8 &&
               std::abs(ui::BlueOf(a) - ui::BlueOf(b)) <= 8;
    };
    // The control is 60 x 40 at (100, 200): the 20 x 20 frame stands at (120, 210).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([&] {
            btnPicture.SetState(c.gradient, 2);
            btnPicture.SetHighlight(c.highlight);
            btnPicture.SetEnabled(c.enabled);
        });
        // The first and last rows inside the control's frame, which itself takes y 200 and y 239.
        EXPECT_TRUE(near(Pixel(101, 201), c.top)) << Pixel(101, 201);
        EXPECT_TRUE(near(Pixel(101, 238), c.bottom)) << Pixel(101, 238);
        EXPECT_EQ(Pixel(100, 220), kFramePen);
        EXPECT_EQ(Pixel(159, 239), kFramePen);
        // The centred frame covers x 120 to 139 and y 210 to 229, from (60 - 20) / 2 = 10 across
        // and (40 - 20) / 2 = 10 down. Its top right pixel must have the frame's colour, and the
        // neighbours just right of it and just above it must not, which catches a shift by one
        // pixel.
        EXPECT_EQ(Pixel(139, 210), c.frame);
        EXPECT_NE(Pixel(140, 210), c.frame);
        EXPECT_NE(Pixel(120, 209), c.frame);
        // The colour key shows the face beneath.
        EXPECT_EQ(Pixel(120, 229), Pixel(119, 229));
    }
}

TEST_F(MyControlsTest, PlacingAPictureMovesItAtItsSizeOntoItsBackground) {
    // Place takes a position and a background colour but no size: the control keeps the 40 x 20 of
    // its template.
    driver.Do([&] { picture.Place(450, 250, ui::Rgb(0, 128, 0)); });
    EXPECT_EQ(driver.ScreenRect(Id(kPicture)), (ui::Rect{450, 250, 490, 270}));
    EXPECT_EQ(Pixel(450, 250), kNormalFrame);
    // Unlike the button picture, this control shows the whole strip: its right half, up to x 489,
    // is the disabled frame.
    EXPECT_EQ(Pixel(489, 250), kDisabledFrame);
    // The key pixel of the first frame, 19 rows down: 250 + 19 = 269.
    EXPECT_EQ(Pixel(450, 269), ui::Rgb(0, 128, 0)) << "the colour key shows the background";
    EXPECT_EQ(Pixel(400, 200), kDialogBackground) << "nothing stays at the old place";
}

TEST_F(MyControlsTest, ProgressBarsGrowFromTheEndTheirModeGives) {
    const ui::Colorref bar = ui::Rgb(0, 0, 255);
    const ui::Colorref rest = ui::Rgb(255, 255, 0);
    struct Case {
        const char* name;
        bool vertical;
        uint32_t mode;
        ui::Rect barPart;  // on screen; the rest of the control shows the background colour
    };
    // 3 of 10: 30 of the 100 pixels.
    const Case cases[] = {
        {"horizontal, mode 0 from the left", false, 0, {400, 100, 430, 120}},
        {"horizontal, mode 1 from the right", false, 1, {470, 100, 500, 120}},
        {"vertical, mode 0 from the bottom", true, 0, {600, 170, 620, 200}},
        {"vertical, mode 1 from the top", true, 1, {600, 100, 620, 130}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMyProgressCtrl& control = c.vertical ? verticalProgress : progress;
        // Each case sets everything again, because two cases share one control and the mode of the
        // first would otherwise remain.
        driver.Do([&] {
            control.SetBarColor(bar);
            control.SetBkColor(rest);
            control.SetMode(c.mode);
            control.SetRange(0, 10);
            control.SetPos(3);
        });
        const ui::Rect whole = driver.ScreenRect(Id(c.vertical ? kVerticalProgress : kProgress));
        EXPECT_TRUE(AllPixels(c.barPart, bar));
        EXPECT_EQ(Pixel(c.barPart.left, c.barPart.top), bar);
        // The expected part is known to be filled by now, so an equal count, 30 x 20 = 600 pixels,
        // proves that no bar pixel lies outside it. Within the loop any third colour fails, such
        // as a border or a number drawn on the bar.
        int barPixels = 0;
        for (int y = whole.top; y < whole.bottom; ++y) {
            for (int x = whole.left; x < whole.right; ++x) {
                const ui::Colorref p = Pixel(x, y);
                EXPECT_TRUE(p == bar || p == rest);
                barPixels += p == bar ? 1 : 0;
            }
        }
        EXPECT_EQ(barPixels, c.barPart.Width() * c.barPart.Height());
    }
}

TEST_F(MyControlsTest, AProgressBarWithAnEmptyRangePaintsNothing) {
    // Covers a range of no length and one whose upper end lies below its lower end.
    for (const auto& [lower, upper] : {std::pair{0, 0}, std::pair{5, 2}}) {
        SCOPED_TRACE(lower);
        // Paints a normal bar first, half full with 5 of 10, so that the check after the change
        // shows that the old bar was removed and not just that none was ever drawn.
        driver.Do([&] {
            progress.SetBarColor(ui::Rgb(0, 0, 255));
            progress.SetBkColor(ui::Rgb(255, 255, 0));
            progress.SetRange(0, 10);
            progress.SetPos(5);
        });
        ASSERT_EQ(Pixel(400, 100), ui::Rgb(0, 0, 255));
        driver.Do([&, lo = lower, hi = upper] { progress.SetRange(lo, hi); });
        // Not even the bar's own background colour may remain: the dialog shows through over the
        // whole control.
        EXPECT_TRUE(AllPixels({400, 100, 500, 120}, kDialogBackground));
    }
}

TEST_F(MyControlsTest, AHeldPenOnALabelFieldOrListTellsTheParentOnceWithTheControlId) {
    struct Case {
        int controlId;
        uint32_t message;
    };
    const Case cases[] = {
        {kMyControlsLabel, WM_LABEL_RCLICK},
        {kEdit, WM_EDIT_RCLICK},
        {kCombo, WM_COMBO_RCLICK},
    };
    // Gives the list entries to show, so that finding it closed after the hold says something
    // about the hold.
    driver.Do([&] {
        combo.AddString(L"Copper");
        combo.AddString(L"Aluminium");
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controlId);
        // Drops whatever the dialog logged before, so that the comparison below sees just this
        // hold.
        TakeLog();
        driver.Hold(Id(c.controlId), 1000);
        // Compares the whole log: a message sent twice, or one from another control, fails as
        // surely as a missing one.
        EXPECT_EQ(TakeLog(), (std::vector<std::string>{Logged(c.message, c.controlId)}));
    }
    EXPECT_FALSE(driver.Read<bool>([&] { return combo.GetDroppedState(); }))
        << "the held list did not drop";
    // A short press is no right press.
    driver.Click(Id(kMyControlsLabel));
    driver.Click(Id(kEdit));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(MyControlsTest, ARightPressOnAFieldLeavesItsCaretAndFocusAlone) {
    // Puts the caret after the second character of "1.25" and the focus on another control, so
    // that either one moving would show.
    driver.Do([&] {
        edit.SetSel(2, 2);
        btnLabel.SetFocus();
    });
    // Posts the right button's messages directly instead of holding the pen. The point (5, 5) is
    // near the field's left edge, away from the caret, so a press that placed the caret there
    // would change the selection.
    driver.Post(Id(kEdit), ui::msg::kRButtonDown, 0, ui::PackPoint({5, 5}));
    driver.Post(Id(kEdit), ui::msg::kRButtonUp, 0, ui::PackPoint({5, 5}));
    // The press still has to reach the parent once; a field that ignored it altogether would pass
    // the caret and focus checks but fail here.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{Logged(WM_EDIT_RCLICK, kEdit)}));
    using Selection = std::pair<int, int>;
    EXPECT_EQ(driver.Read<Selection>([&] { return edit.GetSel(); }), Selection(2, 2));
    EXPECT_NE(driver.Focus(), Id(kEdit));
}

}  // namespace
}  // namespace shell_test
