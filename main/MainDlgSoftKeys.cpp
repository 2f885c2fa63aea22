// The soft keys of the main dialog: keys 1 to 6 as the active application answers for them,
// the Setup and File keys' enabling, and the handlers of the measurement requests, which check
// the lock where the application's row asks and hand the rest to the application.
#include <optional>
#include <string>

#include "apps/family/AppDialog.h"
#include "foundation/EventLog.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/InstrumentGlobals.h"
#include "main/MainDlg.h"
#include "platform/base/Format.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/ProgramState.h"
#include "shell/popups/TapChgingDlg.h"
#include "testrecord/DataGlobals.h"

namespace {

// Tap stepping: key 4 steps down, key 5 up.
constexpr int kTapUp = 0;
constexpr int kTapDown = 1;

bool IsLocked() {
    return theMeasSystem->GetRunState() == RUN_LOCKED;
}

// Passes of the message behind an applied remote request, as many as a start's placing takes.
constexpr int kRemoteSettleRounds = 16;

const wchar_t* RemoteRequestName(uint32_t request) {
    switch (request) {
        case WM_REMOTE_MEAS_START:
            return L"MEAS:Start";
        case WM_REMOTE_MEAS_CONTINUE:
            return L"MEAS:Continue";
        case WM_REMOTE_MEAS_STOP:
            return L"MEAS:Stop";
        default:
            return L"a request";
    }
}

}  // namespace

CMyButton& CMainDlg::SoftKey(int key) {
    return m_btnSoftKey[static_cast<size_t>(key - 1)];
}

void CMainDlg::SetKeyFace(int key, KeyFace face) {
    const std::vector<std::wstring>& captions = m_astrCaptions[static_cast<size_t>(key - 1)];
    CMyButton& button = SoftKey(key);
    const bool known = face.caption >= 0 && static_cast<size_t>(face.caption) < captions.size();
    button.SetText(known ? captions[static_cast<size_t>(face.caption)] : std::wstring());
    button.SetBitmapId(face.bitmap);
}

CAppDialog* CMainDlg::ActiveApp() const {
    return GetAppDialog(g_nActiveApp);
}

void CMainDlg::UpdateSoftKeyCaptions() {
    for (int key = 1; key <= 6; ++key) {
        RefreshKeyCaption(key);
    }
}

void CMainDlg::RefreshKeyCaption(int key) {
    if (const CAppDialog* app = ActiveApp()) {
        SetKeyFace(key, app->FunctionOfKey(key).face);
    }
}

void CMainDlg::EnableKeys(SmallSet keys, bool enabled) {
    for (int key = 1; key <= kSoftKeys; ++key) {
        if (keys.Has(key)) {
            SoftKey(key).SetEnabled(enabled);
        }
    }
}

void CMainDlg::UpdateSoftKeys() {
    CAppDialog* app = ActiveApp();
    const bool busy = theMeasStatus->IsBusy();
    const std::array<bool, 6> enabled =
        app != nullptr ? app->EnabledKeys({.busy = busy,
                                           .locked = IsLocked(),
                                           .aborted = theMeasStatus->IsAborted(),
                                           .error = theMeasStatus->HasError()})
                       : std::array<bool, 6>{};
    for (int key = 1; key <= 6; ++key) {
        SoftKey(key).SetEnabled(enabled[static_cast<size_t>(key - 1)]);
    }
    SoftKey(7).SetEnabled(!busy || ShowsSetupWhileBusy());
    SoftKey(8).SetEnabled(!busy || IsRemoteMode());
}

void CMainDlg::OnSoftKey(int key) {
    // The File key is the Local key in remote mode: it alone works then.
    if (key == 8) {
        OnFileLocalKey();
        return;
    }
    if (IsRemoteMode()) {
        return;
    }
    if (key == 7) {
        OnSetupKey();
        return;
    }
    const CAppDialog* app = ActiveApp();
    if (app == nullptr) {
        return;
    }
    const KeyFunction function = app->FunctionOfKey(key);
    switch (function.action) {
        case KeyAction::TapDown:
            StepTap(kTapDown);
            return;
        case KeyAction::TapUp:
            StepTap(kTapUp);
            return;
        case KeyAction::NextView:
            g_nViewMode = app->NextViewMode();
            break;
        case KeyAction::Post:
            break;
    }
    if (function.message != 0) {
        System()->Broadcast(function.message);
    }
}

void CMainDlg::StepTap(int direction) {
    if (!theSetupData->IsTapControlWindingValid()) {
        return;
    }
    const int w = theSetupData->GetTapControlWinding();
    const int current = theMeasStatus->GetTap(w);
    const int next = theMeasStatus->NextTap(w, direction, current);
    if (next == current) {
        return;
    }
    if (theSetupData->GetRemoteControlled() != 0 &&
        !CTapChgingDlg(*System()).Run(CTapChgingDlg::Step::Manual, w, current, next)) {
        return;
    }
    theMeasStatus->SetTap(w, next);
    System()->Broadcast(WM_TAP_CHANGED, static_cast<uintptr_t>(w));
}

// --- The measurement requests.

bool CMainDlg::CheckSystemLocked() {
    if (!IsLocked()) {
        return true;
    }
    std::wstring text;
    GetSystemLockedText(*theMeasSystem, text);
    (void)CMsgDlg(this).ShowMsgText(msgkind::kError, text);
    return false;
}

bool CMainDlg::PassesLockCheck(LockCheck check) {
    return check == LockCheck::No || CheckSystemLocked();
}

