/*
 * Shows a store's entries as rows of a list control and turns touches into flips, sorts, edits and
 * deletes. Init builds the columns once; Refresh then refills all rows from the store, so row i
 * stands for entry i until the store changes. Cell touches arrive at OnListClick and heading
 * clicks at OnNotify, and what they change is shown by another refill. Since the store may change
 * while a pop-up is open, a CRecordIdentity is taken before opening one and compared before
 * anything is written.
 */
#include "apps/family/ResultList.h"

#include <algorithm>

#include "apps/family/AppTexts.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/MsgDlg.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/Window.h"

namespace {

ColumnAlternative Flipped(ColumnAlternative shown) {
    return shown == ColumnAlternative::First ? ColumnAlternative::Second : ColumnAlternative::First;
}

}  // namespace

// The table is copied but the arrays behind its spans are not, so these must outlive this object,
// as must the owner and the list.
CResultList::CResultList(ui::Window& owner, ui::ListView& list, const ResultListTable& table,
                         std::unique_ptr<CResultListStore> store, std::function<bool()> autoSave)
    : m_owner(owner),
      m_list(list),
      m_table(table),
      m_store(std::move(store)),
      m_autoSave(std::move(autoSave)),
      m_switches(table.switches.begin(), table.switches.end()),
      m_titles(table.columns.size()) {
    for (const ResultColumn& column : table.columns) {
        m_widths.push_back(column.widths);
    }
}

CResultList::~CResultList() = default;

void CResultList::Init(std::wstring_view titles) {
    if (m_list.ColumnCount() > 0) {
        return;
    }
    std::vector<std::wstring> parts(m_titles.size());
    SplitText(titles, parts, kPartSeparator);
    for (size_t c = 0; c < parts.size(); ++c) {
        m_titles[c] = {};
        SplitText(parts[c], m_titles[c], kAlternativeSeparator);
    }
    std::vector<std::wstring> shown;
    std::vector<uint16_t> widths;
    for (int c = 0; c < ColumnCount(); ++c) {
        shown.push_back(ColumnTitle(c));
        // Element 0 is the width without the scroll bar, the state that m_bScrollBar = false
        // records for AdjustColumns.
        widths.push_back(m_widths.at(static_cast<size_t>(c))[0]);
    }
    m_list.SetFont(m_table.pFont->at(1));
    InitListCtrl(m_list, shown, widths, ColumnCount(), nullptr, &m_rowImages, m_table.nRowHeight, 0,
                 0);
    m_bScrollBar = false;
}

// Columns with the same nSwitch read the same element of m_switches, so one flip changes them all.
ColumnAlternative CResultList::Shown(int column) const {
    const int sw = m_table.columns[static_cast<size_t>(column)].nSwitch;
    return sw == kNoSwitch ? ColumnAlternative::First : m_switches.at(static_cast<size_t>(sw));
}

std::wstring CResultList::ColumnTitle(int column) const {
    const auto& titles = m_titles.at(static_cast<size_t>(column));
    return m_store->ColumnTitle(column, titles[static_cast<size_t>(Shown(column))]);
}

void CResultList::Refresh() {
    if (!m_list.IsCreated()) {
        return;
    }
    // The headings are set again too, since a flipped switch picks another title.
    for (int c = 0; c < ColumnCount(); ++c) {
        m_list.SetColumnTitle(c, ColumnTitle(c));
    }
    // Redrawing is off during the refill so that the list does not repaint for each cell.
    m_list.SetRedraw(false);
    m_list.DeleteAllItems();
    const int count = m_store->GetCount();
    for (int entry = 0; entry < count; ++entry) {
        const int row = m_list.InsertItem(entry, m_store->CellText(entry, 0, Shown(0)));
        for (int c = 1; c < ColumnCount(); ++c) {
            m_list.SetItemText(row, c, m_store->CellText(entry, c, Shown(c)));
        }
    }
    m_list.SetRedraw(true);
    AdjustColumns();
}

void CResultList::RefreshAndScroll() {
    RefreshAndShow(m_store->GetCount() - 1);
}

void CResultList::RefreshAndShow(int entry) {
    Refresh();
    // The range test also covers an empty store, for which RefreshAndScroll passes -1.
    if (entry >= 0 && entry < m_list.ItemCount()) {
        m_list.EnsureVisible(entry);
    }
}

void CResultList::AdjustColumns() {
    // Fewer rows fit while the alarm line shortens the list.
    AdjustListColumnWidths(m_list, m_bScrollBar,
                           std::min(m_table.nVisibleRows, m_list.CountPerPage()), m_widths,
                           ColumnCount());
}

// With five rows shown and a store now down to three, row 2 gives entry 2 and row 4 gives -1.
int CResultList::EntryOfRow(int row) const {
    // Row i shows entry i since the last refill; a store that shrank since has no entry there.
    return row >= 0 && row < m_list.ItemCount() && row < m_store->GetCount() ? row : -1;
}

