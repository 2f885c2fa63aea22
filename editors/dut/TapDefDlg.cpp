/*
 * Lets an operator edit the tap positions of a winding in a table and writes them to theDutData on
 * OK. RunTapDefinition runs the dialog modally; OnInitDialog builds the pages and then fills the
 * table from the stored taps. From then on the cell texts are the working state: pages and cell
 * clicks change them, and the row queries read a tap's type back from its marker text. Names are
 * derived from markers, so markers have to be set first. OnBnClickedOk validates, stores,
 * broadcasts and closes, in that order.
 */
#include "editors/dut/TapDefDlg.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "editors/dut/DutFields.h"
#include "editors/dut/TapDefDlgP1.h"
#include "editors/dut/TapDefDlgP2.h"
#include "editors/dut/TapDefIds.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/ListHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/base/Format.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/popups/KeyboardDlg.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr int kTapDefDlgNameColumn = 0;
constexpr int kNominalColumn = 1;
constexpr int kVoltageColumn = 2;
constexpr int kTapDefDlgColumns = 3;
constexpr int kTapDefDlgRowHeight = 40;
constexpr int kVisibleRows = 9;
constexpr std::array<uint16_t, kTapDefDlgColumns> kWideWidths = {85, 100, 145};
// The wide set adds up to 330 and fits the list's width of 332. The narrow set adds up to 290,
// which leaves about 40 for the scroll bar once there are more than kVisibleRows rows.
constexpr std::array<ListColumnWidths, kTapDefDlgColumns> kTapDefDlgColumnWidths = {
    {{85, 75}, {100, 90}, {145, 125}}};

// The markers of the tap types of the Nominal column: ordinary, nominal, further position at
// nominal voltage, position not approached.
constexpr std::array<std::wstring_view, 4> kMarkers = {L"", L"\u00AB\u00BB", L"\u2039\u203A",
                                                       L"\u2022"};
// These numbers are the type values kept in the stored taps and also the indexes into kMarkers, so
// the order of the markers must not change on its own.
constexpr int kTypeNominal = 1;
constexpr int kTypeFurtherNominal = 2;
constexpr int kTypeSkipped = 3;

// Locked columns: the Nominal column by results of any application on the taps, the Voltage
// column by turns-ratio results.
constexpr uint32_t kNominalLock = 0xFFFF;
constexpr uint32_t kVoltageLock = 8;
constexpr ui::Colorref kLockedText = ui::Rgb(150, 150, 150);

constexpr unsigned kTextInvalidName = 3018;
constexpr unsigned kTextNoNominal = 3019;
constexpr unsigned kTextInvalidVoltage = 3020;
// The tap definition of the winding in lParam was stored.
constexpr uintptr_t kTapDefDlgDutTapsStored = 3;

// Text that matches no marker counts as ordinary, and so does the empty cell of a row made by
// AppendRows. The search can therefore skip index 0.
int TypeOfMarker(std::wstring_view marker) {
    for (size_t type = 1; type < kMarkers.size(); ++type) {
        if (marker == kMarkers[type]) {
            return static_cast<int>(type);
        }
    }
    return 0;
}

// A stored type outside 0 to 3 is shown without a marker, and OK would then store that tap as type
// 0.
std::wstring_view MarkerOfType(int type) {
    return type >= 0 && type < static_cast<int>(kMarkers.size())
               ? kMarkers[static_cast<size_t>(type)]
               : kMarkers[0];
}

}  // namespace

CTapDefDlg::CTapDefDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId), m_system(system) {
    Bind(tap_def_ids::kTab, m_tabCtrl);
    Bind(tap_def_ids::kOk, m_btnOk);
    Bind(tap_def_ids::kCancel, m_btnCancel);
    Bind(tap_def_ids::kTable, m_list);
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        // 0 differs from IDOK, so Run returns false as it does after Cancel.
        EndDialog(0);
        return intptr_t{0};
    });
}

