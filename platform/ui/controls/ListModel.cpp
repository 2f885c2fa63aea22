/*
 * Keeps the columns and the items in two vectors and holds them in step: an item has as many texts
 * as there are columns, or one when there are none. Indices are checked before anything is
 * touched. State bits are written through Change, which reports the old and new state only when
 * they differ; SetSelected, SelectOnly and SetCheck return those reports so that a caller can pass
 * them on. Switching the selection mode leaves existing selections as they are.
 */
#include "platform/ui/controls/ListModel.h"

#include <algorithm>

namespace ui {

int ListModel::InsertColumn(int index, ListColumn column) {
    if (index < 0) {
        return -1;
    }
    index = std::min(index, ColumnCount());
    column.width = std::max(0, column.width);
    if (index == 0) {
        column.format = ColumnFormat::Left;
    }
    const bool hadColumns = !m_columns.empty();
    m_columns.insert(m_columns.begin() + index, std::move(column));
    // Without columns an item holds just its own text, which becomes the first column's.
    if (hadColumns) {
        for (Item& item : m_items) {
            item.texts.insert(item.texts.begin() + index, std::wstring());
        }
    }
    return index;
}

bool ListModel::DeleteColumn(int index) {
    if (index < 0 || index >= ColumnCount()) {
        return false;
    }
    m_columns.erase(m_columns.begin() + index);
    for (Item& item : m_items) {
        // An item with several texts has exactly one per column, so index is valid for it.
        // Deleting the sole column leaves one text and no columns, the state InsertColumn expects
        // when it adds no text.
        if (item.texts.size() > 1) {
            item.texts.erase(item.texts.begin() + index);
        }
    }
    return true;
}

const ListColumn* ListModel::Column(int index) const {
    // The pointer reaches into the vector, so it must not be kept across an insertion or deletion
    // of columns.
    return index >= 0 && index < ColumnCount() ? &m_columns[static_cast<size_t>(index)] : nullptr;
}

bool ListModel::SetColumnWidth(int index, int width) {
    if (index < 0 || index >= ColumnCount()) {
        return false;
    }
    m_columns[static_cast<size_t>(index)].width = std::max(0, width);
    return true;
}

bool ListModel::SetColumnTitle(int index, std::wstring_view title) {
    if (index < 0 || index >= ColumnCount()) {
        return false;
    }
    m_columns[static_cast<size_t>(index)].title = title;
    return true;
}

int ListModel::InsertItem(int index, std::wstring_view text) {
    if (index < 0) {
        return -1;
    }
    index = std::min(index, ItemCount());
    Item item;
    // With 3 columns the item starts with three texts, the last two empty; without columns the one
    // slot makes texts[0] valid.
    item.texts.resize(std::max<size_t>(1, m_columns.size()));
    item.texts[0] = text;
    m_items.insert(m_items.begin() + index, std::move(item));
    return index;
}

bool ListModel::DeleteItem(int index) {
    if (!IsItem(index)) {
        return false;
    }
    m_items.erase(m_items.begin() + index);
    return true;
}

void ListModel::DeleteAllItems() {
    m_items.clear();
}

bool ListModel::SetItemText(int item, int column, std::wstring_view text) {
    if (!IsItem(item) || column < 0) {
        return false;
    }
    auto& texts = m_items[static_cast<size_t>(item)].texts;
    if (static_cast<size_t>(column) >= texts.size()) {
        return false;
    }
    texts[static_cast<size_t>(column)] = text;
    return true;
}

std::wstring ListModel::ItemText(int item, int column) const {
    if (!IsItem(item) || column < 0) {
        return {};
    }
    const auto& texts = m_items[static_cast<size_t>(item)].texts;
    return static_cast<size_t>(column) < texts.size() ? texts[static_cast<size_t>(column)]
                                                      : std::wstring();
}

bool ListModel::SetItemData(int item, uintptr_t data) {
    if (!IsItem(item)) {
        return false;
    }
    m_items[static_cast<size_t>(item)].data = data;
    return true;
}

uintptr_t ListModel::ItemData(int item) const {
    return IsItem(item) ? m_items[static_cast<size_t>(item)].data : 0;
}

bool ListModel::SetItemImage(int item, int image) {
    if (!IsItem(item)) {
        return false;
    }
    m_items[static_cast<size_t>(item)].image = image;
    return true;
}

int ListModel::ItemImage(int item) const {
    return IsItem(item) ? m_items[static_cast<size_t>(item)].image : 0;
}

void ListModel::SortItems(const std::function<int(uintptr_t, uintptr_t)>& compare) {
    if (!compare) {
        return;
    }
    // The comparison sees item data alone, so items that never had any set compare as 0 with 0. As
    // std::stable_sort requires, compare must order the values consistently.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&](const Item& a, const Item& b) { return compare(a.data, b.data) < 0; });
}

uint32_t ListModel::State(int item) const {
    return IsItem(item) ? m_items[static_cast<size_t>(item)].state : 0;
}

bool ListModel::IsSelected(int item) const {
    return (State(item) & ItemState::kSelected) != 0;
}

bool ListModel::GetCheck(int item) const {
    // The whole check field is compared, so a state image number other than 2 counts as not
    // checked.
    return (State(item) & ItemState::kCheckMask) == ItemState::kChecked;
}

int ListModel::NextSelected(int after) const {
    // Feeding each result back walks the selection: with items 1 and 4 selected, -1 gives 1, 1
    // gives 4 and 4 gives -1.
    for (int i = std::max(after + 1, 0); i < ItemCount(); ++i) {
        if (IsSelected(i)) {
            return i;
        }
    }
    return -1;
}

std::optional<ItemChange> ListModel::Change(int item, uint32_t mask, uint32_t bits) {
    if (!IsItem(item)) {
        return std::nullopt;
    }
    uint32_t& state = m_items[static_cast<size_t>(item)].state;
    // Bits outside the mask survive: checking a selected item turns 0x1002 into 0x2002.
    const uint32_t next = (state & ~mask) | (bits & mask);
    if (next == state) {
        return std::nullopt;
    }
    // Recorded before the assignment below, because state refers to the stored value itself.
    const ItemChange change{item, state, next};
    state = next;
    return change;
}

std::vector<ItemChange> ListModel::SetSelected(int item, bool selected) {
    if (!IsItem(item)) {
        return {};
    }
    if (selected && m_mode == SelectionMode::Single) {
        return SelectOnly(item);
    }
    std::vector<ItemChange> changes;
    if (auto change = Change(item, ItemState::kSelected, selected ? ItemState::kSelected : 0)) {
        changes.push_back(*change);
    }
    return changes;
}

std::vector<ItemChange> ListModel::SelectOnly(int item) {
    std::vector<ItemChange> changes;
    // An item of -1 matches no index, so the loop unselects everything and the last Change refuses
    // it. With 0 and 2 selected, SelectOnly(2) reports item 0 alone, as 2 was selected already.
    for (int i = 0; i < ItemCount(); ++i) {
        if (i != item) {
            if (auto change = Change(i, ItemState::kSelected, 0)) {
                changes.push_back(*change);
            }
        }
    }
    if (auto change = Change(item, ItemState::kSelected, ItemState::kSelected)) {
        changes.push_back(*change);
    }
    return changes;
}

std::optional<ItemChange> ListModel::SetCheck(int item, bool checked) {
    return Change(item, ItemState::kCheckMask,
                  checked ? ItemState::kChecked : ItemState::kUnchecked);
}

}  // namespace ui