bool CResultList::StillHolds(int entry, const CRecordIdentity& chosen) const {
    return entry >= 0 && entry < m_store->GetCount() && m_store->Identity(entry) == chosen;
}

bool CResultList::EditDescription(int entry) {
    if (entry < 0 || entry >= m_store->GetCount()) {
        return false;
    }
    const CRecordIdentity chosen = m_store->Identity(entry);
    const std::wstring caption =
        m_store->EditCaption(entry, GetListColumnTitle(m_list, m_table.nDescriptionColumn));
    std::wstring text = m_store->GetDescription(entry);
    CKeyboardDlg keyboard(*m_owner.System());
    // Records may move while the keyboard is open, so the text is written only if the entry still
    // equals the one it was opened for. The refill is left to the caller.
    if (!keyboard.Edit(m_table.editMode, caption, text) || !StillHolds(entry, chosen)) {
        return false;
    }
    m_store->SetDescription(entry, text);
    // Not saved here, but the next New or Open must not drop it unasked.
    theMeasStatus->SetUnsavedData(true);
    return true;
}

void CResultList::OnListClick(int item, int column) {
    const int entry = EntryOfRow(item);
    if (entry < 0 || column < 0 || column >= ColumnCount()) {
        return;
    }
    const int sw = m_table.columns[static_cast<size_t>(column)].nSwitch;
    // The switch is tested first, so a touch on a switchable column only flips it, even if it is
    // the description column.
    if (sw != kNoSwitch) {
        ColumnAlternative& shown = m_switches.at(static_cast<size_t>(sw));
        shown = Flipped(shown);
        Refresh();
        return;
    }
    if (column != m_table.nDescriptionColumn) {
        ui::Rect cell;
        if (GetListCellRect(m_list, item, column, cell)) {
            m_store->OnCellTouched(entry, column, cell);
        }
        return;
    }
    if (theMeasStatus->IsBusy()) {
        // During a run only the description can change: the records are the run's too.
        if (EditDescription(entry)) {
            Refresh();
        }
        return;
    }
    OfferChangeOrDelete(item, entry);
}

void CResultList::OfferChangeOrDelete(int row, int entry) {
    const int column = m_table.nDescriptionColumn;
    ui::Rect cell;
    if (!GetListCellRect(m_list, row, column, cell)) {
        return;
    }
    // Compared after the pop-up and again after the delete question, since the record may be
    // replaced during either.
    const CRecordIdentity chosen = m_store->Identity(entry);
    CChgDelDlg popup(*m_owner.System());
    CChgDelDlg::Choice choice = CChgDelDlg::Choice::ChangeDescription;
    if (!popup.ShowWide(cell, m_list.ItemText(row, column), choice, m_table.popupWidth) ||
        !StillHolds(entry, chosen)) {
        return;
    }
    if (choice == CChgDelDlg::Choice::ChangeDescription) {
        // EditDescription takes an identity of its own for the time the keyboard is open.
        if (EditDescription(entry)) {
            Refresh();
        }
        return;
    }
    // The order counts: DeleteRecord runs only after the operator's yes and with the record still
    // in place.
    if (!CMsgDlg(&m_owner).ShowMsg(msgkind::kConfirmYesNo, kTextDeleteQuestion) ||
        !StillHolds(entry, chosen) || !m_store->DeleteRecord(entry)) {
        return;
    }
    Refresh();
    // Marked before the save, so the test also counts as unsaved when no autoSave was given.
    theMeasStatus->SetUnsavedData(true);
    if (m_autoSave) {
        m_autoSave();
    }
}

void CResultList::OnColumnClick(int column) {
    if (column < 0 || column >= ColumnCount()) {
        return;
    }
    const int mode = m_table.columns[static_cast<size_t>(column)].nSortMode;
    if (mode == kNoSortMode) {
        return;
    }
    m_store->SortRecords(mode);
    Refresh();
    // The order is the test's: not saved by itself, but not to be dropped unasked either.
    theMeasStatus->SetUnsavedData(true);
}

intptr_t CResultList::OnNotify(const ui::NotifyHeader& header) {
    if (m_list.IsCreated() && header.from == m_list.Id() &&
        header.code == ui::notify::kColumnClick) {
        // A column click of the list carries the larger ListViewNotify, so the cast may only
        // follow the tests above.
        OnColumnClick(reinterpret_cast<const ui::ListViewNotify&>(header).subItem);
    }
    return 0;
}

std::optional<ui::ListHit> RowPressOn(const ui::ListView* list, const ui::Message& message) {
    if (message.id != ui::msg::kLButtonDown || list == nullptr || !list->IsCreated() ||
        message.target != list->Id()) {
        return std::nullopt;
    }
    const ui::Point p = ui::UnpackPoint(message.l);
    // The titles are tested before the cells, so a press on a heading yields no row and sorting
    // stays with the column click.
    if (list->HeaderHitTest(p) >= 0) {
        return std::nullopt;
    }
    return list->SubItemHitTest(p);
}
