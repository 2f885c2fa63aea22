#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "apps/family/ChgDelDlg.h"
#include "apps/family/RecordIdentity.h"
#include "apps/family/ResultListStore.h"
#include "foundation/ui/ListHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/ui/base/Message.h"
#include "shell/popups/KeyboardDlg.h"

namespace ui {
class ImageList;
class ListView;
struct ListHit;
class Window;
}  // namespace ui

inline constexpr int kNoSwitch = -1;
inline constexpr int kNoSortMode = -1;
inline constexpr int kNoColumn = -1;

// One column of a result list.
struct ResultColumn {
    // Without and with the scroll bar.
    ListColumnWidths widths{};
    // The switch that picks the column's alternative (an index into the table's switches);
    // columns that share a switch flip together. kNoSwitch: one title and one content.
    int nSwitch = kNoSwitch;
    // The store's sort mode a touch on the heading selects; kNoSortMode: none.
    int nSortMode = kNoSortMode;
};

// What one application's result list is: its columns, and how it looks and edits.
struct ResultListTable {
    std::span<const ResultColumn> columns;
    // The alternative each switch shows until the operator flips it.
    std::span<const ColumnAlternative> switches;
    // The column whose touch offers the description's change or the record's delete; kNoColumn
    // for a list that edits nothing.
    int nDescriptionColumn = kNoColumn;
    // Rows that fit below the heading; more need the scroll bar.
    int nVisibleRows = 0;
    int nRowHeight = 0;
    // Its language font (element 1) is the list's.
    const CFontPair* pFont = nullptr;
    CChgDelDlg::Width popupWidth = CChgDelDlg::Width::Narrow;
    CKeyboardDlg::Mode editMode = CKeyboardDlg::Mode::Line;
};

// The row and column of a result list that a pen press hits: none for a message that is no press
// on `list` (null: none) or a press on its column titles, which the list draws itself and tells
// of as the pen is lifted (the column click).
[[nodiscard]] std::optional<ui::ListHit> RowPressOn(const ui::ListView* list,
                                                    const ui::Message& message);

// The result list of an application dialog: one row per entry of its store, switchable columns
// that a touch on any of their cells flips, sorting by the headings that have a sort mode, and
// the description's change or the record's delete through the change/delete pop-up (while a
// run is busy only the change). What changes the records marks the test unsaved; a delete
// saves it at once. The dialog owns and binds the list control and hands the touches on (see
// CAppDialog::SetResultList). User-interface thread only.
class CResultList {
public:
    // `owner` is the dialog the pop-ups belong to; `autoSave` saves the current test after a
    // delete.
    CResultList(ui::Window& owner, ui::ListView& list, const ResultListTable& table,
                std::unique_ptr<CResultListStore> store, std::function<bool()> autoSave);
    ~CResultList();
    CResultList(const CResultList&) = delete;
    CResultList& operator=(const CResultList&) = delete;

    // The columns with the titles of the dialog's titles label, split at "¤" into one part per
    // column and each at "¦" into its two alternatives. Once: later calls do nothing.
    void Init(std::wstring_view titles);
    // Refills the list from the store.
    void Refresh();
    // Refills and shows the last row (after a stored result).
    void RefreshAndScroll();
    // Refills and shows the entry's row (after a result stored in its place, which may be an
    // earlier one's).
    void RefreshAndShow(int entry);
    // The widths for the current row count.
    void AdjustColumns();

    // A touch on a cell (from the dialog's press hook).
    void OnListClick(int item, int column);
    // The list's column click sorts; 0.
    intptr_t OnNotify(const ui::NotifyHeader& header);
    // The keyboard for an entry's description; true when the description was changed.
    bool EditDescription(int entry);

    [[nodiscard]] ui::ListView& List() { return m_list; }

private:
    void OnColumnClick(int column);
    // The change/delete pop-up for a row's description.
    void OfferChangeOrDelete(int row, int entry);
    // Whether `entry` still holds the record chosen before a pop-up opened.
    [[nodiscard]] bool StillHolds(int entry, const CRecordIdentity& chosen) const;
    [[nodiscard]] ColumnAlternative Shown(int column) const;
    [[nodiscard]] std::wstring ColumnTitle(int column) const;
    // The entry a row shows, or -1 when the row shows none or the store no longer has it.
    [[nodiscard]] int EntryOfRow(int row) const;
    [[nodiscard]] int ColumnCount() const { return static_cast<int>(m_table.columns.size()); }

    ui::Window& m_owner;
    ui::ListView& m_list;
    ResultListTable m_table;
    std::unique_ptr<CResultListStore> m_store;
    std::function<bool()> m_autoSave;
    std::vector<ListColumnWidths> m_widths;
    // Per switch, the alternative its columns show.
    std::vector<ColumnAlternative> m_switches;
    // Per column, its titles from the titles label: one, or the two alternatives.
    std::vector<std::array<std::wstring, 2>> m_titles;
    // The columns have their widths for the scroll bar.
    bool m_bScrollBar = false;
    // Sets the row height (an empty image list).
    std::shared_ptr<const ui::ImageList> m_rowImages;
};
