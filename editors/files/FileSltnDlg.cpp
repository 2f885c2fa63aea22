/*
 * Runs a modal dialog that lists the tests of a folder, either to pick one of them from two
 * folders or to delete several from one. SelectFile and DeleteFiles store mode and folders through
 * Run, and OnInitDialog then converts the folder's XML tests, fills the list and leaves the rest
 * to presses and commands. FillList reads every listed file for its serial number, type and date
 * and keeps one entry per list item in m_rows. Sorting moves the list items but not m_rows, so the
 * way from an item to its file is the index in the item data.
 */
#include "editors/files/FileSltnDlg.h"

#include <optional>

#include "editors/EditorTexts.h"
#include "editors/files/DeviceFiles.h"
#include "editors/files/FileMgr.h"
#include "editors/files/FileSltnIds.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/ListHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/NoCase.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/ThrdPrgDlg.h"
#include "shell/popups/PopupButton.h"
#include "testrecord/TestFile.h"

namespace {

// Divides a control's text into several captions: one per mode for OK and Cancel, one per column
// for the titles.
constexpr wchar_t kCaptionSeparator = L'¤';

constexpr ui::Rect kDialogRect{10, 10, 790, 470};
// The column widths below add up to 738 without the scroll bar and to 698 with it, so both sets
// fit and the second leaves room for the bar.
constexpr int kListWidth = 740;
constexpr int kListTop = 34;
constexpr int kRowHeight = 38;
// Up to this many rows fit without the scroll bar.
constexpr int kVisibleRows = 8;
// Per column: the width without and with the scroll bar. The name's column holds a name of the
// sixteen characters a file name may have; the date's holds its date and time.
constexpr ListColumnWidths kColumnWidths[] = {{236, 226}, {172, 162}, {172, 162}, {158, 148}};
// A name is drawn in the largest of the sizes that holds it whole: sixteen of the widest
// capitals take the smallest.
constexpr int kNameColumn = 0;
// The date column is drawn in the small font.
constexpr int kDateColumn = 3;

// Per mode (select, delete): the bitmaps of OK and Cancel.
constexpr uint16_t kBitmapOk[] = {2230, 2277};
constexpr uint16_t kBitmapCancel[] = {2206, 2203};

constexpr unsigned kTextConfirmDelete = 3228;

// The saved time without its seconds: "2024-03-15 12:34" of "2024-03-15 12:34:56".
std::wstring WithoutSeconds(const std::wstring& date) {
    // A text without a colon comes back whole, such as the empty date of a test whose saved time
    // is 0.
    const std::optional<size_t> colon = FindLastChar(date, L':');
    return colon ? date.substr(0, *colon) : date;
}

}  // namespace

CFileSltnDlg::CFileSltnDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    Bind(file_sltn_ids::kOk, m_btnOk);
    Bind(file_sltn_ids::kCancel, m_btnCancel);
    Bind(file_sltn_ids::kList, m_list);
    Bind(file_sltn_ids::kTestFolder, m_radioFirst);
    Bind(file_sltn_ids::kHistoryFolder, m_radioSecond);
    // A change of the remote mode closes the dialog with a result other than IDOK, so SelectFile
    // reports no choice and leaves the caller's variables as they were.
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        EndDialog(0);
        return intptr_t{0};
    });
}

CFileSltnDlg::~CFileSltnDlg() = default;

// `name` goes in as the current test, which cannot be chosen again, and comes out as the stored
// file name without extension; a history file keeps its prefix in it. Both outputs change only on
// true.
bool CFileSltnDlg::SelectFile(std::wstring_view firstFolder, std::wstring_view secondFolder,
                              bool& secondChosen, std::wstring& name) {
    m_strChosenName = name;
    if (Run(Mode::Select, firstFolder, secondFolder) != IDOK) {
        return false;
    }
    name = m_strChosenName;
    secondChosen = m_nShownFolder == 1;
    return true;
}

// There is no second folder here: the radio buttons are disabled and OnCommand ignores them in
// this mode, so the first folder stays the shown one, and DeleteTest works on that one.
bool CFileSltnDlg::DeleteFiles(std::wstring_view folder) {
    m_strChosenName.clear();
    return Run(Mode::Delete, folder, {}) == IDOK;
}

