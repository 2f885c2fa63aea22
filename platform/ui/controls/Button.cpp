/*
 * One window class that acts as push button, check box, radio button, group box or owner-drawn
 * button, chosen by the kind in its style. A left press starts tracking and takes the capture, pen
 * moves switch the pushed look, and a release inside the client area ends in Clicked, which
 * updates the check state and then tells the parent. Click replays that press and release as
 * messages, so a click made by code takes the same path. Painting hands a DrawItemInfo to DrawItem
 * or picks a painter by kind.
 */
#include "platform/ui/controls/Button.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/resources/ControlFactory.h"

namespace ui {

namespace {

// Indexed by Kind() in Describe, so the order must follow the numbers of the button kinds.
constexpr std::array<const wchar_t*, 12> kKindNames = {
    L"push",         L"default push", L"check box", L"auto check box", L"radio",    L"3-state",
    L"auto 3-state", L"group box",    L"user",      L"auto radio",     L"push box", L"owner draw",
};

// Space between a check mark and its text, and around a group box's caption.
constexpr int kGap = 6;
constexpr int kCaptionIndent = 8;
constexpr int kMinMark = 13;

// A window without a font of its own is measured with the stock font, so a null font is fine here.
int LineHeightOf(const std::shared_ptr<const Font>& font) {
    return (font != nullptr ? font : Dc::StockFont())->LineHeight();
}

// Any value other than 0 and 2 counts as checked, so 1 and 5 give the same state.
CheckState CheckFromValue(uintptr_t value) {
    switch (value) {
        case 0:
            return CheckState::Unchecked;
        case 2:
            return CheckState::Indeterminate;
        default:
            return CheckState::Checked;
    }
}

}  // namespace

Button::Button(ButtonDrawing drawing) : Window("Button"), m_drawing(drawing) {}

// Owner drawing comes either from the constructor argument or from the style, and the two are
// equal from here on.
bool Button::IsOwnerDrawn() const {
    return m_drawing == ButtonDrawing::Owner || Kind() == ButtonStyle::kOwnerDraw;
}

bool Button::IsCheckable() const {
    switch (Kind()) {
        case ButtonStyle::kCheckBox:
        case ButtonStyle::kAutoCheckBox:
        case ButtonStyle::k3State:
        case ButtonStyle::kAuto3State:
            return true;
        default:
            return IsRadio();
    }
}

bool Button::IsRadio() const {
    return Kind() == ButtonStyle::kRadioButton || Kind() == ButtonStyle::kAutoRadioButton;
}

// Also true for a group box, since that is not checkable. OnPaint and BackgroundColor therefore
// test for the group box before they rely on this.
bool Button::LooksPushLike() const {
    return !IsCheckable() || (Style() & ButtonStyle::kPushLike) != 0;
}

void Button::SetCheck(CheckState state) {
    if (!IsCheckable()) {
        return;
    }
    // Two-state kinds cannot show the third state, so they take it as checked.
    if (state == CheckState::Indeterminate && Kind() != ButtonStyle::k3State &&
        Kind() != ButtonStyle::kAuto3State) {
        state = CheckState::Checked;
    }
    if (state != m_check) {
        m_check = state;
        Invalidate();
    }
}

// Changes the look only. m_tracking stays as it is, so this neither starts a press nor causes a
// click.
void Button::SetState(PushState state) {
    SetPushedLook(state == PushState::Pushed);
}

// Combines the check value with the pushed and focus flags in one word, as the get-state message
// returns it.
uint32_t Button::GetState() const {
    return static_cast<uint32_t>(m_check) | (m_pushed ? ButtonState::kPushed : 0) |
           (HasFocus() ? ButtonState::kFocus : 0);
}

void Button::SetPushedLook(bool pushed) {
    if (pushed != m_pushed) {
        m_pushed = pushed;
        Invalidate();
    }
}

// Does nothing before creation, while disabled or for a group box. The press and release go to the
// middle of the client area, so the release passes the inside test in OnLButtonUp; a 100 by 30
// button gets the point (50, 15).
void Button::Click() {
    if (!IsCreated() || !IsEnabled() || Kind() == ButtonStyle::kGroupBox) {
        return;
    }
    WindowSystem& system = *System();
    // Taken before the first Send, because afterwards this object may be gone and only the local
    // copies are usable.
    const WindowId self = Id();
    const Rect client = ClientRect();
    const intptr_t centre = PackPoint({client.Width() / 2, client.Height() / 2});
    Send(msg::kLButtonDown, 0, centre);
    // What the press set off may have taken the button away.
    if (Window* still = system.Find(self)) {
        still->Send(msg::kLButtonUp, 0, centre);
    }
}

// The click runs when the queued message reaches HandleStandard, not inside this call, so the
// caller finishes first.
void Button::PostClick() {
    Post(msg::kQueuedClick);
}

bool Button::FocusOnPress() const {
    return Kind() != ButtonStyle::kGroupBox;
}

bool Button::PassesPressThrough() const {
    return Kind() == ButtonStyle::kGroupBox;
}

Window::Properties Button::Describe() const {
    Properties p = Window::Describe();
    p["check"] = std::to_wstring(static_cast<int>(m_check));
    // Kinds beyond the table still get a readable entry, e.g. kind 12 becomes "kind 12".
    p["pressed"] = m_pushed ? L"1" : L"0";
    p["kind"] = Kind() < kKindNames.size() ? std::wstring(kKindNames[Kind()])
                                           : L"kind " + std::to_wstring(Kind());
    return p;
}

intptr_t Button::HandleStandard(const Message& m) {
    switch (m.id) {
        case msg::kButtonGetCheck:
            return static_cast<intptr_t>(m_check);
        case msg::kButtonSetCheck:
            SetCheck(CheckFromValue(m.w));
            return 0;
        case msg::kButtonGetState:
            return static_cast<intptr_t>(GetState());
        case msg::kButtonSetState:
            SetState(m.w != 0 ? PushState::Pushed : PushState::Released);
            return 0;
        case msg::kButtonClick:
        case msg::kQueuedClick:
            Click();
            return 0;
        default:
            return Window::HandleStandard(m);
    }
}

void Button::OnLButtonDown(Point) {
    if (Kind() == ButtonStyle::kGroupBox) {
        return;
    }
    // Moves and releases are ignored without this flag, so a release whose press began elsewhere
    // never clicks.
    m_tracking = true;
    SetCapture();
    SetPushedLook(true);
}

void Button::OnPenMove(Point p) {
    if (m_tracking) {
        // Sliding off the button lifts it and sliding back presses it again. Tracking goes on in
        // both cases, so only the place of the release decides.
        SetPushedLook(ClientRect().Contains(p));
    }
}

void Button::OnLButtonUp(Point p) {
    if (!m_tracking) {
        return;
    }
    // Cleared before the capture is released, so that a capture change reported by ReleaseCapture
    // finds no press left to cancel.
    m_tracking = false;
    ReleaseCapture();
    SetPushedLook(false);
    if (ClientRect().Contains(p)) {
        // Last on purpose: the parent's reaction to the click may remove the button, so no member
        // is touched after it.
        Clicked();
    }
}

// Ends a press without a click, with the same order of steps as OnLButtonUp.
void Button::OnCancelMode() {
    if (m_tracking) {
        m_tracking = false;
        ReleaseCapture();
        SetPushedLook(false);
    }
}

void Button::OnCaptureChanged(WindowId newHolder) {
    // A report naming this button as the new holder must not end the press it has just begun. When
    // another window took over there is no capture left to release.
    if (m_tracking && newHolder != Id()) {
        m_tracking = false;
        SetPushedLook(false);
    }
}

void Button::OnSetFocus(WindowId) {
    // The built-in painters show no focus mark, so only an owner-drawn button, whose item state
    // carries the focus flag, needs repainting.
    if (IsOwnerDrawn()) {
        Invalidate();
    }
}

void Button::OnKillFocus(WindowId) {
    if (IsOwnerDrawn()) {
        Invalidate();
    }
}

// The auto kinds change their own state, and do so before the parent is told, so a handler that
// reads the check sees the new value. The plain check, 3-state and radio kinds only notify and
// leave SetCheck to the program.
void Button::Clicked() {
    switch (Kind()) {
        case ButtonStyle::kAutoCheckBox:
            SetCheck(m_check == CheckState::Unchecked ? CheckState::Checked
                                                      : CheckState::Unchecked);
            break;
        // Cycles unchecked, checked, indeterminate and back to unchecked.
        case ButtonStyle::kAuto3State:
            SetCheck(m_check == CheckState::Unchecked ? CheckState::Checked
                     : m_check == CheckState::Checked ? CheckState::Indeterminate
                                                      : CheckState::Unchecked);
            break;
        case ButtonStyle::kAutoRadioButton:
            SetCheck(CheckState::Checked);
            UncheckRestOfGroup();
            break;
        default:
            break;
    }
    NotifyParent(notify::kClicked);
}

// A group runs from a child with the group style up to the next such child, in the order of the
// parent's child list. With that style on children 0 and 3, a click on child 2 covers 0 to 2.
void Button::UncheckRestOfGroup() {
    if (Parent() == nullptr) {
        return;
    }
    const std::vector<Window*> siblings = Parent()->Children();
    const auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self == siblings.end()) {
        return;
    }
    const auto startsGroup = [](const Window* w) {
        return (w->Style() & ButtonStyle::kGroup) != 0;
    };
    // Starts at the button itself, so a button that opens its group does not look further back.
    // Without any group style before it, the search stops at the first child.
    auto first = self;
    while (first != siblings.begin() && !startsGroup(*first)) {
        --first;
    }
    auto last = self + 1;
    while (last != siblings.end() && !startsGroup(*last)) {
        ++last;
    }
    for (auto it = first; it != last; ++it) {
        // Other controls and check boxes inside the group are passed over. SetCheck sends no
        // notification, so the parent hears only of the button that was clicked.
        auto* button = dynamic_cast<Button*>(*it);
        if (button != nullptr && button != this && button->IsRadio()) {
            button->SetCheck(CheckState::Unchecked);
        }
    }
}

