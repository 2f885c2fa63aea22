#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/base/Message.h"
#include "platform/ui/controls/ListModel.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/Window.h"

namespace ui {

class ControlFactory;
class ImageList;
class ScrollBar;

// List view window style bits, with the original's values. The low two bits are the view.
struct ListViewStyle {
    static constexpr uint32_t kIcon = 0x0000;
    static constexpr uint32_t kReport = 0x0001;
    static constexpr uint32_t kViewMask = 0x0003;
    static constexpr uint32_t kSingleSel = 0x0004;
    // The selection shows while the list does not have the focus.
    static constexpr uint32_t kShowSelAlways = 0x0008;
    static constexpr uint32_t kNoLabelWrap = 0x0080;
    static constexpr uint32_t kNoColumnHeader = 0x4000;
    // The column titles are no buttons: pressing one tells nobody.
    static constexpr uint32_t kNoSortHeader = 0x8000;
};

// The list view's own extended style (SetExtendedStyle), with the original's values; it is not
// the window's extended style.
struct ListViewExStyle {
    static constexpr uint32_t kGridLines = exstyle::kListGridLines;
    static constexpr uint32_t kCheckBoxes = 0x0004;
    static constexpr uint32_t kFullRowSelect = exstyle::kListFullRowSelect;
};

// What l of the notify message points at for the item-changed (notify::kListItemChanged) and
// column-click (notify::kColumnClick) codes; it lives for the call. A column click gives item
// -1 and the column in subItem.
struct ListViewNotify {
    // `changed` of an item change: the state changed.
    static constexpr uint32_t kChangedState = 0x0008;

    NotifyHeader header;
    int item = -1;
    int subItem = 0;
    uint32_t newState = 0;  // ItemState bits
    uint32_t oldState = 0;
    uint32_t changed = 0;
    Point action;        // the pen in client coordinates; (0, 0) for a change made by code
    uintptr_t data = 0;  // the item's data
};

// The custom-draw protocol (notify::kCustomDraw), with the original's values. The parent
// answers each stage's notification with result bits: at the pre-paint stage kNotifyItemDraw
// asks for a notification per item; at an item's stage kNotifySubItemDraw asks for one per
// column of that item (report view), and kNewFont says the parent selected a font into the Dc
// for the item or sub-item. Colours and the font the parent sets at an item's stage hold for
// all its columns; each column's stage starts from them again, so a change for one column
// holds for that column only.
struct CustomDraw {
    static constexpr uint32_t kPrePaint = 0x00000001;
    static constexpr uint32_t kItem = 0x00010000;
    static constexpr uint32_t kSubItem = 0x00020000;
    static constexpr uint32_t kItemPrePaint = kItem | kPrePaint;
    static constexpr uint32_t kSubItemPrePaint = kSubItem | kItem | kPrePaint;

    static constexpr intptr_t kDoDefault = 0x00;
    static constexpr intptr_t kNewFont = 0x02;
    static constexpr intptr_t kNotifyItemDraw = 0x20;
    static constexpr intptr_t kNotifySubItemDraw = 0x20;