int CFileSltnDlg::Run(Mode mode, std::wstring_view firstFolder, std::wstring_view secondFolder) {
    m_mode = mode;
    m_strFirstFolder = firstFolder;
    m_strSecondFolder = secondFolder;
    m_nShownFolder = 0;
    return RunModal();
}

bool CFileSltnDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    // The captions must be split before LayoutControls, which puts the mode's own caption on each
    // button.
    SplitText(m_btnOk.Text(), m_strOkCaptions, kCaptionSeparator);
    SplitText(m_btnCancel.Text(), m_strCancelCaptions, kCaptionSeparator);
    if (m_mode == Mode::Delete) {
        // Without the single-selection style several rows can be marked at once for deletion.
        m_list.ModifyStyle(ui::ListViewStyle::kSingleSel, 0);
    }
    LayoutControls();
    InitColumns();
    const bool select = m_mode == Mode::Select;
    m_radioFirst.SetEnabled(select);
    m_radioSecond.SetEnabled(select);
    m_radioFirst.SetCheck(ui::CheckState::Checked);
    m_radioSecond.SetCheck(ui::CheckState::Unchecked);
    m_nShownFolder = 0;
    // Must come before FillList, which lists only files with the test extension: a converted test
    // then shows up in the same listing.
    theFileMgr->ConvertXmlFolder(ShownFolder());
    FillList();
    m_btnOk.SetEnabled(false);
    m_btnCancel.SetFocus();
    return false;
}

void CFileSltnDlg::LayoutControls() {
    Move(kDialogRect);
    const ui::Rect client = ClientRect();
    const int w = client.Width();
    const int h = client.Height();
    m_radioFirst.Move({20, h - 60, 20 + 170, h - 10});
    m_radioSecond.Move({190, h - 60, 190 + 170, h - 10});
    // One index for bitmaps and captions alike: 0 for select, 1 for delete.
    const size_t look = m_mode == Mode::Select ? 0 : 1;
    SetupPopupButton(m_btnCancel, w - 160, h - 60, kBitmapCancel[look]);
    SetupPopupButton(m_btnOk, w - 320, h - 60, kBitmapOk[look]);
    m_btnOk.SetText(m_strOkCaptions[look]);
    m_btnCancel.SetText(m_strCancelCaptions[look]);
    const int left = (w - kListWidth) / 2;
    // The list ends at 34 + h - 104 = h - 70, ten above the buttons; another kListTop moves this
    // lower edge too.
    m_list.Move({left, kListTop, left + kListWidth, kListTop + h - 104});
}

void CFileSltnDlg::InitColumns() {
    std::array<std::wstring, kColumns> titles;
    if (const ui::Window* text = FindDescendant(file_sltn_ids::kColumnTitles)) {
        SplitText(text->Text(), titles, kCaptionSeparator);
    }
    std::array<uint16_t, kColumns> widths{};
    for (size_t c = 0; c < widths.size(); ++c) {
        widths[c] = kColumnWidths[c][0];
    }
    InitListCtrl(m_list, titles, widths, kColumns, nullptr, &m_imageList, kRowHeight, 0, 0);
    // Has to agree with the widths just set, which are those without the scroll bar;
    // AdjustListColumnWidths starts from this flag.
    m_bScrollBarShown = false;
}

const std::wstring& CFileSltnDlg::ShownFolder() const {
    return m_nShownFolder == 0 ? m_strFirstFolder : m_strSecondFolder;
}

