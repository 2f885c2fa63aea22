/*
 * Checks which windows a paint pass reaches, in what order, and which pixels end up on the
 * headless screen. Tests make coloured windows, cause damage by changing something, and let Pump
 * or Update run the pass. The result is read in two ways: Paints filters the shared event log for
 * the order of painting, and Shown reads a presented pixel.
 */
#include <gtest/gtest.h>

#include "CoreTestWindows.h"

namespace ui::testing {
namespace {

using CorePaintLog = std::vector<std::string>;

constexpr Colorref kRed = Rgb(255, 0, 0);
constexpr Colorref kGreen = Rgb(0, 255, 0);
constexpr Colorref kBlue = Rgb(0, 0, 255);
constexpr Colorref kCorePaintGrey = Rgb(128, 128, 128);
constexpr Colorref kBlack = Rgb(0, 0, 0);

class CorePaint : public ::testing::Test, public CoreFixtureBase {
protected:
    // Returns a reference, so it uses EXPECT: a gtest ASSERT needs a function returning void. The
    // colour is set after creation without invalidating, which is enough as long as the first Pump
    // comes later.
    Probe& Make(const std::string& name, Window* parent, Rect rect, Colorref background,
                uint32_t extraStyle = 0) {
        windows.push_back(std::make_unique<Probe>(name, log));
        EXPECT_TRUE(windows.back()->Make(*system, parent, rect, extraStyle).ok()) << name;
        windows.back()->background = background;
        return *windows.back();
    }
    void Pump() { system->PumpPending(); }
    // A point without a pixel gives kNoColor, so a comparison fails with a message instead of
    // throwing on an empty optional.
    Colorref Shown(Point p) { return screen.ShownPixel(p).value_or(kNoColor); }
    // Keeps the paint events and cuts the six characters of ":paint", so "c1:paint" becomes "c1";
    // erase and other events are left out.
    CorePaintLog Paints() {
        CorePaintLog paints;
        for (const std::string& e : log) {
            if (e.ends_with(":paint")) {
                paints.push_back(e.substr(0, e.size() - 6));
            }
        }
        return paints;
    }