    // itemState: the item shows selected. A parent that clears it at the item's stage has the
    // item drawn in its own colours.
    static constexpr uint32_t kStateSelected = 0x0001;
};

// What l of the notify message points at for the custom-draw code; it lives for the call.
struct ListCustomDraw {
    NotifyHeader header;
    uint32_t drawStage = 0;
    Dc* dc = nullptr;
    Rect rect;  // pre-paint: the client area; item: its row or label; sub-item: the cell
    int item = -1;
    uint32_t itemState = 0;  // CustomDraw::kStateSelected
    uintptr_t itemData = 0;
    Colorref textColor = kNoColor;    // may be changed by the parent
    Colorref textBkColor = kNoColor;  // may be changed by the parent
    int subItem = 0;
};

// The item and column under a point; -1 and -1 when no item is there.
struct ListHit {
    int item = -1;
    int subItem = -1;
};

// A list view in the report view (rows under a header of columns) or the icon view (item texts
// on a grid), by the view bits of the style; the other views of the original draw as the icon
// view.
//
// Report view: the header shows the column titles in the header font (the list's font until
// SetHeaderFont); a press and release on a title sends the parent the column-click
// notification unless kNoSortHeader or kNoColumnHeader is set. Rows are as high as the list's
// font needs, or the small image list's image height, or the check box, whichever is the most:
// an empty image list one pixel wide thus sets the row height. A tap on a row selects that row
// alone (full-row selection changes only how the selection looks: the whole row, else the first
// column's text); with check boxes, a tap on the box at the start of the first column toggles
// the check instead. A tap beside the rows unselects all. Extended styles: grid lines, check
// boxes, full-row selection.
//
// Icon view: the items stand left to right, top to bottom, on a grid of the icon spacing (100 x
// 50 until SetIconSpacing), each text on one line centred in its cell (the program's icon lists
// all ask for kNoLabelWrap; a text wider than its cell shows its start); a tap on an item's text
// selects it alone.
//
// When the rows (or the icon view's lines) do not fit, a vertical scroll bar in the screen's
// metrics (ScrollBar) stands at the right edge and the rows scroll by whole lines; the columns are
// not scrolled sideways. Every change of an item's state, by a tap or by code, sends the parent the
// item-changed notification; changes of contents notify nobody. The parent may ask to take part in
// the drawing by the custom-draw protocol. The selection shows while the list has the focus, or
// always with kShowSelAlways. Redraw off (SetRedraw) holds the list's painting while it is filled.
//
// Coordinates are client coordinates of the list. Indices out of range are refused as by
// ListModel.
class ListView : public Window {
public:
    // Room for the check box at the start of the first column, and the box itself.
    static constexpr int kCheckAreaWidth = 22;
    static constexpr int kCheckBoxSide = 16;
    static constexpr Size kDefaultIconSpacing{100, 50};

    ListView();
    ~ListView() override;

    bool IsReportView() const {
        return (Style() & ListViewStyle::kViewMask) == ListViewStyle::kReport;
    }

    // --- Extended style (ListViewExStyle); replaces the whole of it and gives the one before.
    uint32_t SetExtendedStyle(uint32_t exStyle);
    uint32_t ExtendedStyle() const { return m_exStyle; }

    // --- Header and columns.
    // Null: the list's own font.
    void SetHeaderFont(std::shared_ptr<const Font> font);
    // The header's height in the report view, 0 when it has none.
    int HeaderHeight() const;
    // Inserts before `index` (at the end when index >= count) and gives the new column's index,
    // -1 for a negative index. A column inserted at 0 is left-aligned whatever `format` says
    // (see ListModel::InsertColumn).
    int InsertColumn(int index, std::wstring_view title, int width,
                     ColumnFormat format = ColumnFormat::Left);
    bool DeleteColumn(int index);
    int ColumnCount() const { return m_model.ColumnCount(); }
    // 0 for a column out of range.
    int ColumnWidth(int index) const;
    // The width a cell's text of the column has in the report view: the column's, less the
    // first column's check box and image and the room beside the text.
    int CellTextRoom(int index) const;
    bool SetColumnWidth(int index, int width);
    bool SetColumnTitle(int index, std::wstring_view title);
    // Empty for a column out of range.
    std::wstring ColumnTitle(int index) const;
    ColumnFormat GetColumnFormat(int index) const;
    // The column whose title lies under the point, -1 for none.
    int HeaderHitTest(Point p) const;

    // --- Items.
    int InsertItem(int index, std::wstring_view text);
    bool DeleteItem(int index);
    void DeleteAllItems();
    int ItemCount() const { return m_model.ItemCount(); }
    // Sub-item 0 is the item's own text.
    bool SetItemText(int item, int subItem, std::wstring_view text);
    std::wstring ItemText(int item, int subItem) const { return m_model.ItemText(item, subItem); }
    bool SetItemData(int item, uintptr_t data) { return m_model.SetItemData(item, data); }
    uintptr_t ItemData(int item) const { return m_model.ItemData(item); }
    // The small image list's image drawn before the first column's text.
    bool SetItemImage(int item, int image);
    // Orders the items by their item data (ListModel::SortItems), as a header click asks for.
    void SortItems(const std::function<int(uintptr_t, uintptr_t)>& compare);

    // --- State; each change notifies the parent.
    bool SetSelected(int item, bool selected);
    bool IsSelected(int item) const { return m_model.IsSelected(item); }
    // The first selected item after `after` (-1: from the start), -1 for none.
    int NextSelected(int after = -1) const { return m_model.NextSelected(after); }
    // The check is kept with or without kCheckBoxes; only that style shows it.
    bool SetCheck(int item, bool checked);
    bool GetCheck(int item) const { return m_model.GetCheck(item); }