void CFileSltnDlg::FillList() {
    m_rows.clear();
    CThrdPrgDlg progress;
    progress.Start(kTitleLoading, L"");
    m_list.SetRedraw(false);
    m_list.DeleteAllItems();
    const std::wstring& folder = ShownFolder();
    const bool history = m_nShownFolder == 1;
    // The current test is left out of the first folder only; history copies of the same name
    // remain on offer.
    const bool skipCurrent = m_mode == Mode::Select && !history;
    for (const std::wstring& file : ListDeviceFiles(folder, L"*" + std::wstring(kDatExtension))) {
        CRow row;
        // The stored name is what finds the file again; the shown one may lack the history prefix.
        row.strStoredName = StripExtension(file);
        row.texts[0] = history ? StripHistoryPrefix(row.strStoredName) : row.strStoredName;
        if (skipCurrent && plat::EqualsNoCase(row.texts[0], m_strChosenName)) {
            continue;
        }
        std::wstring date;
        // Reads into the side test, so the test in hand stays as it is. A file that fails to load
        // has already been reported by LoadTestDat and gets no row.
        if (!theFileMgr->LoadTestDatInfo(JoinPath(folder, file), row.texts[1], row.texts[2],
                                         date)) {
            continue;
        }
        row.texts[3] = WithoutSeconds(date);
        const int item = m_list.InsertItem(m_list.ItemCount(), row.texts[0]);
        for (int c = 1; c < kColumns; ++c) {
            m_list.SetItemText(item, c, row.texts[static_cast<size_t>(c)]);
        }
        // The size before push_back is the index this row is about to get. Skipped files use up no
        // index, so with one of three files skipped the items carry 0 and 1.
        m_list.SetItemData(item, m_rows.size());
        m_rows.push_back(std::move(row));
    }
    m_list.SetRedraw(true);
    AdjustListColumnWidths(m_list, m_bScrollBarShown, kVisibleRows, kColumnWidths, kColumns);
    progress.Close();
    m_bDescending.fill(false);
    // No column counts as sorted yet, so the first touch of any title sorts ascending.
    m_nSortColumn = kNoColumn;
}

void CFileSltnDlg::OnFolderChanged() {
    m_nShownFolder = m_radioSecond.GetCheck() == ui::CheckState::Checked ? 1 : 0;
    theFileMgr->ConvertXmlFolder(ShownFolder());
    FillList();
    m_btnOk.SetEnabled(false);
}

// Row presses are handled here and kept from the list, whose own selection would otherwise act on
// them as well.
bool CFileSltnDlg::PreTranslate(const ui::Message& message) {
    if (message.id != ui::msg::kLButtonDown || !m_list.IsCreated() ||
        message.target != m_list.Id()) {
        return Dialog::PreTranslate(message);
    }
    const ui::Point p = ui::UnpackPoint(message.l);
    // The titles sort: the list handles presses on them itself.
    if (p.y < m_list.HeaderHeight()) {
        return Dialog::PreTranslate(message);
    }
    OnRowPressed(p);
    return true;
}

void CFileSltnDlg::OnRowPressed(ui::Point p) {
    const int item = m_list.SubItemHitTest(p).item;
    if (item >= 0) {
        // Selecting always marks the pressed row; deleting toggles it, so a second press on a
        // marked row unmarks it. A press below the last row changes no mark.
        m_list.SetSelected(item, m_mode == Mode::Select || !m_list.IsSelected(item));
    }
    UpdateOk();
    m_list.SetFocus();
}

void CFileSltnDlg::UpdateOk() {
    m_btnOk.SetEnabled(m_list.NextSelected() >= 0);
}

void CFileSltnDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    switch (controlId) {
        case file_sltn_ids::kOk:
            OnOk();
            break;
        case file_sltn_ids::kCancel:
            OnBnClickedCancel(*this);
            break;
        case file_sltn_ids::kTestFolder:
        case file_sltn_ids::kHistoryFolder:
            if (m_mode == Mode::Select) {
                OnFolderChanged();
            }
            break;
        default:
            break;
    }
}

intptr_t CFileSltnDlg::OnNotify(const ui::NotifyHeader& header) {
    if (header.controlId != file_sltn_ids::kList) {
        return 0;
    }
    if (header.code == ui::notify::kColumnClick) {
        // The header is the start of a larger structure whose type depends on the code, so the
        // cast is valid only after control and code have been checked.
        OnColumnClick(reinterpret_cast<const ui::ListViewNotify&>(header).subItem);
        return 0;
    }
    if (header.code == ui::notify::kCustomDraw) {
        return OnCustomDraw(reinterpret_cast<const ui::ListCustomDraw&>(header));
    }
    return 0;
}

