/*
 * Shows a ListModel either as report rows under a header or as a grid of icon labels, scrolled by
 * whole lines. Measure works out the geometry afresh on each call, and painting, hit testing and
 * scrolling take their positions from it. Changes to the item count or the line height go through
 * UpdateScrollBar, which keeps m_topLine in range. A pen press changes the model first, and
 * Changed then tells the parent item by item. While painting, the parent is asked by custom draw,
 * and each answer decides whether the next finer stage is asked too.
 */
#include "platform/ui/controls/ListView.h"

#include <algorithm>
#include <utility>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/ImageList.h"
#include "platform/ui/gfx/TextLayout.h"
#include "platform/ui/resources/ControlFactory.h"

namespace ui {

namespace {

// Room around texts: beside a cell's text, above and below a row's, and around a header title
// and an icon label.
constexpr int kCellPad = 6;
constexpr int kRowPad = 2;
constexpr int kHeaderPad = 4;
constexpr int kLabelPad = 4;
// Between the small image and the text after it; FirstTextLeft adds it and PaintCell takes it off
// again to place the image.
constexpr int kImageGap = 2;

constexpr TextFormat kLineText =
    TextFormat::SingleLine | TextFormat::VCenter | TextFormat::NoPrefix;

TextFormat AlignOf(ColumnFormat format) {
    switch (format) {
        case ColumnFormat::Center:
            return kLineText | TextFormat::Center;
        case ColumnFormat::Right:
            return kLineText | TextFormat::Right;
        case ColumnFormat::Left:
            break;
    }
    // Left alignment adds no flag: the bare kLineText also serves for a text too wide for its box.
    return kLineText;
}

}  // namespace

ListView::ListView() : Window("SysListView32") {}

ListView::~ListView() = default;

uint32_t ListView::SetExtendedStyle(uint32_t exStyle) {
    // Replaces the whole set of bits. Check boxes can raise the row height, so the scroll bar is
    // worked out again.
    const uint32_t before = std::exchange(m_exStyle, exStyle);
    UpdateScrollBar();
    Invalidate();
    return before;
}

void ListView::SetHeaderFont(std::shared_ptr<const Font> font) {
    // Null goes back to the list's own font. The header's height depends on this font, and with it
    // the number of rows that fit below.
    m_headerFont = std::move(font);
    UpdateScrollBar();
    Invalidate();
}

std::shared_ptr<const Font> ListView::ListFont() const {
    return GetFont() != nullptr ? GetFont() : Dc::StockFont();
}

std::shared_ptr<const Font> ListView::HeaderFont() const {
    return m_headerFont != nullptr ? m_headerFont : ListFont();
}

bool ListView::HasHeader() const {
    return IsReportView() && (Style() & ListViewStyle::kNoColumnHeader) == 0;
}

int ListView::HeaderHeight() const {
    // A line height of 16 gives a header of 24. Without a header it is 0, so the layout code can
    // add it in either view.
    return HasHeader() ? HeaderFont()->LineHeight() + 2 * kHeaderPad : 0;
}

int ListView::InsertColumn(int index, std::wstring_view title, int width, ColumnFormat format) {
    const int inserted = m_model.InsertColumn(index, {std::wstring(title), width, format});
    // Columns do not affect the number or height of the lines, so the scroll bar needs no update
    // here or in the other column methods.
    Invalidate();
    return inserted;
}

bool ListView::DeleteColumn(int index) {
    if (!m_model.DeleteColumn(index)) {
        return false;
    }
    Invalidate();
    return true;
}

int ListView::ColumnWidth(int index) const {
    const ListColumn* column = m_model.Column(index);
    return column != nullptr ? column->width : 0;
}

bool ListView::SetColumnWidth(int index, int width) {
    if (!m_model.SetColumnWidth(index, width)) {
        return false;
    }
    Invalidate();
    return true;
}

bool ListView::SetColumnTitle(int index, std::wstring_view title) {
    if (!m_model.SetColumnTitle(index, title)) {
        return false;
    }
    Invalidate();
    return true;
}

std::wstring ListView::ColumnTitle(int index) const {
    const ListColumn* column = m_model.Column(index);
    return column != nullptr ? column->title : std::wstring();
}

ColumnFormat ListView::GetColumnFormat(int index) const {
    const ListColumn* column = m_model.Column(index);
    return column != nullptr ? column->format : ColumnFormat::Left;
}

int ListView::ColumnLeft(int column) const {
    // With widths 50, 80 and 30, column 2 starts at 130. An index past the last column gives the
    // total width, as missing columns count 0.
    int left = 0;
    for (int i = 0; i < column; ++i) {
        left += ColumnWidth(i);
    }
    return left;
}

int ListView::HeaderHitTest(Point p) const {
    const Layout layout = Measure();
    if (!HasHeader() || p.y < layout.content.top || p.y >= layout.content.top + layout.header ||
        p.x < layout.content.left || p.x >= layout.content.right) {
        return -1;
    }
    int left = layout.content.left;
    for (int i = 0; i < ColumnCount(); ++i) {
        const int right = left + ColumnWidth(i);
        // The right edge belongs to the next column, and a column of width 0 can never be hit.
        // Right of the last column the answer is -1.
        if (p.x >= left && p.x < right) {
            return i;
        }
        left = right;
    }
    return -1;
}

int ListView::InsertItem(int index, std::wstring_view text) {
    const int inserted = m_model.InsertItem(index, text);
    if (inserted >= 0) {
        UpdateScrollBar();
        Invalidate();
    }
    return inserted;
}

bool ListView::DeleteItem(int index) {
    if (!m_model.DeleteItem(index)) {
        return false;
    }
    UpdateScrollBar();
    Invalidate();
    return true;
}

void ListView::DeleteAllItems() {
    m_model.DeleteAllItems();
    UpdateScrollBar();
    Invalidate();
}

bool ListView::SetItemText(int item, int subItem, std::wstring_view text) {
    if (!m_model.SetItemText(item, subItem, text)) {
        return false;
    }
    Invalidate();
    return true;
}

bool ListView::SetItemImage(int item, int image) {
    if (!m_model.SetItemImage(item, image)) {
        return false;
    }
    Invalidate();
    return true;
}

void ListView::SortItems(const std::function<int(uintptr_t, uintptr_t)>& compare) {
    m_model.SortItems(compare);
    // Sorting keeps the item count, so the layout and the top line stand and a repaint is enough.
    Invalidate();
}

bool ListView::SetSelected(int item, bool selected) {
    if (item < 0 || item >= ItemCount()) {
        return false;
    }
    // The window style decides the mode, and it is copied into the model at each call because it
    // may have changed since the last one.
    m_model.SetSelectionMode((Style() & ListViewStyle::kSingleSel) != 0 ? SelectionMode::Single
                                                                        : SelectionMode::Multiple);
    // An item that already has this state gives no changes, so the parent hears nothing, yet the
    // call still answers true. The empty point stands for a change made without the pen.
    Changed(m_model.SetSelected(item, selected), {});
    return true;
}

bool ListView::SetCheck(int item, bool checked) {
    if (item < 0 || item >= ItemCount()) {
        return false;
    }
    if (const auto change = m_model.SetCheck(item, checked)) {
        Changed({*change}, {});
    }
    return true;
}

void ListView::Changed(const std::vector<ItemChange>& changes, Point action) {
    if (changes.empty()) {
        return;
    }
    // Asked for before the parent hears of anything, since the list may be gone afterwards.
    Invalidate();
    // Both are copied to locals so that the check in the loop can look the window up without
    // reading a member of a list that may no longer exist. Find has to come before Parent() in
    // that check for the same reason.
    WindowSystem* system = System();
    const WindowId self = Id();
    for (const ItemChange& change : changes) {
        // What the parent does with one change may take the list away.
        if (system == nullptr || system->Find(self) != this || Parent() == nullptr) {
            return;
        }
        ListViewNotify info;
        info.header = {Id(), ControlId(), notify::kListItemChanged};
        info.item = change.item;
        info.newState = change.newState;
        info.oldState = change.oldState;
        info.changed = ListViewNotify::kChangedState;
        info.action = action;
        // Read when the notification goes out, not when the change was made: if an earlier handler
        // has shortened the list, an index past its end gives 0.
        info.data = m_model.ItemData(change.item);
        // The parent gets the address of a local, good only until Send returns.
        Parent()->Send(msg::kNotify, static_cast<uintptr_t>(ControlId()),
                       reinterpret_cast<intptr_t>(&info));
    }
}

std::shared_ptr<const ImageList> ListView::SetSmallImageList(
    std::shared_ptr<const ImageList> images) {
    std::shared_ptr<const ImageList> before = std::exchange(m_smallImages, std::move(images));
    // Images taller than the text raise the row height, so fewer rows may fit.
    UpdateScrollBar();
    Invalidate();
    return before;
}

Size ListView::SetIconSpacing(Size spacing) {
    // Both sides are kept at 1 or more because Measure divides by each of them in the icon view.
    const Size before =
        std::exchange(m_iconSpacing, Size{std::max(1, spacing.cx), std::max(1, spacing.cy)});
    UpdateScrollBar();
    Invalidate();
    return before;
}

int ListView::RowHeight() const {
    // The tallest part decides: a font line of 16 gives 20, and images 24 high raise that to 24.
    int height = ListFont()->LineHeight() + 2 * kRowPad;
    if (m_smallImages != nullptr) {
        height = std::max(height, m_smallImages->ImageSize().cy);
    }
    if ((m_exStyle & ListViewExStyle::kCheckBoxes) != 0) {
        height = std::max(height, kCheckBoxSide + 2 * kRowPad);
    }
    return height;
}

ListView::Layout ListView::Measure() const {
    const Rect client = ClientRect();
    Layout layout;
    layout.header = HeaderHeight();
    const int count = ItemCount();
    // Fills in the layout for a given content width. It is a lambda because the width depends on
    // whether the scroll bar shows, which is known only after a first try.
    const auto fit = [&](int width) {
        layout.content = {client.left, client.top, std::max(client.left, client.left + width),
                          client.bottom};
        if (IsReportView()) {
            layout.line = RowHeight();
            layout.perLine = 1;
        } else {
            layout.line = m_iconSpacing.cy;
            layout.perLine = std::max(1, width / m_iconSpacing.cx);
        }
        // Rounds up, so a part-filled last line counts: 10 items at 4 per line make 3 lines.
        layout.lines = (count + layout.perLine - 1) / layout.perLine;
        // Counts whole lines, and gives 0 when the space under the header is lower than one line;
        // callers that need a page of at least one line take care of that themselves.
        layout.perPage = std::max(0, client.Height() - layout.header) / layout.line;
    };
    fit(client.Width());
    // The bar takes its width from the content, and a narrower icon view may hold fewer items per
    // line, so the lines are counted again. Narrowing never lowers the count, so the bar is still
    // needed after the second pass.
    if (layout.lines > layout.perPage) {
        fit(client.Width() - ScrollBar::kThickness);
    }
    return layout;
}

int ListView::CountPerPage() const {
    return Measure().perPage;
}

int ListView::TopIndex() const {
    const Layout layout = Measure();
    return std::min(m_topLine * layout.perLine, std::max(0, ItemCount() - 1));
}

void ListView::ScrollTo(int line) {
    const Layout layout = Measure();
    // The last allowed top line still fills the page: 20 lines at 6 per page stop at 14.
    line = std::clamp(line, 0, std::max(0, layout.lines - layout.perPage));
    if (m_bar != nullptr) {
        // Done even when the line stays the same, so that the bar shows the clamped position and
        // not the one asked for.
        m_bar->SetPos(line);
    }
    if (line != m_topLine) {
        m_topLine = line;
        Invalidate();
    }
}

bool ListView::EnsureVisible(int item) {
    if (item < 0 || item >= ItemCount()) {
        return false;
    }
    const Layout layout = Measure();
    const int line = item / layout.perLine;
    if (line < m_topLine) {
        ScrollTo(line);
    } else if (line >= m_topLine + std::max(1, layout.perPage)) {
        ScrollTo(line - std::max(1, layout.perPage) + 1);
    }
    return true;
}

void ListView::UpdateScrollBar() {
    const Layout layout = Measure();
    // Needed even without a bar, since painting and hit testing read m_topLine: deleting items
    // from a list scrolled to its end pulls the top back.
    m_topLine = std::clamp(m_topLine, 0, std::max(0, layout.lines - layout.perPage));
    if (m_bar == nullptr) {
        return;
    }
    const Rect client = ClientRect();
    m_bar->Move({client.right - ScrollBar::kThickness, client.top, client.right, client.bottom});
    m_bar->SetRange(0, std::max(0, layout.lines - 1));
    m_bar->SetPage(layout.perPage);
    m_bar->SetPos(m_topLine);
    // The same test as in Measure, so the content gives up room at the right exactly when the bar
    // shows.
    m_bar->SetVisible(layout.lines > layout.perPage);
}

Rect ListView::LineRect(const Layout& layout, int line) const {
    const int top = layout.content.top + layout.header + (line - m_topLine) * layout.line;
    return {layout.content.left, top, layout.content.right, top + layout.line};
}

int ListView::CellTextRoom(int index) const {
    // A first column 100 wide whose text starts at 20 leaves 68. A narrow column can give a
    // negative result.
    return ColumnWidth(index) - (index == 0 ? FirstTextLeft() : 0) - 2 * kCellPad;
}

int ListView::FirstTextLeft() const {
    // Adds up what stands before the first column's text. PaintCell, LabelRect and CellTextRoom
    // share this sum, so drawing and geometry agree.
    int left = (m_exStyle & ListViewExStyle::kCheckBoxes) != 0 ? kCheckAreaWidth : 0;
    if (m_smallImages != nullptr) {
        left += m_smallImages->ImageSize().cx + kImageGap;
    }
    return left;
}

Rect ListView::CellRect(const Layout& layout, int item, int column) const {
    // The item index serves as the line here, which holds only in the report view, where each line
    // has one item.
    const Rect row = LineRect(layout, item);
    const int left = layout.content.left + ColumnLeft(column);
    return {left, row.top, left + ColumnWidth(column), row.bottom};
}

Rect ListView::IconLabelRect(const Layout& layout, int item) const {
    const Rect line = LineRect(layout, item / layout.perLine);
    const int left = layout.content.left + (item % layout.perLine) * m_iconSpacing.cx;
    const Size text = MeasureLine(*ListFont(), m_model.ItemText(item, 0));
    // The label hugs its text but never outgrows its cell: a text 40 wide in a spacing of 70 gives
    // 48, placed 11 from the cell's left by the centring below.
    const int width = std::min(m_iconSpacing.cx, text.cx + 2 * kLabelPad);
    const int height = std::min(m_iconSpacing.cy, text.cy + 2 * kRowPad);
    const int x = left + (m_iconSpacing.cx - width) / 2;
    const int y = line.top + (m_iconSpacing.cy - height) / 2;
    return {x, y, x + width, y + height};
}

std::optional<Rect> ListView::LabelRect(int item) const {
    if (item < 0 || item >= ItemCount()) {
        return std::nullopt;
    }
    const Layout layout = Measure();
    if (!IsReportView()) {
        return IconLabelRect(layout, item);
    }
    const Rect cell = CellRect(layout, item, 0);
    // In a column narrower than its check box and image the left edge stops at the right one,
    // giving an empty rectangle instead of an inverted one.
    return Rect{std::min(cell.right, cell.left + FirstTextLeft()), cell.top, cell.right,
                cell.bottom};
}

ListHit ListView::SubItemHitTest(Point p) const {
    const Layout layout = Measure();
    const int top = layout.content.top + layout.header;
    if (p.y < top || p.y >= layout.content.bottom || p.x < layout.content.left ||
        p.x >= layout.content.right) {
        return {};
    }
    // The point is known to be at or below top, so the division cannot round a negative offset up
    // into the first line.
    const int line = m_topLine + (p.y - top) / layout.line;
    if (!IsReportView()) {
        const int column = (p.x - layout.content.left) / m_iconSpacing.cx;
        const int item = line * layout.perLine + column;
        // The strip right of the last whole cell must not count: at a width of 230 and a spacing
        // of 50 there are 4 per line, and x 210 gives column 4, which would name the first item of
        // the next line. Within a cell, only the label itself is hit.
        if (column < layout.perLine && item < ItemCount() &&
            IconLabelRect(layout, item).Contains(p)) {
            return {item, 0};
        }
        return {};
    }
    if (line >= ItemCount()) {
        return {};
    }
    int left = layout.content.left;
    for (int i = 0; i < ColumnCount(); ++i) {
        const int right = left + ColumnWidth(i);
        if (p.x >= left && p.x < right) {
            return {line, i};
        }
        left = right;
    }
    return {};
}

Window::Properties ListView::Describe() const {
    Properties p = Window::Describe();
    p["count"] = std::to_wstring(ItemCount());
    p["columns"] = std::to_wstring(ColumnCount());
    p["top"] = std::to_wstring(TopIndex());
    std::wstring selected;
    std::wstring checks;
    for (int i = 0; i < ItemCount(); ++i) {
        if (IsSelected(i)) {
            selected += (selected.empty() ? L"" : L",") + std::to_wstring(i);
        }
        checks += GetCheck(i) ? L'1' : L'0';
        std::wstring row = m_model.ItemText(i, 0);
        // Starts at 1 because the item's own text is there even without columns. An item reads
        // like "a|b|c".
        for (int c = 1; c < ColumnCount(); ++c) {
            row += L'|' + m_model.ItemText(i, c);
        }
        p["item" + std::to_string(i)] = row;
    }
    // Of three items with 0 and 2 selected and 1 checked, the selection reads "0,2" and the checks
    // "010".
    p["selected"] = selected;
    p["checks"] = checks;
    for (int c = 0; c < ColumnCount(); ++c) {
        p["column" + std::to_string(c)] = ColumnTitle(c) + L'|' + std::to_wstring(ColumnWidth(c)) +
                                          L'|' +
                                          std::to_wstring(static_cast<int>(GetColumnFormat(c)));
    }
    return p;
}

intptr_t ListView::HandleStandard(const Message& m) {
    if (m.id == msg::kVScroll && m_bar != nullptr &&
        WindowId::FromValue(static_cast<uint64_t>(m.l)) == m_bar->Id()) {
        const ScrollCode code = ScrollCodeOf(m.w);
        // The end of a scroll is answered as handled but moves nothing. Scroll messages that are
        // not from the list's own bar go on to the base class.
        if (code != ScrollCode::EndScroll) {
            ScrollTo(m_bar->Target(code));
        }
        return 0;
    }
    return Window::HandleStandard(m);
}

void ListView::OnCreate() {
    auto bar = std::make_unique<ScrollBar>();
    CreateParams params;
    params.parent = this;
    // The bar starts out disabled along with the list; OnEnable keeps the two alike from then on.
    params.style = ScrollBarStyle::kVertical | (IsEnabled() ? 0 : style::kDisabled);
    if (bar->Create(*System(), params).ok()) {
        // The plain pointer has to be taken before the move gives the bar away. If creation fails
        // it stays null, and the other methods then do without a bar.
        m_bar = bar.get();
        Adopt(std::move(bar));
    }
    UpdateScrollBar();
}

void ListView::OnDestroy() {
    // m_bar does not own the bar, so it is dropped here and later calls find null instead of a
    // destroyed window.
    m_bar = nullptr;
    m_pressedColumn = -1;
}

void ListView::OnSize(Size) {
    UpdateScrollBar();
}

void ListView::OnSetFont(Redraw) {
    UpdateScrollBar();
}

// Decides what painting shows and never touches the model, so a list without focus keeps its
// selection. Both focus handlers repaint because of it.
bool ListView::ShowsSelection() const {
    return HasFocus() || (Style() & ListViewStyle::kShowSelAlways) != 0;
}

Colorref ListView::BackgroundColor() const {
    return System()->Colors().Get(SysColors::kWindow);
}

bool ListView::OnEraseBackground(Dc& dc) {
    // The list has its own colours; it asks the parent by custom draw, not control colour.
    dc.FillRect(ClientRect(), BackgroundColor());
    return true;
}

void ListView::OnLButtonDown(Point p) {
    // A press in the header's height never reaches the items, even when it hits no column or the
    // header does not sort.
    if (HasHeader() && p.y < HeaderHeight()) {
        const int column = HeaderHitTest(p);
        if (column >= 0 && (Style() & ListViewStyle::kNoSortHeader) == 0) {
            m_pressedColumn = column;
            // With the capture the release arrives here even when the pen has left the header, so
            // the pressed look can be taken back.
            SetCapture();
            Invalidate();
        }
        return;
    }
    const ListHit hit = SubItemHitTest(p);
    // A press on the check area of the first column flips the check and leaves the selection
    // alone.
    if (hit.item >= 0 && IsReportView() && hit.subItem == 0 &&
        (m_exStyle & ListViewExStyle::kCheckBoxes) != 0 &&
        p.x < Measure().content.left + std::min(kCheckAreaWidth, ColumnWidth(0))) {
        if (const auto change = m_model.SetCheck(hit.item, !m_model.GetCheck(hit.item))) {
            Changed({*change}, p);
        }
        return;
    }
    // A tap selects one item alone in either selection mode, and a negative item unselects all.
    // Nothing may follow this call, since the parent can take the list away while it hears of the
    // changes.
    Changed(m_model.SelectOnly(hit.item), p);
}

void ListView::OnLButtonUp(Point p) {
    if (m_pressedColumn < 0) {
        return;
    }
    // Cleared before the capture is released, so that OnCaptureChanged finds no press left to
    // cancel.
    const int column = std::exchange(m_pressedColumn, -1);
    ReleaseCapture();
    Invalidate();
    // It counts as a click only when the pen goes up over the column it went down on; sliding off
    // takes the press back.
    if (HeaderHitTest(p) != column || Parent() == nullptr) {
        return;
    }
    ListViewNotify info;
    info.header = {Id(), ControlId(), notify::kColumnClick};
    info.subItem = column;
    info.action = p;
    Parent()->Send(msg::kNotify, static_cast<uintptr_t>(ControlId()),
                   reinterpret_cast<intptr_t>(&info));
}

void ListView::OnCancelMode() {
    if (m_pressedColumn >= 0) {
        m_pressedColumn = -1;
        ReleaseCapture();
        Invalidate();
    }
}

void ListView::OnCaptureChanged(WindowId newHolder) {
    // With the capture at another window the release will not come here, so the pressed look goes
    // away and no click is sent.
    if (m_pressedColumn >= 0 && newHolder != Id()) {
        m_pressedColumn = -1;
        Invalidate();
    }
}

void ListView::OnEnable(bool enabled) {
    // The bar belongs to the list: a disabled list does not scroll.
    if (m_bar != nullptr) {
        m_bar->SetEnabled(enabled);
    }
    Invalidate();
}

void ListView::OnSetFocus(WindowId) {
    Invalidate();
}

void ListView::OnKillFocus(WindowId) {
    Invalidate();
}

// The parent gets the address of info, so the colours and state bits it writes there reach the
// caller. The font goes both ways: it is selected before asking and replaced when the answer has
// kNewFont.
intptr_t ListView::AskCustomDraw(ListCustomDraw& info, std::shared_ptr<const Font>& font) {
    if (Parent() == nullptr) {
        return CustomDraw::kDoDefault;
    }
    info.header = {Id(), ControlId(), notify::kCustomDraw};
    // The parent's selections stay with this notification.
    DcState state(*info.dc);
    info.dc->SelectFont(font);
    const intptr_t answer = Parent()->Send(msg::kNotify, static_cast<uintptr_t>(ControlId()),
                                           reinterpret_cast<intptr_t>(&info));
    if ((answer & CustomDraw::kNewFont) != 0) {
        // Has to be read while state is alive, because leaving the function puts the earlier font
        // back on the Dc.
        font = info.dc->CurrentFont() != nullptr ? info.dc->CurrentFont() : Dc::StockFont();
    }
    return answer;
}

ListCustomDraw ListView::ItemStage(Dc& dc, int item, const Rect& rect) const {
    const SysColors& colors = System()->Colors();
    ListCustomDraw info;
    info.drawStage = CustomDraw::kItemPrePaint;
    info.dc = &dc;
    info.rect = rect;
    info.item = item;
    // Marked as selected only when the selection shows. The painters read this bit back after
    // asking, so a parent that changes it at the item stage changes the highlight.
    info.itemState = IsSelected(item) && ShowsSelection() ? CustomDraw::kStateSelected : 0;
    info.itemData = m_model.ItemData(item);
    info.textColor = colors.Get(SysColors::kWindowText);
    info.textBkColor = BackgroundColor();
    return info;
}

void ListView::OnPaint(Dc& dc) {
    const Layout layout = Measure();
    DcState state(dc);
    dc.SetBkMode(BkMode::Transparent);
    std::shared_ptr<const Font> font = ListFont();
    ListCustomDraw info;
    info.drawStage = CustomDraw::kPrePaint;
    info.dc = &dc;
    info.rect = ClientRect();
    const intptr_t answer = AskCustomDraw(info, font);
    if (IsReportView()) {
        PaintRows(dc, layout, answer);
        // The grid comes after the rows, whose cells fill their whole background and would cover
        // it.
        if ((m_exStyle & ListViewExStyle::kGridLines) != 0) {
            PaintGrid(dc, layout);
        }
        if (HasHeader()) {
            PaintHeader(dc, layout);
        }
    } else {
        PaintIcons(dc, layout, answer);
    }
}

void ListView::PaintHeader(Dc& dc, const Layout& layout) {
    const SysColors& colors = System()->Colors();
    const Colorref face = colors.Get(SysColors::kButtonFace);
    const Colorref shadow = colors.Get(SysColors::kButtonShadow);
    const int bottom = layout.content.top + layout.header;
    dc.FillRect({layout.content.left, layout.content.top, layout.content.right, bottom}, face);
    dc.SelectFont(HeaderFont());
    dc.SetTextColor(colors.Get(IsEnabled() ? SysColors::kButtonText : SysColors::kGrayText));
    int left = layout.content.left;
    for (int i = 0; i < ColumnCount() && left < layout.content.right; ++i) {
        const Rect cell{left, layout.content.top, left + ColumnWidth(i), bottom};
        left = cell.right;
        // Checked after left has moved on, so a column of width 0 draws nothing and the next one
        // still starts in the right place.
        if (cell.IsEmpty()) {
            continue;
        }
        if (i == m_pressedColumn) {
            dc.FillRect(cell, shadow);
        }
        dc.FillRect({cell.right - 1, cell.top, cell.right, cell.bottom}, shadow);
        // A title wider than its cell shows its start, as a cell's text does.
        const std::wstring title = ColumnTitle(i);
        const Rect box = cell.Inflate(-kCellPad, 0);
        // Measured with the header font selected above. A cell 100 wide leaves 88 for the title,
        // as the pad goes off both sides.
        const bool fits = dc.TextExtent(title).cx <= box.Width();
        dc.DrawText(title, box, fits ? AlignOf(GetColumnFormat(i)) : kLineText);
    }
    dc.FillRect({layout.content.left, bottom - 1, layout.content.right, bottom}, shadow);
}

void ListView::PaintRows(Dc& dc, const Layout& layout, intptr_t paintAnswer) {
    const Rect rows{layout.content.left, layout.content.top + layout.header, layout.content.right,
                    layout.content.bottom};
    DcState state(dc);
    dc.IntersectClip(rows);
    const bool fullRow = (m_exStyle & ListViewExStyle::kFullRowSelect) != 0;
    // One line beyond the whole ones, so that a row cut off by the bottom edge is painted; the
    // clip trims it.
    const int last = std::min(ItemCount(), m_topLine + layout.perPage + 1);
    for (int item = m_topLine; item < last; ++item) {
        std::shared_ptr<const Font> itemFont = ListFont();
        ListCustomDraw info = ItemStage(dc, item, LineRect(layout, item));
        // Items are asked about only if the answer for the whole list wanted it, and cells below
        // only if the item's answer did.
        const intptr_t itemAnswer = (paintAnswer & CustomDraw::kNotifyItemDraw) != 0
                                        ? AskCustomDraw(info, itemFont)
                                        : CustomDraw::kDoDefault;
        const bool selected = (info.itemState & CustomDraw::kStateSelected) != 0;
        for (int column = 0; column < ColumnCount(); ++column) {
            const Rect cell = CellRect(layout, item, column);
            if (cell.IsEmpty() || cell.left >= layout.content.right) {
                continue;
            }
            // A fresh copy for each cell: what the parent set for the item is the starting point,
            // and what it sets for one cell does not spread to the next. The font is copied for
            // the same reason.
            ListCustomDraw sub = info;
            sub.drawStage = CustomDraw::kSubItemPrePaint;
            sub.rect = cell;
            sub.subItem = column;
            std::shared_ptr<const Font> font = itemFont;
            if ((itemAnswer & CustomDraw::kNotifySubItemDraw) != 0) {
                AskCustomDraw(sub, font);
            }
            dc.SelectFont(font);
            // Without full row select the highlight is confined to the first column. The font must
            // be selected before this call, since PaintCell measures and draws with the one it
            // finds on the Dc.
            PaintCell(dc, item, column, cell, {sub.textColor, sub.textBkColor},
                      selected && (fullRow || column == 0));
        }
    }
}

void ListView::PaintCell(Dc& dc, int item, int column, const Rect& cell, const CellColors& colors,
                         bool highlighted) {
    const SysColors& sys = System()->Colors();
    DcState state(dc);
    dc.IntersectClip(cell);
    dc.FillRect(cell, colors.back);
    // The first column starts with the check box and the image; the selection never covers the
    // box, and covers the image only when the whole row shows selected.
    Rect band = cell;
    Rect text = cell;
    if (column == 0) {
        if ((m_exStyle & ListViewExStyle::kCheckBoxes) != 0) {
            PaintCheckBox(dc, {cell.left, cell.top, cell.left + kCheckAreaWidth, cell.bottom},
                          m_model.GetCheck(item));
            band.left += kCheckAreaWidth;
        }
        text.left = cell.left + FirstTextLeft();
        if ((m_exStyle & ListViewExStyle::kFullRowSelect) == 0) {
            band.left = text.left;
        }
    }
    if (highlighted) {
        dc.FillRect(band, sys.Get(SysColors::kHighlight));
    }
    // Drawn after the highlight, so the image lies on top of it. It is placed backwards from the
    // text: with the text at 40 and images 16 wide it starts at 22 and ends 2 pixels short.
    if (column == 0 && m_smallImages != nullptr) {
        const Size size = m_smallImages->ImageSize();
        m_smallImages->Draw(
            dc, m_model.ItemImage(item),
            {text.left - kImageGap - size.cx, cell.top + (cell.Height() - size.cy) / 2});
    }
    // On a highlighted cell the system colour wins over the one the parent chose.
    dc.SetTextColor(highlighted ? sys.Get(SysColors::kHighlightText) : colors.text);
    // A text wider than its cell shows its start, whatever the column's alignment.
    const std::wstring shown = m_model.ItemText(item, column);
    const Rect box = text.Inflate(-kCellPad, 0);
    const bool fits = dc.TextExtent(shown).cx <= box.Width();
    dc.DrawText(shown, box, fits ? AlignOf(GetColumnFormat(column)) : kLineText);
}

void ListView::PaintCheckBox(Dc& dc, const Rect& area, bool checked) {
    const SysColors& colors = System()->Colors();
    // Shrinks to fit a narrow column or a low row, and the tick shrinks along, as its points are
    // fractions of the side.
    const int side = std::min({kCheckBoxSide, area.Width(), area.Height()});
    const int left = area.left + (area.Width() - side) / 2;
    const int top = area.top + (area.Height() - side) / 2;
    DcState state(dc);
    dc.SelectPen(Pen{colors.Get(SysColors::kDarkShadow3d)});
    dc.SelectBrush(Brush{colors.Get(SysColors::kWindow)});
    dc.Rectangle({left, top, left + side, top + side});
    if (checked) {
        dc.SelectPen(Pen{colors.Get(SysColors::kWindowText), 2});
        // Multiplies before dividing to keep precision in whole numbers: a side of 18 puts the
        // points at (4, 9), (7, 12) and (14, 5) from the box's corner.
        const Point tick[] = {{left + side * 2 / 9, top + side / 2},
                              {left + side * 4 / 10, top + side * 7 / 10},
                              {left + side * 7 / 9, top + side * 2 / 7}};
        dc.Polyline(tick);
    }
}

void ListView::PaintGrid(Dc& dc, const Layout& layout) {
    const Colorref grid = System()->Colors().Get(SysColors::kButtonFace);
    const int top = layout.content.top + layout.header;
    // Each rule takes the last pixel row of its line: with top at 24 and lines of 20 they lie at
    // 43, 63 and so on. They run on below the last item to the bottom of the content.
    for (int y = top + layout.line - 1; y < layout.content.bottom; y += layout.line) {
        dc.FillRect({layout.content.left, y, layout.content.right, y + 1}, grid);
    }
    int x = layout.content.left;
    for (int i = 0; i < ColumnCount(); ++i) {
        x += ColumnWidth(i);
        // A column that ends exactly at the content's edge still gets its rule, in its last pixel.
        if (x > layout.content.right) {
            break;
        }
        dc.FillRect({x - 1, top, x, layout.content.bottom}, grid);
    }
}

void ListView::PaintIcons(Dc& dc, const Layout& layout, intptr_t paintAnswer) {
    const SysColors& colors = System()->Colors();
    const int first = m_topLine * layout.perLine;
    const int last = std::min(ItemCount(), (m_topLine + layout.perPage + 1) * layout.perLine);
    for (int item = first; item < last; ++item) {
        std::shared_ptr<const Font> font = ListFont();
        ListCustomDraw info = ItemStage(dc, item, IconLabelRect(layout, item));
        if ((paintAnswer & CustomDraw::kNotifyItemDraw) != 0) {
            AskCustomDraw(info, font);
        }
        const bool selected = (info.itemState & CustomDraw::kStateSelected) != 0;
        // Covers the label alone, so the space between labels keeps the erased background.
        dc.FillRect(info.rect, selected ? colors.Get(SysColors::kHighlight) : info.textBkColor);
        dc.SetTextColor(selected ? colors.Get(SysColors::kHighlightText) : info.textColor);
        dc.SelectFont(font);
        // A label wider than its cell shows its start.
        const std::wstring text = m_model.ItemText(item, 0);
        const Rect box = info.rect.Inflate(-kLabelPad, 0);
        // The label's size came from the list's font, so a larger font from the parent may not
        // fit; the text then starts at the left.
        const bool fits = MeasureLine(*font, text).cx <= box.Width();
        dc.DrawText(text, box, kLineText | (fits ? TextFormat::Center : TextFormat::Left));
    }
}

void RegisterListView(ControlFactory& factory) {
    // The same class name that the constructor gives to Window.
    factory.RegisterClass("SysListView32", [] { return std::make_unique<ListView>(); });
}

}  // namespace ui
