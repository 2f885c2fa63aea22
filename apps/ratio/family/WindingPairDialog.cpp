/*
 * Answers each display message with a fixed sequence of the derived dialog's Show functions, wide
 * or narrow according to what changed. A new test goes through RefreshAll, while a tap change
 * touches only taps, stored result and rated values. The table helpers take their vertical
 * geometry from kTableRowTops, so drawing and invalidating stay in step.
 */
#include "apps/ratio/family/WindingPairDialog.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/ui/UiGlobals.h"
#include "shell/graph/WindingLayout.h"

// The result list keeps working on m_list, which is declared ahead of m_results and therefore
// constructed first; that order must stay.
CWindingPairDialog::CWindingPairDialog(ui::WindowSystem& system, const CAppFamilyMember& member,
                                       ListIds ids, const ResultListTable& table,
                                       std::unique_ptr<CResultListStore> store)
    : CRatioAppDialog(system, member),
      m_results(*this, m_list, table, std::move(store), [this] { return AutoSave(); }) {
    Bind(ids.list, m_list);
    Bind(ids.columnTitles, m_columnTitles);
    Bind(ids.cover, m_cover);
}

CWindingPairDialog::~CWindingPairDialog() = default;

// Leaves out the stored result and the view mode, so a caller that needs them adds them, as
// OnNewTest does.
void CWindingPairDialog::RefreshAll() {
    ShowSettings();
    ShowCurrentTaps();
    SetupConnections();
    ShowRatedValues();
    RefreshList();
    ShowRecordingMode();
}

void CWindingPairDialog::InitList() {
    SetResultList(m_results);
    m_results.Init(m_columnTitles.Text());
}

void CWindingPairDialog::ShowViewMode() {
    const bool list = IsListView();
    m_list.SetVisible(list);
    m_cover.SetVisible(list);
}

void CWindingPairDialog::AfterBusyChanged() {
    UpdateSecondSideIcon();
}

void CWindingPairDialog::OnNewTest(int /*kind*/) {
    SetStateStandby();
    RefreshAll();
    ShowViewMode();
    ShowStoredResult();
    Invalidate();
}

void CWindingPairDialog::OnDutChanged(uintptr_t what, intptr_t /*item*/) {
    if (what != 1 && what != 2) {
        return;
    }
    ShowSettings();
    SetupConnections();
    ShowRatedValues();
    // Value 1 repaints the whole dialog but leaves the list alone; value 2 refreshes the list
    // without a full repaint.
    if (what == 1) {
        Invalidate();
    } else {
        RefreshList();
    }
}

void CWindingPairDialog::ShowChangedSettings() {
    Invalidate();
    ShowSettings();
    ShowStoredResult();
    RefreshList();
    ShowRecordingMode();
}

void CWindingPairDialog::OnTapChanged(int /*winding*/, TapSource /*source*/) {
    ShowCurrentTaps();
    ShowStoredResult();
    ShowRatedValues();
}

void CWindingPairDialog::OnSecondWindingToggled() {
    Invalidate();
    ShowSettings();
    SetupConnections();
    ShowStoredResult();
    ShowRatedValues();
}

// The row must lie in 0 to 4, as the index is not checked: row 1 spans 100 to 120, and row 4, the
// last, 160 to 170.
ui::Rect CWindingPairDialog::TableCell(int left, int right, int row) {
    return {left, kTableRowTops[static_cast<size_t>(row)], right,
            kTableRowTops[static_cast<size_t>(row) + 1]};
}

ui::Colorref CWindingPairDialog::ValueColour(int winding) {
    return IsWindingShown(winding) ? ui::Rgb(0x99, 0x00, 0x99) : ui::Rgb(0xBD, 0xC0, 0xC5);
}

void CWindingPairDialog::DrawTableCell(ui::Dc& dc, const ui::Rect& rect, std::wstring_view text,
                                       ui::Colorref fore, ui::Colorref back) {
    ui::DcState keep(dc);
    dc.FillRect(rect, back);
    dc.SelectFont(g_aFont16Bold[1]);
    dc.SetTextColor(fore);
    // The background was filled first; transparent mode lets that fill show behind the glyphs.
    dc.SetBkMode(ui::BkMode::Transparent);
    dc.DrawText(text, rect,
                ui::TextFormat::VCenter | ui::TextFormat::SingleLine | ui::TextFormat::NoPrefix);
}

// Covers every row at once, from 70 down to 170, between the two given edges.
void CWindingPairDialog::InvalidateTable(int left, int right) {
    Invalidate(ui::Rect{left, kTableRowTops.front(), right, kTableRowTops.back()});
}
