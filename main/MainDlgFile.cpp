// The File/Local and Setup keys of the main dialog, the file commands, and the handlers that
// bring the main dialog up to date with the current test, its settings and the user settings.
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "apps/family/AppDialog.h"
#include "apps/family/RunStart.h"
#include "editors/EditorTexts.h"
#include "editors/files/FileDlg.h"
#include "editors/files/FileMgr.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/InstrumentGlobals.h"
#include "main/MainDlg.h"
#include "main/MainDlgEditors.h"
#include "platform/base/Format.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/ProgramState.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr int kFileCaption = 0;
constexpr int kLocalCaption = 1;

constexpr int kFileCommands = 8;
// Opened from the History folder: its data are in no test file yet.
constexpr uintptr_t kNewTestFromHistory = 4;

constexpr unsigned kTextTestName = 3154;

}  // namespace

// --- The keys.

void CMainDlg::OnFileLocalKey() {
    if (IsRemoteMode()) {
        // The operator takes local control back.
        const CUiHost* host = UiHostScope::Current();
        if (host != nullptr && host->leaveRemoteMode) {
            host->leaveRemoteMode();
        }
        System()->Broadcast(WM_REMOTE_MODE_CHANGED);
        return;
    }
    CFileDlg menu(*System());
    (void)menu.Run(SoftKey(8));
}

void CMainDlg::UpdateFileLocalKey() {
    SetKeyFace(8, IsRemoteMode() ? KeyFace{kLocalCaption, kKeyBmpLocal}
                                 : KeyFace{kFileCaption, kKeyBmpFile});
}

void CMainDlg::OnSetupKey() {
    const CMainDlgEditors* editors = MainDlgEditorsScope::Current();
    if (IsRemoteMode() || editors == nullptr || !editors->runSetup) {
        return;
    }
    // An application that goes on while the operator looks at its settings lets him look, not
    // change them.
    const bool readOnly = theMeasStatus->IsBusy() && ShowsSetupWhileBusy();
    editors->runSetup(SetupCaption(), readOnly ? SetupAccess::ReadOnly : SetupAccess::Full);
}

bool CMainDlg::ShowsSetupWhileBusy() const {
    const CAppDialog* app = ActiveApp();
    return app != nullptr && app->GetMember().keys.setupWhileBusy == SetupWhileBusy::ReadOnly;
}

std::wstring CMainDlg::SetupCaption() const {
    const CAppDialog* active = ActiveApp();
    if (active == nullptr) {
        return {};
    }
    const std::span<const int> titles = active->GetMember().keys.setupTitles;
    if (titles.empty()) {
        return active->Text();
    }
    // Applications that share their settings name them together, whichever is active.
    std::wstring caption;
    for (const int app : titles) {
        caption += (caption.empty() ? L"" : L" & ") + GetAppDialog(app)->Text();
    }
    return caption;
}

// --- The current test.

void CMainDlg::ShowTestName() {
    const std::wstring& name = theFileMgr->GetTestName();
    const std::wstring text = name.empty() ? LoadLangString(kTextTestName) : name;
    // The largest of the top bar's sizes in which the whole name fits its place, a few pixels in
    // from each side: the smallest holds sixteen of the widest capitals.
    constexpr int kInset = 4;
    const std::shared_ptr<const ui::Font> font =
        LargestFontThatHolds({&g_aFont16, &g_aFont14, &g_aFont12, &g_aFont10, &g_aFont8}, 0, text,
                             m_stTestName.ClientRect().Width() - kInset);
    if (font != nullptr) {
        m_stTestName.SetFont(font);
    }
    m_stTestName.SetText(text);
}

void CMainDlg::OnFileCommand(const ui::Message& m) {
    if (m.w >= 1 && m.w <= kFileCommands) {
        theFileMgr->RunFileCommand(static_cast<int>(m.w));
    }
}

void CMainDlg::OnNewTest(const ui::Message& m) {
    g_nSecondWinding = 0;
    g_nViewMode = VIEW_DEFAULT;
    RefreshKeyCaption(6);
    theMeasStatus->ResetTaps();
    theMeasStatus->SetUnsavedData(m.w == kNewTestFromHistory);
    theSetupData->InitTapRange();
    RefreshWindingButtons();
    ShowTestName();
}

void CMainDlg::OnTestNameChanged(const ui::Message&) {
    ShowTestName();
}

void CMainDlg::OnDataChanged(const ui::Message& m) {
    switch (m.w) {
        case DATA_SETTINGS:
            RefreshKeyCaption(3);
            UpdateDutButtons();
            break;
        case DATA_RES_RESULTS:
            RefreshKeyCaption(3);
            break;
        default:
            break;
    }
    // Whatever changed may change what a key can start (a tap range, a current), so every
    // change refreshes the keys.
    UpdateSoftKeys();
    if (theSetupData->GetModified() != 0) {
        (void)theFileMgr->SaveTemplate();
    }
}

void CMainDlg::OnUserSettingsChanged(const ui::Message&) {
    if (theUserSettings->IsModified() && !theFileMgr->SaveUserSettings()) {
        (void)CMsgDlg(this).ShowMsgText(
            msgkind::kError,
            plat::Sprintf(LoadLangString(kTextSaveError), theFileMgr->GetUserSettingsPath()));
    }
}

void CMainDlg::OnStartupWarningClosed(const ui::Message&) {
    LoadStartupFiles();
}

void CMainDlg::LoadStartupFiles() {
    if (std::exchange(m_bStartupFilesLoaded, true)) {
        return;
    }
    // Each reports its own failure, and the start goes on: with the factory settings when
    // there is no usable template, and without the measurements of the last run when they
    // cannot be kept.
    (void)theFileMgr->LoadTemplate();
    (void)theFileMgr->RestoreTestRec();
    if (theFileMgr->IsUserSettingsDamaged()) {
        ShowUserSettingsFault();
    }
    // The event log alone would leave the operator measuring on a calibration that failed its
    // checks; the starts refuse it as well.
    (void)ShowCalibrationFault(this);
}

void CMainDlg::ShowUserSettingsFault() {
    m_bUserSettingsFaultUnread =
        !CMsgDlg(this).ShowMsgText(msgkind::kError,
                                   plat::Sprintf(LoadLangString(kTextConfigLoadError),
                                                 theFileMgr->GetUserSettingsPath())) ||
        IsRemoteMode();
}

void CMainDlg::OnRemoteModeChanged(const ui::Message&) {
    UpdateFileLocalKey();
    UpdateSoftKeys();
    // The remote requests that still waited go with the remote control.
    if (!IsRemoteMode()) {
        m_remoteRequests.Drain([](uint32_t request) {
            LogRemoteRequestNotTaken(request, L"the remote control has ended");
        });
        // Once the broadcast has reached every window: the box waits for the operator.
        if (m_bUserSettingsFaultUnread) {
            (void)System()->PostTask([this] { ShowUserSettingsFault(); });
        }
    }
}
