/*
 * Drives push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons by pen,
 * message and direct call, and checks what the parent is told, what state the buttons report and
 * which pixels they paint. A test opens a table of control templates in the test dialog, acts
 * through the driver, then compares the log with the expected entries, so a surplus notification
 * fails just as a missing one does. An entry such as "command 801/0" holds the control's id and
 * the notification code. Read leaves the log as it is, so entries pile up until ClearLog. Controls
 * are touched inside driver.Do or driver.Read, not straight from the test body.
 */
#include <string>
#include <vector>

#include "ControlTestDialog.h"

namespace ui::testing {
namespace {

// Pixels are compared with these values exactly, so they must match what the controls and the
// dialog paint; kShadow serves both for the pushed button and for the frame of a group box.
constexpr Colorref kFace = Rgb(210, 210, 220);
constexpr Colorref kShadow = Rgb(128, 128, 128);
constexpr Colorref kStaticBack = Rgb(230, 230, 240);
constexpr uint32_t kShown = style::kVisible;

// A button that reports its press to the parent before the normal handling, as the program's
// picture buttons do.
class PressReportingButton : public Button {
public:
    // Keeps a reference, so the log must outlive the button; the tests pass the fixture's own log.
    explicit PressReportingButton(Log& log) : m_log(log) {}

protected:
    // The entry goes in first so that it stands before whatever the base handling leads to. The
    // press must still reach Button, which turns it into a click: the logs expected below read
    // "pressed 811", then "command 811/0".
    void OnLButtonDown(Point p) override {
        m_log.push_back("pressed " + std::to_string(ControlId()));
        Button::OnLButtonDown(p);
    }

private:
    Log& m_log;
};

// Reads a button's state as the driver describes it, in text, so one comparison serves for each
// kind of button.
class ControlButton : public ControlTest {
protected:
    // "0" is unchecked, "1" checked and "2" the third state that a three-state box can reach.
    std::wstring Check(int id) { return driver.Describe(Ctl(id)).at("check"); }
    // "1" while the button looks pushed, whether the pen or SetState made it so.
    std::wstring Pressed(int id) { return driver.Describe(Ctl(id)).at("pressed"); }
    // Hands out the id rather than the window pointer, so no window is used outside the read. With
    // no capture the id is empty and tests as false, which is what EXPECT_FALSE(CaptureHolder())
    // relies on.
    WindowId CaptureHolder() {
        return driver.Read<WindowId>([&] {
            const Window* w = ui.System().Capture();
            return w != nullptr ? w->Id() : WindowId{};
        });
    }
};

// --- Push buttons.

constexpr ControlTemplate kPushControls[] = {
    {801, "Button", kShown | ButtonStyle::kPushButton, 0, L"Push", {100, 100, 200, 150}},
    {802, "Button", kShown | style::kDisabled, 0, L"Off", {300, 100, 400, 150}},
    {803, "Button", kShown, 0, L"Other", {500, 100, 600, 150}},
};

// Comparing with a log of one entry is what proves "once". The pushed look and the capture are
// read after the click, to show that the release has undone both.
TEST_F(ControlButton, AClickFocusesThePushButtonAndTellsTheParentOnce) {
    Open(kPushControls);
    driver.Click(Ctl(801));
    EXPECT_EQ(Read(), Log{"command 801/0"});
    EXPECT_EQ(Pressed(801), L"0");
    EXPECT_EQ(driver.Focus(), Ctl(801));
    EXPECT_FALSE(CaptureHolder());
}

// The cases share one open dialog, so each has to end unpushed and without a capture, or the next
// would start from a wrong state.
TEST_F(ControlButton, APressCapturesThePenAndOnlyAReleaseOnTheButtonClicks) {
    Open(kPushControls);
    // The centre of button 801: x is (100 + 200) / 2 and y is (100 + 150) / 2.
    const Point on{150, 125};
    // Same x, but 150 below the button's bottom edge, so the two points differ in y alone.
    const Point off{150, 300};
    struct Case {
        const char* name;
        // Points the pen visits between press and release; empty means that it does not move.
        std::vector<Point> moves;
        Point release;
        bool clicks;
    };
    const Case cases[] = {
        {"released on it", {}, on, true},
        {"released beside it", {}, off, false},
        {"left and came back", {off, on}, on, true},
        {"came back and left", {off, on, off}, off, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        Press(on);
        EXPECT_EQ(Pressed(801), L"1");
        EXPECT_EQ(CaptureHolder(), Ctl(801));
        for (const Point p : c.moves) {
            MovePen(p);
            // As only y tells the two points apart, comparing y is enough to know whether the pen
            // is on the button. The moves off, on, off must read "0", "1", "0": the pushed look
            // follows the pen for as long as the press lasts.
            EXPECT_EQ(Pressed(801), p.y == on.y ? L"1" : L"0") << "pushed while on it";
        }
        Release(c.release);
        EXPECT_EQ(Read(), c.clicks ? Log{"command 801/0"} : Log{});
        EXPECT_EQ(Pressed(801), L"0");
        EXPECT_FALSE(CaptureHolder());
    }
}

// Each interruption falls between a press and a release on the button itself, a pair that would
// otherwise make a click. The empty log shows that the release no longer counts.
TEST_F(ControlButton, CancelModeAndALostCaptureUnpushWithoutAClick) {
    Open(kPushControls);
    const Point on{150, 125};
    struct Case {
        const char* name;
        // Run inside driver.Do, so it may use the controls directly.
        std::function<void()> interrupt;
    };
    const Case cases[] = {
        {"cancel-mode", [&] { Control<Button>(801).Send(msg::kCancelMode); }},
        {"capture taken", [&] { Control<Button>(803).SetCapture(); }},
        {"modal start", [&] { ui.System().CancelPenState(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        Press(on);
        driver.Do(c.interrupt);
        EXPECT_EQ(Pressed(801), L"0");
        // The second case leaves the capture with button 803. Giving it up lets the release that
        // follows go to button 801 under the pen, and even there it must not click.
        driver.Do([&] { ui.System().ReleaseCapture(); });
        Release(on);
        EXPECT_EQ(Read(), Log{});
    }
}

// Both halves use Hold on the same button and differ only in duration: 1000 counts as a long press
// and gives no command, 200 is still a click. The exact limit between them is not tested.
TEST_F(ControlButton, ALongPressCancelsTheClick) {
    Open(kPushControls);
    driver.Hold(Ctl(801), 1000);
    EXPECT_EQ(Read(), Log{}) << "the right press means nothing to a plain button";
    EXPECT_EQ(Pressed(801), L"0");
    driver.Hold(Ctl(801), 200);
    EXPECT_EQ(Read(), Log{"command 801/0"});
}

constexpr ControlTemplate kBoundControls[] = {
    {811, "Button", kShown, 0, L"Bound", {100, 100, 200, 150}},
    {812, "Button", kShown | style::kDisabled, 0, L"Off", {300, 100, 400, 150}},
};

// Click, PostClick and the click message must leave the same two entries, which shows that a click
// from code passes through OnLButtonDown as a press of the pen does.
TEST_F(ControlButton, ClickPressesThenClicksAndPostClickQueuesOne) {
    // Set by the callback handed to Open, so it can be used only once Open has returned. Bind puts
    // this object in the place of control 811, so the template's button is a PressReportingButton.
    PressReportingButton* bound = nullptr;
    Open(kBoundControls, [&](ParentDialog& parent) {
        bound = &ui.Make<PressReportingButton>(log);
        parent.Bind(811, *bound);
    });
    driver.Do([&] { bound->Click(); });
    EXPECT_EQ(Read(), (Log{"pressed 811", "command 811/0"}));
    ClearLog();
    driver.Do([&] {
        bound->PostClick();
        // Written as soon as PostClick returns. Since it comes before "pressed 811" in the log,
        // the click was queued and not carried out within the call.
        log.push_back("posted");
    });
    EXPECT_EQ(Read(), (Log{"posted", "pressed 811", "command 811/0"}));
    ClearLog();
    driver.Do([&] { bound->Send(msg::kButtonClick); });
    EXPECT_EQ(Read(), (Log{"pressed 811", "command 811/0"})) << "the click message";
    ClearLog();
    driver.Do([&] { Control<Button>(812).Click(); });
    EXPECT_EQ(Read(), Log{}) << "a disabled button does not click";
    EXPECT_FALSE(CaptureHolder());
}

// The same pixel, ten below the button's top edge, is read before, during and after the pushed
// state, so the look is checked along with the reported state.
TEST_F(ControlButton, SetStateShowsThePushedLookWithoutAClick) {
    Open(kPushControls);
    EXPECT_EQ(driver.Pixel({150, 110}), kFace);
    driver.Do([&] { Control<Button>(801).SetState(PushState::Pushed); });
    EXPECT_EQ(Pressed(801), L"1");
    EXPECT_EQ(driver.Pixel({150, 110}), kShadow);
    // The whole returned value is compared, so any further bit set beside kPushed would fail.
    EXPECT_EQ(
        driver.Read<intptr_t>([&] { return Control<Button>(801).Send(msg::kButtonGetState); }),
        intptr_t{ButtonState::kPushed});
    // Set through the method but undone through the message, so both ways must act on the same
    // state.
    driver.Do([&] { Control<Button>(801).Send(msg::kButtonSetState, 0); });
    EXPECT_EQ(Pressed(801), L"0");
    EXPECT_EQ(driver.Pixel({150, 110}), kFace);
    EXPECT_EQ(Read(), Log{});
}

// --- Check boxes and radio buttons.

constexpr ControlTemplate kCheckControls[] = {
    {821, "Button", kShown | ButtonStyle::kAutoCheckBox, 0, L"auto", {10, 10, 200, 40}},
    {822, "Button", kShown | ButtonStyle::kCheckBox, 0, L"manual", {10, 50, 200, 80}},
    {823, "Button", kShown | ButtonStyle::kAuto3State, 0, L"three", {10, 90, 200, 120}},
    {824, "Button", kShown | ButtonStyle::kRadioButton, 0, L"radio", {10, 130, 200, 160}},
    {825, "Button", kShown | ButtonStyle::kPushButton, 0, L"push", {10, 170, 200, 200}},
};

// From unchecked, the automatic check box goes 1, 0, 1 and the three-state box 1, 2, 0. The plain
// check box, the plain radio button and the push button stay at 0, yet each click still sends its
// command; changing their check is left to the parent.
TEST_F(ControlButton, ClicksMoveTheCheckOfAutomaticKindsOnlyAndAlwaysNotify) {
    Open(kCheckControls);
    struct Case {
        int id;
        std::vector<std::wstring> checks;  // after each of three clicks
    };
    const Case cases[] = {
        {821, {L"1", L"0", L"1"}}, {822, {L"0", L"0", L"0"}}, {823, {L"1", L"2", L"0"}},
        {824, {L"0", L"0", L"0"}}, {825, {L"0", L"0", L"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (const std::wstring& expected : c.checks) {
            // Cleared for each click, so that every single one must bring exactly one command.
            ClearLog();
            driver.Click(Ctl(c.id));
            EXPECT_EQ(Check(c.id), expected);
            EXPECT_EQ(Read(), Log{"command " + std::to_string(c.id) + "/0"});
        }
    }
}

// The cases run in order on the same controls. A two-state box sent 2 reads 1, and a push button
// stays at 0 as it has no check. The three-state box holds 2 when it is sent 7, so the 1 read
// afterwards comes from the 7: a value out of range counts as checked.
TEST_F(ControlButton, SetCheckKeepsToWhatTheKindCanShow) {
    Open(kCheckControls);
    struct Case {
        int id;
        uintptr_t value;
        std::wstring expected;
    };
    const Case cases[] = {
        {821, 1, L"1"}, {821, 2, L"1"}, {823, 2, L"2"}, {824, 1, L"1"},
        {825, 1, L"0"}, {821, 0, L"0"}, {823, 7, L"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        driver.Do([&] { Control<Button>(c.id).Send(msg::kButtonSetCheck, c.value); });
        EXPECT_EQ(Check(c.id), c.expected);
        // The message must agree with the description: the text "2" is turned into the number 2
        // for this.
        EXPECT_EQ(
            driver.Read<intptr_t>([&] { return Control<Button>(c.id).Send(msg::kButtonGetCheck); }),
            std::stoi(c.expected));
    }
    EXPECT_EQ(Read(), Log{}) << "setting from code notifies nobody";
}

// Shared with the owner drawing table below, where the radio buttons need the same kind.
constexpr uint32_t kAutoRadio = kShown | ButtonStyle::kAutoRadioButton;
constexpr ControlTemplate kRadioControls[] = {
    {831, "Button", kAutoRadio | ButtonStyle::kGroup, 0, L"A1", {10, 10, 200, 40}},
    {832, "Button", kAutoRadio, 0, L"A2", {10, 50, 200, 80}},
    {833, "Button", kShown | ButtonStyle::kAutoCheckBox, 0, L"box", {10, 90, 200, 120}},
    {834, "Button", kShown | ButtonStyle::kRadioButton, 0, L"A3", {10, 130, 200, 160}},
    {841, "Button", kAutoRadio | ButtonStyle::kGroup, 0, L"B1", {300, 10, 500, 40}},
    {842, "Button", kAutoRadio, 0, L"B2", {300, 50, 500, 80}},
};

// A group runs from a control with kGroup up to the next one that has it: 831 to 834, then 841 and
// 842. Check box 833 stands in the middle to show that it neither ends the group nor gets cleared
// with it.
TEST_F(ControlButton, AnAutomaticRadioButtonClearsTheRadioButtonsOfItsGroupOnly) {
    Open(kRadioControls);
    driver.Do([&] {
        // Leaves 831 and 834 of one group checked together, so that a single click on 832 has two
        // radio buttons to clear.
        for (const int id : {831, 833, 834, 841}) {
            Control<Button>(id).SetCheck(CheckState::Checked);
        }
    });
    EXPECT_EQ(Check(831), L"1") << "setting never clears the group";
    driver.Click(Ctl(832));
    EXPECT_EQ(Check(832), L"1");
    EXPECT_EQ(Check(831), L"0");
    EXPECT_EQ(Check(834), L"0") << "a plain radio button of the group";
    EXPECT_EQ(Check(833), L"1") << "not a radio button";
    EXPECT_EQ(Check(841), L"1") << "the next group";
    // The other direction: a click in the second group must leave the first group's 832 checked.
    driver.Click(Ctl(842));
    EXPECT_EQ(Check(841), L"0");
    EXPECT_EQ(Check(832), L"1");
    // The check cannot be clicked away, but the click is still reported, hence the second "command
    // 842/0" in the log.
    driver.Click(Ctl(842));
    EXPECT_EQ(Check(842), L"1") << "clicking the checked one keeps it";
    EXPECT_EQ(Read(), (Log{"command 832/0", "command 842/0", "command 842/0"}));
}

// --- Group boxes.

constexpr ControlTemplate kGroupControls[] = {
    {851, "Button", kShown | ButtonStyle::kGroupBox, 0, L"Group", {10, 10, 300, 200}},
    {852, "Static", kShown | StaticStyle::kNotify, 0, L"", {50, 50, 150, 100}},
};

TEST_F(ControlButton, AGroupBoxFramesWhatLiesBeneathAndLetsPressesThrough) {
    constexpr Colorref kGreen = Rgb(0, 160, 0);
    Open(kGroupControls, [&](ParentDialog& parent) {
        // Fills only control 852 with green; the empty CtlColor leaves the others with their usual
        // colours.
        parent.ctlColor = [&](Dc&, Window& control) {
            return control.ControlId() == 852 ? CtlColor::Fill(kGreen) : CtlColor{};
        };
    });
    // The three points are the centre of 852, the group box's left edge, and a spot inside the box
    // but clear of 852. A group box that painted its inside would spoil the first or the third.
    EXPECT_EQ(driver.Pixel({100, 75}), kGreen) << "the group box leaves its inside alone";
    EXPECT_EQ(driver.Pixel({10, 150}), kShadow) << "its frame";
    EXPECT_EQ(driver.Pixel({200, 150}), kStaticBack) << "the dialog beneath";
    driver.Click(Ctl(852));
    EXPECT_EQ(Read(), Log{"command 852/0"});
    // The log is not cleared before this click, so finding the same single entry again means that
    // the click added nothing.
    driver.Click(Ctl(851));
    EXPECT_EQ(Read(), Log{"command 852/0"}) << "the dialog beneath took it";
    EXPECT_NE(driver.Focus(), Ctl(851));
}

// --- Owner drawing.

constexpr ControlTemplate kOwnerControls[] = {
    {861, "Button", kShown | ButtonStyle::kOwnerDraw, 0, L"", {10, 10, 110, 60}},
    {862,
     "Button",
     kShown | ButtonStyle::kOwnerDraw | style::kDisabled,
     0,
     L"",
     {10, 70, 110, 120}},
    {863, "Button", kAutoRadio | ButtonStyle::kGroup, 0, L"", {200, 10, 300, 60}},
    {864, "Button", kAutoRadio, 0, L"", {200, 70, 300, 120}},
};

// Covers two ways to owner drawing: 861 and 862 have the kOwnerDraw style, while 863 is bound to a
// Button made with ButtonDrawing::Owner and so keeps its automatic radio style.
TEST_F(ControlButton, OwnerDrawnButtonsAskTheParentToDrawWithTheirState) {
    constexpr Colorref kPressedInk = Rgb(10, 20, 30);
    constexpr Colorref kInk = Rgb(200, 100, 0);
    Button* radio = nullptr;
    Open(kOwnerControls, [&](ParentDialog& parent) {
        radio = &ui.Make<Button>(ButtonDrawing::Owner);
        parent.Bind(863, *radio);
        parent.drawItem = [&](const DrawItemInfo& item) {
            // Filling the whole rectangle with one of two colours lets a single pixel tell which
            // state the parent was given.
            const bool pushed = (item.state & DrawItemInfo::kSelected) != 0;
            item.dc->FillRect(item.rect, pushed ? kPressedInk : kInk);
        };
    });
    // Each repaint adds an entry, so the search runs from the newest backwards and finds the state
    // last drawn. The prefix includes the word after the id, so the number that follows is the
    // state. A result of -1 means that the control was never drawn.
    const auto lastState = [&](int id) {
        const std::string prefix = "drawitem " + std::to_string(id) + " state ";
        const Log l = Read();
        for (auto it = l.rbegin(); it != l.rend(); ++it) {
            if (it->starts_with(prefix)) {
                return std::stoi(it->substr(prefix.size()));
            }
        }
        return -1;
    };
    EXPECT_EQ(lastState(861), 0);
    EXPECT_EQ(lastState(862), static_cast<int>(DrawItemInfo::kDisabled));
    EXPECT_EQ(driver.Pixel({60, 35}), kInk);

    Press(Centre(861));
    // The focus bit is masked out, so the test does not settle whether the focus has already
    // arrived in this paint. After the release the comparison is exact and the bit must be there.
    EXPECT_EQ(lastState(861) & ~DrawItemInfo::kFocus, DrawItemInfo::kSelected);
    EXPECT_EQ(driver.Pixel({60, 35}), kPressedInk);
    Release(Centre(861));
    EXPECT_EQ(lastState(861), static_cast<int>(DrawItemInfo::kFocus));
    EXPECT_EQ(driver.Pixel({60, 35}), kInk);

    driver.Click(Ctl(863));
    EXPECT_EQ(lastState(863), static_cast<int>(DrawItemInfo::kChecked | DrawItemInfo::kFocus));
    driver.Click(Ctl(864));
    EXPECT_EQ(Check(863), L"0") << "an owner-drawn radio button keeps its group";
    // Zero needs two changes at once: the check has gone to 864 through the group, and so has the
    // focus. It also shows that 863 was drawn again after losing them.
    EXPECT_EQ(lastState(863), 0);
}

}  // namespace
}  // namespace ui::testing
