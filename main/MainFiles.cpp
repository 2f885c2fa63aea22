#include "main/MainFiles.h"

#include <utility>

#include "apps/family/RunStart.h"
#include "editors/EditorTexts.h"
#include "editors/files/FileDlg.h"
#include "editors/files/FileMgr.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/Format.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/ProgramState.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr uintptr_t kFileCommands = 8;

}  // namespace

void CMainFiles::OnFileLocalKey(const ui::Window& key) {
    if (IsRemoteMode()) {
        // The operator takes local control back.
        const CUiHost* host = UiHostScope::Current();
        if (host != nullptr && host->leaveRemoteMode) {
            host->leaveRemoteMode();
        }
        m_dialog.System()->Broadcast(WM_REMOTE_MODE_CHANGED);
        return;
    }
    CFileDlg menu(*m_dialog.System());
    (void)menu.Run(key);
}

void CMainFiles::OnSetupKey(const std::wstring& caption, SetupAccess access) {
    const CMainDlgEditors* editors = MainDlgEditorsScope::Current();
    if (IsRemoteMode() || editors == nullptr || !editors->runSetup) {
        return;
    }
    editors->runSetup(caption, access);
}

void CMainFiles::OnFileCommand(uintptr_t command) {
    if (command >= 1 && command <= kFileCommands) {
        theFileMgr->RunFileCommand(static_cast<int>(command));
    }
}

void CMainFiles::OnUserSettingsChanged() {
    if (theUserSettings->IsModified() && !theFileMgr->SaveUserSettings()) {
        (void)CMsgDlg(&m_dialog).ShowMsgText(
            msgkind::kError,
            plat::Sprintf(LoadLangString(kTextSaveError), theFileMgr->GetUserSettingsPath()));
    }
}

void CMainFiles::LoadStartupFiles() {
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
    (void)ShowCalibrationFault(&m_dialog);
}

void CMainFiles::ShowUserSettingsFault() {
    m_bUserSettingsFaultUnread =
        !CMsgDlg(&m_dialog).ShowMsgText(msgkind::kError,
                                        plat::Sprintf(LoadLangString(kTextConfigLoadError),
                                                      theFileMgr->GetUserSettingsPath())) ||
        IsRemoteMode();
}

void CMainFiles::OnLocalControl() {
    // Once the broadcast has reached every window: the box waits for the operator.
    if (m_bUserSettingsFaultUnread) {
        (void)m_dialog.System()->PostTask([this] { ShowUserSettingsFault(); });
    }
}
