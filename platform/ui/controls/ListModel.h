#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// How a column aligns its title and its texts, with the original's values.
enum class ColumnFormat : int { Left = 0, Right = 1, Center = 2 };

// Item state bits, with the original's values: the selection, and the check as a state image
// number in bits 12 to 15 (1 unchecked, 2 checked).
struct ItemState {
    static constexpr uint32_t kSelected = 0x0002;
    static constexpr uint32_t kCheckMask = 0xF000;
    static constexpr uint32_t kUnchecked = 0x1000;
    static constexpr uint32_t kChecked = 0x2000;
};

// Single: selecting an item takes the selection from every other one.
enum class SelectionMode { Multiple, Single };

struct ListColumn {
    std::wstring title;
    int width = 0;
    ColumnFormat format = ColumnFormat::Left;
};

// What a state change did to one item.
struct ItemChange {
    int item = -1;
    uint32_t oldState = 0;
    uint32_t newState = 0;

    friend bool operator==(const ItemChange&, const ItemChange&) = default;
};

// The contents of a list view without its window: columns, and items with one text per column
// (at least one: the item's own text, which the icon view shows when there are no columns), a
// value for the caller (item data), an image number and a state (selection, check).
//
// Indices out of range are refused (false, -1, empty text, 0) and change nothing. State
// changes return what they changed, in the order a parent is to hear of it: selections taken
// away first, then the one given.
class ListModel {
public:
    // --- Columns.
    // Inserts before `index` (at the end when index >= count) and gives the new column's index;
    // -1 for a negative index. Widths below 0 count as 0. A column inserted at index 0 is always
    // left-aligned, whatever format it asks for, as on the original; a centred first column
    // comes from inserting it again at 1 and deleting column 0. Every item gets an empty text
    // for the new column.
    int InsertColumn(int index, ListColumn column);
    // Removes the column and every item's text in it; the text of an item's last remaining
    // column stays, since it is the item's own text.
    bool DeleteColumn(int index);
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    // Null for an index out of range.
    const ListColumn* Column(int index) const;
    bool SetColumnWidth(int index, int width);
    bool SetColumnTitle(int index, std::wstring_view title);

    // --- Items.
    // Inserts before `index` (at the end when index >= count) and gives the new item's index;
    // -1 for a negative index. A new item is unselected and unchecked, with image 0 and data 0.
    int InsertItem(int index, std::wstring_view text);
    bool DeleteItem(int index);
    void DeleteAllItems();
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    // Column 0 is the item's own text; other columns must exist.
    bool SetItemText(int item, int column, std::wstring_view text);
    std::wstring ItemText(int item, int column) const;
    bool SetItemData(int item, uintptr_t data);
    uintptr_t ItemData(int item) const;
    bool SetItemImage(int item, int image);
    int ItemImage(int item) const;
    // Puts the items in the order `compare` gives for their item data: negative when the first
    // belongs before the second, 0 when either may come first, where they keep their order.
    // Texts, images and states go with their items.
    void SortItems(const std::function<int(uintptr_t, uintptr_t)>& compare);

    // --- State.
    void SetSelectionMode(SelectionMode mode) { m_mode = mode; }
    SelectionMode GetSelectionMode() const { return m_mode; }
    uint32_t State(int item) const;
    bool IsSelected(int item) const;
    bool GetCheck(int item) const;
    // The first selected item after `after` (-1: from the start); -1 when there is none.
    int NextSelected(int after = -1) const;
    // In single mode, selecting an item unselects the others.
    std::vector<ItemChange> SetSelected(int item, bool selected);
    // Selects `item` alone, as a tap does; -1 (or any index out of range) unselects all.
    std::vector<ItemChange> SelectOnly(int item);
    // Nothing when the check is already so or the item does not exist.
    std::optional<ItemChange> SetCheck(int item, bool checked);

private:
    struct Item {
        std::vector<std::wstring> texts;  // one per column, at least one
        uintptr_t data = 0;
        int image = 0;
        uint32_t state = ItemState::kUnchecked;
    };

    bool IsItem(int item) const { return item >= 0 && item < ItemCount(); }
    // Sets the state bits of `mask` to `bits`; nothing when they are so already.
    std::optional<ItemChange> Change(int item, uint32_t mask, uint32_t bits);

    std::vector<ListColumn> m_columns;
    std::vector<Item> m_items;
    SelectionMode m_mode = SelectionMode::Multiple;
};

}  // namespace ui