void CMainDlg::OnStartRequest(const ui::Message&) {
    CAppDialog* app = ActiveApp();
    if (app == nullptr) {
        return;
    }
    if (!PassesLockCheck(app->GetMember().keys.lock)) {
        if (IsRemoteMode()) {
            LogRemoteRequestNotTaken(WM_REMOTE_MEAS_START, L"the instrument is locked");
        }
        return;
    }
    app->OnStartRequested();
}

void CMainDlg::OnResumeMeasurement(const ui::Message&) {
    if (CAppDialog* app = ActiveApp()) {
        app->OnResumeRequested();
    }
}

void CMainDlg::OnAppRequest(const ui::Message& m) {
    CAppDialog* app = ActiveApp();
    if (app == nullptr) {
        return;
    }
    for (const AppRequest& request : app->GetMember().keys.requests) {
        if (request.message == m.id) {
            if (request.taker == RequestTaker::MainDialog && PassesLockCheck(request.lock)) {
                app->OnAppRequest(m.id);
                UpdateSoftKeys();
            }
            return;
        }
    }
}

void CMainDlg::OnStopMeasurement(const ui::Message&) {
    if (CAppDialog* app = ActiveApp()) {
        const AppKeyRow& keys = app->GetMember().keys;
        EnableKeys(keys.stopDisables, false);
        if (keys.stopPause == StopPause::Cleared) {
            theMeasStatus->SetPaused(false);
        }
    }
    theMeasStatus->SetAborted(true);
}

void CMainDlg::OnNextStep(const ui::Message&) {
    const CAppDialog* app = ActiveApp();
    if (app == nullptr) {
        return;
    }
    const SmallSet keys = app->GetMember().keys.nextStepDisables;
    for (int key = 1; key <= 6; ++key) {
        if (keys.Has(key)) {
            RefreshKeyCaption(key);
            SoftKey(key).SetEnabled(false);
        }
    }
}

void CMainDlg::OnContinueSequence(const ui::Message&) {
    if (const CAppDialog* app = ActiveApp()) {
        EnableKeys(app->GetMember().keys.continueDisables, false);
    }
}

void CMainDlg::OnBusyChanged(const ui::Message&) {
    if (!theMeasStatus->IsBusy()) {
        // The last word of a run may not come: a run that ends without its "off" still takes
        // the banner and the warning sound with it.
        EndCurrentBanner();
        RefreshKeyCaption(3);
    }
    UpdateAppButtons();
    UpdateDutButtons();
    UpdateSoftKeys();
}

void CMainDlg::OnAppStateChanged(const ui::Message&) {
    RefreshKeyCaption(1);
    RefreshKeyCaption(2);
    UpdateSoftKeys();
}

void CMainDlg::OnViewModeChanged(const ui::Message&) {
    RefreshKeyCaption(3);
    RefreshKeyCaption(6);
}

// --- The remote control's requests: a key counts only while it is enabled and shows the
// function asked for.

bool CMainDlg::KeyShows(int key, uint16_t bitmap) {
    CMyButton& button = SoftKey(key);
    return button.IsEnabled() && button.BitmapId() == bitmap;
}

void CMainDlg::OnRemoteMeasRequest(const ui::Message& m) {
    m_remoteRequests.Push(m.id);
    ApplyWaitingRemoteRequest();
}

void CMainDlg::OnRemoteRequestSettled(const ui::Message&) {
    if (m_bRemoteRequestApplied) {
        // What the request posted goes round the main dialog, on to the applications, and what
        // they post in turn.
        if (++m_nRemoteSettleRounds < kRemoteSettleRounds && System()->Executor().HasPosted()) {
            (void)System()->Post(Id(), WM_REMOTE_REQUEST_SETTLED);
            return;
        }
        m_bRemoteRequestApplied = false;
    }
    ApplyWaitingRemoteRequest();
}

void CMainDlg::ApplyWaitingRemoteRequest() {
    if (m_bRemoteRequestApplied || m_remoteRequests.Empty()) {
        return;
    }
    // The application tells when its run has opened.
    const CAppDialog* app = ActiveApp();
    if (app != nullptr && app->IsRunOpening()) {
        return;
    }
    if (const std::optional<uint32_t> request = m_remoteRequests.Pop()) {
        ApplyRemoteRequest(*request);
    }
}

void CMainDlg::LogRemoteRequestNotTaken(uint32_t request, std::wstring_view why) {
    theMeasSystem->GetCore().Log(
        plat::Sprintf(L"remote: %s not taken, %s", RemoteRequestName(request), why));
    // A start sent during a run leaves the run's error as it is.
    if (request == WM_REMOTE_MEAS_START && !theMeasStatus->IsBusy()) {
        theMeasSystem->NoteStartNotTaken();
    }
}

void CMainDlg::ApplyRemoteRequest(uint32_t request) {
    CAppDialog* app = ActiveApp();
    if (app != nullptr && request == WM_REMOTE_MEAS_START && !theMeasStatus->IsBusy()) {
        // A script starts once MEAS:State? reads Standby, which may be before the application's
        // poll has seen it: the keys are judged on the state the script was told.
        app->FollowRunStateNow();
        UpdateSoftKeys();
    }
    if (app != nullptr) {
        for (const RemoteKeyRow& row : app->GetMember().keys.remote) {
            if (row.request == request && KeyShows(row.key, row.bitmap)) {
                for (const uint32_t message : row.posts) {
                    if (message != 0) {
                        System()->Broadcast(message);
                    }
                }
                m_bRemoteRequestApplied = true;
                m_nRemoteSettleRounds = 0;
                (void)System()->Post(Id(), WM_REMOTE_REQUEST_SETTLED);
                return;
            }
        }
    }
    LogRemoteRequestNotTaken(request, L"no key offers it now");
    // The next request may wait behind this one.
    ApplyWaitingRemoteRequest();
}