void CFileSltnDlg::OnColumnClick(int column) {
    if (column < 0 || column >= kColumns) {
        return;
    }
    const size_t c = static_cast<size_t>(column);
    // Only a repeated touch of the same title turns the order round. Each column keeps its
    // direction until the next FillList: name touched twice is descending, and after a touch of
    // the date the next touch of name sorts descending again.
    if (column == m_nSortColumn) {
        m_bDescending[c] = !m_bDescending[c];
    }
    m_nSortColumn = column;
    const bool descending = m_bDescending[c];
    m_list.SortItems([this, c, descending](uintptr_t a, uintptr_t b) {
        // `a` and `b` are item data, thus indexes into m_rows. Dates compare as text, which is
        // also their order in time because the year comes first.
        const int order = plat::CompareNoCase(m_rows.at(a).texts[c], m_rows.at(b).texts[c]);
        return descending ? -order : order;
    });
}

intptr_t CFileSltnDlg::OnCustomDraw(const ui::ListCustomDraw& draw) const {
    switch (draw.drawStage) {
        case ui::CustomDraw::kPrePaint:
            // Each stage has to ask for the next finer one; without these two answers the cell
            // stage, where the fonts are chosen, would not be reached.
            return ui::CustomDraw::kNotifyItemDraw;
        case ui::CustomDraw::kItemPrePaint:
            return ui::CustomDraw::kNotifySubItemDraw;
        case ui::CustomDraw::kSubItemPrePaint:
            if (draw.dc == nullptr) {
                return ui::CustomDraw::kDoDefault;
            }
            if (draw.subItem == kNameColumn) {
                draw.dc->SelectFont(LargestFontThatHolds(
                    {&g_aFont24, &g_aFont20, &g_aFont16, &g_aFont14}, 1,
                    m_list.ItemText(draw.item, kNameColumn), m_list.CellTextRoom(kNameColumn)));
                return ui::CustomDraw::kNewFont;
            }
            if (draw.subItem == kDateColumn) {
                draw.dc->SelectFont(g_aFont16[1]);
                return ui::CustomDraw::kNewFont;
            }
            return ui::CustomDraw::kDoDefault;
        default:
            return ui::CustomDraw::kDoDefault;
    }
}

// Goes by the item data, since after a sort item 0 may well belong to m_rows[5]. Gives null for a
// negative item, as NextSelected returns when nothing is marked.
const CFileSltnDlg::CRow* CFileSltnDlg::RowOf(int item) const {
    const uintptr_t row = m_list.ItemData(item);
    return item >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

void CFileSltnDlg::OnOk() {
    if (m_mode == Mode::Select) {
        OnOkSelect();
    } else {
        OnOkDelete();
    }
}

void CFileSltnDlg::OnOkSelect() {
    const CRow* row = RowOf(m_list.NextSelected());
    // With no row, or with the file that is already the current one, the dialog just stays open.
    if (row == nullptr || plat::EqualsNoCase(row->strStoredName, m_strChosenName)) {
        return;
    }
    // The row's own file: two history copies of one minute show the same date.
    m_strChosenName = row->strStoredName;
    EndDialog(IDOK);
}

void CFileSltnDlg::OnOkDelete() {
    if (m_list.NextSelected() < 0 ||
        !CMsgDlg(this).ShowMsg(msgkind::kConfirmYesNo, kTextConfirmDelete)) {
        return;
    }
    // The list itself is not touched while the loop runs, so the item numbers stay valid; FillList
    // rebuilds it once afterwards from what the folder then holds. The dialog stays open for
    // further deletions.
    for (int item = m_list.NextSelected(); item >= 0; item = m_list.NextSelected(item)) {
        if (const CRow* row = RowOf(item)) {
            DeleteTest(row->strStoredName);
        }
    }
    FillList();
    m_btnOk.SetEnabled(false);
}

void CFileSltnDlg::DeleteTest(std::wstring_view storedName) const {
    DeleteDeviceFile(
        JoinPath(m_strFirstFolder, std::wstring(storedName) + std::wstring(kDatExtension)));
    // The curve files kept beside the test go with it; IsCurveFileOf tells them from those of
    // other tests in the folder.
    for (const std::wstring& file :
         ListDeviceFiles(m_strFirstFolder, L"*" + std::wstring(kCurveExtension))) {
        if (IsCurveFileOf(file, storedName)) {
            DeleteDeviceFile(JoinPath(m_strFirstFolder, file));
        }
    }
}

void CFileSltnDlg::OnPaint(ui::Dc& dc) {
    DrawCaptionBar(dc, *this);
    // Each repaint of the dialog returns the focus to Cancel, even after a press on a row gave it
    // to the list.
    m_btnCancel.SetFocus();
}