// The parent gets a pointer to the caller's item, which is valid only while Send runs. Without a
// parent nothing is drawn.
void Button::DrawItem(const DrawItemInfo& item) {
    if (Parent() != nullptr) {
        Parent()->Send(msg::kDrawItem, static_cast<uintptr_t>(ControlId()),
                       reinterpret_cast<intptr_t>(&item));
    }
}

void Button::SetDefaultTextColors(Dc& dc) const {
    dc.SetTextColor(
        System()->Colors().Get(IsEnabled() ? SysColors::kButtonText : SysColors::kGrayText));
    dc.SetBkMode(BkMode::Transparent);
}

// The parent is asked first and the button itself only if the answer is still Default, so a colour
// set by the parent wins. The query lives on the stack, so a handler must not keep its address.
CtlColor Button::AskColors(Dc& dc) {
    CtlColorQuery query{&dc, this, {}};
    if (Parent() != nullptr) {
        Parent()->Send(msg::kCtlColor, 0, reinterpret_cast<intptr_t>(&query));
    }
    if (query.answer.kind == CtlColor::Kind::Default) {
        Send(msg::kCtlColor, 0, reinterpret_cast<intptr_t>(&query));
    }
    return query.answer;
}

bool Button::OnEraseBackground(Dc& dc) {
    // A group box frames controls that may lie beneath it, so its inside stays as it is.
    if (Kind() == ButtonStyle::kGroupBox && !IsOwnerDrawn()) {
        return true;
    }
    // Set ahead of the base class's erase, so whatever that sets on the Dc afterwards takes
    // precedence.
    SetDefaultTextColors(dc);
    return Window::OnEraseBackground(dc);
}

