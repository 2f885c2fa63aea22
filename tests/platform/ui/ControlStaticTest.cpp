/*
 * Checks the static control: which statics take presses, how text is aligned, wrapped and
 * prefixed, how colours and edges are painted, and how pictures are shown and replaced. Each test
 * opens its own small template and changes styles or bitmaps on the UI thread. Results are mostly
 * read from the screen, as single pixels at known places or as the bounding box of the drawn text,
 * so few checks depend on exact glyph shapes. Pictures are made in memory with cairo and
 * registered in the shared bitmap store before the dialog is opened.
 */
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "ControlTestDialog.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "tests/platform/ui/PngBytes.h"

namespace ui::testing {
namespace {

constexpr Colorref kStaticBack = Rgb(230, 230, 240);
constexpr Colorref kShadow = Rgb(128, 128, 128);
constexpr Colorref kDarkShadow = Rgb(64, 64, 64);
constexpr Colorref kHighlight = Rgb(255, 255, 255);
constexpr Colorref kGrey = Rgb(128, 128, 128);

// Test pictures in the shared store, at ids no resource uses.
constexpr uint16_t kRedPicture = 65101;
constexpr uint16_t kBluePicture = 65102;

// Returns a PNG of one flat colour. The surface and context belong to this function, and the
// encoded bytes are taken before the surface is destroyed.
std::vector<uint8_t> SolidPng(Size size, Colorref color) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.cx, size.cy);
    cairo_t* cr = cairo_create(surface);
    // cairo wants channels from 0.0 to 1.0. Dividing by 255.0 keeps the fraction, where an integer
    // division would turn 200 into 0.
    cairo_set_source_rgb(cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> png = ui::test::PngBytes(surface);
    cairo_surface_destroy(surface);
    return png;
}

class ControlStatic : public ControlTest {};

// --- Presses.

constexpr ControlTemplate kPressControls[] = {
    {701, "Static", style::kVisible, 0, L"plain", {10, 10, 110, 40}},
    {702, "Static", style::kVisible | StaticStyle::kNotify, 0, L"notify", {10, 50, 110, 80}},
    {703, "Static", style::kVisible | StaticStyle::kBitmap, 0, L"", {10, 90, 110, 120}},
    {704,
     "Static",
     style::kVisible | style::kDisabled | StaticStyle::kNotify,
     0,
     L"off",
     {10, 130, 110, 160}},
    {705,
     "Static",
     style::kVisible | StaticStyle::kBitmap | StaticStyle::kNotify,
     0,
     L"",
     {10, 170, 110, 200}},
};

// A static takes presses only when it has the notify style and is enabled. A press on any other
// falls through to the dialog, and no command is logged.
TEST_F(ControlStatic, OnlyEnabledNotifyingStaticsTakePressesAndTheyClickOnThePress) {
    Open(kPressControls);
    struct Case {
        int id;
        bool reachesStatic;
    };
    for (const Case c :
         {Case{701, false}, Case{702, true}, Case{703, false}, Case{704, false}, Case{705, true}}) {
        SCOPED_TRACE(c.id);
        const Point p = Centre(c.id);
        const WindowId target = driver.Read<WindowId>([&] {
            const Window* w = ui.System().PressTargetAt(p);
            // A point that hits no window gives an empty id, so the comparison below fails plainly
            // instead of following a null pointer.
            return w != nullptr ? w->Id() : WindowId{};
        });
        EXPECT_EQ(target, c.reachesStatic ? Ctl(c.id) : driver.Top(kDialogId));
        // The log is shared by the cases, so it is emptied before each press.
        ClearLog();
        Press(p);
        EXPECT_EQ(Read(), c.reachesStatic ? Log{"command " + std::to_string(c.id) + "/0"} : Log{})
            << "clicked as the pen goes down";
        Release(p);
        // The log is not cleared between press and release, so a size still at 1 means the release
        // added nothing.
        EXPECT_EQ(Read().size(), c.reachesStatic ? 1u : 0u) << "nothing more on the release";
        EXPECT_EQ(driver.Focus(), driver.Top(kDialogId)) << "a press never focuses a static";
    }
}

// --- Text.

constexpr Rect kWide{100, 10, 400, 40};
constexpr ControlTemplate kAlignControls[] = {
    {711, "Static", style::kVisible, 0, L"IIII", kWide},
};

TEST_F(ControlStatic, AlignmentFollowsTheStyleChangedAtRunTime) {
    Open(kAlignControls);
    struct Case {
        uint32_t kind;
        const char* name;
    };
    for (const Case c : {Case{StaticStyle::kLeft, "left"}, Case{StaticStyle::kCenter, "centre"},
                         Case{StaticStyle::kRight, "right"}}) {
        SCOPED_TRACE(c.name);
        // The first argument is removed and the second added. The kinds are values in one bit
        // field, so the whole mask must be cleared before a new kind goes in, or the old and new
        // bits would mix.
        driver.Do([&] { Control<Static>(711).ModifyStyle(StaticStyle::kKindMask, c.kind); });
        const Rect ink = Ink(kWide, kStaticBack);
        // With no ink the box is empty and its edges would mean nothing to the checks below.
        ASSERT_FALSE(ink.IsEmpty());
        const double middle = (ink.left + ink.right) / 2.0;
        if (c.kind == StaticStyle::kLeft) {
            EXPECT_LT(ink.left, kWide.left + 5);
        } else if (c.kind == StaticStyle::kCenter) {
            // The control spans x 100..400, so the centre is 250. The tolerance of 3 covers the
            // blank margins around the glyphs.
            EXPECT_NEAR(middle, (kWide.left + kWide.right) / 2.0, 3);
        } else {
            EXPECT_GT(ink.right, kWide.right - 5);
        }
    }
}

// Only 80 pixels wide, too narrow for the four words on one line, yet 120 high so the wrapped
// lines have room.
constexpr Rect kNarrow{100, 100, 180, 220};
constexpr ControlTemplate kWrapControls[] = {
    {721, "Static", style::kVisible, 0, L"wording wording wording wording", kNarrow},
};

TEST_F(ControlStatic, TextWrapsUnlessTheKindIsSingleLine) {
    Open(kWrapControls);
    // Heights are compared with the stock font's own line height, not with fixed pixels, so the
    // limits move with the font.
    const int line = driver.Read<int>([] { return Dc::StockFont()->LineHeight(); });
    struct Case {
        uint32_t style;
        const char* name;
        bool wraps;
        bool centredVertically;
    };
    for (const Case c : {Case{StaticStyle::kLeft, "left", true, false},
                         Case{StaticStyle::kCenter, "centre", true, false},
                         Case{StaticStyle::kSimple, "simple", false, false},
                         Case{StaticStyle::kLeftNoWordWrap, "no word wrap", false, false},
                         Case{StaticStyle::kCenterImage, "centre image", false, true}}) {
        SCOPED_TRACE(c.name);
        driver.Do([&] {
            // kCenterImage is a flag of its own beside the kind, so it is removed along with the
            // mask. Each case then starts without the previous one's style.
            Control<Static>(721).ModifyStyle(StaticStyle::kKindMask | StaticStyle::kCenterImage,
                                             c.style);
        });
        const Rect ink = Ink(kNarrow, kStaticBack);
        ASSERT_FALSE(ink.IsEmpty());
        if (c.wraps) {
            // Ink leaves out the blank space above the first line and below the last, so the limit
            // is set well under the full height of four lines.
            EXPECT_GT(ink.Height(), 2 * line) << "four lines";
        } else {
            EXPECT_LE(ink.Height(), line);
        }
        const double middle = (ink.top + ink.bottom) / 2.0;
        if (c.centredVertically) {
            // The control spans y 100..220, so its centre is 160. Half a line of tolerance allows
            // for letters that do not fill the line evenly.
            EXPECT_NEAR(middle, (kNarrow.top + kNarrow.bottom) / 2.0, line / 2.0);
        } else {
            EXPECT_LT(ink.top, kNarrow.top + line);
        }
    }
}

constexpr ControlTemplate kPrefixControls[] = {
    {731, "Static", style::kVisible, 0, L"A&&B", {100, 10, 300, 40}},
    {732, "Static", style::kVisible | StaticStyle::kNoPrefix, 0, L"A&B", {100, 50, 300, 80}},
    {733, "Static", style::kVisible | StaticStyle::kNoPrefix, 0, L"A&&B", {100, 90, 300, 120}},
};

// Compares the widths of the drawn text. With prefixes on, the first ampersand escapes the second,
// so \"A&&B\" is as wide as a plain \"A&B\". With prefixes off both are drawn, which makes the
// text wider.
TEST_F(ControlStatic, DoubleAmpersandShowsOneUnlessPrefixesAreOff) {
    Open(kPrefixControls);
    const Rect prefixed = Ink({100, 10, 300, 40}, kStaticBack);
    const Rect plain = Ink({100, 50, 300, 80}, kStaticBack);
    const Rect doubled = Ink({100, 90, 300, 120}, kStaticBack);
    EXPECT_EQ(prefixed.Width(), plain.Width()) << "\"A&&B\" draws as \"A&B\"";
    EXPECT_GT(doubled.Width(), plain.Width());
}

// --- Colours and edges.

constexpr ControlTemplate kColorControls[] = {
    {741, "Static", style::kVisible, 0, L"WWW", {10, 10, 110, 40}},
    {742, "Static", style::kVisible, 0, L"WWW", {10, 50, 110, 80}},
    {743, "Static", style::kVisible | style::kDisabled, 0, L"WWW", {10, 90, 110, 120}},
};

TEST_F(ControlStatic, TheParentsControlColourAnswerPaintsTheStatic) {
    constexpr Colorref kRed = Rgb(255, 0, 0);
    constexpr Colorref kBlue = Rgb(0, 0, 255);
    Open(kColorControls, [&](ParentDialog& parent) {
        // The answer has two parts: the text colour is set on the Dc, the background is returned.
        // Only 741 gets one, so 742 shows the defaults in the same dialog.
        parent.ctlColor = [&](Dc& dc, Window& control) {
            if (control.ControlId() != 741) {
                return CtlColor{};
            }
            dc.SetTextColor(kBlue);
            return CtlColor::Fill(kRed);
        };
    });
    // One pixel in from the corner, where the background shows and no letter reaches.
    EXPECT_EQ(driver.Pixel({11, 11}), kRed);
    EXPECT_TRUE(Shows({10, 10, 110, 40}, kBlue)) << "text in the answer's colour";
    EXPECT_EQ(driver.Pixel({11, 51}), kStaticBack) << "no answer: the static background";
    EXPECT_TRUE(Shows({10, 50, 110, 80}, Rgb(0, 0, 0)));
    EXPECT_TRUE(Shows({10, 90, 110, 120}, kGrey)) << "disabled text is grey";
    // Also checks that black is absent, so grey text drawn on top of black text would not pass.
    EXPECT_FALSE(Shows({10, 90, 110, 120}, Rgb(0, 0, 0)));
}

constexpr ControlTemplate kEdgeControls[] = {
    {751, "Static", style::kVisible, StaticExStyle::kClientEdge, L"", {10, 10, 110, 40}},
    {752, "Static", style::kVisible | StaticStyle::kSunken, 0, L"", {10, 50, 110, 80}},
    {753, "Static", style::kVisible, 0, L"", {10, 90, 110, 120}},
};

TEST_F(ControlStatic, EdgesAreDrawnSunkenInsideTheControlAndFollowRunTimeChanges) {
    Open(kEdgeControls);
    struct Probe {
        int id;
        Point corner;  // the control's top-left on the screen
        Colorref outer, inner, bottomRight;
    };
    // The client edge is two pixels deep, shadow outside and dark shadow inside. The sunken style
    // draws a single line, so its inner pixel is already background. 753 has neither style and
    // stays plain.
    for (const Probe p : {Probe{751, {10, 10}, kShadow, kDarkShadow, kHighlight},
                          Probe{752, {10, 50}, kShadow, kStaticBack, kHighlight},
                          Probe{753, {10, 90}, kStaticBack, kStaticBack, kStaticBack}}) {
        SCOPED_TRACE(p.id);
        EXPECT_EQ(driver.Pixel(p.corner), p.outer);
        EXPECT_EQ(driver.Pixel({p.corner.x + 1, p.corner.y + 1}), p.inner);
        // The controls are 100 by 30, so an offset of (99, 29) is the last pixel inside.
        EXPECT_EQ(driver.Pixel({p.corner.x + 99, p.corner.y + 29}), p.bottomRight);
    }
    // Removes the flag and adds nothing. The next pixel read expects the change to have repainted
    // the control without further help.
    driver.Do([&] { Control<Static>(751).ModifyExStyle(StaticExStyle::kClientEdge, 0); });
    EXPECT_EQ(driver.Pixel({10, 10}), kStaticBack) << "the edge went with the style";
}

// --- Pictures.

constexpr ControlTemplate kPictureControls[] = {
    {761, "Static", style::kVisible | StaticStyle::kBitmap, 0, L"#65101", {10, 10, 110, 60}},
    {762, "Static", style::kVisible | StaticStyle::kBitmap, 0, L"65102", {10, 70, 110, 120}},
    {763, "Static", style::kVisible | StaticStyle::kBitmap, 0, L"none", {10, 130, 110, 180}},
};

TEST_F(ControlStatic, APictureShowsItsBitmapAtTheTopLeftAndCanChangeIt) {
    constexpr Colorref kRed = Rgb(200, 0, 0);
    constexpr Colorref kBlue = Rgb(0, 0, 200);
    // Registered before Open, so the ids named in the template can already be found when the
    // controls need them.
    BitmapStore::Shared().Register(kRedPicture, SolidPng({40, 20}, kRed));
    BitmapStore::Shared().Register(kBluePicture, SolidPng({40, 20}, kBlue));
    Open(kPictureControls);
    // A picture's id comes from its text, with or without the leading #. Text that is no number
    // gives id 0, meaning no bitmap.
    EXPECT_EQ(driver.Describe(Ctl(761)).at("bitmap"), L"65101");
    EXPECT_EQ(driver.Describe(Ctl(762)).at("bitmap"), L"65102");
    EXPECT_EQ(driver.Describe(Ctl(763)).at("bitmap"), L"0") << "a text that names no bitmap";
    EXPECT_EQ(driver.Pixel({10, 10}), kRed);
    // A 40 by 20 picture at (10, 10) ends at pixel (49, 29), and (50, 30) is the first one outside
    // it.
    EXPECT_EQ(driver.Pixel({49, 29}), kRed);
    EXPECT_EQ(driver.Pixel({50, 30}), kStaticBack) << "drawn at its size, not stretched";
    EXPECT_EQ(driver.Pixel({10, 70}), kBlue);

    driver.Do([&] { Control<Static>(761).SetBitmap(kBluePicture); });
    EXPECT_EQ(driver.Pixel({10, 10}), kBlue);
    // Id 0 takes the picture away, and the background has to come back where it was.
    driver.Do([&] { Control<Static>(761).SetBitmap(0); });
    EXPECT_EQ(driver.Pixel({10, 10}), kStaticBack);
    EXPECT_TRUE(driver.Read<bool>([&] { return Control<Static>(761).GetBitmap() == nullptr; }));
}

TEST_F(ControlStatic, GivingATextStaticABitmapMakesItAPicture) {
    constexpr Colorref kRed = Rgb(200, 0, 0);
    // The picture is registered again here, so the test does not depend on the one above having
    // run.
    BitmapStore::Shared().Register(kRedPicture, SolidPng({40, 20}, kRed));
    Open(kColorControls);
    // 742 was created as text without the bitmap style, so the change of kind must come from
    // SetBitmap itself.
    driver.Do([&] { Control<Static>(742).SetBitmap(kRedPicture); });
    EXPECT_TRUE(driver.Read<bool>([&] { return Control<Static>(742).IsPicture(); }));
    EXPECT_EQ(driver.Pixel({10, 50}), kRed);
    // The search starts at x 50, just right of the 40-pixel picture, where remains of the old text
    // would still be seen.
    EXPECT_FALSE(Shows({50, 50, 110, 80}, Rgb(0, 0, 0))) << "the text is not drawn any more";
}

}  // namespace
}  // namespace ui::testing
