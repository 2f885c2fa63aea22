#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/family/ChgDelDlg.h"
#include "foundation/ui/ListHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/base/Message.h"
#include "shell/popups/KeyboardDlg.h"

namespace ui {
class ImageList;
class ListView;
struct ListHit;
class Window;
}  // namespace ui

// Which of a switchable column's two titles and contents the column shows: the first or the
// second of its "first¦second" pair.
enum class ColumnAlternative { First, Second };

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

// A copy of what an entry showed, equal to what the entry shows later only while its slot still
// holds that record: the store may change behind a pop-up (a result stored in the same slot, a
// test loaded, a sort from the remote control).
class CRecordIdentity {
public:
    CRecordIdentity() = default;
    template <class Record>
    explicit CRecordIdentity(Record record)
        : m_record(std::make_shared<const Held<Record>>(std::move(record))) {}

    friend bool operator==(const CRecordIdentity& a, const CRecordIdentity& b) {
        return a.m_record == nullptr ? b.m_record == nullptr
                                     : b.m_record != nullptr && a.m_record->Equals(*b.m_record);
    }

private:
    struct Base {
        virtual ~Base() = default;
        [[nodiscard]] virtual bool Equals(const Base& other) const = 0;
    };
    template <class Record>
    struct Held final : Base {
        explicit Held(Record r) : record(std::move(r)) {}
        [[nodiscard]] bool Equals(const Base& other) const override {
            const auto* same = dynamic_cast<const Held*>(&other);
            return same != nullptr && same->record == record;
        }
        Record record;
    };
    std::shared_ptr<const Base> m_record;
};

// What a result list asks of its result store. An entry is what one row shows: a record, or
// one phase of a record for the stores that list their phases row by row; entries count from 0
// in the store's order. A list whose table has no description column never asks for the
// description, its delete or its caption, and one without sort modes never sorts.
class CResultListStore {
public:
    virtual ~CResultListStore() = default;

    [[nodiscard]] virtual int GetCount() const = 0;
    // The text of a cell; `shown` is First for a column without a switch.
    [[nodiscard]] virtual std::wstring CellText(int entry, int column,
                                                ColumnAlternative shown) const = 0;
    [[nodiscard]] virtual CRecordIdentity Identity(int entry) const = 0;

    [[nodiscard]] virtual std::wstring GetDescription(int entry) const { return {}; }
    virtual void SetDescription(int entry, const std::wstring& text) {}
    // Deletes the entry's record and closes the gap behind it; false when there was nothing to
    // delete.
    [[nodiscard]] virtual bool DeleteRecord(int entry) { return false; }
    virtual void SortRecords(int mode) {}
    // The keyboard's caption for the entry's description; `title` is the description column's.
    [[nodiscard]] virtual std::wstring EditCaption(int entry, const std::wstring& title) const {
        return title;
    }
    // The heading a column shows, from its title in the titles label (stores that name a
    // setting or a phase in it fill that in).
    [[nodiscard]] virtual std::wstring ColumnTitle(int column, std::wstring title) const {
        return title;
    }
    // A touch on a cell of a column with neither a switch nor the description (the details of
    // a value); `cell` is the cell's screen rectangle.
    virtual void OnCellTouched(int entry, int column, const ui::Rect& cell) {}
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