Colorref Button::BackgroundColor() const {
    const bool face = IsOwnerDrawn() || (Kind() != ButtonStyle::kGroupBox && LooksPushLike());
    return System()->Colors().Get(face ? SysColors::kButtonFace : SysColors::kStaticBackground);
}

void Button::OnPaint(Dc& dc) {
    if (IsOwnerDrawn()) {
        DrawItemInfo item;
        item.controlId = ControlId();
        item.control = this;
        item.dc = &dc;
        item.rect = ClientRect();
        // The check flag is set for the checked state only; an indeterminate button is passed on
        // without it.
        item.state = (m_pushed ? DrawItemInfo::kSelected : 0) |
                     (IsEnabled() ? 0 : DrawItemInfo::kDisabled) |
                     (m_check == CheckState::Checked ? DrawItemInfo::kChecked : 0) |
                     (HasFocus() ? DrawItemInfo::kFocus : 0);
        DrawItem(item);
        return;
    }
    dc.SelectFont(GetFont());
    if (Kind() == ButtonStyle::kGroupBox) {
        PaintGroupBox(dc);
    } else if (LooksPushLike()) {
        // A push-like check box or radio button stays down for as long as it is not unchecked.
        PaintPush(dc, m_pushed || m_check != CheckState::Unchecked);
    } else {
        PaintCheck(dc);
    }
}

