/*
 * Drives edit controls in a test dialog with keys, pen presses and clipboard chords, and checks
 * their text, selection, focus, pen capture and painted colours. Every test opens the same
 * four-control template, acts through the driver or the fixture's helpers, and reads state back
 * through closures run by the driver. Notifications reach the parent and land as strings in one
 * shared log. Most comparisons with that log are exact, order included, so a test clears it just
 * before the step it judges. Steps within a test build on the text, caret and selection left by
 * earlier ones, so they can't be reordered freely.
 */
#include <string>
#include <utility>
#include <vector>

#include "ControlTestDialog.h"
#include "platform/ui/base/VirtualKeys.h"

namespace ui::testing {
namespace {

constexpr Colorref kWhite = Rgb(255, 255, 255);
constexpr Colorref kControlEditFace = Rgb(210, 210, 220);
constexpr Colorref kControlEditHighlight = Rgb(0, 0, 128);
constexpr uint32_t kControlEditShown = style::kVisible;
// These bits are handled as one group: the template sets them together, and the run-time test
// removes and restores them together, expecting line mode and scroll bar to follow.
constexpr uint32_t kMultiLineStyle = 0x201004;

constexpr int kSingle = 901;
constexpr int kMulti = 902;
constexpr int kControlEditOther = 903;
constexpr int kReadOnly = 904;
constexpr Rect kSingleRect{100, 100, 400, 144};
constexpr Rect kMultiRect{100, 200, 450, 350};
constexpr Rect kReadOnlyRect{100, 400, 300, 440};

// The tests rely on details here. "hello" gives the single-line field positions 0 to 5, the
// multi-line field starts empty, the button is a place for the focus to go, and the read-only
// field has no border, so its face colour can be probed close to its corner.
constexpr ControlTemplate kEdits[] = {
    {kSingle, "Edit", kControlEditShown | style::kThinBorder, 0, L"hello", kSingleRect},
    {kMulti, "Edit", kControlEditShown | style::kThinBorder | kMultiLineStyle, 0, L"", kMultiRect},
    {kControlEditOther, "Button", kControlEditShown, 0, L"Other", {500, 100, 600, 150}},
    {kReadOnly, "Edit", kControlEditShown | EditStyle::kReadOnly, 0, L"fixed", kReadOnlyRect},
};

// Each suffix is a slash and the decimal notification code, as the parent writes it after the
// control id: set-focus on field 901 is logged as "command 901/256".
const std::string kSetFocus = "/256";
const std::string kKillFocus = "/512";
const std::string kChange = "/768";

std::string Command(int id, const std::string& code) {
    return "command " + std::to_string(id) + code;
}

// An edit that reports right presses, as the program's fields do to open their keyboards.
class RightPressEdit : public Edit {
public:
    explicit RightPressEdit(Log& log) : m_log(log) {}

protected:
    // Replaces the base handling without calling it, so a right press leaves only the log entry.
    void OnRButtonDown(Point) override {
        m_log.push_back("right press " + std::to_string(ControlId()));
    }

private:
    // Held by reference, so the log must outlive the control. Sharing the fixture's log puts right
    // presses in order among the parent's commands.
    Log& m_log;
};

class ControlEdit : public ControlTest {
protected:
    // A test passes a callback when the parent needs its own message handler or a control of
    // another class; with none, the plain dialog opens.
    void OpenEdits(const std::function<void(ParentDialog&)>& prepare = {}) {
        Open(kEdits, prepare);
    }
    std::pair<int, int> Sel(int id) {
        return driver.Read<std::pair<int, int>>([&] { return Control<Edit>(id).GetSel(); });
    }
    std::wstring Clipboard() {
        return driver.Read<std::wstring>([&] { return ui.System().GetClipboard().Text(); });
    }
    // Holds or lets go of a modifier key, as a physical keyboard would.
    void Modifier(uint16_t vk, KeyAction action) {
        // A key sent Down stays held until the matching Up, so callers must pair the two. A Shift
        // left down would make later arrow keys extend the selection.
        ui.System().GetKeyboard().Inject(vk, action);
        driver.Settle();
    }
    // The modifier goes down first and up last, so the key arrives while it is held and later
    // typing is plain again.
    void Chord(uint16_t modifier, uint16_t vk) {
        Modifier(modifier, KeyAction::Down);
        driver.Key(vk);
        Modifier(modifier, KeyAction::Up);
    }
    // The screen point of a text position, in the middle of its line.
    Point At(int id, int position) {
        return driver.Read<Point>([&] {
            const Edit& edit = Control<Edit>(id);
            const EditModel& model = edit.Model();
            const int lineHeight = Dc::StockFont()->LineHeight();
            // This repeats the field's own layout: many lines start one pixel below the top, a
            // single line is centred. With a client height of 40 and a line height of 20, top is
            // 10 and the point lies at y 20. If the edit's margin, font or centring changes, this
            // must change too, or presses will land on the wrong character.
            const int top = edit.IsMultiLine() ? 1 : (edit.ClientRect().Height() - lineHeight) / 2;
            return edit.ClientToScreen(
                Point{Edit::kMargin + model.XOf(position),
                      top + model.RowOf(position) * lineHeight + lineHeight / 2});
        });
    }
    WindowId CaptureHolder() {
        return driver.Read<WindowId>([&] {
            const Window* w = ui.System().Capture();
            // No capture becomes a default id, which tests as false; that is how the tests state
            // that nobody holds the pen.
            return w != nullptr ? w->Id() : WindowId{};
        });
    }
    int Count(const Log& entries, const std::string& entry) {
        return static_cast<int>(std::count(entries.begin(), entries.end(), entry));
    }
};

TEST_F(ControlEdit, APressFocusesTheFieldAndTheParentHearsFocusComeAndGo) {
    OpenEdits();
    driver.Click(Ctl(kSingle));
    EXPECT_EQ(driver.Focus(), Ctl(kSingle));
    EXPECT_EQ(Read(), Log{Command(kSingle, kSetFocus)});
    EXPECT_FALSE(CaptureHolder()) << "the release ends the press";
    ClearLog();
    driver.Click(Ctl(kMulti));
    // The field losing the focus reports before the one gaining it, and nothing else may be
    // logged.
    EXPECT_EQ(Read(), (Log{Command(kSingle, kKillFocus), Command(kMulti, kSetFocus)}));
}

TEST_F(ControlEdit, KeysEditAtTheCaretAndEveryChangeIsReported) {
    OpenEdits();
    driver.Click(Ctl(kSingle));
    // The click may leave the caret anywhere in the text, so End fixes it at 5 before typing. The
    // log is cleared after that, leaving only what typing causes.
    driver.Key(vk::kEnd);
    ClearLog();
    driver.Type(L"aB!");
    EXPECT_EQ(driver.Text(Ctl(kSingle)), L"helloaB!");
    EXPECT_EQ(Count(Read(), Command(kSingle, kChange)), 3);
    struct Step {
        const char* name;
        std::vector<uint16_t> keys;
        std::wstring text;
        std::pair<int, int> selection;
    };
    // Each row starts from the state the row before left, beginning with "helloaB!" and the caret
    // at 8. For example, Home and Delete leave "elloaB" at 0; two Rights go to 2, and Back removes
    // the first "l", giving "eloaB" at 1. In the last row the caret goes from 4 to 3, 2 and back
    // to 3.
    const Step steps[] = {
        {"back", {vk::kBack}, L"helloaB", {7, 7}},
        {"home, delete", {vk::kHome, vk::kDelete}, L"elloaB", {0, 0}},
        {"right, right, back", {vk::kRight, vk::kRight, vk::kBack}, L"eloaB", {1, 1}},
        {"end, left", {vk::kEnd, vk::kLeft}, L"eloaB", {4, 4}},
        {"arrows up and down move along a single line",
         {vk::kUp, vk::kUp, vk::kDown},
         L"eloaB",
         {3, 3}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (const uint16_t key : step.keys) {
            driver.Key(key);
        }
        EXPECT_EQ(driver.Text(Ctl(kSingle)), step.text);
        EXPECT_EQ(Sel(kSingle), step.selection);
    }
    ClearLog();
    driver.Key(vk::kLeft);
    driver.Key(vk::kHome);
    EXPECT_EQ(Read(), Log{}) << "moving the caret changes nothing";
}

TEST_F(ControlEdit, ShiftWithArrowsAndThePenSelectAndCtrlCCtrlVCopyAndPaste) {
    OpenEdits();
    driver.Click(Ctl(kSingle));
    driver.Key(vk::kHome);
    Modifier(vk::kShift, KeyAction::Down);
    driver.Key(vk::kRight);
    driver.Key(vk::kRight);
    Modifier(vk::kShift, KeyAction::Up);
    EXPECT_EQ(Sel(kSingle), (std::pair{0, 2}));
    Chord(vk::kControl, 'C');
    EXPECT_EQ(Clipboard(), L"he");

    // A drag from "e" to the second "l" selects "ell" and holds the pen meanwhile.
    Press(At(kSingle, 1));
    EXPECT_EQ(CaptureHolder(), Ctl(kSingle));
    MovePen(At(kSingle, 4));
    Release(At(kSingle, 4));
    EXPECT_FALSE(CaptureHolder());
    EXPECT_EQ(Sel(kSingle), (std::pair{1, 4}));
    Chord(vk::kControl, 'C');
    EXPECT_EQ(Clipboard(), L"ell");

    // End drops the selection, so the paste appends instead of replacing "ell". The three pasted
    // characters raise one change, where typing raises one for each character.
    driver.Key(vk::kEnd);
    ClearLog();
    Chord(vk::kControl, 'V');
    EXPECT_EQ(driver.Text(Ctl(kSingle)), L"helloell");
    EXPECT_EQ(Read(), Log{Command(kSingle, kChange)});

    // Pasting a text of several lines into one line takes its first line.
    driver.Do([&] { ui.System().GetClipboard().SetText(L"X\r\nY"); });
    // The empty multi-line field takes the same clipboard text whole, which shows that the cut
    // made below comes from the single-line field and not from the clipboard.
    driver.Click(Ctl(kMulti));
    Chord(vk::kControl, 'V');
    EXPECT_EQ(driver.Text(Ctl(kMulti)), L"X\r\nY");
    driver.Click(Ctl(kSingle));
    driver.Key(vk::kEnd);
    Chord(vk::kControl, 'V');
    EXPECT_EQ(driver.Text(Ctl(kSingle)), L"helloellX");
}

TEST_F(ControlEdit, TheSelectionShowsOnlyWithTheFocus) {
    OpenEdits();
    driver.Click(Ctl(kSingle));
    driver.Do([&] { Control<Edit>(kSingle).SelectAll(); });
    // The selection is recognised by its colour alone, so the constant must match what the edit
    // paints behind selected text.
    EXPECT_TRUE(Shows(kSingleRect, kControlEditHighlight));
    driver.Click(Ctl(kControlEditOther));
    EXPECT_FALSE(Shows(kSingleRect, kControlEditHighlight));
    EXPECT_EQ(Sel(kSingle), (std::pair{0, 5})) << "the selection itself stays";
}

TEST_F(ControlEdit, ReturnStartsALineOnlyInAMultiLineFieldAndTheStyleSwitchesAtRunTime) {
    OpenEdits();
    driver.Click(Ctl(kMulti));
    driver.Type(L"ab");
    driver.Key(vk::kReturn);
    driver.Type(L"cd");
    EXPECT_EQ(driver.Text(Ctl(kMulti)), L"ab\r\ncd");
    EXPECT_EQ(driver.Describe(Ctl(kMulti)).at("lines"), L"2");
    const auto barShown = [&] {
        return driver.Read<bool>([&] { return Control<Edit>(kMulti).Bar().IsVisible(); });
    };
    // Only two lines are present and they fit, so in this style the bar doesn't wait for an
    // overflow.
    EXPECT_TRUE(barShown());

    // As the on-screen keyboard does for its one-line modes.
    driver.Do([&] { Control<Edit>(kMulti).ModifyStyle(kMultiLineStyle, 0); });
    EXPECT_EQ(driver.Describe(Ctl(kMulti)).at("multiLine"), L"0");
    EXPECT_FALSE(barShown());
    driver.Do([&] { Control<Edit>(kMulti).SetText(L"one"); });
    driver.Key(vk::kEnd);
    driver.Key(vk::kReturn);
    EXPECT_EQ(driver.Text(Ctl(kMulti)), L"one");

    driver.Do([&] { Control<Edit>(kMulti).ModifyStyle(0, kMultiLineStyle); });
    EXPECT_TRUE(barShown());
    // Setting the text doesn't promise a caret position, so End makes sure the break comes after
    // "one" and not inside or before it.
    driver.Key(vk::kEnd);
    driver.Key(vk::kReturn);
    EXPECT_EQ(driver.Text(Ctl(kMulti)), L"one\r\n");
}

TEST_F(ControlEdit, AMultiLineFieldScrollsToTheCaretAndByItsScrollBar) {
    OpenEdits();
    std::wstring text;
    // Every line ends with a break, so the text has 21 rows, the last one empty.
    for (int i = 0; i < 20; ++i) {
        text += L"line " + std::to_wstring(i) + L"\r\n";
    }
    driver.Do([&] { Control<Edit>(kMulti).SetText(text); });
    driver.Click(Ctl(kMulti));
    const auto firstLine = [&] {
        return driver.Read<int>([&] { return Control<Edit>(kMulti).GetFirstVisibleLine(); });
    };
    const auto barPos = [&] {
        return driver.Read<int>([&] { return Control<Edit>(kMulti).Bar().GetPos(); });
    };
    EXPECT_EQ(firstLine(), 0);
    // The click puts the caret on some visible row. Twenty Downs are enough to reach row 20 from
    // any of them, and the surplus presses stop there.
    for (int i = 0; i < 20; ++i) {
        driver.Key(vk::kDown);
    }
    const int visible =
        driver.Read<int>([&] { return Control<Edit>(kMulti).Model().VisibleLines(); });
    ASSERT_GT(visible, 1);
    // Row 20 at the bottom of the view means the first row is 20 - (visible - 1); with 7 visible
    // rows that is 14.
    EXPECT_EQ(firstLine(), 21 - visible) << "the caret's line is the last one shown";
    EXPECT_EQ(barPos(), firstLine());

    const Point up = driver.Read<Point>([&] {
        const ScrollBar& bar = Control<Edit>(kMulti).Bar();
        const Rect r = bar.ClientToScreen(bar.PartRect(ScrollBar::Part::BackArrow));
        return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    });
    const int before = firstLine();
    driver.ClickAt(up);
    EXPECT_EQ(firstLine(), before - 1);
    EXPECT_EQ(barPos(), before - 1);
    EXPECT_EQ(driver.Focus(), Ctl(kMulti)) << "the bar takes no focus";

    // The set-selection and scroll-caret messages.
    driver.Do([&] {
        Edit& edit = Control<Edit>(kMulti);
        edit.Send(msg::kEditSetSelection, 0, 0);
    });
    EXPECT_EQ(firstLine(), before - 1) << "selecting does not scroll";
    driver.Do([&] { Control<Edit>(kMulti).Send(msg::kEditScrollCaret); });
    EXPECT_EQ(firstLine(), 0);
}

TEST_F(ControlEdit, SetSelectionTakesTheOriginalArguments) {
    OpenEdits();
    struct Case {
        int start;
        int end;
        std::pair<int, int> selection;
        int caret;
    };
    // The caret goes to the end argument even when the pair is reversed: 4,2 selects 2 to 4 with
    // the caret at 2. An end of -1 means the end of the text, and 99 is cut to the length, 5. The
    // -1,0 case is sent while 0 to 5 is selected and leaves an empty selection at 5, so moving
    // that row would change what it starts from.
    const Case cases[] = {
        {1, 3, {1, 3}, 3},  {4, 2, {2, 4}, 2},  {0, -1, {0, 5}, 5},
        {-1, 0, {5, 5}, 5}, {2, 99, {2, 5}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
        driver.Do([&] {
            // A start of -1 wraps to the largest unsigned value here, and the control has to read
            // it back as -1.
            Control<Edit>(kSingle).Send(msg::kEditSetSelection, static_cast<uintptr_t>(c.start),
                                        c.end);
        });
        EXPECT_EQ(Sel(kSingle), c.selection);
        // GetSel gives the ordered pair only, so the caret's side has to be read separately.
        EXPECT_EQ(driver.Describe(Ctl(kSingle)).at("caret"), std::to_wstring(c.caret));
    }
}

TEST_F(ControlEdit, SettingTheTextReportsAChangeAndTypingStopsAtTheLimit) {
    OpenEdits();
    driver.Do([&] { Control<Edit>(kSingle).SetText(L""); });
    EXPECT_EQ(Read(), Log{Command(kSingle, kChange)});
    driver.Do([&] { Control<Edit>(kSingle).SetLimitText(5); });
    driver.Click(Ctl(kSingle));
    // Drops the change raised by SetText and the set-focus raised by the click.
    ClearLog();
    driver.Type(L"abcdefgh");
    EXPECT_EQ(driver.Text(Ctl(kSingle)), L"abcde");
    // Eight characters are typed and five fit; the three refused ones must not report a change.
    EXPECT_EQ(Count(Read(), Command(kSingle, kChange)), 5);
    driver.Do([&] { Control<Edit>(kSingle).SetText(L"longer than five"); });
    EXPECT_EQ(driver.Text(Ctl(kSingle)), L"longer than five") << "the limit is for typing";
}

TEST_F(ControlEdit, AReadOnlyFieldKeepsItsTextAndLooksLikeAButtonFace) {
    OpenEdits();
    // The probes sit near the corners, away from the text. The bordered field is probed one pixel
    // further in, to miss its border.
    EXPECT_EQ(driver.Pixel({kReadOnlyRect.left + 2, kReadOnlyRect.top + 2}), kControlEditFace);
    EXPECT_EQ(driver.Pixel({kSingleRect.left + 3, kSingleRect.top + 3}), kWhite);
    driver.Click(Ctl(kReadOnly));
    ClearLog();
    driver.Key(vk::kEnd);
    driver.Type(L"x");
    driver.Key(vk::kBack);
    driver.Key(vk::kHome);
    driver.Key(vk::kDelete);
    Chord(vk::kControl, 'V');
    EXPECT_EQ(driver.Text(Ctl(kReadOnly)), L"fixed");
    EXPECT_EQ(Read(), Log{});
    // Home left the caret at 0, so Shift with End selects all five characters.
    Modifier(vk::kShift, KeyAction::Down);
    driver.Key(vk::kEnd);
    Modifier(vk::kShift, KeyAction::Up);
    Chord(vk::kControl, 'C');
    EXPECT_EQ(Clipboard(), L"fixed") << "copying still works";

    driver.Do([&] { Control<Edit>(kReadOnly).SetReadOnly(false); });
    // The whole text is still selected from the copy above, so the typed character replaces it
    // instead of being added.
    driver.Type(L"!");
    EXPECT_EQ(driver.Text(Ctl(kReadOnly)), L"!");
    EXPECT_EQ(driver.Pixel({kReadOnlyRect.left + 2, kReadOnlyRect.top + 2}), kWhite);
}

TEST_F(ControlEdit, APressWhoseSetFocusMovedTheFocusAwayDoesNothingMore) {
    // As a page does that opens a keyboard for its field: it takes the focus back first.
    OpenEdits([&](ParentDialog& parent) {
        parent.OnMessage(msg::kCommand, [&parent, this](const Message& m) {
            // Logging comes before the focus moves, so set-focus stands ahead of the kill-focus
            // that SetFocus raises. The entry has the same form as Command builds, so both can be
            // compared.
            log.push_back(Command(CommandControlId(m.w), "/" + std::to_string(CommandCode(m.w))));
            if (CommandControlId(m.w) == kSingle && CommandCode(m.w) == notify::kEditSetFocus) {
                parent.SetFocus();
            }
            return intptr_t{0};
        });
    });
    // A keyboard opened there runs its own loop, which takes the rest of this touch; so the
    // field must not hold the pen, nor move its caret, once the press reaches it.
    Press(At(kSingle, 3));
    EXPECT_FALSE(CaptureHolder());
    // A press handled to its end would have put the caret at 3.
    EXPECT_EQ(Sel(kSingle), (std::pair{0, 0}));
    Release(At(kSingle, 3));
    EXPECT_EQ(Read(), (Log{Command(kSingle, kSetFocus), Command(kSingle, kKillFocus)}));
    EXPECT_EQ(driver.Focus(), driver.Top(kDialogId));
    ClearLog();
    driver.Click(Ctl(kSingle));
    EXPECT_EQ(Read(), (Log{Command(kSingle, kSetFocus), Command(kSingle, kKillFocus)}))
        << "the next touch raises set-focus again";
}

TEST_F(ControlEdit, TheAlignmentStyleChangesAtRunTime) {
    OpenEdits();
    // One pixel less on each side keeps the border out, so the ink measured is the text alone.
    const Rect inside = kSingleRect.Inflate(-1, -1);
    const auto inkMiddle = [&] {
        const Rect ink = Ink(inside, kWhite);
        return (ink.left + ink.right) / 2;
    };
    // The field runs from 100 to 400, so the centre is 250: left-aligned ink must have its middle
    // below 200, right-aligned ink above 300.
    const int centre = (kSingleRect.left + kSingleRect.right) / 2;
    EXPECT_LT(inkMiddle(), centre - 50) << "left";
    // Clearing the whole mask first keeps bits of the old alignment from mixing with the new one.
    driver.Do(
        [&] { Control<Edit>(kSingle).ModifyStyle(EditStyle::kAlignMask, EditStyle::kCenter); });
    EXPECT_NEAR(inkMiddle(), centre, 2);
    driver.Do(
        [&] { Control<Edit>(kSingle).ModifyStyle(EditStyle::kAlignMask, EditStyle::kRight); });
    EXPECT_GT(inkMiddle(), centre + 50) << "right";
    // The pen follows what shows: a press left of the text puts the caret at its start.
    driver.Click(Ctl(kSingle));
    Press({kSingleRect.left + 10, (kSingleRect.top + kSingleRect.bottom) / 2});
    Release({kSingleRect.left + 10, (kSingleRect.top + kSingleRect.bottom) / 2});
    EXPECT_EQ(Sel(kSingle), (std::pair{0, 0}));
}

TEST_F(ControlEdit, ALongPressIsARightPressAndLeavesThePen) {
    OpenEdits([&](ParentDialog& parent) { parent.Bind(kSingle, ui.Make<RightPressEdit>(log)); });
    driver.Hold(Ctl(kSingle), 1000);
    // The 901 is the value of kSingle written out, so the two must change together. The focus
    // comes with the touch itself, before the hold counts as a right press.
    EXPECT_EQ(Read(), (Log{Command(kSingle, kSetFocus), "right press 901"}));
    EXPECT_FALSE(CaptureHolder());
    EXPECT_EQ(driver.Text(Ctl(kSingle)), L"hello");
}

}  // namespace
}  // namespace ui::testing
