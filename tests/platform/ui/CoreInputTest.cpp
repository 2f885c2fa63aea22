/*
 * Feeds presses, moves, keys and clock steps into a window system and compares the strings its
 * Probe windows log with the exact sequence expected. Pen and key input waits in a queue until
 * Pump runs the loop, while focus and capture calls log at once. Most tests therefore pump once to
 * drain what creating the windows caused, clear the log, inject, pump again and compare. The
 * long-press rows share one test body and differ in what happens between press and release. The
 * keyboard's character and state tables are tested without a window.
 */
#include <gtest/gtest.h>

#include "CoreTestWindows.h"
#include "platform/ui/base/VirtualKeys.h"
#include "platform/ui/core/Keyboard.h"
#include "platform/ui/core/MessageQueue.h"
#include "platform/ui/screen/Overlay.h"

namespace ui::testing {
namespace {

using InputLog = std::vector<std::string>;

// Holds the probes a test makes, so that a test body can work with plain references to them.
class CoreInput : public ::testing::Test, public CoreFixtureBase {
protected:
    // Creates a window and returns a reference that stays valid as more are made, because the
    // vector holds pointers and growing it moves only those. A failed creation is reported with
    // EXPECT, since ASSERT needs a function returning void, so the test goes on with the probe
    // that failed.
    Probe& Make(const std::string& name, Window* parent, Rect rect, uint32_t extraStyle = 0,
                const std::string& className = "Probe") {
        windows.push_back(std::make_unique<Probe>(name, log, className));
        EXPECT_TRUE(windows.back()->Make(*system, parent, rect, extraStyle).ok()) << name;
        return *windows.back();
    }
    void Pump() { system->PumpPending(); }

