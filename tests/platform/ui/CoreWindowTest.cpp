/*
 * Checks the window core through calls that take effect at once, so nothing here pumps messages.
 * The fixture's tests cover geometry, visibility, text and font messages, lifetime, z-order and
 * dialogs built from templates. The last three tests need no window system: they use the colour
 * table and the timer table directly and pass the time in as plain numbers.
 */
#include <gtest/gtest.h>

#include "CoreTestWindows.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/TimerTable.h"

namespace ui::testing {
namespace {

using Log = std::vector<std::string>;

class CoreWindow : public ::testing::Test, public CoreFixtureBase {
protected:
    // The window stays owned by the fixture. Destroying it through a parent removes the window but
    // not the object, so the returned reference remains usable.
    Probe& Make(const std::string& name, Window* parent, Rect rect, uint32_t extraStyle = 0) {
        windows.push_back(std::make_unique<Probe>(name, log));
        EXPECT_TRUE(windows.back()->Make(*system, parent, rect, extraStyle).ok()) << name;
        return *windows.back();
    }

    std::vector<std::unique_ptr<Probe>> windows;
};

TEST_F(CoreWindow, GeometryNestsThroughBordersAndNegativePositions) {
    Probe& plain = Make("plain", nullptr, {10, 20, 110, 120});
    Probe& bordered = Make("bordered", nullptr, {10, 20, 110, 120}, style::kThinBorder);
    Probe& child = Make("child", &bordered, {-5, -5, 20, 20}, style::kThinBorder);
    Probe& grandchild = Make("grandchild", &child, {2, 3, 12, 13});

    struct Case {
        const Window* window;
        Rect screen;
        Rect client;
        Point clientOrigin;
    };
    // Each level adds its position to the client origin of its parent, and a border moves that
    // origin by 1 and takes 2 off each dimension. For the child: 11 - 5 = 6 and 21 - 5 = 16, its
    // client area begins at (7, 17), and the grandchild at (2, 3) lands on (9, 20).
    const Case cases[] = {
        {&plain, {10, 20, 110, 120}, {0, 0, 100, 100}, {10, 20}},
        {&bordered, {10, 20, 110, 120}, {0, 0, 98, 98}, {11, 21}},
        {&child, {6, 16, 31, 41}, {0, 0, 23, 23}, {7, 17}},
        {&grandchild, {9, 20, 19, 30}, {0, 0, 10, 10}, {9, 20}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.window->ScreenRect(), c.screen);
        EXPECT_EQ(c.window->ClientRect(), c.client);
        EXPECT_EQ(c.window->ClientToScreen(Point{0, 0}), c.clientOrigin);
        EXPECT_EQ(c.window->ScreenToClient(c.clientOrigin), (Point{0, 0}));
    }
    // The visible part stops at the parents' client areas.
    EXPECT_EQ(child.VisibleScreenRect(), (Rect{11, 21, 31, 41}));

    // Dropping the border at run time widens the client area (the "width - 160" layouts).
    bordered.ModifyStyle(style::kThinBorder, 0);
    EXPECT_EQ(bordered.ClientRect(), (Rect{0, 0, 100, 100}));
    // Without the border the parent's client origin moves from (11, 21) to (10, 20), and the child
    // follows by one pixel although its own position did not change.
    EXPECT_EQ(child.ScreenRect(), (Rect{5, 15, 30, 40}));
}

TEST_F(CoreWindow, VisibilityNeedsEveryAncestorAndStyleBitsFollowTheFlags) {
    Probe& top = Make("top", nullptr, {0, 0, 100, 100});
    Probe& mid = Make("mid", &top, {0, 0, 50, 50});
    Probe& leaf = Make("leaf", &mid, {0, 0, 10, 10});
    EXPECT_TRUE(leaf.IsVisible());
    mid.SetVisible(false);
    // IsShown reads the window's own flag, which hiding an ancestor leaves alone; IsVisible also
    // needs every ancestor to be shown.
    EXPECT_TRUE(leaf.IsShown());
    EXPECT_FALSE(leaf.IsVisible());
    EXPECT_EQ(mid.Style() & style::kVisible, 0u);
    // The first argument removes bits and the second adds them. Setting the style bits must have
    // the same effect as the calls for showing and disabling.
    mid.ModifyStyle(0, style::kVisible | style::kDisabled);
    EXPECT_TRUE(leaf.IsVisible());
    EXPECT_FALSE(mid.IsEnabled());
    EXPECT_EQ(mid.Style() & style::kChild, style::kChild) << "children carry the child style";
}

TEST_F(CoreWindow, TextAndFontGoThroughTheirMessages) {
    Probe& w = Make("w", nullptr, {0, 0, 100, 100});
    std::vector<std::wstring> seen;
    // The message carries a pointer to the caller's string, so the handler copies the text rather
    // than keeping the pointer.
    w.OnMessage(msg::kSetText, [&](const Message& m) {
        const auto& text = *reinterpret_cast<const std::wstring*>(m.l);
        seen.push_back(text);
        return 1;
    });
    w.SetText(L"Intercepted");
    EXPECT_EQ(seen, std::vector<std::wstring>{L"Intercepted"});
    EXPECT_EQ(w.Text(), L"") << "the table took the message instead of the default";

    Probe& v = Make("v", nullptr, {0, 0, 100, 100});
    v.SetText(L"Stored µΩ");
    std::wstring read;
    // Here the pointer is an output: the default handling writes the text into `read` before Send
    // returns.
    v.Send(msg::kGetText, 0, reinterpret_cast<intptr_t>(&read));
    EXPECT_EQ(read, L"Stored µΩ");
    const auto font = Dc::StockFont();
    v.SetFont(font, Redraw::No);
    EXPECT_EQ(v.GetFont(), font);
    // The answer is the bare pointer as an integer and passes on no ownership.
    EXPECT_EQ(v.Send(msg::kGetFont), reinterpret_cast<intptr_t>(font.get()));
}

TEST_F(CoreWindow, DestroyingTakesTheChildrenAlongAndTheObjectCanBeMadeAgain) {
    // Owned by the test rather than the fixture, as it is destroyed and made again here.
    auto top = std::make_unique<Probe>("top", log);
    ASSERT_TRUE(top->Make(*system, nullptr, {0, 0, 100, 100}).ok());
    Probe& child = Make("child", top.get(), {0, 0, 10, 10});
    // Saved before the destruction, so that the lookup below asks for the id the child had while
    // it existed.
    const WindowId childId = child.Id();
    top->Destroy();
    EXPECT_FALSE(child.IsCreated());
    EXPECT_EQ(system->Find(childId), nullptr);
    EXPECT_TRUE(system->TopLevelIds().empty());
    EXPECT_TRUE(top->Make(*system, nullptr, {0, 0, 100, 100}).ok());
    EXPECT_FALSE(top->Make(*system, nullptr, {0, 0, 100, 100}).ok()) << "already made";
    Probe orphan("orphan", log);
    // The child object is still there, but its window went with the parent, so it cannot serve as
    // a parent itself.
    EXPECT_FALSE(orphan.Make(*system, &child, {0, 0, 1, 1}).ok()) << "the parent is gone";
}

TEST_F(CoreWindow, RaiseAndLowerReorderSiblingsAndTopLevelWindows) {
    Probe& a = Make("a", nullptr, {0, 0, 10, 10});
    Probe& b = Make("b", nullptr, {0, 0, 10, 10});
    // Lists run from top to bottom, and a new top-level window goes to the front.
    EXPECT_EQ(system->TopLevelIds(), (std::vector<WindowId>{b.Id(), a.Id()}));
    a.Raise();
    EXPECT_EQ(system->TopLevelIds(), (std::vector<WindowId>{a.Id(), b.Id()}));
    Probe& c1 = Make("c1", &a, {0, 0, 10, 10});
    Probe& c2 = Make("c2", &a, {0, 0, 10, 10});
    // Children are the other way round: a new child goes behind its older siblings, so the first
    // one made stays on top until Lower moves it to the end.
    EXPECT_EQ(a.Children(), (std::vector<Window*>{&c1, &c2}));
    c1.Lower();
    EXPECT_EQ(a.Children(), (std::vector<Window*>{&c2, &c1}));
}

// A control class the factory knows.
class Gauge : public Window {
public:
    // Counts living objects in a variable of the test, which can then see when the dialog deletes
    // a control it got from the factory.
    explicit Gauge(int& alive) : Window("Gauge"), m_alive(alive) { ++m_alive; }
    ~Gauge() override { --m_alive; }

private:
    int& m_alive;
};

constexpr int kTemplate = 700;
// Each of the last three entries takes its own path: 702 is bound to an object of the test, 703
// finds the factory's "Gauge" although the case differs, and 704 names a class the test does not
// register and becomes a generic window that keeps the name.
constexpr ControlTemplate kControls[] = {
    {701, "Button", style::kVisible, 0, L"OK", {10, 10, 90, 40}},
    {702, "Static", style::kVisible | style::kStaticNotify, 0x200, L"Label", {10, 50, 90, 70}},
    {703, "gauge", 0, 0, L"", {10, 80, 90, 120}},
    {704, "SysUnknown32", style::kVisible, 0, L"Generic", {100, 10, 190, 40}},
};

TEST_F(CoreWindow, DialogsAreMadeFromTemplatesWithBoundAndFactoryControls) {
    int gauges = 0;
    // The factory captures a local counter, and the system outlives it, so no gauge may be made or
    // left alive after the test body; the Destroy below takes care of that.
    system->Controls().RegisterClass("Gauge", [&] { return std::make_unique<Gauge>(gauges); });
    ASSERT_TRUE(system->Resources()
                    .Add({kTemplate, style::kPopup | style::kVisible | style::kThinBorder, 0,
                          Rect{100, 100, 300, 250}, L"Title", kControls})
                    .ok());
    EXPECT_FALSE(system->Resources().Add({kTemplate, 0, 0, {}, L"", {}}).ok()) << "twice";

    Dialog dialog(*system, kTemplate);
    Probe label("label", log, "Static");
    // Must come before Create, which makes the controls and has to know by then which object
    // stands for id 702.
    dialog.Bind(702, label);
    ASSERT_TRUE(dialog.Create(nullptr).ok());

    EXPECT_EQ(dialog.TemplateId(), kTemplate);
    EXPECT_EQ(dialog.Text(), L"Title");
    EXPECT_TRUE(dialog.IsVisible());
    ASSERT_EQ(dialog.Children().size(), 4u);
    std::vector<int> order;
    for (const Window* child : dialog.Children()) {
        order.push_back(child->ControlId());
    }
    EXPECT_EQ(order, (std::vector<int>{701, 702, 703, 704})) << "top of the z-order first";

    EXPECT_EQ(dialog.FindDescendant(702), &label);
    EXPECT_EQ(label.Text(), L"Label");
    EXPECT_EQ(label.ExStyle(), 0x200u);
    // Dialog position, border and control position add up: 100 + 1 + 10 = 111 across and 100 + 1 +
    // 50 = 151 down.
    EXPECT_EQ(label.ScreenRect(), (Rect{111, 151, 191, 171}));

    Window* gauge = dialog.FindDescendant(703);
    // The cast succeeds only for an object the factory made; a generic window would give null.
    ASSERT_NE(dynamic_cast<Gauge*>(gauge), nullptr);
    EXPECT_FALSE(gauge->IsVisible()) << "a template control without the visible bit is hidden";
    EXPECT_EQ(gauges, 1);

    const Window* generic = dialog.FindDescendant(704);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->ClassName(), "SysUnknown32");
    EXPECT_EQ(generic->Text(), L"Generic");
    EXPECT_EQ(generic->WindowRect(), (Rect{100, 10, 190, 40}));

