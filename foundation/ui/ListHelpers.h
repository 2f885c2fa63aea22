#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/base/Geometry.h"

namespace ui {
class Font;
class ImageList;
class ListView;
}  // namespace ui

// How the program's report lists are set up and kept: grid lines, full-row selection, centred
// column titles, a row height made by an image list, and column widths that make room for the
// vertical scroll bar only while the list needs one. User-interface thread only.

// Column widths of a list that depend on the scroll bar: [0] without it, [1] with it.
using ListColumnWidths = std::array<uint16_t, 2>;

// Sets up a report list: grid lines and full-row selection; the header font when one is given;
// the first `count` columns with their titles and widths, every one centred (the first too);
// and, when `imageList` is given, a new small image list that goes there and to the list: with
// bitmap id 0 an empty one 1 pixel wide and `imageHeight` high, which only sets the row height,
// otherwise one of imageWidth x imageHeight images cut from the bitmap with white as the
// transparent colour. Columns beyond the titles or widths given are left out.
void InitListCtrl(ui::ListView& list, std::span<const std::wstring> titles,
                  std::span<const uint16_t> widths, int count,
                  const std::shared_ptr<const ui::Font>& headerFont,
                  std::shared_ptr<const ui::ImageList>* imageList, int imageHeight,
                  uint16_t bitmapId, int imageWidth);

// Inserts the first n texts as items 0 to n - 1 of a list view, or as the items of a tab
// control (its tab titles); n is bounded by the texts given.
template <class Control>
void FillListItems(Control& control, std::span<const std::wstring> texts, int n) {
    for (int i = 0; i < n && static_cast<size_t>(i) < texts.size(); ++i) {
        control.InsertItem(i, texts[static_cast<size_t>(i)]);
    }
}

// Switches the column widths when the item count crosses the visible rows: with the scroll bar
// state true and at most visibleRows items every column takes its width without the scroll bar
// and the state becomes false; with the state false and more items every column takes its
// width with the scroll bar and the state becomes true; otherwise nothing changes. Callers call
// it after every change of the item count. Columns beyond the pairs given are left alone.
void AdjustListColumnWidths(ui::ListView& list, bool& scrollBarShown, int visibleRows,
                            std::span<const ListColumnWidths> widths, int count);

// The screen rectangle of a cell: the item's row from one pixel above its label rectangle, the
// column's span from the column widths (a list scrolled sideways is not allowed for). False
// when the item has no rectangle.
bool GetListCellRect(const ui::ListView& list, int item, int column, ui::Rect& rect);

// The column's title, at most its first 49 characters; empty for a column out of range.
[[nodiscard]] std::wstring GetListColumnTitle(const ui::ListView& list, int column);
