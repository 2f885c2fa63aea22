#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/core/Window.h"

namespace ui {

class ControlFactory;

// Tab control style bits, with the original's values.
struct TabStyle {
    // Every tab as wide as the item size's width (else as wide as its text).
    static constexpr uint32_t kFixedWidth = 0x0400;
    // A press on a tab leaves the focus where it is.
    static constexpr uint32_t kFocusNever = 0x8000;
};

// A row of tabs along the top above a framed display area, in which the owner shows one page
// per tab. A press on a tab that is not selected selects it and sends the parent the notify
// message with the tab selection-change code; selecting from code (SetCurSel) notifies nobody.
//
// Tabs start 2 pixels from the left edge, side by side in one row of the item height (the font's
// line height plus padding until SetItemSize sets one); tabs beyond the right edge are cut off.
// The display area (DisplayRect) is the rectangle below the row, 2 pixels inside the frame.
class TabControl : public Window {
public:
    static constexpr int kFirstTabX = 2;
    static constexpr int kMargin = 2;

    TabControl();

    // Inserts before `index` (at the end when index >= count) and gives the new tab's index, -1
    // for a negative index. The first tab inserted becomes the selection; the selected tab stays
    // selected when others are inserted before it.
    int InsertItem(int index, std::wstring_view text);
    // Removing the selected tab leaves no tab selected.
    bool DeleteItem(int index);
    void DeleteAllItems();
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    // Empty for an index out of range.
    std::wstring ItemText(int index) const;
    bool SetItemText(int index, std::wstring_view text);

    // The size of every tab; a width of 0 (or no fixed-width style) sizes tabs by their text,
    // a height of 0 by the font. Returns the size before.
    Size SetItemSize(Size size);

    // The selected tab, -1 for none.
    int GetCurSel() const { return m_selection; }
    // Selects without notifying; gives the selection before, or -1 (and no change) for an index
    // out of range.
    int SetCurSel(int index);

    // The tab's rectangle in client coordinates; empty for an index out of range.
    Rect ItemRect(int index) const;
    // The tab under a client point, -1 for none.
    int HitTest(Point p) const;

    // The display area of the control when it occupies `controlRect`, in the same coordinates;
    // WindowRectFor is the reverse.
    Rect DisplayRect(const Rect& controlRect) const;
    Rect WindowRectFor(const Rect& displayRect) const;

    bool FocusOnPress() const override;
    Properties Describe() const override;

protected:
    void OnPaint(Dc& dc) override;
    Colorref BackgroundColor() const override;
    void OnLButtonDown(Point p) override;

private:
    int RowHeight() const;
    int ItemWidth(int index) const;

    std::vector<std::wstring> m_items;
    int m_selection = -1;
    Size m_itemSize;
};

// Makes the factory create a TabControl for the template class "SysTabControl32".
void RegisterTabControl(ControlFactory& factory);

}  // namespace ui