void Button::DrawCaption(Dc& dc, const Rect& box, TextFormat defaultAlign, VAlign defaultVAlign) {
    TextFormat format = defaultAlign;
    // kCenter doubles as the mask for the horizontal alignment bits, as kVCenter does for the
    // vertical ones. With none of the bits set, the painter's default holds.
    switch (Style() & ButtonStyle::kCenter) {
        case ButtonStyle::kLeft:
            format = TextFormat::Left;
            break;
        case ButtonStyle::kRight:
            format = TextFormat::Right;
            break;
        case ButtonStyle::kCenter:
            format = TextFormat::Center;
            break;
        default:
            break;
    }
    VAlign vAlign = defaultVAlign;
    switch (Style() & ButtonStyle::kVCenter) {
        case ButtonStyle::kTop:
            vAlign = VAlign::Top;
            break;
        case ButtonStyle::kBottom:
            vAlign = VAlign::Bottom;
            break;
        case ButtonStyle::kVCenter:
            vAlign = VAlign::Center;
            break;
        default:
            break;
    }
    if ((Style() & ButtonStyle::kMultiLine) != 0) {
        format = format | TextFormat::WordBreak;
    }
    // Alignment across lines is ours to do: DrawText centres single lines only.
    const int height = dc.CalcTextRect(Text(), box, format).Height();
    // Text 16 high in a box from 0 to 40 starts at 12 when centred and at 24 at the bottom. Text
    // taller than the box gets a top above it when centred, e.g. -5 for 30 in 20.
    const int top = vAlign == VAlign::Top      ? box.top
                    : vAlign == VAlign::Bottom ? box.bottom - height
                                               : box.top + (box.Height() - height) / 2;
    dc.DrawText(Text(), {box.left, top, box.right, top + height}, format);
}

void Button::PaintPush(Dc& dc, bool pushed) {
    const SysColors& colors = System()->Colors();
    const Rect client = ClientRect();
    {
        DcState state(dc);
        dc.SelectPen(
            Pen{colors.Get(Kind() == ButtonStyle::kDefPushButton ? SysColors::kWindowFrame
                                                                 : SysColors::kButtonShadow)});
        dc.SelectBrush(
            Brush{colors.Get(pushed ? SysColors::kButtonShadow : SysColors::kButtonFace)});
        dc.Rectangle(client);
    }
    DrawCaption(dc, client.Inflate(-4, -2), TextFormat::Center, VAlign::Center);
}

