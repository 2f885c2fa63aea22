/*
 * Keeps a list of tab texts with one selected index, and lays the tabs out, paints them and
 * hit-tests them from that list. No tab positions are stored: they are worked out from the item
 * size, the font and the texts each time, so a change to any of these needs just a repaint. The
 * selection is either -1 or a valid index, and inserting and deleting shift it so that it stays
 * with the same tab. Showing the matching page is left to the owner, which learns of a press
 * through the notify message and can place its pages with DisplayRect.
 */
#include "platform/ui/controls/TabControl.h"

#include <algorithm>
#include <memory>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/TextLayout.h"
#include "platform/ui/resources/ControlFactory.h"

namespace ui {

namespace {

// Room around a tab's text.
constexpr int kPadX = 6;
// Counted above and below the text: a line height of 16 makes a row of 24.
constexpr int kPadY = 4;
constexpr TextFormat kTabText = TextFormat::Center | TextFormat::VCenter | TextFormat::SingleLine;

}  // namespace

TabControl::TabControl() : Window("SysTabControl32") {}

int TabControl::InsertItem(int index, std::wstring_view text) {
    if (index < 0) {
        return -1;
    }
    index = std::min(index, ItemCount());
    m_items.insert(m_items.begin() + index, std::wstring(text));
    // Applies just to the first tab of an empty control. When tabs exist but none is selected, an
    // insertion leaves it so, as -1 is below any valid index.
    if (m_selection < 0 && m_items.size() == 1) {
        m_selection = 0;
    } else if (m_selection >= index) {
        // With tab 1 selected, inserting at 1 moves the selection to 2, while inserting at 2
        // leaves it alone.
        ++m_selection;
    }
    Invalidate();
    return index;
}

bool TabControl::DeleteItem(int index) {
    if (index < 0 || index >= ItemCount()) {
        return false;
    }
    m_items.erase(m_items.begin() + index);
    if (m_selection == index) {
        m_selection = -1;
    } else if (m_selection > index) {
        // With tab 3 selected, deleting tab 1 makes it 2, which is the same tab as before.
        --m_selection;
    }
    Invalidate();
    return true;
}

void TabControl::DeleteAllItems() {
    m_items.clear();
    m_selection = -1;
    Invalidate();
}

std::wstring TabControl::ItemText(int index) const {
    return index >= 0 && index < ItemCount() ? m_items[static_cast<size_t>(index)] : std::wstring();
}

bool TabControl::SetItemText(int index, std::wstring_view text) {
    if (index < 0 || index >= ItemCount()) {
        return false;
    }
    m_items[static_cast<size_t>(index)] = text;
    Invalidate();
    return true;
}

Size TabControl::SetItemSize(Size size) {
    const Size before = m_itemSize;
    // Negative sizes become 0, the value that means automatic sizing.
    m_itemSize = {std::max(0, size.cx), std::max(0, size.cy)};
    Invalidate();
    return before;
}

int TabControl::SetCurSel(int index) {
    if (index < 0 || index >= ItemCount()) {
        return -1;
    }
    const int before = m_selection;
    if (index != before) {
        m_selection = index;
        Invalidate();
    }
    return before;
}

int TabControl::RowHeight() const {
    if (m_itemSize.cy > 0) {
        return m_itemSize.cy;
    }
    const std::shared_ptr<const Font> font = GetFont() != nullptr ? GetFont() : Dc::StockFont();
    return font->LineHeight() + 2 * kPadY;
}

// The index is not checked here, so callers must pass a valid one. A text 30 pixels wide makes a
// tab of 42.
int TabControl::ItemWidth(int index) const {
    if ((Style() & TabStyle::kFixedWidth) != 0 && m_itemSize.cx > 0) {
        return m_itemSize.cx;
    }
    const std::shared_ptr<const Font> font = GetFont() != nullptr ? GetFont() : Dc::StockFont();
    const TextLayout layout(*font, m_items[static_cast<size_t>(index)], kTabText, 0);
    return layout.Extent().cx + 2 * kPadX;
}

Rect TabControl::ItemRect(int index) const {
    if (index < 0 || index >= ItemCount()) {
        return {};
    }
    // Adds up the widths of the tabs before this one; HitTest walks the same way, and the two must
    // agree or presses would miss the painted tabs. With a fixed width of 50, tab 2 spans 102 to
    // 152.
    int left = kFirstTabX;
    for (int i = 0; i < index; ++i) {
        left += ItemWidth(i);
    }
    return {left, 0, left + ItemWidth(index), RowHeight()};
}

int TabControl::HitTest(Point p) const {
    const int row = RowHeight();
    if (p.y < 0 || p.y >= row || !ClientRect().Contains(p)) {
        return -1;
    }
    int left = kFirstTabX;
    for (int i = 0; i < ItemCount(); ++i) {
        const int right = left + ItemWidth(i);
        // The right edge is exclusive, so a shared boundary belongs to the next tab: at width 50,
        // x = 52 hits tab 1. Points left of the first tab hit nothing.
        if (p.x >= left && p.x < right) {
            return i;
        }
        left = right;
    }
    return -1;
}

// With a row height of 24, a control at 0,0 to 200,100 has its display area at 2,26 to 198,98.
Rect TabControl::DisplayRect(const Rect& controlRect) const {
    return {controlRect.left + kMargin, controlRect.top + RowHeight() + kMargin,
            controlRect.right - kMargin, controlRect.bottom - kMargin};
}

Rect TabControl::WindowRectFor(const Rect& displayRect) const {
    return {displayRect.left - kMargin, displayRect.top - RowHeight() - kMargin,
            displayRect.right + kMargin, displayRect.bottom + kMargin};
}

bool TabControl::FocusOnPress() const {
    return (Style() & TabStyle::kFocusNever) == 0;
}

Window::Properties TabControl::Describe() const {
    Properties p = Window::Describe();
    p["selection"] = std::to_wstring(m_selection);
    p["count"] = std::to_wstring(ItemCount());
    for (int i = 0; i < ItemCount(); ++i) {
        p["item" + std::to_string(i)] = m_items[static_cast<size_t>(i)];
    }
    return p;
}

Colorref TabControl::BackgroundColor() const {
    return System()->Colors().Get(SysColors::kButtonFace);
}

void TabControl::OnPaint(Dc& dc) {
    const SysColors& colors = System()->Colors();
    const Colorref face = colors.Get(SysColors::kButtonFace);
    const Colorref frame = colors.Get(SysColors::kButtonShadow);
    const Rect client = ClientRect();
    const int row = RowHeight();
    DcState state(dc);
    dc.SelectPen(Pen{frame});
    dc.SelectBrush(Brush::Null());
    // The frame is drawn before the tabs because they overlap its top line.
    dc.Rectangle({client.left, row, client.right, client.bottom});
    dc.SelectFont(GetFont());
    dc.SetBkMode(BkMode::Transparent);
    dc.SetTextColor(colors.Get(IsEnabled() ? SysColors::kButtonText : SysColors::kGrayText));
    for (int i = 0; i < ItemCount(); ++i) {
        const Rect tab = ItemRect(i);
        // Tabs run left to right, so once one starts past the edge the later ones are out of sight
        // too.
        if (tab.left >= client.right) {
            break;
        }
        const bool selected = i == m_selection;
        // The selected tab opens into the display area below it; the others sit on its frame.
        dc.SelectBrush(Brush{selected ? face : colors.Get(SysColors::kStaticBackground)});
        // The extra pixel at the bottom puts the tab's lower border on the frame's top line.
        dc.Rectangle({tab.left, tab.top, tab.right, tab.bottom + 1});
        if (selected) {
            // Wipes that shared line between the selected tab's side borders, which joins the tab
            // to the area below.
            dc.FillRect({tab.left + 1, tab.bottom, tab.right - 1, tab.bottom + 1}, face);
        }
        // Takes 3 pixels off each side, within the 6 that ItemWidth adds there.
        dc.DrawText(m_items[static_cast<size_t>(i)], tab.Inflate(-kPadX / 2, 0), kTabText);
    }
}

void TabControl::OnLButtonDown(Point p) {
    const int index = HitTest(p);
    if (index < 0 || index == m_selection) {
        return;
    }
    // Set before the message goes out, so that a parent calling GetCurSel in its handler sees the
    // new tab.
    m_selection = index;
    Invalidate();
    if (Parent() != nullptr) {
        // The header lives on the stack for the length of Send; a handler must not keep the
        // pointer.
        NotifyHeader header{Id(), ControlId(), notify::kTabSelectionChange};
        Parent()->Send(msg::kNotify, static_cast<uintptr_t>(ControlId()),
                       reinterpret_cast<intptr_t>(&header));
    }
}

void RegisterTabControl(ControlFactory& factory) {
    factory.RegisterClass("SysTabControl32", [] { return std::make_unique<TabControl>(); });
}

}  // namespace ui
