/*
 * Runs the settings dialog modally and leaves the settings themselves to its pages. RunSetupDialog
 * takes the window system from the current host, and Run parks its arguments in members because
 * OnInitDialog, which builds the pages, reads them later. While the dialog is open, notifications
 * are passed on to the page set. OK goes through validation, storing and broadcasting in that
 * order, and the other ways out skip all three.
 */
#include "editors/setup/SetupDlg.h"

#include <memory>
#include <utility>

#include "editors/EditorTexts.h"
#include "editors/dut/DutDlg.h"
#include "editors/setup/SetupIds.h"
#include "editors/setup/SetupPages.h"
#include "foundation/BoardServices.h"
#include "foundation/LangText.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/Format.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/ProgramState.h"
#include "shell/popups/PopupButton.h"
#include "testrecord/AppRegistry.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr ui::Rect kSetupDlgDialogRect{10, 10, 790, 470};

}  // namespace

CSetupDlg::CSetupDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    Bind(setup_ids::kOk, m_btnOk);
    Bind(setup_ids::kCancel, m_btnCancel);
    Bind(setup_ids::kDefineDut, m_btnDefineDut);
    Bind(setup_ids::kTab, m_tabs);
    m_pages.ForwardMessagesOf(*this);
    // A reboot or the end of the program asked for by a page (the language change, the firmware
    // update) closes the dialog as OK would, but without storing: what follows discards the
    // screen anyway.
    for (const uint32_t id : {WM_REBOOT_REQUEST, WM_EXIT_PROGRAM}) {
        OnMessage(id, [this](const ui::Message&) {
            EndDialog(IDOK);
            return intptr_t{0};
        });
    }
    // Ending with 0 makes Run return false, the same result as Cancel.
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        EndDialog(0);
        return intptr_t{0};
    });
}

CSetupDlg::~CSetupDlg() = default;

bool CSetupDlg::Run(std::wstring_view caption, int initialTab, bool readOnly) {
    m_strCaption = caption;
    m_nInitialTab = initialTab;
    m_bReadOnly = readOnly;
    return RunModal() == IDOK;
}

bool CSetupDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    SetText(plat::Sprintf(Text(), m_strCaption));
    // The tabs are filled from the pages just made, and the initial tab is an index into them, so
    // creation has to come first and selection last.
    CreatePages();
    m_pages.FillTabs();
    LayoutControls();
    m_pages.Select(m_nInitialTab);
    if (m_bReadOnly) {
        m_btnOk.SetEnabled(false);
    }
    return false;
}

void CSetupDlg::CreatePages() {
    ui::WindowSystem& system = *System();
    for (const SetupPageRef& ref : SetupPagesOf(g_nActiveApp)) {
        std::unique_ptr<CSetupPage> page = MakeSetupPage(ref.kind, system, *this);
        CSetupPage* made = m_pages.Add(*this, std::move(page));
        // Without a page back from Add there is nothing to title or lock, so the loop goes on with
        // the next kind.
        if (made == nullptr) {
            continue;
        }
        // A title of 0 leaves the page with the text it already has.
        if (ref.nTitle != 0) {
            made->SetText(LoadLangString(ref.nTitle));
        }
        if (m_bReadOnly) {
            made->SetReadOnly();
        }
    }
}

void CSetupDlg::LayoutControls() {
    Move(kSetupDlgDialogRect);
    const ui::Rect client = ClientRect();
    const int w = client.Width();
    const int h = client.Height();
    // The page area ends at h - 70 and the buttons start at h - 60: with a client height of 460
    // that is 390 and 400, a gap of 10.
    m_pages.Layout({0, 34, w, 34 + h - 104});
    m_btnDefineDut.Setup(20, h - 60, 140, 50, 1, 0, 0, 0, 0, 0, 2217, 2, 0, 0, 0);
    SetupPopupButton(m_btnOk, w - 320, h - 60, 2205);
    SetupPopupButton(m_btnCancel, w - 160, h - 60, 2206);
}

void CSetupDlg::OnCommand(int controlId, int code, ui::WindowId from) {
    if (code != ui::notify::kClicked) {
        return;
    }
    switch (controlId) {
        case setup_ids::kOk:
            OnOk();
            break;
        case setup_ids::kCancel:
            EndDialog(0);
            break;
        case setup_ids::kDefineDut:
            // A stored definition comes back as WM_DUT_CHANGED, which the pages are handed.
            (void)RunDutDialog(*System(), 0);
            break;
        default:
            break;
    }
}

void CSetupDlg::OnOk() {
    // All pages are validated before the first one stores, so a refusal leaves the record as it
    // was and the dialog open.
    if (!m_pages.ValidateAll()) {
        return;
    }
    m_pages.StoreAll();
    ui::WindowSystem& system = *System();
    // Broadcast only after StoreAll, so that receivers reading the record find the new values.
    system.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    system.Broadcast(WM_USERSETTINGS_CHANGED, 1, 0);
    if (g_bRebootNeeded != 0) {
        // Saved before the question is asked, so either answer finds the registry written.
        SaveRegistry();
        if (CMsgDlg(this).ShowMsg(msgkind::kConfirmYesNo, kTextRebootNeeded)) {
            system.Broadcast(WM_REBOOT_REQUEST, 0, 0);
        }
    }
    EndDialog(IDOK);
}

intptr_t CSetupDlg::OnNotify(const ui::NotifyHeader& header) {
    m_pages.OnNotify(header);
    return 0;
}

void CSetupDlg::OnPaint(ui::Dc& dc) {
    DrawCaptionBar(dc, *this);
}

void CSetupDlg::OnDestroy() {
    m_pages.DestroyPages();
}

bool RunSetupDialog(std::wstring_view caption, int initialTab, bool readOnly) {
    const CUiHost* host = UiHostScope::Current();
    // Without a host or its window system no dialog opens, and the caller sees the same false as
    // after Cancel.
    if (host == nullptr || host->system == nullptr) {
        return false;
    }
    CSetupDlg dialog(*host->system);
    return dialog.Run(caption, initialTab, readOnly);
}