CTapDefDlg::~CTapDefDlg() = default;

bool CTapDefDlg::Run(int winding, int startTab) {
    // Both values must be set before RunModal, because OnInitDialog and the pages read the winding
    // while they are being set up.
    m_nWinding = winding;
    m_nStartTab = startTab;
    return RunModal() == IDOK;
}

bool CTapDefDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    SetText(plat::Sprintf(Text(), theDutData->GetWindingName(m_nWinding)));
    m_pGeneral = m_pages.Add(*this, std::make_unique<CTapDefDlgP1>(m_system, *this));
    // Without rated voltages m_pVoltage stays null, and ValidateAll takes that as the sign that no
    // voltages are required.
    if (theDutData->HasVoltages()) {
        m_pVoltage = m_pages.Add(*this, std::make_unique<CTapDefDlgP2>(m_system, *this));
    } else {
        m_pages.AddPage(*this, nullptr);
    }
    m_pages.FillTabs();

    std::array<std::wstring, kTapDefDlgColumns> titles;
    // The titles come as one text in a hidden control, joined by kPartSeparator.
    if (const ui::Window* hidden = FindDescendant(tap_def_ids::kColumnTitles)) {
        SplitText(hidden->Text(), titles, kPartSeparator);
    }
    if (!theDutData->HasVoltages()) {
        // The column itself stays and merely loses its title, so the column indexes hold with and
        // without voltages.
        titles[kVoltageColumn].clear();
    }
    m_list.SetFont(g_aFont20[1]);
    InitListCtrl(m_list, titles, kWideWidths, kTapDefDlgColumns, g_aFont20[1], &m_imageList,
                 kTapDefDlgRowHeight, 0, 1);
    LayoutControls();
    FillTapTable();
    m_pages.Select(m_nStartTab);
    return false;
}

void CTapDefDlg::LayoutControls() {
    Move({10, 10, 10 + 780, 10 + 460});
    const ui::Rect client = ClientRect();
    const int w = client.Width();
    const int h = client.Height();
    // The list ends 10 above the bottom edge of the client area (34 + h - 44 = h - 10). The pages
    // end 70 above it, which leaves the strip below them for OK and Cancel.
    m_list.Move({10, 34, 10 + 332, 34 + h - 44});
    m_pages.Layout({352, 34, 352 + w - 362, 34 + h - 104});
    PlaceOkCancel(m_btnOk, m_btnCancel, client);
}

void CTapDefDlg::FillTapTable() {
    const int w = m_nWinding;
    const bool rated = theDutData->HasVoltages();
    m_list.DeleteAllItems();
    // A winding without a tap changer is shown as a single position named 1, marked nominal. The
    // General page loads the matching count of 1.
    if (!theDutData->HasTapChanger(w)) {
        m_list.InsertItem(0, IntToText(1));
        m_list.SetItemText(0, kNominalColumn, MarkerOfType(kTypeNominal));
        if (rated) {
            m_list.SetItemText(0, kVoltageColumn, theDutData->FormatNominalVoltage(w));
        }
        AdjustColumnWidths();
        return;
    }
    m_list.SetRedraw(false);
    for (int i = 0; i < theDutData->GetTapCount(w); ++i) {
        const CDutTap& tap = theDutData->GetTap(w, i);
        m_list.InsertItem(i, tap.m_strName);
        m_list.SetItemText(i, kNominalColumn, MarkerOfType(tap.m_nType));
        if (rated) {
            m_list.SetItemText(i, kVoltageColumn, FormatFloatField(tap.m_fVoltage, kVoltageField));
        }
    }
    m_list.SetRedraw(true);
    AdjustColumnWidths();
}

void CTapDefDlg::AdjustColumnWidths() {
    AdjustListColumnWidths(m_list, m_bScrollBarWidths, kVisibleRows, kTapDefDlgColumnWidths,
                           kTapDefDlgColumns);
}