    // --- Images and layout.
    // The images of the first column; the list shares the image list and gives the one before.
    std::shared_ptr<const ImageList> SetSmallImageList(std::shared_ptr<const ImageList> images);
    // The icon view's grid; sizes below 1 count as 1. Gives the spacing before.
    Size SetIconSpacing(Size spacing);
    // The report view's row height.
    int RowHeight() const;
    // The whole rows (report view) or lines of the grid (icon view) the list shows at once.
    int CountPerPage() const;
    // The first item shown.
    int TopIndex() const;
    // Scrolls the least that shows the whole item (as much as fits); false for no item.
    bool EnsureVisible(int item);

    // --- Geometry of items.
    // Report view: the first column's part of the row after the check box and the image;
    // icon view: the box around the item's text. Also for items scrolled out of view; nothing
    // for an item out of range.
    std::optional<Rect> LabelRect(int item) const;
    // The item and column under the point. Report view: any point of a row's cell; icon view:
    // a point in an item's label rectangle (column 0).
    ListHit SubItemHitTest(Point p) const;

    // The vertical scroll bar (a child window, hidden while everything fits).
    ScrollBar* VerticalScrollBar() const { return m_bar; }

    bool FocusOnPress() const override { return true; }
    Properties Describe() const override;

protected:
    intptr_t HandleStandard(const Message& message) override;
    void OnCreate() override;
    void OnDestroy() override;
    void OnSize(Size clientSize) override;
    void OnSetFont(Redraw redraw) override;
    void OnPaint(Dc& dc) override;
    bool OnEraseBackground(Dc& dc) override;
    Colorref BackgroundColor() const override;
    void OnLButtonDown(Point p) override;
    void OnLButtonUp(Point p) override;
    void OnCancelMode() override;
    void OnCaptureChanged(WindowId newHolder) override;
    void OnEnable(bool enabled) override;
    void OnSetFocus(WindowId previous) override;
    void OnKillFocus(WindowId next) override;

private:
    // Where things are, from the client area, the fonts, the item count and the scroll bar.
    struct Layout {
        Rect content;     // the client area less the scroll bar
        int header = 0;   // header height
        int line = 1;     // a row's or a grid line's height
        int perLine = 1;  // items per line: 1 in the report view
        int lines = 0;
        int perPage = 0;  // whole lines that fit below the header
    };
    struct CellColors {
        Colorref text = kNoColor;
        Colorref back = kNoColor;
    };

    Layout Measure() const;
    std::shared_ptr<const Font> ListFont() const;
    std::shared_ptr<const Font> HeaderFont() const;
    bool HasHeader() const;
    bool ShowsSelection() const;
    int ColumnLeft(int column) const;
    int FirstTextLeft() const;  // where the first column's text area starts
    Rect LineRect(const Layout& layout, int line) const;
    Rect CellRect(const Layout& layout, int item, int column) const;
    Rect IconLabelRect(const Layout& layout, int item) const;

    // Places and sizes the scroll bar and keeps the top line in range; after every change of
    // the size, the fonts, the row height or the item count.
    void UpdateScrollBar();
    void ScrollTo(int line);
    void Changed(const std::vector<ItemChange>& changes, Point action);
    // An item's notification as the list would draw it by itself.
    ListCustomDraw ItemStage(Dc& dc, int item, const Rect& rect) const;
    // Sends a custom-draw notification with `font` selected; takes the parent's font when it
    // answers kNewFont.
    intptr_t AskCustomDraw(ListCustomDraw& info, std::shared_ptr<const Font>& font);

    void PaintHeader(Dc& dc, const Layout& layout);
    void PaintRows(Dc& dc, const Layout& layout, intptr_t paintAnswer);
    void PaintCell(Dc& dc, int item, int column, const Rect& cell, const CellColors& colors,
                   bool highlighted);
    void PaintGrid(Dc& dc, const Layout& layout);
    void PaintIcons(Dc& dc, const Layout& layout, intptr_t paintAnswer);
    void PaintCheckBox(Dc& dc, const Rect& area, bool checked);

    ListModel m_model;
    uint32_t m_exStyle = 0;
    std::shared_ptr<const Font> m_headerFont;
    std::shared_ptr<const ImageList> m_smallImages;
    Size m_iconSpacing = kDefaultIconSpacing;
    int m_topLine = 0;
    ScrollBar* m_bar = nullptr;  // adopted child
    int m_pressedColumn = -1;    // a title held down
};

// Makes the factory create a ListView for the template class "SysListView32".
void RegisterListView(ControlFactory& factory);

}  // namespace ui