    // Holds pointers, so the references returned by Make stay valid while the vector grows.
    std::vector<std::unique_ptr<Probe>> windows;
};

TEST_F(CorePaint, APassPaintsWhatMeetsTheDamageBackToFront) {
    Probe& t1 = Make("t1", nullptr, {0, 0, 300, 200}, kCorePaintGrey);
    Make("c1", &t1, {10, 10, 60, 60}, kRed);  // made first: on top of c2
    Make("c2", &t1, {40, 40, 100, 100}, kGreen);
    Probe& t2 = Make("t2", nullptr, {200, 100, 400, 300}, kBlue);
    Make("d1", &t2, {150, 150, 190, 190}, kRed);
    Pump();

    struct Case {
        Rect damage;
        CorePaintLog expected;
    };
    // Among top-level windows the later one is on top, among children the earlier one. The third
    // area lies where t2 covers t1, and t1 is painted all the same. d1 covers {350, 250, 390, 290}
    // on the screen; right and bottom edges are exclusive, so the fourth area, starting at (390,
    // 290), just misses it.
    const Case cases[] = {
        {kScreenRect, {"t1", "c2", "c1", "t2", "d1"}},
        {{0, 0, 20, 20}, {"t1", "c1"}},
        {{250, 150, 260, 160}, {"t1", "t2"}},
        {{390, 290, 400, 300}, {"t2"}},
        {{500, 400, 600, 450}, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        system->AddDamage(Region(c.damage));
        Pump();
        EXPECT_EQ(Paints(), c.expected);
    }
    // Every window is erased right before it paints.
    log.clear();
    system->AddDamage(Region(kScreenRect));
    Pump();
    EXPECT_EQ(log, (CorePaintLog{"t1:erase", "t1:paint", "c2:erase", "c2:paint", "c1:erase",
                                 "c1:paint", "t2:erase", "t2:paint", "d1:erase", "d1:paint"}));
}

TEST_F(CorePaint, ThePixelsShowTheZOrderTheBorderAndTheClipToTheParent) {
    // Gives the border a colour that no window background here uses, so a border pixel cannot be
    // mistaken for a fill.
    ASSERT_TRUE(system->Colors().Set(SysColors::kWindowFrame, kBlue));
    Probe& t1 = Make("t1", nullptr, {10, 10, 110, 110}, kCorePaintGrey, style::kThinBorder);
    // Sticks out of its parent on the right and at the bottom.
    Make("child", &t1, {80, 80, 150, 150}, kGreen);
    Make("t2", nullptr, {60, 20, 160, 40}, kRed);
    Pump();

    // From here to the end of the test this name hides the window class, so all windows are made
    // above.
    struct Probe {
        Point p;
        Colorref expected;
        const char* what;
    };
    // The border is one pixel wide, so the client area of t1 runs from 11 up to but not including
    // 109. The child starts at 11 + 80 = 91 and would reach 161, but is cut at 109, where the
    // border begins.
    const Probe probes[] = {
        {{10, 10}, kBlue, "the border's corner"},
        {{109, 60}, kBlue, "the border's right side"},
        {{11, 11}, kCorePaintGrey, "client (0, 0) lies inside the border"},
        {{100, 100}, kGreen, "the child"},
        {{109, 100}, kBlue, "the child does not paint over the parent's border"},
        {{120, 100}, kBlack, "nor outside the parent"},
        {{70, 30}, kRed, "the upper top-level window"},
        {{5, 5}, kBlack, "no window"},
    };
    for (const auto& probe : probes) {
        EXPECT_EQ(Shown(probe.p), probe.expected) << probe.what;
    }
}

TEST_F(CorePaint, TheControlColourAnswerDecidesTheErase) {
    Probe& parent = Make("parent", nullptr, {0, 0, 300, 100}, kCorePaintGrey);
    Probe& filled = Make("filled", &parent, {0, 0, 100, 100}, kBlue);
    Probe& done = Make("done", &parent, {100, 0, 200, 100}, kBlue);
    Make("own", &parent, {200, 0, 300, 100}, kBlue);
    parent.ctlColor = [&](Window& control) {
        if (&control == &filled) {
            return CtlColor::Fill(kRed);
        }
        // An empty answer passes the question on: first to the control itself, then to its
        // background colour, which is how "own" ends up blue.
        return CtlColor{};
    };
    // The control's own answer counts when the parent gives none ("done": it paints all).
    done.ctlColor = [&](Window& control) { return CtlColor::Done(); };
    Pump();
    EXPECT_EQ(Shown({50, 50}), kRed);
    EXPECT_EQ(Shown({150, 50}), kCorePaintGrey) << "nothing erased: the parent's paint shows";
    EXPECT_EQ(Shown({250, 50}), kBlue);
}

TEST_F(CorePaint, DamageWaitsWhileRedrawIsOffAndUpdatePaintsAtOnce) {
    Probe& w = Make("w", nullptr, {0, 0, 100, 100}, kCorePaintGrey);
    Pump();
    log.clear();
    w.SetRedraw(false);
    // With redraw off this leaves no pending damage. Turning redraw on again is what creates it,
    // so the Update below has something to paint.
    w.Invalidate();
    EXPECT_FALSE(system->HasPendingDamage());
    Pump();
    EXPECT_EQ(Paints(), CorePaintLog{});
    w.SetRedraw(true);
    EXPECT_TRUE(system->HasPendingDamage());

    // Nothing is invalidated for the new colour; it shows because the damage from SetRedraw(true)
    // is still waiting.
    w.background = kGreen;
    w.Update();
    EXPECT_EQ(Paints(), CorePaintLog{"w"});
    EXPECT_EQ(Shown({50, 50}), kGreen) << "presented with the pass";
}

TEST_F(CorePaint, HidingMovingAndDestroyingRepaintWhatWasBeneath) {
    Probe& below = Make("below", nullptr, {0, 0, 200, 200}, kCorePaintGrey);
    // Held outside the fixture's list so that the test can delete the object midway.
    auto above = std::make_unique<Probe>("above", log);
    ASSERT_TRUE(above->Make(*system, nullptr, {50, 50, 100, 100}).ok());
    above->background = kRed;
    Pump();
    EXPECT_EQ(Shown({60, 60}), kRed);

    above->SetVisible(false);
    Pump();
    EXPECT_EQ(Shown({60, 60}), kCorePaintGrey);
    above->SetVisible(true);
    // Shown and moved with no pass in between, so the next one must leave nothing at the old place
    // and paint the new one.
    above->Move({120, 120, 170, 170});
    Pump();
    EXPECT_EQ(Shown({60, 60}), kCorePaintGrey);
    EXPECT_EQ(Shown({130, 130}), kRed);
    // No Destroy call comes first: deleting the object must by itself damage the area it covered.
    above.reset();
    Pump();
    EXPECT_EQ(Shown({130, 130}), kCorePaintGrey);
    static_cast<void>(below);
}

TEST_F(CorePaint, AClientDcIsClippedBelowTheTopLevelWindowsAboveButNotByChildren) {
    Probe& a = Make("a", nullptr, {0, 0, 200, 200}, kCorePaintGrey);
    Make("child", &a, {10, 10, 40, 40}, kGreen);
    Make("b", nullptr, {100, 100, 300, 300}, kBlue);
    Pump();
    // Draws outside a paint pass, so the result depends on the clip of the DC alone. The fill
    // covers all of a, including (150, 150), where b lies above it.
    a.OnMessage(msg::kPrivateBase, [&](const Message&) {
        Dc dc = a.ClientDc();
        dc.FillRect(a.ClientRect(), kRed);
        return 0;
    });
    a.Post(msg::kPrivateBase);
    Pump();
    EXPECT_EQ(Shown({50, 50}), kRed);
    EXPECT_EQ(Shown({20, 20}), kRed) << "drawn over its own child, as the original did";
    EXPECT_EQ(Shown({150, 150}), kBlue) << "the window above stays";
    EXPECT_EQ(Shown({250, 250}), kBlue);
    // Until the area is painted next.
    a.Invalidate();
    Pump();
    EXPECT_EQ(Shown({50, 50}), kCorePaintGrey);
}

TEST_F(CorePaint, ScrollChildrenMovesEveryChildAndRepaints) {
    Probe& page = Make("page", nullptr, {0, 0, 200, 200}, kCorePaintGrey);
    Probe& first = Make("first", &page, {10, 10, 50, 50}, kRed);
    Probe& second = Make("second", &page, {10, 100, 50, 140}, kGreen);
    Pump();
    page.ScrollChildren(0, -60);
    Pump();
    // WindowRect is relative to the parent and may go negative. The first child moves from top 10
    // to -50 and ends at -10, wholly above the page, so (20, 20) shows the page; the second moves
    // from 100 to 40 and covers (20, 50).
    EXPECT_EQ(first.WindowRect(), (Rect{10, -50, 50, -10}));
    EXPECT_EQ(second.WindowRect(), (Rect{10, 40, 50, 80}));
    EXPECT_EQ(Shown({20, 20}), kCorePaintGrey);
    EXPECT_EQ(Shown({20, 50}), kGreen);
}

}  // namespace
}  // namespace ui::testing