void CTapDefDlg::AppendRows(int n) {
    m_list.SetRedraw(false);
    const int count = m_list.ItemCount();
    // Numbering goes on from the name in the last row, not from the row count: after a row named
    // 5, two new rows become 6 and 7. An empty table starts at 1.
    const int last = count > 0 ? TextToInt(m_list.ItemText(count - 1, kTapDefDlgNameColumn)) : 0;
    for (int i = 1; i <= n && m_list.ItemCount() < DUT_TAP_COUNT; ++i) {
        m_list.InsertItem(m_list.ItemCount(), IntToText(last + i));
    }
    m_list.SetRedraw(true);
}

// The nominal row may be among those removed. FindNominalRow then gives -1, and OK is refused
// until another row is marked.
void CTapDefDlg::RemoveLastRows(int n) {
    for (int i = 0; i < n && m_list.ItemCount() > 0; ++i) {
        m_list.DeleteItem(m_list.ItemCount() - 1);
    }
}

// Rewrites the name of every row from the bottom tap number and the markers, so names typed by
// hand are replaced. With one nominal tap or continuous naming the rows simply count up: bottom -2
// and five rows give -2 to 2.
void CTapDefDlg::RenameTaps() {
    if (m_pGeneral == nullptr) {
        return;
    }
    const int bottom = m_pGeneral->GetBottomTap();
    if (m_pGeneral->IsOneNominal() || m_pGeneral->IsContNaming()) {
        for (int i = 0; i < GetRowCount(); ++i) {
            m_list.SetItemText(i, kTapDefDlgNameColumn, IntToText(bottom + i));
        }
        return;
    }
    // The positions beside the nominal one carry the number of their ordinary neighbour with
    // "-" below it and "+" above it.
    int n = bottom;
    bool passedNominal = false;
    for (int i = 0; i < GetRowCount(); ++i) {
        if (IsExtraNominalRow(i)) {
            m_list.SetItemText(i, kTapDefDlgNameColumn,
                               passedNominal ? IntToText(n - 1) + L"+" : IntToText(n) + L"-");
            continue;
        }
        passedNominal = passedNominal || IsNominalRow(i);
        m_list.SetItemText(i, kTapDefDlgNameColumn, IntToText(n));
        ++n;
    }
}

int CTapDefDlg::FindNominalRow() const {
    for (int i = 0; i < GetRowCount(); ++i) {
        if (IsNominalRow(i)) {
            return i;
        }
    }
    return -1;
}

// Rewrites the markers of the whole table, so the previous nominal row and its neighbours are
// cleared in the same pass. At the first or last row one neighbour does not exist and just a
// single extra row is marked. It reads the General page's choices afresh, so calling it again with
// the same row applies a changed choice.
void CTapDefDlg::SetNominalRow(int row) {
    const bool three = m_pGeneral != nullptr && m_pGeneral->IsThreeNominal();
    const bool approachable = m_pGeneral != nullptr && m_pGeneral->IsApproachable();
    for (int i = 0; i < GetRowCount(); ++i) {
        int type = 0;
        if (i == row) {
            type = kTypeNominal;
        } else if (three && (i == row - 1 || i == row + 1)) {
            type = approachable ? kTypeFurtherNominal : kTypeSkipped;
        }
        m_list.SetItemText(i, kNominalColumn, MarkerOfType(type));
    }
}

bool CTapDefDlg::IsNominalRow(int row) const {
    return TypeOfMarker(m_list.ItemText(row, kNominalColumn)) == kTypeNominal;
}

bool CTapDefDlg::IsExtraNominalRow(int row) const {
    const int type = TypeOfMarker(m_list.ItemText(row, kNominalColumn));
    return type == kTypeFurtherNominal || type == kTypeSkipped;
}

void CTapDefDlg::SetVoltageCell(int row, float voltage) {
    // A calculated voltage of 0 or less ends up as an empty cell, which ValidateAll refuses on OK.
    m_list.SetItemText(row, kVoltageColumn,
                       voltage > 0.0f ? FormatFloatField(voltage, kVoltageField) : std::wstring());
}