    dialog.Destroy();
    EXPECT_EQ(gauges, 0) << "the factory's controls go with the dialog";
    EXPECT_FALSE(label.IsCreated()) << "a bound control's window goes, its object stays";
}

TEST_F(CoreWindow, AChildTemplateMakesAChildOfTheParentAndAPopupAnOwnedWindow) {
    constexpr int kPage = 710;
    constexpr int kPopup = 720;
    ASSERT_TRUE(system->Resources()
                    .Add({kPage, style::kChild | style::kVisible, 0, Rect{5, 5, 50, 50}, L"", {}})
                    .ok());
    ASSERT_TRUE(
        system->Resources().Add({kPopup, style::kPopup, 0, Rect{0, 0, 50, 50}, L"", {}}).ok());
    Probe& parent = Make("parent", nullptr, {100, 100, 200, 200});
    Dialog page(*system, kPage);
    Dialog popup(*system, kPopup);
    ASSERT_TRUE(page.Create(&parent).ok());
    ASSERT_TRUE(popup.Create(&parent).ok());
    // The template's style decides the relation: the child style makes the window passed to Create
    // the parent, and positions count from its client area (100 + 5 = 105). The popup style makes
    // it the owner and leaves the parent null.
    EXPECT_EQ(page.Parent(), &parent);
    EXPECT_EQ(page.ScreenRect(), (Rect{105, 105, 150, 150}));
    EXPECT_EQ(popup.Parent(), nullptr);
    EXPECT_EQ(popup.Owner(), &parent);
    EXPECT_FALSE(popup.IsVisible()) << "its template has no visible bit";
}

TEST(CoreSysColors, StartWithTheProgramsColoursByTheOriginalIndices) {
    SysColors colors;
    EXPECT_EQ(colors.Get(15), Rgb(210, 210, 220));
    EXPECT_EQ(colors.Get(0), Rgb(220, 220, 230));
    EXPECT_EQ(colors.Get(25), Rgb(230, 230, 240));
    // The named constant and the bare index 15 must reach the same entry, as the next line shows.
    EXPECT_TRUE(colors.Set(SysColors::kButtonFace, Rgb(1, 2, 3)));
    EXPECT_EQ(colors.Get(15), Rgb(1, 2, 3));
    // Valid indices run from 0 to kCount - 1. Outside them Set changes nothing and returns false,
    // while Get returns black, which a caller cannot tell from a real black entry.
    EXPECT_FALSE(colors.Set(SysColors::kCount, Rgb(1, 2, 3)));
    EXPECT_FALSE(colors.Set(-1, Rgb(1, 2, 3)));
    EXPECT_EQ(colors.Get(-1), Rgb(0, 0, 0));
}

TEST(CoreTimerTable, DueTimersComeInDueOrderTiesInCreationOrder) {
    TimerTable timers;
    const WindowId w(1, 1);
    // The arguments after the window are the timer's id, its period and the current time, so this
    // one is first due at 30.
    timers.Set(w, 1, 30, 0);
    timers.Set(w, 2, 20, 0);
    timers.Set(w, 3, 60, 0);
    timers.Set(w, 4, 30, 0);
    std::vector<uintptr_t> fired;
    for (int64_t now = 0; now <= 60; now += 10) {
        // TakeDue hands out one timer per call and moves it to its next due time, so the loop ends
        // once nothing is due at `now`. Ties go by creation, not by how long a timer has waited:
        // at 60, timer 1 comes before timer 3, which has been waiting since 0.
        while (const auto t = timers.TakeDue(now)) {
            fired.push_back(t->id);
        }
    }
    // 20: 2; 30: 1, 4; 40: 2; 60: all four, in the order they were set.
    EXPECT_EQ(fired, (std::vector<uintptr_t>{2, 1, 4, 2, 1, 2, 3, 4}));
}

TEST(CoreTimerTable, SetReplacesAndALateTimerFiresOnceOnItsNextBoundary) {
    TimerTable timers;
    const WindowId w(1, 1);
    timers.Set(w, 1, 50, 0);
    // The same window and id replace the earlier timer, and the period counts from the new start:
    // 10 + 100 = 110.
    timers.Set(w, 1, 100, 10);
    EXPECT_EQ(timers.Count(), 1u);
    EXPECT_EQ(timers.NextDueMs(), 110);

    // 1000 ms late: one firing, then the first boundary after now.
    const auto late = timers.TakeDue(1110);
    ASSERT_TRUE(late.has_value());
    // Reports the time at which the timer should have fired, not the time at which it was taken.
    EXPECT_EQ(late->dueMs, 110);
    EXPECT_FALSE(timers.TakeDue(1110).has_value());
    // Due times stay on the grid 110, 210, 310 and so on. 1110 is itself on it, but the next due
    // time must be later than now, so it is 1210; the missed firings are not made up.
    EXPECT_EQ(timers.NextDueMs(), 1210);

    EXPECT_TRUE(timers.Kill(w, 1));
    // Killing a timer that no longer exists returns false, and an empty table has no next due
    // time.
    EXPECT_FALSE(timers.Kill(w, 1));
    EXPECT_FALSE(timers.NextDueMs().has_value());
}

}  // namespace
}  // namespace ui::testing
