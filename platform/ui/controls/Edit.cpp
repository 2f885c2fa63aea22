/*
 * Turns window messages into operations on an EditModel and paints the result. Input handlers
 * change the model, then call Refresh when just the caret or the scrolling moved, or Changed when
 * the text did, which also updates the window text and tells the parent. A new font, size or style
 * goes through UpdateLayout, which hands the model its measure, line mode, alignment and view
 * before refreshing. m_tracking spans a pen drag, from the press to the release or the loss of
 * capture or focus.
 */
#include "platform/ui/controls/Edit.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/base/VirtualKeys.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/TextLayout.h"
#include "platform/ui/resources/ControlFactory.h"

namespace ui {

namespace {

// The characters the keyboard's translation gives for Ctrl+C and Ctrl+V.
constexpr wchar_t kCopyChar = 0x03;
constexpr wchar_t kPasteChar = 0x16;

std::shared_ptr<const Font> FontOrStock(const std::shared_ptr<const Font>& font) {
    return font != nullptr ? font : Dc::StockFont();
}

// The returned function shares ownership of the font, so the font lives as long as the model
// measures with it. A font change needs a new function, which UpdateLayout supplies.
EditModel::Measure MeasureIn(std::shared_ptr<const Font> font) {
    return [font = std::move(font)](std::wstring_view text) { return MeasureLine(*font, text).cx; };
}

}  // namespace

// The model lays out its text from the start, so it measures with the stock font until
// UpdateLayout passes the window's own.
Edit::Edit() : Window("Edit"), m_model(MeasureIn(Dc::StockFont())) {
    OnMessage(msg::kVScroll, [this](const Message& m) {
        // The message carries the sender's window id in l; one from another scroll bar is ignored.
        // Scrolling moves the view and leaves the caret where it is.
        if (WindowId::FromValue(static_cast<uint64_t>(m.l)) == m_bar.Id()) {
            m_model.SetFirstLine(m_bar.Target(ScrollCodeOf(m.w)));
            Refresh();
        }
        return intptr_t{0};
    });
}

void Edit::SetReadOnly(bool readOnly) {
    ModifyStyle(readOnly ? 0 : EditStyle::kReadOnly, readOnly ? EditStyle::kReadOnly : 0);
}

void Edit::SetSel(int start, int end) {
    if (start < 0) {
        m_model.SetSelection(m_model.Caret(), m_model.Caret());
    } else {
        // The first argument becomes the anchor and the second the caret: SetSel(5, 2) selects 2
        // to 5 with the caret at 2.
        m_model.SetSelection(start, end < 0 ? static_cast<int>(m_model.Text().size()) : end);
    }
    Invalidate();
}

void Edit::ScrollCaret() {
    m_model.ScrollToCaret();
    Refresh();
}

Window::Properties Edit::Describe() const {
    Properties p = Window::Describe();
    const auto [start, end] = m_model.Selection();
    p["selection"] = std::to_wstring(start) + L"," + std::to_wstring(end);
    p["caret"] = std::to_wstring(m_model.Caret());
    p["firstLine"] = std::to_wstring(m_model.FirstLine());
    p["lines"] = std::to_wstring(m_model.LineCount());
    p["multiLine"] = IsMultiLine() ? L"1" : L"0";
    p["readOnly"] = IsReadOnly() ? L"1" : L"0";
    return p;
}

intptr_t Edit::HandleStandard(const Message& m) {
    switch (m.id) {
        case msg::kEditSetSelection:
            // The step through intptr_t makes w signed, so a -1 sent as the start arrives as -1.
            SetSel(static_cast<int>(static_cast<intptr_t>(m.w)), static_cast<int>(m.l));
            return 1;
        case msg::kEditScrollCaret:
            ScrollCaret();
            return 1;
        default:
            return Window::HandleStandard(m);
    }
}

bool Edit::HasBar() const {
    return IsMultiLine() && (Style() & style::kVScroll) != 0;
}

int Edit::LineHeight() const {
    return std::max(1, FontOrStock(GetFont())->LineHeight());
}

Rect Edit::TextArea() const {
    const Rect client = ClientRect();
    const int right = client.right - (HasBar() ? ScrollBar::kThickness : 0) - kMargin;
    if (IsMultiLine()) {
        return {client.left + kMargin, client.top + 1, right, client.bottom - 1};
    }
    const int top = client.top + (client.Height() - LineHeight()) / 2;
    return {client.left + kMargin, top, right, top + LineHeight()};
}

void Edit::UpdateLayout() {
    m_model.SetMeasure(MeasureIn(FontOrStock(GetFont())));
    const EditModel::Lines lines =
        IsMultiLine() ? EditModel::Lines::Multi : EditModel::Lines::Single;
    // SetLines scrolls back to the start, so it runs only on a real switch; otherwise each resize
    // or font change would lose the scroll position.
    if (m_model.GetLines() != lines) {
        m_model.SetLines(lines);
    }
    const uint32_t align = Style() & EditStyle::kAlignMask;
    m_model.SetAlign(align == EditStyle::kCenter  ? EditModel::Align::Center
                     : align == EditStyle::kRight ? EditModel::Align::Right
                                                  : EditModel::Align::Left);
    const Rect area = TextArea();
    // Only whole lines count: an area 50 high with lines of 16 shows 3. The width must already
    // leave out the bar, which TextArea sees to, or lines would wrap beneath it.
    m_model.SetView(area.Width(), IsMultiLine() ? area.Height() / LineHeight() : 1);
    // A layout may be asked for before OnCreate has made the bar.
    if (m_bar.IsCreated()) {
        const Rect client = ClientRect();
        m_bar.Move({client.right - ScrollBar::kThickness, client.top, client.right, client.bottom});
        m_bar.SetVisible(HasBar());
    }
    Refresh();
}

void Edit::Refresh() {
    if (HasBar()) {
        // With 10 lines and 4 visible the range is 0 to 9 and the page 4, so the last full page
        // starts at 9 - 4 + 1 = 6, the same limit ClampScroll puts on the first line.
        m_bar.SetRange(0, std::max(0, m_model.LineCount() - 1));
        m_bar.SetPage(m_model.VisibleLines());
        m_bar.SetPos(m_model.FirstLine());
    }
    Invalidate();
}

void Edit::Changed() {
    // This calls the base version on purpose: Edit::OnSetText would reset the caret and call
    // Changed again without end. The parent is told last, when the window text and the view are up
    // to date.
    Window::OnSetText(m_model.Text());
    Refresh();
    NotifyParent(notify::kEditChange);
}

void Edit::OnCreate() {
    // Filling the model directly, without OnSetText, keeps creation from sending a change notice.
    m_model.SetText(Text());
    const Rect client = ClientRect();
    CreateParams bar;
    bar.parent = this;
    bar.rect = {client.right - ScrollBar::kThickness, client.top, client.right, client.bottom};
    bar.style = ScrollBarStyle::kVertical;
    // The bar is created whatever the style says, so a later style change only has to show or hide
    // it. UpdateLayout follows, since it places the bar and sets its visibility.
    static_cast<void>(m_bar.Create(*System(), bar));
    UpdateLayout();
}

void Edit::OnSetText(std::wstring_view text) {
    // This puts the caret and the scrolling back to the start, even when the new text equals the
    // old.
    m_model.SetText(text);
    Changed();
}

void Edit::OnSetFont(Redraw) {
    UpdateLayout();
}

void Edit::OnSize(Size) {
    UpdateLayout();
}

void Edit::OnStyleChanged(uint32_t) {
    UpdateLayout();
}

Colorref Edit::BackgroundColor() const {
    return System()->Colors().Get(IsReadOnly() || !IsEnabled() ? SysColors::kButtonFace
                                                               : SysColors::kWindow);
}

bool Edit::OnEraseBackground(Dc& dc) {
    // The defaults the parent's control-colour answer may change.
    dc.SetTextColor(
        System()->Colors().Get(IsEnabled() ? SysColors::kWindowText : SysColors::kGrayText));
    dc.SetBkMode(BkMode::Transparent);
    return Window::OnEraseBackground(dc);
}

void Edit::OnPaint(Dc& dc) {
    const SysColors& colors = System()->Colors();
    const Rect area = TextArea();
    const int lineHeight = LineHeight();
    // Kept from before the loop, because drawing a selected run changes the text colour and must
    // restore it for the next line; the caret is drawn in it too.
    const Colorref ink = dc.TextColor();
    const bool focused = HasFocus();
    const auto [selStart, selEnd] = m_model.Selection();
    DcState state(dc);
    dc.SelectFont(GetFont());
    dc.IntersectClip(area.Intersect(ClientRect()));
    const int first = m_model.FirstLine();
    const int last = std::min(m_model.LineCount(), first + m_model.VisibleLines());
    for (int line = first; line < last; ++line) {
        const int y = area.top + (line - first) * lineHeight;
        const EditModel::Line& l = m_model.GetLineList()[static_cast<size_t>(line)];
        dc.TextOut(area.left + m_model.LineX(line), y, m_model.LineText(line));
        // The selection hides with the focus, as the caret does.
        const int from = std::max(selStart, l.start);
        const int to = std::min(selEnd, l.end);
        // A line outside the selection ends up with from at or past to: for a selection of 3 to 9,
        // a line of 12 to 20 gives from 12 and to 9.
        if (!focused || from >= to) {
            continue;
        }
        const int left = area.left + m_model.XOf(from);
        dc.FillRect({left, y, area.left + m_model.XOf(to), y + lineHeight},
                    colors.Get(SysColors::kHighlight));
        dc.SetTextColor(colors.Get(SysColors::kHighlightText));
        dc.TextOut(left, y,
                   std::wstring_view(m_model.Text())
                       .substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
        dc.SetTextColor(ink);
    }
    const int caretRow = m_model.RowOf(m_model.Caret());
    // The scroll bar and SetSel can leave the caret outside the view, so its row is checked before
    // drawing.
    if (focused && caretRow >= 0 && caretRow < m_model.VisibleLines()) {
        const int x = area.left + m_model.XOf(m_model.Caret());
        const int y = area.top + caretRow * lineHeight;
        dc.FillRect({x, y, x + 1, y + lineHeight}, ink);
    }
}

void Edit::PlacePen(Point p, EditModel::Extend extend) {
    const Rect area = TextArea();
    const int dy = p.y - area.top;
    // Rows above the text area are negative, so a drag past an edge scrolls a line at a time.
    const int row = dy >= 0 ? dy / LineHeight() : (dy - LineHeight() + 1) / LineHeight();
    m_model.PlaceAt(row, p.x - area.left, extend);
    Refresh();
}

void Edit::OnLButtonDown(Point p) {
    // The parent may have moved the focus away on the set-focus this press raised (to open a
    // keyboard); then the press has been dealt with.
    if (!HasFocus()) {
        return;
    }
    m_tracking = true;
    SetCapture();
    PlacePen(p, System()->GetKeyboard().IsDown(vk::kShift) ? EditModel::Extend::Yes
                                                           : EditModel::Extend::No);
}

void Edit::OnPenMove(Point p) {
    if (m_tracking) {
        PlacePen(p, EditModel::Extend::Yes);
    }
}

// May be called when no drag is on. The flag falls before the capture is released, so a capture
// change raised by the release finds the drag already over.
void Edit::EndTracking() {
    if (m_tracking) {
        m_tracking = false;
        ReleaseCapture();
    }
}

void Edit::OnLButtonUp(Point) {
    EndTracking();
}

void Edit::OnCancelMode() {
    EndTracking();
}

void Edit::OnCaptureChanged(WindowId newHolder) {
    if (newHolder != Id()) {
        // Only the flag is dropped, with no release, because the capture has already left this
        // window.
        m_tracking = false;
    }
}

void Edit::OnSetFocus(WindowId) {
    Invalidate();
    NotifyParent(notify::kEditSetFocus);
}

void Edit::OnKillFocus(WindowId) {
    // The drag ends before the parent hears of the lost focus, so its handler finds no selection
    // in progress.
    EndTracking();
    Invalidate();
    NotifyParent(notify::kEditKillFocus);
}

void Edit::OnKeyDown(uint16_t vk) {
    const EditModel::Extend extend =
        System()->GetKeyboard().IsDown(vk::kShift) ? EditModel::Extend::Yes : EditModel::Extend::No;
    switch (vk) {
        case vk::kLeft:
            m_model.Left(extend);
            break;
        case vk::kRight:
            m_model.Right(extend);
            break;
        case vk::kUp:
            m_model.Up(extend);
            break;
        case vk::kDown:
            m_model.Down(extend);
            break;
        case vk::kHome:
            m_model.Home(extend);
            break;
        case vk::kEnd:
            m_model.End(extend);
            break;
        case vk::kDelete:
            if (!IsReadOnly() && m_model.Delete()) {
                Changed();
            }
            // Changed has already refreshed, and a Delete that did nothing needs no repaint.
            return;
        default:
            return;
    }
    Refresh();
}

void Edit::OnChar(wchar_t ch) {
    switch (ch) {
        case kCopyChar:
            // With nothing selected the clipboard keeps its contents. Copying comes before the
            // read-only test below, so it works in a read-only field too.
            if (m_model.HasSelection()) {
                System()->GetClipboard().SetText(m_model.SelectedText());
            }
            return;
        case kPasteChar:
            if (!IsReadOnly() && m_model.Insert(System()->GetClipboard().Text())) {
                Changed();
            }
            return;
        default:
            break;
    }
    if (IsReadOnly()) {
        return;
    }
    bool changed = false;
    if (ch == vk::kBack) {
        changed = m_model.Backspace();
    } else if (ch == vk::kReturn) {
        // The break counts as two characters against the limit. With room for one, Insert cuts it
        // to a lone CR, drops that as well and reports no change.
        changed =
            IsMultiLine() && (Style() & EditStyle::kWantReturn) != 0 && m_model.Insert(L"\r\n");
    } else if (ch >= L' ' && ch != 0x7F) {
        // Other control characters and 0x7F fall through without inserting anything.
        changed = m_model.Insert(std::wstring_view(&ch, 1));
    }
    if (changed) {
        Changed();
    }
}

void RegisterEdit(ControlFactory& factory) {
    factory.RegisterClass("Edit", [] { return std::make_unique<Edit>(); });
}

}  // namespace ui