bool CTapDefDlg::IsSingleNominal() const {
    return m_pGeneral != nullptr && m_pGeneral->IsOneNominal();
}

bool CTapDefDlg::IsColumnUnlocked(int column) const {
    if (column == kNominalColumn) {
        return !theMeasStatus->AnyDataPresent(kNominalLock);
    }
    if (column == kVoltageColumn) {
        return !theMeasStatus->AnyDataPresent(kVoltageLock);
    }
    // The Name column has no lock, so taps can be renamed even when results exist.
    return true;
}

bool CTapDefDlg::PreTranslate(const ui::Message& message) {
    if (message.id != ui::msg::kLButtonDown || !m_list.IsCreated() ||
        message.target != m_list.Id()) {
        return Dialog::PreTranslate(message);
    }
    // The click is handled here and not passed on to the list. A click beside the rows is sorted
    // out by the range check in OnCellClick.
    const ui::ListHit hit = m_list.SubItemHitTest(ui::UnpackPoint(message.l));
    OnCellClick(hit.item, hit.subItem);
    return true;
}

void CTapDefDlg::OnCellClick(int row, int column) {
    if (row < 0 || row >= GetRowCount() || !IsColumnUnlocked(column)) {
        return;
    }
    if (column == kTapDefDlgNameColumn) {
        EditTapName(row);
    } else if (column == kNominalColumn) {
        // RenameTaps finds the "-" and "+" positions by their markers, so the new markers must be
        // in place before it runs.
        SetNominalRow(row);
        RenameTaps();
    } else if (column == kVoltageColumn && theDutData->HasVoltages()) {
        EditTapVoltage(row);
    }
}

void CTapDefDlg::EditTapName(int row) {
    std::wstring text = m_list.ItemText(row, kTapDefDlgNameColumn);
    CKeyboardDlg keyboard(m_system);
    if (keyboard.Edit(CKeyboardDlg::Mode::Line, GetListColumnTitle(m_list, kTapDefDlgNameColumn),
                      text)) {
        m_list.SetItemText(row, kTapDefDlgNameColumn, text);
    }
}

void CTapDefDlg::EditTapVoltage(int row) {
    std::wstring text = m_list.ItemText(row, kVoltageColumn);
    if (EditFloatField(*this, GetListColumnTitle(m_list, kVoltageColumn), text, kVoltageField)) {
        m_list.SetItemText(row, kVoltageColumn, text);
    }
}

intptr_t CTapDefDlg::OnNotify(const ui::NotifyHeader& header) {
    if (header.code == ui::notify::kCustomDraw && header.controlId == tap_def_ids::kTable) {
        return OnCustomDrawList(header);
    }
    m_pages.OnNotify(header);
    return 0;
}

intptr_t CTapDefDlg::OnCustomDrawList(const ui::NotifyHeader& header) const {
    // While any column is locked, the Nominal and Voltage columns are drawn grey.
    auto& draw = reinterpret_cast<ui::ListCustomDraw&>(const_cast<ui::NotifyHeader&>(header));
    if (draw.drawStage == ui::CustomDraw::kPrePaint) {
        return ui::CustomDraw::kNotifyItemDraw;
    }
    // The list is asked for a call per cell only while a lock applies; otherwise the rows are
    // drawn in the default way.
    if (draw.drawStage == ui::CustomDraw::kItemPrePaint) {
        const bool locked = !IsColumnUnlocked(kNominalColumn) || !IsColumnUnlocked(kVoltageColumn);
        return locked ? ui::CustomDraw::kNotifySubItemDraw : ui::CustomDraw::kDoDefault;
    }
    if (draw.drawStage == ui::CustomDraw::kSubItemPrePaint &&
        (draw.subItem == kNominalColumn || draw.subItem == kVoltageColumn)) {
        draw.textColor = kLockedText;
    }
    return ui::CustomDraw::kDoDefault;
}

void CTapDefDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    if (controlId == tap_def_ids::kOk) {
        OnBnClickedOk();
    } else if (controlId == tap_def_ids::kCancel) {
        OnBnClickedCancel(*this);
    }
}

void CTapDefDlg::OnPaint(ui::Dc& dc) {
    PaintTabbedDialog(dc, *this, m_btnOk);
}

void CTapDefDlg::OnDestroy() {
    // The pointers do not own the pages. They are cleared first so that the null checks in
    // RenameTaps, SetNominalRow and IsSingleNominal hold once the pages are gone.
    m_pGeneral = nullptr;
    m_pVoltage = nullptr;
    m_pages.DestroyPages();
}

// Stops at the first problem, and for a missing name or voltage brings up the tab concerned. The
// pages check themselves first, which is where fewer than two positions are refused.
bool CTapDefDlg::ValidateAll() {
    if (!m_pages.ValidateAll() || m_pGeneral == nullptr) {
        return false;
    }
    // The page counts up to 50 while AppendRows stops at DUT_TAP_COUNT, so the smaller number
    // keeps the loops inside the table.
    const int positions = std::min(m_pGeneral->GetPositionCount(), GetRowCount());
    for (int i = 0; i < positions; ++i) {
        if (m_list.ItemText(i, kTapDefDlgNameColumn).empty()) {
            CMsgDlg(this).ShowMsg(msgkind::kError, kTextInvalidName);
            m_pages.Select(TAB_GENERAL);
            return false;
        }
    }
    if (FindNominalRow() < 0) {
        CMsgDlg(this).ShowMsg(msgkind::kError, kTextNoNominal);
        return false;
    }
    if (m_pVoltage != nullptr) {
        for (int i = 0; i < positions; ++i) {
            if (m_list.ItemText(i, kVoltageColumn).empty()) {
                CMsgDlg(this).ShowMsg(msgkind::kError, kTextInvalidVoltage);
                m_pages.Select(TAB_VOLTAGE);
                return false;
            }
        }
    }
    return true;
}

// Relies on ValidateAll having passed: names, a nominal row and, with rated values, voltages are
// taken from the cells without another check.
void CTapDefDlg::StoreDefinition() {
    const int w = m_nWinding;
    const int n = GetRowCount();
    const bool rated = theDutData->HasVoltages();
    if (n > 1) {
        theDutData->SetTapChanger(w, true);
    }
    // The old taps are dropped before the new ones are written, so a shortened table leaves no
    // former positions behind.
    theDutData->ClearTaps(w);
    for (int i = 0; i < n; ++i) {
        const int type = TypeOfMarker(m_list.ItemText(i, kNominalColumn));
        // Voltages exist here only as cell text, so they must be read with the same kVoltageField
        // that formatted them.
        const float voltage =
            rated ? ReadFloatField(m_list.ItemText(i, kVoltageColumn), kVoltageField) : 0.0f;
        // The winding's nominal voltage follows the nominal row: if that row reads 110 kV, this
        // becomes the stored nominal voltage too.
        if (type == kTypeNominal && rated) {
            theDutData->SetNominalVoltage(w, voltage);
        }
        theDutData->SetTap(w, i, {m_list.ItemText(i, kTapDefDlgNameColumn), type, voltage});
    }
}

void CTapDefDlg::OnBnClickedOk() {
    if (!ValidateAll()) {
        return;
    }
    StoreDefinition();
    // Sent after storing, so that a receiver reading theDutData finds the new taps.
    m_system.Broadcast(WM_DUT_CHANGED, kTapDefDlgDutTapsStored, m_nWinding);
    EndDialog(IDOK);
}

bool RunTapDefinition(ui::WindowSystem& system, int winding, int startTab) {
    CTapDefDlg dialog(system);
    return dialog.Run(winding, startTab);
}
