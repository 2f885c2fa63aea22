// The turns ratio result list: one row per stored phase result, switchable columns, sorting
// by the first two headings, and the description edit and delete through the change/delete
// pop-up.
#include <array>
#include <cstddef>

#include "apps/family/ChgDelDlg.h"
#include "apps/ratio/AppTR.h"
#include "foundation/DateTimeText.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/ListHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "instrument/InstrumentGlobals.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/ListView.h"
#include "shell/popups/KeyboardDlg.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataTR.h"

namespace {

constexpr int kColumns = 6;
constexpr int kDescriptionColumn = 1;
constexpr int kRowHeight = 30;
// Rows that fit below the heading; more need the scroll bar.
constexpr int kVisibleRows = 9;
constexpr std::array<ListColumnWidths, kColumns> kColumnWidths = {{
    {94, 94},
    {230, 220},
    {75, 75},
    {100, 95},
    {90, 80},
    {90, 75},
}};

constexpr wchar_t kColumnSeparator = L'\u00A4';
constexpr wchar_t kPairSeparator = L'\u00A6';

constexpr unsigned kTextDeleteQuestion = 3198;
constexpr int kMsgConfirmYesNo = 8;

// Sort modes of the store by the heading touched: column 0 by time, column 1 by description.
constexpr int kSortByTime = 0;
constexpr int kSortByDescription = 1;

// Whether slot `record` still holds the record the operator chose before a pop-up opened: the
// store may have changed meanwhile (a result stored in the same slot, a test loaded), and an
// edit or delete then acts on nothing.
bool StillHolds(const CMeasDataTR& store, int record, const CTRRecord& chosen) {
    return record >= 0 && record < store.GetCount() && store.GetRecord(record) == chosen;
}

}  // namespace

void CAppTR::InitList() {
    if (m_list.ColumnCount() > 0) {
        return;
    }
    std::array<std::wstring, kColumns> titles;
    SplitText(m_columnTitles.Text(), titles, kColumnSeparator);
    for (size_t c = 0; c < titles.size(); ++c) {
        m_strColumnTitles.at(c) = {};
        SplitText(titles[c], m_strColumnTitles.at(c), kPairSeparator);
    }
    std::array<std::wstring, kColumns> shown;
    std::array<uint16_t, kColumns> widths{};
    for (int c = 0; c < kColumns; ++c) {
        shown.at(static_cast<size_t>(c)) = ColumnTitle(c);
        widths.at(static_cast<size_t>(c)) = kColumnWidths.at(static_cast<size_t>(c))[0];
    }
    m_list.SetFont(g_aFont16[1]);
    InitListCtrl(m_list, shown, widths, kColumns, nullptr, &m_listRowImages, kRowHeight, 0, 0);
    m_bScrollBar = 0;
}

uint8_t* CAppTR::ColumnSwitch(int column) {
    switch (column) {
        case 0:
            return &m_bDateColumn;
        case 2:
            return &m_bDeviationColumn;
        case 3:
            return &m_bRatioColumn;
        case 4:
            return &m_bPhaseColumn;
        default:
            return nullptr;
    }
}

std::wstring CAppTR::ColumnTitle(int column) {
    const auto& pair = m_strColumnTitles.at(static_cast<size_t>(column));
    const uint8_t* first = ColumnSwitch(column);
    return first == nullptr || *first != 0 ? pair[0] : pair[1];
}

std::wstring CAppTR::CellText(const CTRRecord& record, int column) {
    const CMeasDataTR& store = *theMeasDataTR;
    const uint8_t* sw = ColumnSwitch(column);
    const bool first = sw != nullptr && *sw != 0;
    switch (column) {
        case 0:
            return FormatDateOrTime(record.Time, first ? DateOrTime::Date : DateOrTime::Time);
        case 1:
            return record.Description;
        case 2:
            return store.FormatVoltageOrDeviation(record, true, first);
        case 3:
            return store.FormatRatio(record, true, first);
        case 4:
            return store.FormatPhase(record, false, first);
        case 5:
            return store.FormatCurrent(record, true, false);
        default:
            return {};
    }
}

void CAppTR::RefreshList() {
    if (!m_list.IsCreated()) {
        return;
    }
    for (int c = 0; c < kColumns; ++c) {
        if (ColumnSwitch(c) != nullptr) {
            m_list.SetColumnTitle(c, ColumnTitle(c));
        }
    }
    m_list.SetRedraw(false);
    m_list.DeleteAllItems();
    m_anRowRecord.clear();
    const CMeasDataTR& store = *theMeasDataTR;
    const int count = store.GetCount();
    for (int i = 0; i < count; ++i) {
        const CTRRecord& record = store.GetRecord(i);
        const int row = m_list.InsertItem(i, CellText(record, 0));
        for (int c = 1; c < kColumns; ++c) {
            m_list.SetItemText(row, c, CellText(record, c));
        }
        m_anRowRecord.push_back(i);
    }
    m_list.SetRedraw(true);
    AdjustListColumns();
}

