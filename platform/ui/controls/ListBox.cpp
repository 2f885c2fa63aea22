/*
 * Holds a vector of strings, a selected index and a top row, and draws the slice of lines that
 * fits. Changes to the items, sizes, font or style end in Refresh, which brings the top row back
 * into range, hands the new figures to the scroll bar and repaints. Painting and hit testing both
 * work from ListArea, m_top and ItemHeight, so a press lands on the row that was drawn. A press
 * sets m_tracking and takes the capture; pen moves then select through SetCurSel until a release,
 * a cancel or the loss of the capture ends it.
 */
#include "platform/ui/controls/ListBox.h"

#include <algorithm>
#include <memory>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/resources/ControlFactory.h"

namespace ui {

ListBox::ListBox() : Window("ListBox") {
    OnMessage(msg::kVScroll, [this](const Message& m) {
        if (WindowId::FromValue(static_cast<uint64_t>(m.l)) == m_bar.Id()) {
            OnScroll(ScrollCodeOf(m.w));
        }
        return intptr_t{0};
    });
}

int ListBox::AddString(std::wstring_view text) {
    return InsertString(-1, text);
}

int ListBox::InsertString(int index, std::wstring_view text) {
    if (index < 0 || index > GetCount()) {
        index = GetCount();
    }
    m_items.insert(m_items.begin() + index, std::wstring(text));
    if (m_selection >= index) {
        ++m_selection;
    }
    Refresh();
    return index;
}

int ListBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount()) {
        return -1;
    }
    m_items.erase(m_items.begin() + index);
    if (m_selection == index) {
        m_selection = -1;
    } else if (m_selection > index) {
        --m_selection;
    }
    Refresh();
    return GetCount();
}

void ListBox::ResetContent() {
    m_items.clear();
    m_selection = -1;
    m_top = 0;
    Refresh();
}

std::wstring ListBox::GetText(int index) const {
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)] : std::wstring{};
}

bool ListBox::SetCurSel(int index) {
    if (index < -1 || index >= GetCount()) {
        return false;
    }
    m_selection = index;
    if (index >= 0) {
        if (index < m_top) {
            m_top = index;
        } else if (index >= m_top + VisibleRows()) {
            m_top = index - VisibleRows() + 1;
        }
    }
    Refresh();
    return true;
}

void ListBox::SetTopIndex(int index) {
    // An out-of-range value may be stored for a moment, because Refresh clamps it before using it.
    m_top = index;
    Refresh();
}

int ListBox::ItemHeight() const {
    // Without a fixed height the rows follow the font, which is why a font change has to refresh.
    return m_itemHeight > 0 ? m_itemHeight : LineHeight() + kRowPadding;
}

void ListBox::SetItemHeight(int height) {
    m_itemHeight = std::max(height, 0);
    Refresh();
}

int ListBox::LineHeight() const {
    const std::shared_ptr<const Font>& font = GetFont();
    return (font != nullptr ? font : Dc::StockFont())->LineHeight();
}

int ListBox::VisibleRows() const {
    return std::max(1, ClientRect().Height() / ItemHeight());
}

bool ListBox::NeedsBar() const {
    return (Style() & style::kVScroll) != 0 && GetCount() > VisibleRows();
}

Rect ListBox::ListArea() const {
    Rect area = ClientRect();
    if (NeedsBar()) {
        area.right = std::max(area.left, area.right - ScrollBar::kThickness);
    }
    return area;
}

Rect ListBox::ItemRect(int index) const {
    if (index < 0 || index >= GetCount()) {
        return {};
    }
    const Rect area = ListArea();
    const int top = area.top + (index - m_top) * ItemHeight();
    return {area.left, top, area.right, top + ItemHeight()};
}

int ListBox::ItemAt(Point p) const {
    const Rect area = ListArea();
    if (!area.Contains(p)) {
        return -1;
    }
    const int index = m_top + (p.y - area.top) / ItemHeight();
    return index < GetCount() ? index : -1;
}

