#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/core/Window.h"

namespace ui {

class ControlFactory;

// A list of text lines with at most one selected, in rows of the font's line height plus a
// little room. A press selects the row under the pen, and the selection follows the pen while
// it stays down; the parent is not told. Selecting from code brings the row into view.
//
// With the vertical scroll style the screen's scroll bar appears along the right edge whenever
// the rows do not all fit. Before it erases, the list asks its parent for its colours with the
// control-colour message: the parent may set the text colour on the Dc and answer a fill
// colour. SetRedraw(false) holds the repaints of a batch of changes.
class ListBox : public Window {
public:
    static constexpr int kTextIndent = 3;
    static constexpr int kRowPadding = 4;

    ListBox();

    // Gives the new line's index.
    int AddString(std::wstring_view text);
    // Before `index`, at the end for -1 or an index past the end; gives the new line's index.
    // The selected line stays selected.
    int InsertString(int index, std::wstring_view text);
    // Gives the count left, -1 for an index out of range. Deleting the selected line leaves none
    // selected; the selected line stays selected when others go.
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Empty for an index out of range.
    std::wstring GetText(int index) const;

    // -1 when none is selected.
    int GetCurSel() const { return m_selection; }
    // Selects the line and scrolls it into view; -1 selects none. False (and no change) for an
    // index out of range.
    bool SetCurSel(int index);

    // The line in the top row; clamped so that the last page stays full.
    int GetTopIndex() const { return m_top; }
    void SetTopIndex(int index);
    int ItemHeight() const;
    // Rows of `height` pixels; 0 (the start) goes back to the font's line height and the room.
    void SetItemHeight(int height);
    // Whole rows that fit.
    int VisibleRows() const;
    // The line under a client point, -1 for none.
    int ItemAt(Point p) const;
    // The line's row in client coordinates (outside the client area when scrolled away); empty
    // for an index out of range.
    Rect ItemRect(int index) const;
    // Where the lines show: the client area left of the scroll bar when it shows.
    Rect ListArea() const;
    const ScrollBar& Bar() const { return m_bar; }

    bool FocusOnPress() const override { return true; }
    Properties Describe() const override;

protected:
    // The line drawn as selected: the selection, unless a derived list shows another.
    virtual int HighlightedItem() const { return m_selection; }
    // A scroll message of the list's own bar.
    virtual void OnScroll(ScrollCode code);
    ScrollBar& BarWindow() { return m_bar; }

    void OnCreate() override;
    void OnPaint(Dc& dc) override;
    bool OnEraseBackground(Dc& dc) override;
    void OnLButtonDown(Point p) override;
    void OnPenMove(Point p) override;
    void OnLButtonUp(Point p) override;
    void OnCancelMode() override;
    void OnCaptureChanged(WindowId newHolder) override;
    void OnSetFont(Redraw redraw) override;
    void OnSize(Size client) override;
    void OnStyleChanged(uint32_t previous) override;

private:
    bool NeedsBar() const;
    int LineHeight() const;
    // Keeps the top index and the scroll bar to the lines, and repaints.
    void Refresh();

    std::vector<std::wstring> m_items;
    int m_selection = -1;
    int m_top = 0;
    int m_itemHeight = 0;
    bool m_tracking = false;
    ScrollBar m_bar;
};

// Makes the factory create a ListBox for the template class "ListBox".
void RegisterListBox(ControlFactory& factory);

}  // namespace ui
