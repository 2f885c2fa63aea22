// The soft keys of the main dialog: their captions, bitmaps and enabling for the active
// application, what each posts, and the handlers of the measurement requests.
#include <string>

#include "foundation/ConnectionCodes.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/InstrumentGlobals.h"
#include "main/AppDialogs.h"
#include "main/MainDlg.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/ProgramState.h"
#include "shell/popups/TapChgingDlg.h"
#include "testrecord/DataGlobals.h"

namespace {

// An empty caption (and no bitmap) for a key the application does not use.
constexpr int kNoCaption = -1;

constexpr uint16_t kBmpStart = 2201;
constexpr uint16_t kBmpStop = 2202;
constexpr uint16_t kBmpBreak = 2206;
constexpr uint16_t kBmpTapUp = 2207;
constexpr uint16_t kBmpTapDown = 2208;
constexpr uint16_t kBmpSelectAll = 2209;
constexpr uint16_t kBmpGraphic = 2235;
constexpr uint16_t kBmpList = 2236;
constexpr uint16_t kBmpRecord = 2237;
constexpr uint16_t kBmpStartTimer = 2244;
constexpr uint16_t kBmpDataSetDown = 2254;
constexpr uint16_t kBmpDataSetUp = 2255;
constexpr uint16_t kBmpWindingCalc = 2279;
constexpr uint16_t kBmpSelectNone = 2287;
constexpr uint16_t kBmpCurve = 2326;
constexpr uint16_t kBmpResume = 2329;
constexpr uint16_t kBmpContinue = 2330;
constexpr uint16_t kBmpNext = 2337;
constexpr uint16_t kBmpCleanTaps = 2362;

// Tap stepping: key 4 steps down, key 5 up.
constexpr int kTapUp = 0;
constexpr int kTapDown = 1;

bool IsLocked() {
    return theMeasSystem->m_nRunState == RUN_LOCKED;
}

// Whether the active application records its measurements itself (else Start records).
bool IsAutoRecording(int app) {
    switch (app) {
        case APP_TR:
            return theSetupData->GetAutoRecordingTR() != 0;
        case APP_MB:
            return theSetupData->GetAutoRecordingMB() != 0;
        case APP_SCI:
            return theSetupData->GetAutoRecordingSCI() != 0;
        default:
            return true;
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

CMainDlg::KeyFace CMainDlg::FaceOfKey1() const {
    CAppDialog* dialog = GetAppDialog(g_nActiveApp);
    switch (g_nActiveApp) {
        case APP_RES:
            return dialog->IsMeasuring() ? KeyFace{1, kBmpRecord} : KeyFace{0, kBmpStart};
        case APP_RIS: {
            const CAppRis& ris = m_pApps->Ris();
            if (ris.IsWaitingStep()) {
                return {3, kBmpNext};
            }
            return ris.IsHeatingStep() ? KeyFace{4, kBmpContinue} : KeyFace{0, kBmpStart};
        }
        case APP_HR:
            return {2, kBmpStartTimer};
        case APP_TR:
        case APP_MB:
        case APP_SCI:
            return dialog->IsMeasuring() && !IsAutoRecording(g_nActiveApp) ? KeyFace{1, kBmpRecord}
                                                                           : KeyFace{0, kBmpStart};
        case APP_TC: {
            const CAppTC& tc = m_pApps->TC();
            if (tc.IsWaitingForTapChange()) {
                return {4, kBmpContinue};
            }
            return tc.IsMeasuring() ? KeyFace{1, kBmpRecord} : KeyFace{0, kBmpStart};
        }
        default:
            return {0, kBmpStart};
    }
}

CMainDlg::KeyFace CMainDlg::FaceOfKey2() const {
    switch (g_nActiveApp) {
        case APP_RIS:
            return {3, kBmpResume};
        case APP_HR:
            return m_pApps->HR().IsCoolingActive() ? KeyFace{2, kBmpBreak} : KeyFace{1, kBmpStart};
        case APP_TC:
            return m_pApps->TC().IsResumable() ? KeyFace{3, kBmpResume} : KeyFace{0, kBmpStop};
        default:
            return {0, kBmpStop};
    }
}

CMainDlg::KeyFace CMainDlg::FaceOfKey3() const {
    switch (g_nActiveApp) {
        case APP_RES:
            if (g_nViewMode == VIEW_LIST) {
                return {3, kBmpWindingCalc};
            }
            return m_pApps->Res().HasUnselectedPhases() ? KeyFace{0, kBmpSelectAll}
                                                        : KeyFace{1, kBmpSelectNone};
        case APP_RIS:
        case APP_HR:
            return {2, kBmpStop};
        case APP_TC:
            return {5, kBmpCleanTaps};
        default:
            return {kNoCaption, 0};
    }
}

CMainDlg::KeyFace CMainDlg::FaceOfKey6() const {
    switch (g_nActiveApp) {
        case APP_HR: {
            constexpr KeyFace kByView[] = {{2, kBmpCurve}, {0, kBmpGraphic}, {1, kBmpList}};
            return kByView[g_nViewMode % 3];
        }
        case APP_TC: {
            constexpr KeyFace kByView[] = {{3, kBmpCurve}, {4, kBmpCurve}, {1, kBmpList}};
            return kByView[g_nViewMode % 3];
        }
        case APP_VGD:
            return {kNoCaption, 0};
        default:
            if (g_nViewMode == VIEW_LIST) {
                return {0, kBmpGraphic};
            }
            g_nViewMode = VIEW_DEFAULT;
            return {1, kBmpList};
    }
}

CMainDlg::KeyFace CMainDlg::FaceOfKey(int key) const {
    const bool rise = g_nActiveApp == APP_RIS;
    switch (key) {
        case 1:
            return FaceOfKey1();
        case 2:
            return FaceOfKey2();
        case 3:
            return FaceOfKey3();
        case 4:
            return rise ? KeyFace{1, kBmpDataSetDown} : KeyFace{0, kBmpTapDown};
        case 5:
            return rise ? KeyFace{1, kBmpDataSetUp} : KeyFace{0, kBmpTapUp};
        default:
            return FaceOfKey6();
    }
}

void CMainDlg::UpdateSoftKeyCaptions() {
    if (GetAppDialog(g_nActiveApp) == nullptr) {
        return;
    }
    for (int key = 1; key <= 6; ++key) {
        SetKeyFace(key, FaceOfKey(key));
    }
}

void CMainDlg::RefreshKeyCaption(int key) {
    if (GetAppDialog(g_nActiveApp) != nullptr) {
        SetKeyFace(key, FaceOfKey(key));
    }
}

void CMainDlg::EnableKeys(std::initializer_list<int> keys, bool enabled) {
    for (int key : keys) {
        SoftKey(key).SetEnabled(enabled);
    }
}

bool CMainDlg::IsStartReady() const {
    CAppDialog* dialog = GetAppDialog(g_nActiveApp);
    if (g_nActiveApp == APP_VGD) {
        return true;
    }
    const int code = dialog->CheckStartConditions();
    switch (g_nActiveApp) {
        case APP_HR:
            return code == 0 || code == 3 || code == 4;
        case APP_MB:
            return (code == 0 || code == 3) && m_pApps->MB().IsThreePhaseDut();
        case APP_TC:
            return code == 0;
        default:
            return code == 0 || code == 3;
    }
}

void CMainDlg::UpdateSoftKeys() {
    const int app = g_nActiveApp;
    CAppDialog* dialog = GetAppDialog(app);
    const bool busy = theMeasStatus->IsBusy();
    const bool locked = IsLocked();
    if (dialog == nullptr) {
        EnableKeys({1, 2, 3, 4, 5, 6}, false);
    } else {
        const bool ready = !busy && (app == APP_RIS || !locked) && IsStartReady();
        const bool stoppable = busy && !theMeasStatus->IsAborted() && !theMeasStatus->HasError();
        const bool measuring = dialog->IsMeasuring();
        bool key1 = false;
        bool key2 = stoppable;
        bool key3 = false;
        switch (app) {
            case APP_RES:
                key1 = !locked && ((ready && !busy) || measuring);
                key3 = !busy && theSetupData->GetAutoMode() != 0;
                break;
            case APP_RIS: {
                CAppRis& ris = m_pApps->Ris();
                key1 = (ready && !busy) || ris.IsStepRunning();
                key2 = !busy && ready && ris.CheckDataSetNotEmpty() == 0;
                key3 = stoppable;
                break;
            }
            case APP_HR:
                key1 = !locked && !busy && ready;
                key2 = busy;
                key3 = stoppable;
                break;
            case APP_DEM:
            case APP_VGD:
                key1 = !locked && !busy && ready;
                break;
            case APP_TR:
            case APP_SCI:
                key1 = !locked && ((ready && !busy) || (measuring && !IsAutoRecording(app))) &&
                       (theDutData->IsWindingUsed(1) ||
                        theDutData->GetConnection(0) == CONNECTION_ARBITRARY);
                break;
            case APP_MB:
                key1 = !locked && ((ready && !busy) || (measuring && !IsAutoRecording(app)));
                break;
            case APP_TC: {
                CAppTC& tc = m_pApps->TC();
                const bool cleaning = tc.IsCleaningTaps();
                const bool error = theMeasStatus->HasError();
                key1 = !locked && !cleaning &&
                       ((ready && !busy) || measuring || tc.IsWaitingForTapChange());
                key2 = busy ? !theMeasStatus->IsAborted() && !error : tc.IsResumable() && !error;
                key3 = !locked && !busy && ready && !cleaning && tc.IsTapChangerAvailable();
                break;
            }
            default:
                break;
        }
        SoftKey(1).SetEnabled(key1);
        SoftKey(2).SetEnabled(key2);
        SoftKey(3).SetEnabled(key3);

        if (app == APP_RIS) {
            const CAppRis& ris = m_pApps->Ris();
            SoftKey(4).SetEnabled(!busy && ris.GetDataSetIndex() > ris.GetFirstDataSetIndex());
            SoftKey(5).SetEnabled(!busy && ris.GetDataSetIndex() < ris.GetLastDataSetIndex());
        } else {
            const int w = theSetupData->GetTapControlWinding();
            const bool tap =
                !busy && theSetupData->IsTapControlWindingValid() && theMeasStatus->IsTapValid(w);
            SoftKey(4).SetEnabled(tap && !theMeasStatus->IsFirstTap(w));
            SoftKey(5).SetEnabled(tap && !theMeasStatus->IsLastTap(w));
        }
        SoftKey(6).SetEnabled(app != APP_VGD);
    }
    SoftKey(7).SetEnabled(!busy || app == APP_RIS);
    SoftKey(8).SetEnabled(!busy || IsRemoteMode());
}

// --- What the keys post.

uint32_t CMainDlg::Key1Message() const {
    CAppDialog* dialog = GetAppDialog(g_nActiveApp);
    switch (g_nActiveApp) {
        case APP_RES:
        case APP_TR:
        case APP_MB:
        case APP_SCI:
            return dialog->IsMeasuring() ? WM_NEXT_STEP : WM_START_REQUEST;
        case APP_RIS: {
            const CAppRis& ris = m_pApps->Ris();
            if (ris.IsWaitingStep()) {
                return WM_NEXT_STEP;
            }
            return ris.IsHeatingStep() ? WM_CONTINUE_SEQUENCE : WM_START_REQUEST;
        }
        case APP_TC: {
            const CAppTC& tc = m_pApps->TC();
            if (tc.IsWaitingForTapChange()) {
                return WM_CONTINUE_SEQUENCE;
            }
            return tc.IsMeasuring() ? WM_NEXT_STEP : WM_START_REQUEST;
        }
        default:
            return WM_START_REQUEST;
    }
}

uint32_t CMainDlg::Key2Message() const {
    switch (g_nActiveApp) {
        case APP_RIS:
            return WM_RESUME_MEASUREMENT;
        case APP_HR:
            return WM_NEXT_STEP;
        case APP_TC:
            return m_pApps->TC().IsResumable() ? WM_RESUME_MEASUREMENT : WM_STOP_REQUEST;
        default:
            return WM_STOP_REQUEST;
    }
}

uint32_t CMainDlg::Key3Message() const {
    switch (g_nActiveApp) {
        case APP_RES:
            return g_nViewMode == VIEW_LIST ? WM_RES_OPEN_CALC : WM_RES_TOGGLE_SELECT_ALL;
        case APP_RIS:
        case APP_HR:
            return WM_STOP_REQUEST;
        case APP_TC:
            return WM_TC_CLEAN_TAPS;
        default:
            return 0;
    }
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
    if (GetAppDialog(g_nActiveApp) == nullptr) {
        return;
    }
    const bool rise = g_nActiveApp == APP_RIS;
    uint32_t message = 0;
    switch (key) {
        case 1:
            message = Key1Message();
            break;
        case 2:
            message = Key2Message();
            break;
        case 3:
            message = Key3Message();
            break;
        case 4:
            if (!rise) {
                StepTap(kTapDown);
                return;
            }
            message = WM_RIS_PREV_DATASET;
            break;
        case 5:
            if (!rise) {
                StepTap(kTapUp);
                return;
            }
            message = WM_RIS_NEXT_DATASET;
            break;
        case 6:
            if (g_nActiveApp == APP_HR || g_nActiveApp == APP_TC) {
                constexpr uint32_t kNext[] = {VIEW_CURVE, VIEW_DEFAULT, VIEW_LIST};
                g_nViewMode = kNext[g_nViewMode % 3];
            } else {
                g_nViewMode = g_nViewMode == VIEW_DEFAULT ? VIEW_LIST : VIEW_DEFAULT;
            }
            message = WM_VIEW_MODE_CHANGED;
            break;
        default:
            break;
    }
    if (message != 0) {
        System()->Broadcast(message);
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
    (void)CMsgDlg(this).ShowMsgText(0, text);
    return false;
}

void CMainDlg::OnStartRequest(const ui::Message&) {
    if (GetAppDialog(g_nActiveApp) == nullptr) {
        return;
    }
    if (g_nActiveApp != APP_RIS && !CheckSystemLocked()) {
        return;
    }
    if (g_nActiveApp == APP_RIS) {
        m_pApps->Ris().SetStepFlag(false);
    } else if (g_nActiveApp == APP_TC) {
        m_pApps->TC().SetSequenceStopFlag(false);
    }
    theMeasStatus->SetAborted(false);
    theMeasStatus->SetPaused(false);
    theMeasStatus->SetBusy(true);
}

void CMainDlg::OnResumeMeasurement(const ui::Message&) {
    if (g_nActiveApp == APP_RIS) {
        m_pApps->Ris().SetStepFlag(true);
        theMeasStatus->SetAborted(false);
        theMeasStatus->SetPaused(false);
        theMeasStatus->SetBusy(true);
    } else if (g_nActiveApp == APP_TC) {
        m_pApps->TC().SetSequenceStopFlag(true);
        theMeasStatus->SetAborted(false);
        theMeasStatus->SetBusy(true);
    }
}

void CMainDlg::OnResSequenceNext(const ui::Message&) {
    if (g_nActiveApp == APP_RES && CheckSystemLocked()) {
        theMeasStatus->SetAborted(false);
        theMeasStatus->SetBusy(true);
    }
}

void CMainDlg::OnStopMeasurement(const ui::Message&) {
    switch (g_nActiveApp) {
        case APP_HR:
            EnableKeys({2, 3}, false);
            theMeasStatus->SetPaused(false);
            break;
        case APP_DEM:
            EnableKeys({2}, false);
            break;
        default:
            EnableKeys({1, 2}, false);
            break;
    }
    theMeasStatus->SetAborted(true);
}

void CMainDlg::OnNextStep(const ui::Message&) {
    switch (g_nActiveApp) {
        case APP_HR:
            RefreshKeyCaption(2);
            EnableKeys({2}, false);
            break;
        case APP_RES:
        case APP_RIS:
        case APP_TR:
        case APP_TC:
        case APP_SCI:
            RefreshKeyCaption(1);
            EnableKeys({1}, false);
            break;
        default:
            break;
    }
}

void CMainDlg::OnContinueSequence(const ui::Message&) {
    if (g_nActiveApp == APP_RIS || g_nActiveApp == APP_TC) {
        EnableKeys({1}, false);
    }
}

void CMainDlg::OnTcCleanTaps(const ui::Message&) {
    if (g_nActiveApp == APP_TC) {
        m_pApps->TC().SetCleaningTaps(true);
        UpdateSoftKeys();
    }
}

void CMainDlg::OnRisPrevDataSet(const ui::Message&) {
    if (g_nActiveApp == APP_RIS) {
        m_pApps->Ris().PrevDataSet();
        UpdateSoftKeys();
    }
}

void CMainDlg::OnRisNextDataSet(const ui::Message&) {
    if (g_nActiveApp == APP_RIS) {
        m_pApps->Ris().NextDataSet();
        UpdateSoftKeys();
    }
}

void CMainDlg::OnBusyChanged(const ui::Message&) {
    const bool busy = theMeasStatus->IsBusy();
    if (!busy) {
        // The last word of a run may not come: a run that ends without its "off" still takes
        // the banner and the warning sound with it.
        EndCurrentBanner();
        if (g_nActiveApp == APP_RES) {
            RefreshKeyCaption(3);
        }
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

void CMainDlg::OnRemoteMeasStart(const ui::Message&) {
    switch (g_nActiveApp) {
        case APP_RES:
        case APP_DEM:
        case APP_VGD:
        case APP_TR:
        case APP_RIS:
        case APP_HR: {
            const uint16_t start = g_nActiveApp == APP_HR ? kBmpStartTimer : kBmpStart;
            if (KeyShows(1, start)) {
                System()->Broadcast(WM_REMOTE_MODE_CHANGED);
                System()->Broadcast(WM_START_REQUEST);
            } else if (g_nActiveApp == APP_RIS && KeyShows(1, kBmpContinue)) {
                System()->Broadcast(WM_CONTINUE_SEQUENCE);
            } else if (g_nActiveApp == APP_RIS && KeyShows(1, kBmpNext)) {
                System()->Broadcast(WM_NEXT_STEP);
            }
            break;
        }
        default:
            break;
    }
}

void CMainDlg::OnRemoteMeasContinue(const ui::Message&) {
    const int app = g_nActiveApp;
    if (((app == APP_RES || app == APP_TR) && KeyShows(1, kBmpRecord)) ||
        (app == APP_HR && (KeyShows(2, kBmpStart) || KeyShows(2, kBmpBreak)))) {
        System()->Broadcast(WM_NEXT_STEP);
    } else if (app == APP_RIS && KeyShows(2, kBmpResume)) {
        System()->Broadcast(WM_RESUME_MEASUREMENT);
    }
}

void CMainDlg::OnRemoteMeasStop(const ui::Message&) {
    switch (g_nActiveApp) {
        case APP_HR:
        case APP_RIS:
            if (KeyShows(3, kBmpStop)) {
                System()->Broadcast(WM_STOP_REQUEST);
            }
            break;
        case APP_MB:
            break;
        default:
            if (IsAppId(g_nActiveApp) && KeyShows(2, kBmpStop)) {
                System()->Broadcast(WM_STOP_REQUEST);
            }
            break;
    }
}
