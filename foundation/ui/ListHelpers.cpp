/*
 * Sets up list views and answers questions about their columns and cells. InitListCtrl expects a
 * list without columns and gives it styles, centred columns and, if asked, an image list.
 * AdjustListColumnWidths is for use after the number of rows changes and relies on the caller to
 * keep scrollBarShown between calls. GetListCellRect and GetListColumnTitle only read the list.
 */
#include "foundation/ui/ListHelpers.h"

#include <algorithm>

#include "platform/ui/controls/ListView.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "platform/ui/gfx/ImageList.h"

namespace {

// The title buffer of the list held 50 characters with the terminator.
constexpr size_t kMaxTitle = 49;

// How many of `count` entries the arrays really give.
size_t Bounded(int count, size_t available) {
    // The sign is tested before the cast, since -1 would become a huge size_t and let all
    // available entries through. A count of 5 with 3 available gives 3.
    return count > 0 ? std::min(static_cast<size_t>(count), available) : 0;
}

}  // namespace

void InitListCtrl(ui::ListView& list, std::span<const std::wstring> titles,
                  std::span<const uint16_t> widths, int count,
                  const std::shared_ptr<const ui::Font>& headerFont,
                  std::shared_ptr<const ui::ImageList>* imageList, int imageHeight,
                  uint16_t bitmapId, int imageWidth) {
    // Combined with the styles already set, so that those are kept.
    list.SetExtendedStyle(list.ExtendedStyle() | ui::ListViewExStyle::kGridLines |
                          ui::ListViewExStyle::kFullRowSelect);
    if (headerFont != nullptr) {
        list.SetHeaderFont(headerFont);
    }
    const size_t columns = Bounded(count, std::min(titles.size(), widths.size()));
    for (size_t i = 0; i < columns; ++i) {
        const int index = static_cast<int>(i);
        list.InsertColumn(index, titles[i], widths[i], ui::ColumnFormat::Center);
        if (i == 0) {
            // A list never centres the column it holds at position 0; one inserted behind it
            // keeps its format, and stays once the first is gone.
            list.InsertColumn(1, titles[i], widths[i], ui::ColumnFormat::Center);
            // The copy at position 1 moves down to 0, so the next title still belongs at index 1.
            list.DeleteColumn(0);
        }
    }
    // Without a place to return the image list none is made; styles, header font and columns are
    // already set by then.
    if (imageList == nullptr) {
        return;
    }
    std::shared_ptr<ui::ImageList> images;
    if (bitmapId == 0) {
        // No picture is added here: the list carries only its height, with a width of 1.
        images = std::make_shared<ui::ImageList>(ui::Size{1, imageHeight});
    } else {
        images = std::make_shared<ui::ImageList>(ui::Size{imageWidth, imageHeight});
        // If the bitmap is not found, the image list stays empty but is still handed out and set.
        if (const std::shared_ptr<const ui::Bitmap> strip =
                ui::BitmapStore::Shared().Get(bitmapId)) {
            images->Add(*strip);
        }
    }
    *imageList = images;
    list.SetSmallImageList(images);
}

void AdjustListColumnWidths(ui::ListView& list, bool& scrollBarShown, int visibleRows,
                            std::span<const ListColumnWidths> widths, int count) {
    const bool needsBar = list.ItemCount() > visibleRows;
    // Widths change only when the need for a bar flips: with 8 visible rows, going from 8 to 9
    // items or back. The flag must therefore match the widths the list has at the first call.
    if (needsBar == scrollBarShown) {
        return;
    }
    const size_t which = needsBar ? 1 : 0;
    const size_t columns = Bounded(count, widths.size());
    for (size_t i = 0; i < columns; ++i) {
        list.SetColumnWidth(static_cast<int>(i), widths[i][which]);
    }
    scrollBarShown = needsBar;
}

bool GetListCellRect(const ui::ListView& list, int item, int column, ui::Rect& rect) {
    // On false, rect is left untouched.
    const std::optional<ui::Rect> label = list.LabelRect(item);
    if (!label) {
        return false;
    }
    // Sums the columns to the left: widths of 40, 60 and 50 put column 2 between 100 and 150.
    int left = 0;
    for (int i = 0; i < column; ++i) {
        left += list.ColumnWidth(i);
    }
    const ui::Point origin = list.ScreenRect().TopLeft();
    // Starts one pixel above the label; the offset by the list's corner turns the result into
    // screen coordinates.
    rect = ui::Rect{left, label->top - 1, left + list.ColumnWidth(column), label->bottom}.Offset(
        origin.x, origin.y);
    return true;
}

std::wstring GetListColumnTitle(const ui::ListView& list, int column) {
    std::wstring title = list.ColumnTitle(column);
    if (title.size() > kMaxTitle) {
        title.resize(kMaxTitle);
    }
    return title;
}