    // Destroyed before the fixture's window system.
    std::vector<std::unique_ptr<Probe>> windows;
};

// The children's rectangles are relative to t1's client area, which starts one pixel in because of
// the thin border: b1 at 10 to 110 covers 11 to 111 on the screen. Among siblings the first
// created is on top, but among top-level windows it is the last, which is why t2 wins over t1
// where they overlap.
TEST_F(CoreInput, HitTestingFindsTheWindowAPressReaches) {
    Probe& t1 = Make("t1", nullptr, {0, 0, 400, 300}, style::kThinBorder);
    // Created first = higher in the z-order, as template controls are.
    Make("plainStatic", &t1, {10, 10, 110, 60}, 0, "Static");
    Probe& b1 = Make("b1", &t1, {10, 10, 110, 60}, 0, "Button");
    Probe& notify = Make("notifyStatic", &t1, {150, 10, 250, 60}, style::kStaticNotify, "Static");
    Make("b2", &t1, {150, 10, 250, 60}, 0, "Button");
    Make("group", &t1, {0, 100, 200, 200}, style::kButtonGroupBox, "Button");
    Probe& b3 = Make("b3", &t1, {20, 120, 80, 160}, 0, "Button");
    Probe& box = Make("box", &t1, {250, 100, 350, 200});
    Make("disabledLeaf", &box, {10, 10, 50, 50}, style::kDisabled);
    Probe& hidden = Make("hidden", &t1, {300, 220, 390, 290});
    hidden.SetVisible(false);
    Probe& negative = Make("negative", &t1, {-20, 250, 30, 290});
    Probe& t2 = Make("t2", nullptr, {300, 250, 500, 400});
    Make("t3", nullptr, {600, 0, 800, 100}, style::kDisabled);
    Probe& t4 = Make("t4", nullptr, {550, 250, 800, 480});
    const auto overlay = screen.OpenOverlay({600, 300, 700, 400}, [](Dc&) {});

    struct Case {
        Point p;
        const Window* expected;
        const char* why;
    };
    // Points are in screen coordinates, and most sit 10 pixels inside the window they probe. For
    // the negative child, -20 plus the border puts its left edge at -19, so x = 5 hits it while x
    // = 0 is still t1's border column.
    const Case cases[] = {
        {{21, 21}, &b1, "a plain static lets the press through to the button beneath"},
        {{161, 21}, &notify, "a static with the notify bit takes it"},
        {{31, 131}, &b3, "a group box lets it through to the button beneath"},
        {{151, 181}, &t1, "a group box over nothing gives it to the parent"},
        {{271, 121}, &box, "a disabled child hands it to its enabled parent"},
        {{311, 231}, &t1, "hidden children are passed over"},
        {{5, 261}, &negative, "a child at a negative position"},
        {{0, 261}, &t1, "the border belongs to the window"},
        {{350, 260}, &t2, "the top-most top-level window"},
        {{650, 50}, nullptr, "a disabled top-level window drops it"},
        {{650, 350}, nullptr, "an overlay drops it"},
        {{560, 260}, &t4, "beside the overlay"},
        {{520, 150}, nullptr, "no window"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(system->PressTargetAt(c.p), c.expected) << c.why;
    }
    overlay->Close();
}

// The child's client origin on the screen is 100 + 1 + 10 = 111, the 1 being the parent's border,
// so a press at 121 arrives as 10 and the move to (122,123) as (11,12).
TEST_F(CoreInput, PressesGoToTheHitWindowInItsClientCoordinates) {
    Probe& top = Make("top", nullptr, {100, 100, 300, 300}, style::kThinBorder);
    Make("child", &top, {10, 10, 50, 50});
    Pump();
    log.clear();
    Press({121, 121});
    MoveTo({122, 123});
    Release({122, 123});
    // Moves only while down.
    MoveTo({130, 130});
    Pump();
    EXPECT_EQ(log, (InputLog{"child:down(10,10)", "child:move(11,12)", "child:up(11,12)"}));
}

// While a holds the capture, a press over b still goes to a, in a's coordinates even outside its
// rectangle: 310 - 100 = 210, and the release at 50 gives -50. The release does not end the
// capture, as a is still the holder when b takes it.
TEST_F(CoreInput, CaptureTakesThePenEverywhereAndANewHolderCancelsTheOld) {
    Probe& a = Make("a", nullptr, {100, 100, 200, 200});
    Probe& b = Make("b", nullptr, {300, 100, 400, 200});
    Pump();
    a.SetCapture();
    log.clear();
    Press({310, 110});
    Release({50, 50});
    Pump();
    EXPECT_EQ(log, (InputLog{"a:down(210,10)", "a:up(-50,-50)"}));

    log.clear();
    // The log is checked without a pump because a change of capture notifies the old holder inside
    // the call. Losing the capture to another window also brings a cancelmode; giving it up with
    // ReleaseCapture brings only the capturechanged.
    b.SetCapture();
    EXPECT_EQ(log, (InputLog{"a:capturechanged", "a:cancelmode"}));
    EXPECT_TRUE(b.HasCapture());
    log.clear();
    b.ReleaseCapture();
    EXPECT_EQ(log, (InputLog{"b:capturechanged"}));
    EXPECT_EQ(system->Capture(), nullptr);
}

// One row of the long-press test: between runs once the press has been delivered and before the
// clock moves, then the pen stays down for heldMs.
struct HoldCase {
    const char* name;
    std::function<void(CoreInput&, Probe& holder, Probe& other)> between;
    int64_t heldMs;
    bool longPress;
    friend void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }
};

class CoreLongPress : public CoreInput, public ::testing::WithParamInterface<HoldCase> {};

// The press is pumped before the clock advances, so that the hold is timed from its delivery. When
// it becomes a long press, the holder gets cancelmode and a right press, and the later release
// arrives as the right button's up instead of a click.
TEST_P(CoreLongPress, HoldingThePenMakesARightPressInsteadOfAClick) {
    const HoldCase& c = GetParam();
    Probe& holder = Make("holder", nullptr, {100, 100, 200, 200});
    Probe& other = Make("other", nullptr, {300, 100, 400, 200});
    Pump();
    log.clear();
    Press({150, 150});
    Pump();
    c.between(*this, holder, other);
    Pump();
    AdvanceMs(c.heldMs);
    Pump();
    Release({150, 150});
    Pump();
    // Moves and capture changes occur only in some rows, so they are taken out to let all the
    // long-press rows share one expected log.
    std::erase_if(log, [](const std::string& e) {
        return e.find("move") != std::string::npos || e.find("capturechanged") != std::string::npos;
    });
    if (c.longPress) {
        EXPECT_EQ(log, (InputLog{"holder:down(50,50)", "holder:cancelmode", "holder:rdown(50,50)",
                                 "holder:rup(50,50)"}));
    } else {
        ASSERT_FALSE(log.empty());
        // Only the last entry is compared, since a row may add others such as a cancelmode. With
        // other holding the capture the release is in its coordinates: 150 - 300 = -150 and 150 -
        // 100 = 50.
        EXPECT_EQ(log.back(),
                  system->Capture() == &other ? "other:up(-150,50)" : "holder:up(50,50)");
        EXPECT_EQ(std::count(log.begin(), log.end(), "holder:rdown(50,50)"), 0);
    }
}

// The rows sit on both sides of each limit: 600 ms makes a long press and 599 does not, 8 pixels
// of drift are tolerated and 9 are not. A capture by the holder itself leaves the hold running,
// while one by another window ends it.
INSTANTIATE_TEST_SUITE_P(
    Core, CoreLongPress,
    ::testing::Values(
        HoldCase{"held", [](CoreInput&, Probe&, Probe&) {}, 600, true},
        HoldCase{"tooShort", [](CoreInput&, Probe&, Probe&) {}, 599, false},
        HoldCase{"wobbleWithinSlop",
                 [](CoreInput& input, Probe&, Probe&) {
                     input.MoveTo({158, 142});
                     input.MoveTo({150, 150});
                 },
                 600, true},
        HoldCase{"movedAway",
                 [](CoreInput& input, Probe&, Probe&) {
                     input.MoveTo({159, 150});
                 },
                 600, false},
        HoldCase{"holderCaptures", [](CoreInput&, Probe& h, Probe&) { h.SetCapture(); }, 600, true},
        HoldCase{"anotherCaptures", [](CoreInput&, Probe&, Probe& o) { o.SetCapture(); }, 600,
                 false},
        HoldCase{"modalStart",
                 [](CoreInput& input, Probe&, Probe&) { input.system->CancelPenState(); }, 600,
                 false}),
    [](const auto& row) { return std::string(row.param.name); });

// With a scale of 2.0 the 600 ms hold takes 1200 ms of the test clock, so nothing comes at 1199
// and the right press at 1200. The old system is reset first so that two never share the screen,
// and before Make, as a probe belongs to the system it was created in.
TEST_F(CoreInput, TheLongPressKeepsAPersonsTimeOnAScaledClock) {
    system.reset();
    system = std::make_unique<WindowSystem>(screen, WindowSystem::Options{2.0});
    Make("w", nullptr, {0, 0, 100, 100});
    Pump();
    log.clear();
    Press({50, 50});
    Pump();
    AdvanceMs(1199);
    Pump();
    EXPECT_EQ(log, (InputLog{"w:down(50,50)"}));
    AdvanceMs(1);
    Pump();
    EXPECT_EQ(log, (InputLog{"w:down(50,50)", "w:cancelmode", "w:rdown(50,50)"}));
}

// The focus moves before the press is delivered, so edit logs setfocus ahead of down. The label
// takes its press, thanks to the notify bit, but leaves the focus with edit.
TEST_F(CoreInput, APressFocusesOnlyWindowsThatTakeTheFocus) {
    Probe& top = Make("top", nullptr, {0, 0, 400, 300});
    Probe& edit = Make("edit", &top, {10, 10, 100, 40});
    edit.focusOnPress = true;
    Make("label", &top, {10, 50, 100, 80}, style::kStaticNotify, "Static");
    Pump();
    log.clear();
    Press({20, 20});
    Release({20, 20});
    Press({20, 60});
    Release({20, 60});
    Pump();
    EXPECT_EQ(log, (InputLog{"edit:setfocus", "edit:down(10,10)", "edit:up(10,10)",
                             "label:down(10,10)", "label:up(10,10)"}));
    EXPECT_TRUE(edit.HasFocus());
}

// These calls take effect at once, so nothing is pumped. The notification carries the control id
// and the code, 0x100 being logged as 256. Destroying the focus window leaves no focus at all; it
// does not pass to the parent.
TEST_F(CoreInput, FocusMovesWithKillThenSetAndControlsNotifyTheirParent) {
    Probe& top = Make("top", nullptr, {0, 0, 400, 300});
    Probe& a = Make("a", &top, {10, 10, 100, 40});
    Probe& b = Make("b", &top, {10, 50, 100, 80});
    a.SetControlId(11);
    a.SetFocus();
    log.clear();
    b.SetFocus();
    a.NotifyParent(0x100);
    EXPECT_EQ(log, (InputLog{"a:killfocus", "b:setfocus", "top:command11/256"}));
    log.clear();
    b.Destroy();
    EXPECT_EQ(system->Focus(), nullptr);
}

struct CharCase {
    uint16_t vk;
    Modifiers modifiers;
    std::optional<wchar_t> expected;
};

// Shift and caps lock cancel out on letters, and caps lock leaves digits alone. Control turns a
// letter into its place in the alphabet, so C gives 3 and V gives 22 (0x16), while control with a
// digit gives nothing.
TEST(CoreKeyboard, TheUsLayoutTranslatesKeysIntoCharacters) {
    const CharCase cases[] = {
        {'A', {}, L'a'},
        {'A', {.shift = true}, L'A'},
        {'A', {.capsLock = true}, L'A'},
        {'A', {.shift = true, .capsLock = true}, L'a'},
        {'1', {}, L'1'},
        {'1', {.shift = true}, L'!'},
        {'1', {.capsLock = true}, L'1'},
        {'0', {.shift = true}, L')'},
        {vk::kSemicolon, {.shift = true}, L':'},
        {vk::kQuote, {}, L'\''},
        {vk::kBackslash, {.shift = true}, L'|'},
        {vk::kSpace, {}, L' '},
        {vk::kBack, {}, L'\b'},
        {vk::kTab, {}, L'\t'},
        {vk::kReturn, {.shift = true}, L'\r'},
        {vk::kEscape, {}, L'\x1B'},
        {'C', {.control = true}, L'\x03'},
        {'V', {.control = true}, L'\x16'},
        {'2', {.control = true}, std::nullopt},
        {vk::kLeft, {}, std::nullopt},
        {vk::kDelete, {}, std::nullopt},
        {vk::kShift, {.shift = true}, std::nullopt},
    };
    for (const CharCase& c : cases) {
        EXPECT_EQ(Keyboard::CharOf(c.vk, c.modifiers), c.expected) << "vk " << c.vk;
    }
}

// Bit 0x8000 means the key is down and bit 0x0001 is the toggle. The second Down comes without an
// Up between, as in auto-repeat, and must not flip the toggle; the press after the Up does. A code
// outside the table reads as 0.
TEST(CoreKeyboard, TheStateTableKeepsDownAndToggledBits) {
    MessageQueue queue;
    Keyboard keyboard(queue);
    struct Step {
        KeyAction action;
        uint16_t state;
    };
    const Step steps[] = {{KeyAction::Down, 0x8001},
                          {KeyAction::Down, 0x8001},
                          {KeyAction::Up, 0x0001},
                          {KeyAction::Down, 0x8000},
                          {KeyAction::Up, 0x0000}};
    for (const Step& step : steps) {
        keyboard.Update(vk::kCapsLock, step.action);
        EXPECT_EQ(keyboard.State(vk::kCapsLock), step.state);
    }
    EXPECT_EQ(keyboard.State(999), 0);
}

// The shift state changes as each key leaves the queue, so every handler sees it as it was when
// that key was typed: A becomes 65 with shift down, B becomes 98 after its release. The handler on
// keydown does not stop the char that follows.
TEST_F(CoreInput, KeysReachTheFocusWindowWithTheStateUpdatedAsTheyAreTaken) {
    Probe& top = Make("top", nullptr, {0, 0, 400, 300});
    Probe& edit = Make("edit", &top, {10, 10, 100, 40});
    edit.SetFocus();
    Keyboard& keys = system->GetKeyboard();
    std::vector<bool> shiftSeen;
    edit.OnMessage(msg::kKeyDown, [&](const Message& m) {
        shiftSeen.push_back(keys.IsDown(vk::kShift));
        log.push_back("edit:keydown" + std::to_string(m.w));
        return 0;
    });
    Pump();
    log.clear();
    keys.Inject(vk::kShift, KeyAction::Down);
    keys.Inject('A', KeyAction::Down);
    keys.Inject('A', KeyAction::Up);
    keys.Inject(vk::kShift, KeyAction::Up);
    keys.Inject('B', KeyAction::Down);
    EXPECT_FALSE(keys.IsDown(vk::kShift)) << "not before the UI thread takes the keys";
    Pump();
    EXPECT_EQ(log, (InputLog{"edit:keydown16", "edit:keydown65", "edit:char65", "edit:keyup65",
                             "edit:keyup16", "edit:keydown66", "edit:char98"}));
    EXPECT_EQ(shiftSeen, (std::vector<bool>{true, true, false}));

    // A filter that takes the key stops its translation too.
    top.filter = [](const Message& m) { return m.id == msg::kKeyDown; };
    log.clear();
    // The focus is still on edit, so the key passes the filter of its parent top on the way.
    keys.Inject('C', KeyAction::Down);
    Pump();
    EXPECT_EQ(log, InputLog{});
}

// The window takes the focus before it is disabled, so the key has somewhere to go if the check
// for disabled windows fails. The post is logged ahead of the timer, which falls due at 10 ms.
TEST_F(CoreInput, ADisabledWindowGetsNoInputButStillItsPostsAndTimers) {
    Probe& top = Make("top", nullptr, {0, 0, 400, 300});
    top.SetFocus();
    top.SetEnabled(false);
    top.SetTimer(1, 10);
    top.OnMessage(msg::kPrivateBase, [&](const Message&) {
        log.push_back("top:post");
        return 0;
    });
    Pump();
    log.clear();
    Press({10, 10});
    Release({10, 10});
    system->GetKeyboard().Inject('A', KeyAction::Down);
    top.Post(msg::kPrivateBase);
    AdvanceMs(10);
    Pump();
    EXPECT_EQ(log, (InputLog{"top:post", "top:timer1"}));
}

}  // namespace
}  // namespace ui::testing