void Button::PaintCheck(Dc& dc) {
    const SysColors& colors = System()->Colors();
    const Rect client = ClientRect();
    // The mark grows with the font but never past the client area: a line height of 20 gives 16, a
    // client height of 12 limits it to 12.
    const int side = std::min(
        {std::max(kMinMark, LineHeightOf(GetFont()) - 4), client.Width(), client.Height()});
    const bool markRight = (Style() & ButtonStyle::kLeftText) != 0;
    const int top = (client.Height() - side) / 2;
    const int left = markRight ? client.right - side : 0;
    const Rect mark{left, top, left + side, top + side};
    // Read before the pens and brushes change; the tick or dot thus has the same colour as the
    // caption.
    const Colorref ink = dc.TextColor();
    {
        DcState state(dc);
        dc.SelectPen(Pen{colors.Get(SysColors::kDarkShadow3d)});
        dc.SelectBrush(Brush{colors.Get(m_pushed ? SysColors::kButtonFace : SysColors::kWindow)});
        const int inset = side / 4;
        if (IsRadio()) {
            dc.Ellipse(mark);
            if (m_check != CheckState::Unchecked) {
                dc.SelectPen(Pen{ink});
                dc.SelectBrush(Brush{ink});
                dc.Ellipse(mark.Inflate(-inset, -inset));
            }
        } else {
            dc.Rectangle(mark);
            if (m_check == CheckState::Indeterminate) {
                dc.FillRect(mark.Inflate(-inset, -inset), colors.Get(SysColors::kButtonShadow));
            } else if (m_check == CheckState::Checked) {
                dc.SelectPen(Pen{ink, std::max(2, side / 7)});
                // The tick scales with the mark: for side 16 the points lie at (3, 8), (6, 11) and
                // (12, 4) from its corner, drawn with a pen 2 wide.
                const Point tick[] = {{left + side * 2 / 9, top + side / 2},
                                      {left + side * 4 / 10, top + side * 7 / 10},
                                      {left + side * 7 / 9, top + side * 2 / 7}};
                dc.Polyline(tick);
            }
        }
    }
    // The caption gets what the mark and kGap leave over. With side 16 it starts at 22, or ends 22
    // before the right edge when the mark is on the right.
    const Rect text = markRight ? Rect{0, 0, client.right - side - kGap, client.bottom}
                                : Rect{side + kGap, 0, client.right, client.bottom};
    DrawCaption(dc, text, TextFormat::Left, VAlign::Center);
}

void Button::PaintGroupBox(Dc& dc) {
    // OnEraseBackground returns early for a group box, so the default text colours have to be set
    // here, before AskColors lets a handler change them.
    SetDefaultTextColors(dc);
    const CtlColor answer = AskColors(dc);
    const Colorref fill = answer.kind == CtlColor::Kind::Fill ? answer.color : BackgroundColor();
    const Rect client = ClientRect();
    const int line = LineHeightOf(GetFont());
    {
        DcState state(dc);
        dc.SelectPen(Pen{System()->Colors().Get(SysColors::kButtonShadow)});
        dc.SelectBrush(Brush::Null());
        // The top edge runs through the middle of the caption line, at y 10 for a line height of
        // 20. The null brush keeps the inside unpainted.
        dc.Rectangle({0, line / 2, client.right, client.bottom});
    }
    if (Text().empty()) {
        return;
    }
    const TextFormat format = TextFormat::SingleLine;
    const int width = dc.CalcTextRect(Text(), client, format).Width();
    // Cut at the client's right edge, so a long caption does not reach past the frame.
    const Rect caption{kCaptionIndent, 0, std::min(client.right, kCaptionIndent + width), line};
    if (answer.kind != CtlColor::Kind::Done) {
        // Filled after the frame and before the text, which opens a gap in the top edge. A caption
        // 50 wide spans 8 to 58 and the gap 6 to 60; an answer of Done skips this fill.
        dc.FillRect(caption.Inflate(kGap / 3, 0), fill);
    }
    dc.DrawText(Text(), caption, format);
}

void RegisterButton(ControlFactory& factory) {
    factory.RegisterClass("Button", [] { return std::make_unique<Button>(); });
}

}  // namespace ui