Window::Properties ListBox::Describe() const {
    Properties p = Window::Describe();
    p["count"] = std::to_wstring(GetCount());
    p["selection"] = std::to_wstring(m_selection);
    p["top"] = std::to_wstring(m_top);
    return p;
}

void ListBox::Refresh() {
    // With 10 lines and 4 visible rows the top stays within 0 to 6; with fewer lines than rows it
    // is 0. This comes first because the bar's position is taken from it.
    m_top = std::clamp(m_top, 0, std::max(0, GetCount() - VisibleRows()));
    if (m_bar.IsCreated()) {
        const Rect client = ClientRect();
        m_bar.Move({client.right - ScrollBar::kThickness, client.top, client.right, client.bottom});
        m_bar.SetRange(0, std::max(0, GetCount() - 1));
        m_bar.SetPage(VisibleRows());
        m_bar.SetPos(m_top);
        m_bar.SetVisible(NeedsBar());
    }
    Invalidate();
}

void ListBox::OnScroll(ScrollCode code) {
    SetTopIndex(m_bar.Target(code));
}

void ListBox::OnCreate() {
    CreateParams bar;
    bar.parent = this;
    bar.style = ScrollBarStyle::kVertical;
    static_cast<void>(m_bar.Create(*System(), bar));
    Refresh();
}

void ListBox::OnSetFont(Redraw) {
    Refresh();
}

void ListBox::OnSize(Size) {
    Refresh();
}

void ListBox::OnStyleChanged(uint32_t) {
    Refresh();
}

bool ListBox::OnEraseBackground(Dc& dc) {
    // The defaults the parent's control-colour answer may change.
    dc.SetTextColor(
        System()->Colors().Get(IsEnabled() ? SysColors::kWindowText : SysColors::kGrayText));
    dc.SetBkMode(BkMode::Transparent);
    return Window::OnEraseBackground(dc);
}

void ListBox::OnPaint(Dc& dc) {
    const SysColors& colors = System()->Colors();
    const Rect area = ListArea();
    const int lineHeight = LineHeight();
    // Taken before the loop changes the text colour, so that rows after the highlighted one get
    // the colour chosen at erase time again.
    const Colorref ink = dc.TextColor();
    const int highlighted = HighlightedItem();
    DcState state(dc);
    dc.SelectFont(GetFont());
    dc.IntersectClip(area);
    // One row more than fits whole, so that a row cut off by the bottom edge is drawn too; the
    // clip trims it.
    const int last = std::min(GetCount(), m_top + VisibleRows() + 1);
    for (int index = m_top; index < last; ++index) {
        const Rect row = ItemRect(index);
        const bool selected = index == highlighted;
        if (selected) {
            dc.FillRect(row, colors.Get(SysColors::kHighlight));
        }
        dc.SetTextColor(selected ? colors.Get(SysColors::kHighlightText) : ink);
        dc.TextOut(row.left + kTextIndent, row.top + (row.Height() - lineHeight) / 2,
                   m_items[static_cast<size_t>(index)]);
    }
}

void ListBox::OnLButtonDown(Point p) {
    // Has to be set before OnPenMove, which ignores the pen otherwise; that call makes the press
    // itself select.
    m_tracking = true;
    SetCapture();
    OnPenMove(p);
}

void ListBox::OnPenMove(Point p) {
    if (!m_tracking) {
        return;
    }
    const int index = ItemAt(p);
    // A pen outside the rows leaves the last selection alone, and one still on the selected row
    // causes no repaint.
    if (index >= 0 && index != m_selection) {
        SetCurSel(index);
    }
}

void ListBox::OnLButtonUp(Point) {
    OnCancelMode();
}

void ListBox::OnCancelMode() {
    if (m_tracking) {
        m_tracking = false;
        ReleaseCapture();
    }
}

void ListBox::OnCaptureChanged(WindowId newHolder) {
    if (newHolder != Id()) {
        m_tracking = false;
    }
}

void RegisterListBox(ControlFactory& factory) {
    factory.RegisterClass("ListBox", [] { return std::make_unique<ListBox>(); });
}

}  // namespace ui
