/*
 * Checks the scroll bar control: the geometry of its parts, the messages it sends while pressed or
 * dragged, and the limits on its position. The fixture opens two vertical bars and a horizontal
 * one, and its parent callback moves a bar only while the follow flag is set, because a bar
 * reports scrolling and leaves the new position to its parent. Tests take a part's rectangle from
 * the live bar, press or drag there, and compare the parent's log with the resulting position.
 */
#include <string>
#include <vector>

#include "ControlTestDialog.h"

namespace ui::testing {
namespace {

constexpr Colorref kTrack = Rgb(220, 220, 230);
constexpr Colorref kControlScrollBarFace = Rgb(210, 210, 220);

// Bars in the screen's metrics: 40 thick.
constexpr Rect kVerticalRect{700, 40, 740, 440};
constexpr Rect kHorizontalRect{100, 400, 500, 440};
constexpr ControlTemplate kControlScrollBarBars[] = {
    {1001, "ScrollBar", style::kVisible | ScrollBarStyle::kVertical, 0, L"", kVerticalRect},
    {1002, "ScrollBar", style::kVisible | ScrollBarStyle::kHorizontal, 0, L"", kHorizontalRect},
    {1003, "ScrollBar", style::kVisible | ScrollBarStyle::kVertical, 0, L"", {600, 40, 640, 140}},
};

class ControlScrollBar : public ControlTest {
protected:
    // Opens the bars; while `follow` is set the parent moves a bar as a standard parent does.
    void OpenBars() {
        Open(kControlScrollBarBars, [&](ParentDialog& parent) {
            // Runs for each scroll message, including the closing code 8, for which Target leaves
            // the position where it is: the tests still see 46 after a line down and its release.
            parent.scroll = [&](ScrollBar& bar, ScrollCode code) {
                if (follow) {
                    bar.SetPos(bar.Target(code));
                }
            };
        });
        driver.Do([&] {
            auto& bar = Control<ScrollBar>(1001);
            // Values 0..99 with a page of 10 allow positions 0..90, since 99 - 10 + 1 = 90 is the
            // last one that shows a full page. 45 is therefore exactly the middle.
            bar.SetRange(0, 99);
            bar.SetPage(10);
            bar.SetPos(45);
        });
    }
    void Follow(bool on) {
        // The scroll callback reads the flag on the UI thread, so it is written there too.
        driver.Do([&] { follow = on; });
    }
    // PartRect answers in the bar's client coordinates. The conversion happens in the same
    // UI-thread call, so both refer to the same state.
    Rect PartOnScreen(int id, ScrollBar::Part part) {
        return driver.Read<Rect>([&] {
            auto& bar = Control<ScrollBar>(id);
            return bar.ClientToScreen(bar.PartRect(part));
        });
    }
    Point Middle(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    int Position(int id) {
        return driver.Read<int>([&] { return Control<ScrollBar>(id).GetPos(); });
    }

    bool follow = false;  // UI thread
};

TEST_F(ControlScrollBar, ArrowsAreSixtyPixelsLongAndTheThumbShowsThePage) {
    OpenBars();
    using Part = ScrollBar::Part;
    // 400 long: arrows 60, track 280; page 10 of 100 values: thumb 28; position 45 of 0..90.
    EXPECT_EQ(PartOnScreen(1001, Part::BackArrow), (Rect{700, 40, 740, 100}));
    EXPECT_EQ(PartOnScreen(1001, Part::ForwardArrow), (Rect{700, 380, 740, 440}));
    EXPECT_EQ(PartOnScreen(1001, Part::Thumb), (Rect{700, 226, 740, 254}));
    EXPECT_EQ(PartOnScreen(1001, Part::BackPage), (Rect{700, 100, 740, 226}));
    EXPECT_EQ(PartOnScreen(1001, Part::ForwardPage), (Rect{700, 254, 740, 380}));
    // Without a page the thumb is square.
    EXPECT_EQ(PartOnScreen(1002, Part::Thumb), (Rect{160, 400, 200, 440}));
    EXPECT_EQ(PartOnScreen(1002, Part::ForwardArrow), (Rect{440, 400, 500, 440}));
    // A bar shorter than two arrows shares its length between them and has no thumb.
    EXPECT_EQ(PartOnScreen(1003, Part::BackArrow), (Rect{600, 40, 640, 90}));
    EXPECT_TRUE(PartOnScreen(1003, Part::Thumb).IsEmpty());
    // y 150 lies in the page area before the thumb, y 240 within the thumb itself.
    EXPECT_EQ(driver.Pixel({720, 150}), kTrack);
    EXPECT_EQ(driver.Pixel({720, 240}), kControlScrollBarFace);
}

TEST_F(ControlScrollBar, PressesTellTheParentWhichWayAndEndTheScroll) {
    OpenBars();
    Follow(true);
    using Part = ScrollBar::Part;
    struct Case {
        Part part;
        int code;
        int position;  // after the parent followed
    };
    // The cases build on each other: 45, a line down to 46, a line up to 45, a page down to 55, a
    // page up to 45. Reordering them changes the expected positions.
    const Case cases[] = {
        {Part::ForwardArrow, 1, 46},
        {Part::BackArrow, 0, 45},
        {Part::ForwardPage, 3, 55},
        {Part::BackPage, 2, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ClearLog();
        // Looked up again for each case, because the page areas change size as the thumb moves.
        const Point p = Middle(PartOnScreen(1001, c.part));
        Press(p);
        EXPECT_EQ(Read(), Log{"vscroll 1001 " + std::to_string(c.code) + "@0"}) << "on the press";
        Release(p);
        EXPECT_EQ(Read(),
                  (Log{"vscroll 1001 " + std::to_string(c.code) + "@0", "vscroll 1001 8@0"}));
        EXPECT_EQ(Position(1001), c.position);
    }
    ClearLog();
    // The click lands beyond the thumb, which stands at x 160..200, so it counts as a page down,
    // code 3.
    driver.Click(Ctl(1002));
    EXPECT_EQ(Read(), (Log{"hscroll 1002 3@0", "hscroll 1002 8@0"})) << "a horizontal bar";
    EXPECT_NE(driver.Focus(), Ctl(1002)) << "bars do not take the focus";
}

TEST_F(ControlScrollBar, DraggingTheThumbTracksItAndTheParentDecidesWhereItStays) {
    OpenBars();
    for (const bool follows : {false, true}) {
        SCOPED_TRACE(follows ? "parent follows" : "parent ignores");
        Follow(follows);
        // Puts the thumb back to the middle, so both passes start their drag from the same pixel.
        driver.Do([&] { Control<ScrollBar>(1001).SetPos(45); });
        ClearLog();
        const Point from = Middle(PartOnScreen(1001, ScrollBar::Part::Thumb));
        // 252 free pixels for 90 positions: 56 pixels are 20 positions.
        driver.Drag(from, {from.x, from.y + 56}, 2);
        const Log seen = Read();
        // Asserted, not just expected, since the entries are indexed right after.
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[0], "vscroll 1001 5@55");
        EXPECT_EQ(seen[1], "vscroll 1001 5@65");
        EXPECT_EQ(seen[2], "vscroll 1001 4@65");
        EXPECT_EQ(seen[3], "vscroll 1001 8@0");
        // The bar never keeps the dragged position by itself: with a parent that ignores the
        // messages it is back at 45.
        EXPECT_EQ(Position(1001), follows ? 65 : 45);
        EXPECT_EQ(driver.Describe(Ctl(1001)).at("track"), std::to_wstring(Position(1001)))
            << "no drag any more";
    }
}

// The follow flag is off here, so the position stays at 45 and only the tracked value moves with
// the pen.
TEST_F(ControlScrollBar, ADragCutShortEndsTheScrollAndTheThumbGoesBack) {
    OpenBars();
    const Point from = Middle(PartOnScreen(1001, ScrollBar::Part::Thumb));
    Press(from);
    MovePen({from.x, from.y + 100});
    EXPECT_NE(driver.Describe(Ctl(1001)).at("track"), L"45");
    ClearLog();
    // Another window taking the capture ends the drag. The bar sends the closing code 8 but no
    // final position, code 4.
    driver.Do([&] { Control<ScrollBar>(1002).SetCapture(); });
    EXPECT_EQ(Read(), Log{"vscroll 1001 8@0"});
    EXPECT_EQ(driver.Describe(Ctl(1001)).at("track"), L"45");
    // Lets go of the capture first, so that the second bar does not receive the release below.
    driver.Do([&] { ui.System().ReleaseCapture(); });
    Release({from.x, from.y + 100});
    EXPECT_EQ(Read(), Log{"vscroll 1001 8@0"}) << "the release belongs to nobody";
}

TEST_F(ControlScrollBar, PositionsStayWithinTheRangeLessTheLastPage) {
    OpenBars();
    struct Case {
        const char* name;
        std::function<int(ScrollBar&)> act;
        int expected;
    };
    // The cases run in order on one bar and some rely on the state left before them: line up
    // starts from the 0 set by the case above it, and the smaller range pulls in the 99. Page down
    // from 85 would give 95 and is held at 90.
    const Case cases[] = {
        {"set past the end", [](ScrollBar& b) { return b.SetPos(1000), b.GetPos(); }, 90},
        {"set before the start", [](ScrollBar& b) { return b.SetPos(-3), b.GetPos(); }, 0},
        {"line up at the top", [](ScrollBar& b) { return b.Target(ScrollCode::LineUp); }, 0},
        {"page down near the end",
         [](ScrollBar& b) { return b.SetPos(85), b.Target(ScrollCode::PageDown); }, 90},
        {"bottom", [](ScrollBar& b) { return b.Target(ScrollCode::Bottom); }, 90},
        {"top", [](ScrollBar& b) { return b.Target(ScrollCode::Top); }, 0},
        {"no page", [](ScrollBar& b) { return b.SetPage(0), b.SetPos(99), b.GetPos(); }, 99},
        {"a smaller range", [](ScrollBar& b) { return b.SetRange(0, 20), b.GetPos(); }, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes the bar and reads its value in one UI-thread call, so nothing can run
        // between the two.
        EXPECT_EQ(driver.Read<int>([&] { return c.act(Control<ScrollBar>(1001)); }), c.expected);
    }
    EXPECT_EQ(Read(), Log{}) << "setting from code notifies nobody";
}

}  // namespace
}  // namespace ui::testing