void CAppTR::RefreshListAndScroll() {
    RefreshList();
    if (m_list.ItemCount() > 0) {
        m_list.EnsureVisible(m_list.ItemCount() - 1);
    }
}

void CAppTR::AdjustListColumns() {
    bool scrollBar = m_bScrollBar != 0;
    AdjustListColumnWidths(m_list, scrollBar, kVisibleRows, kColumnWidths, kColumns);
    m_bScrollBar = scrollBar ? 1 : 0;
}

int CAppTR::RecordOfRow(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= m_anRowRecord.size()) {
        return -1;
    }
    const int record = m_anRowRecord[static_cast<size_t>(row)];
    return record < theMeasDataTR->GetCount() ? record : -1;
}

bool CAppTR::EditRecordDescription(int record) {
    CMeasDataTR& store = *theMeasDataTR;
    if (record < 0 || record >= store.GetCount()) {
        return false;
    }
    const CTRRecord chosen = store.GetRecord(record);
    const auto winding = [](const std::wstring& name, const std::wstring& tap, int tapIndex) {
        return tapIndex >= 0 ? name + L":" + tap : name;
    };
    const std::wstring caption = GetListColumnTitle(m_list, kDescriptionColumn) + L" (" +
                                 winding(chosen.WindingName1, chosen.TapName1, chosen.Tap1) +
                                 L", " +
                                 winding(chosen.WindingName2, chosen.TapName2, chosen.Tap2) +
                                 L", " + chosen.ConnectionText + L")";
    std::wstring text = chosen.Description;
    CKeyboardDlg keyboard(*System());
    if (!keyboard.Edit(CKeyboardDlg::Mode::LongLine, caption, text) ||
        !StillHolds(store, record, chosen)) {
        return false;
    }
    store.GetRecord(record).Description = text;
    // Not saved here, but the next New or Open must not drop it unasked.
    theMeasStatus->SetUnsavedData(true);
    return true;
}

void CAppTR::OnListClick(int item, int column) {
    const int record = RecordOfRow(item);
    if (record < 0) {
        return;
    }
    if (uint8_t* sw = ColumnSwitch(column)) {
        *sw = *sw != 0 ? 0 : 1;
        RefreshList();
        return;
    }
    if (column != kDescriptionColumn) {
        return;
    }
    if (theMeasStatus->IsBusy()) {
        // During a run only the description can change: the records are the run's too.
        if (EditRecordDescription(record)) {
            RefreshList();
        }
        return;
    }
    OfferChangeOrDelete(item, record);
}

void CAppTR::OfferChangeOrDelete(int row, int record) {
    CMeasDataTR& store = *theMeasDataTR;
    ui::Rect cell;
    if (!GetListCellRect(m_list, row, kDescriptionColumn, cell)) {
        return;
    }
    const CTRRecord chosen = store.GetRecord(record);
    CChgDelDlg popup(*System());
    CChgDelDlg::Choice choice = CChgDelDlg::Choice::ChangeDescription;
    if (!popup.ShowWide(cell, m_list.ItemText(row, kDescriptionColumn), choice,
                        CChgDelDlg::Width::Wide) ||
        !StillHolds(store, record, chosen)) {
        return;
    }
    if (choice == CChgDelDlg::Choice::ChangeDescription) {
        if (EditRecordDescription(record)) {
            RefreshList();
        }
        return;
    }
    if (!CMsgDlg(this).ShowMsg(kMsgConfirmYesNo, kTextDeleteQuestion) ||
        !StillHolds(store, record, chosen) || !store.DeleteRecord(record)) {
        return;
    }
    store.CompactRecords(record);
    RefreshList();
    theMeasStatus->SetUnsavedData(true);
    AutoSave();
}

void CAppTR::OnColumnClickList(int column) {
    if (column != 0 && column != kDescriptionColumn) {
        return;
    }
    theMeasDataTR->SortRecords(column == 0 ? kSortByTime : kSortByDescription);
    RefreshList();
    // The order is the test's: not saved by itself, but not to be dropped unasked either.
    theMeasStatus->SetUnsavedData(true);
}

intptr_t CAppTR::OnListNotify(const ui::NotifyHeader& header) {
    if (header.controlId == kListId && header.code == ui::notify::kColumnClick) {
        OnColumnClickList(reinterpret_cast<const ui::ListViewNotify&>(header).subItem);
    }
    return 0;
}

intptr_t CAppTR::OnNotify(const ui::NotifyHeader& header) {
    return OnListNotify(header);
}
