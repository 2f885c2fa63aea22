/*
 * Shows calculated resistances in a modal list and prints the same rows on a serial printer.
 * OnInitDialog lays out the controls, takes the column titles from a hidden control and calls
 * FillList, which builds the rows and keeps them in m_rows. Printing reads m_rows and does not
 * calculate again, so the paper matches the list. Only the close button ends the dialog with IDOK;
 * an empty list or a change of remote mode ends it with 0.
 */
#include "apps/resistance/ResCalDlg.h"

#include <array>
#include <cstdint>
#include <vector>

#include "apps/resistance/ResCalIds.h"
#include "editors/EditorTexts.h"
#include "editors/files/ReportHead.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/ListHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/ui/base/MessageIds.h"
#include "shell/popups/PopupButton.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace {

constexpr ui::Rect kDialogRect{19, 70, 19 + 640, 70 + 390};
constexpr int kListTop = kCaptionBarHeight;
constexpr int kListWidth = 460;
constexpr uint16_t kBitmapClose = 2203;
constexpr uint16_t kBitmapPrint = 2233;

constexpr int kColumns = 3;
constexpr int kCorrectedColumn = 2;
constexpr int kRowHeight = 30;
// Up to this many rows fit without the scroll bar.
constexpr int kVisibleRows = 10;
// The first width of each pair is for a list without a scroll bar and the second for one with it.
// The first ones add up to 460, the list's full width, and the second to 420, which leaves room
// for the bar.
constexpr std::array<ListColumnWidths, kColumns> kColumnWidths = {
    {{160, 160}, {150, 130}, {150, 130}}};
constexpr std::array<uint16_t, kColumns> kWideWidths = {kColumnWidths[0][0], kColumnWidths[1][0],
                                                        kColumnWidths[2][0]};

constexpr unsigned kTextNoData = 3233;

}  // namespace

CResCalDlg::CResCalDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    Bind(res_cal_ids::kList, m_list);
    Bind(res_cal_ids::kPrint, m_btnPrint);
    Bind(res_cal_ids::kClose, m_btnClose);
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        EndDialog(0);
        return intptr_t{0};
    });
}

CResCalDlg::~CResCalDlg() = default;

bool CResCalDlg::Run() {
    return RunModal() == IDOK;
}

bool CResCalDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    LayoutControls();
    std::array<std::wstring, kColumns> titles;
    // Without the hidden control the titles stay empty and the dialog still opens.
    if (const ui::Window* hidden = FindDescendant(res_cal_ids::kColumnTitles)) {
        SplitText(hidden->Text(), titles, L'¤');
    }
    // Must be set before FillList, which makes the displayed title from this text and leaves the
    // text itself unchanged.
    m_strCorrectedTitle = titles[kCorrectedColumn];
    InitListCtrl(m_list, titles, kWideWidths, kColumns, nullptr, &m_imageList, kRowHeight, 0, 1);
    // Matches the wide widths just given to the list; SetColumnWidths starts from this state.
    m_bScrollBarShown = false;
    FillList();
    if (m_list.ItemCount() == 0) {
        CMsgDlg(this).ShowMsg(msgkind::kInformation, kTextNoData);
        EndDialog(0);
    }
    return true;
}

void CResCalDlg::LayoutControls() {
    Move(kDialogRect);
    const ui::Rect client = ClientRect();
    const int w = client.Width();
    const int h = client.Height();
    m_list.SetFont(g_aFont16[1]);
    m_list.Move({0, kListTop, kListWidth, h});
    SetupPopupButton(m_btnClose, w - 160, h - 70, kBitmapClose);
    SetupPopupButton(m_btnPrint, w - 160, h - 140, kBitmapPrint);
}

void CResCalDlg::FillList() {
    m_list.SetColumnTitle(kCorrectedColumn,
                          ResCalcCorrectedTitle(m_strCorrectedTitle, *theSetupData));
    // Redrawing is held back while the rows are replaced and must be turned on again below.
    m_list.SetRedraw(false);
    m_list.DeleteAllItems();
    m_rows = BuildResCalcRows(*theMeasDataRes, {*theDutData, *theSetupData}, *theMeasStatus);
    for (const CResCalcRow& row : m_rows) {
        const int item = m_list.InsertItem(m_list.ItemCount(), row.description);
        m_list.SetItemText(item, 1, row.resistance);
        m_list.SetItemText(item, 2, row.corrected);
    }
    m_list.SetRedraw(true);
    // Comes after the rows are in, since the choice of widths depends on whether they exceed
    // kVisibleRows.
    SetColumnWidths();
}

void CResCalDlg::SetColumnWidths() {
    AdjustListColumnWidths(m_list, m_bScrollBarShown, kVisibleRows, kColumnWidths, kColumns);
}

void CResCalDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    if (controlId == res_cal_ids::kClose) {
        EndDialog(IDOK);
    } else if (controlId == res_cal_ids::kPrint) {
        OnBnClickedPrint();
    }
}

void CResCalDlg::OnPaint(ui::Dc& dc) {
    DrawCaptionBar(dc, *this);
}

void CResCalDlg::OnBnClickedPrint() {
    CSerialPrinter printer;
    if (!printer.Open(kReportPrinterPort)) {
        CMsgDlg(this).ShowMsg(msgkind::kError, kTextPrinterInvalid);
        return;
    }
    PrintReportHead(printer);
    // The rows are skipped if the head already failed. The check below catches an error from
    // either part, so one message covers both, and the port is closed in both cases.
    if (!printer.HasError()) {
        PrintCalculatedResistance(printer, m_rows, *theSetupData);
    }
    if (printer.HasError()) {
        CMsgDlg(this).ShowMsg(msgkind::kError, kTextPrintError);
    } else {
        for (int i = 0; i < 3; ++i) {
            printer.LineFeed();
        }
    }
    printer.Close();
}
