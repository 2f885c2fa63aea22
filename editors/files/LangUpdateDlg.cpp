/*
 * Shows the old-format language files in a two-column list, lets the operator change the language
 * names there, and runs the conversion. The list is filled once, in the order of the language
 * table's old files, so a row number is also the index under which its name goes back to the
 * table. Edited names stay in the list control until Update checks them, hands them over, converts
 * and ends the dialog.
 */
#include "editors/files/LangUpdateDlg.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "editors/files/FileMgr.h"
#include "editors/files/LangUpdateIds.h"
#include "foundation/LangTable.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/ListHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/base/Format.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/ImageList.h"
#include "shell/ThrdPrgDlg.h"
#include "shell/popups/KeyboardDlg.h"
#include "shell/popups/PopupButton.h"

namespace {

constexpr int kCodeColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kColumns = 2;
constexpr int kListRowHeight = 40;
// Beyond this many rows the list scrolls, and the columns make room for the scroll bar.
constexpr int kVisibleRows = 5;
// Together 330, which fits the list's width of 332 while no scroll bar is shown. The second figure
// of each pair in kColumnWidths is 20 less, so the columns then take 290 and leave 42 for the bar.
constexpr std::array<uint16_t, kColumns> kWideWidths = {130, 200};
constexpr std::array<ListColumnWidths, kColumns> kColumnWidths = {ListColumnWidths{130, 110},
                                                                  ListColumnWidths{200, 180}};

constexpr uint16_t kUpdateBitmap = 2315;

constexpr unsigned kTitleUpdating = 3102;
constexpr unsigned kTextUpdateDone = 3304;
constexpr unsigned kTextEmptyName = 3305;
constexpr unsigned kTextUpdateFailed = 3306;

constexpr int kUpdated = 1;

}  // namespace

CLangUpdateDlg::CLangUpdateDlg(ui::WindowSystem& system)
    : ui::Dialog(system, kDialogId), m_system(system) {
    Bind(lang_update_ids::kUpdate, m_btnUpdate);
    Bind(lang_update_ids::kCancel, m_btnCancel);
    Bind(lang_update_ids::kInfo, m_lblInfo);
    Bind(lang_update_ids::kList, m_list);
}

CLangUpdateDlg::~CLangUpdateDlg() = default;

bool CLangUpdateDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    std::array<std::wstring, kColumns> titles;
    // The column titles come as one text, split at kPartSeparator. It is read after
    // TranslateDialog, so that a translated text is what gets split; without the control the
    // titles stay empty.
    if (const ui::Window* hidden = FindDescendant(lang_update_ids::kColumnTitles)) {
        SplitText(hidden->Text(), titles, kPartSeparator);
    }
    m_list.SetFont(g_aFont20[1]);
    InitListCtrl(m_list, titles, kWideWidths, kColumns, g_aFont20[1], &m_imageList, kListRowHeight,
                 0, 1);
    LayoutControls();
    FillList();
    return false;
}

void CLangUpdateDlg::LayoutControls() {
    Move({130, 60, 130 + 540, 60 + 360});
    const ui::Rect client = ClientRect();
    const int w = client.Width();
    const int h = client.Height();
    m_lblInfo.Move({20, 44, 20 + w - 40, 44 + 50});
    m_lblInfo.SetFont(g_aFont16[1]);
    m_list.Move({20, 104, 20 + 332, 104 + h - 114});
    SetupPopupButton(m_btnCancel, w - 160, h - 60, kBitmapCancel);
    SetupPopupButton(m_btnUpdate, w - 160, h - 120, kUpdateBitmap);
}

void CLangUpdateDlg::FillList() {
    const std::span<const COldLangFile> files = theLangTable->GetOldFiles();
    m_list.SetRedraw(false);
    for (size_t i = 0; i < files.size(); ++i) {
        const int row = static_cast<int>(i);
        m_list.InsertItem(row, CFileMgr::GetLanguageCode(files[i].m_strFileName));
        m_list.SetItemText(row, kNameColumn, files[i].m_strLanguage);
    }
    m_list.SetRedraw(true);
    // This follows the filling because the widths depend on how many rows the list holds.
    AdjustListColumnWidths(m_list, m_bScrollBarWidths, kVisibleRows, kColumnWidths, kColumns);
}

// A left press on the list ends here whether or not it hit a name, so the control itself does not
// react to it; a press on the code column or beside the rows has no effect.
bool CLangUpdateDlg::PreTranslate(const ui::Message& message) {
    if (message.id != ui::msg::kLButtonDown || !m_list.IsCreated() ||
        message.target != m_list.Id()) {
        return Dialog::PreTranslate(message);
    }
    const ui::ListHit hit = m_list.SubItemHitTest(ui::UnpackPoint(message.l));
    if (hit.item >= 0 && hit.subItem == kNameColumn) {
        EditName(hit.item);
    }
    return true;
}

void CLangUpdateDlg::EditName(int row) {
    std::wstring name = m_list.ItemText(row, kNameColumn);
    const std::wstring caption = plat::Sprintf(L"%s (%s)", GetListColumnTitle(m_list, kNameColumn),
                                               m_list.ItemText(row, kCodeColumn));
    CKeyboardDlg keyboard(m_system);
    // The keyboard edits a copy, so leaving it without confirming keeps the row's old name.
    if (keyboard.Edit(CKeyboardDlg::Mode::Line, caption, name)) {
        m_list.SetItemText(row, kNameColumn, name);
    }
}

void CLangUpdateDlg::OnUpdate() {
    const int rows = m_list.ItemCount();
    // All names are checked before the first is written, so an empty one leaves the table as it
    // was and the dialog open for correction.
    for (int i = 0; i < rows; ++i) {
        if (m_list.ItemText(i, kNameColumn).empty()) {
            CMsgDlg().ShowMsg(msgkind::kError, kTextEmptyName);
            return;
        }
    }
    // Row i is old file i, as FillList inserted them; sorting the list or dropping rows would give
    // names to the wrong files.
    for (int i = 0; i < rows; ++i) {
        theLangTable->SetOldFileLanguage(static_cast<size_t>(i), m_list.ItemText(i, kNameColumn));
    }
    CThrdPrgDlg progress;
    progress.Start(kTitleUpdating, L"");
    const bool converted = theLangTable->ConvertAll();
    // The progress window is closed before the result is shown, and the dialog then ends after a
    // failure as well.
    progress.Close();
    if (converted) {
        CMsgDlg().ShowMsg(msgkind::kInformation, kTextUpdateDone);
    } else {
        CMsgDlg().ShowMsg(msgkind::kError, kTextUpdateFailed);
    }
    EndDialog(kUpdated);
}

void CLangUpdateDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    if (controlId == lang_update_ids::kUpdate) {
        OnUpdate();
    } else if (controlId == lang_update_ids::kCancel) {
        OnBnClickedCancel(*this);
    }
}

void CLangUpdateDlg::OnPaint(ui::Dc& dc) {
    DrawCaptionBar(dc, *this);
}
