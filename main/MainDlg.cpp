/*
 * Sets up the main dialog, passes its input and timer ticks to its parts, and takes it down again.
 * A click arrives as a command; a soft key is translated by the active application into an action
 * or a message, and the message is broadcast rather than handled on the spot. The active
 * application, the view mode and the taps live in globals, which are changed before the broadcast
 * so that receivers read the new state. The application dialogs may be missing when their creation
 * failed, so their users test for null. The ways out that differ from a plain quit record their
 * reason before they stop the loop.
 */
#include "main/MainDlg.h"

#include <span>
#include <string>

#include "apps/family/AppDialog.h"
#include "apps/family/DialogServices.h"
#include "editors/files/FileMgr.h"
#include "editors/files/LangUpdateDlg.h"
#include "foundation/BoardServices.h"
#include "foundation/LangTable.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/TimerGrid.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "main/AppDialogs.h"
#include "main/MainDlgIds.h"
#include "platform/devices/Sound.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/ProgramState.h"
#include "shell/popups/TapChgingDlg.h"
#include "testrecord/AppRegistry.h"
#include "testrecord/DataGlobals.h"

CMainDlg* g_pMainDlg = nullptr;

namespace {

constexpr uintptr_t kMainTimer = 100;
constexpr uint32_t kMainTimerMs = 100;

// Tap stepping: key 4 steps down, key 5 up.
constexpr int kTapUp = 0;
constexpr int kTapDown = 1;

}  // namespace

// Only binds the controls and routes the messages. The application dialogs, the file housekeeping
// and the timer wait for OnInitDialog.
CMainDlg::CMainDlg(ui::WindowSystem& system)
    : ui::Dialog(system, main_ids::kDialog), m_dutButtons(system), m_gestures(system, *this) {
    m_column.Bind(*this);
    m_dutButtons.Bind(*this);
    m_softKeys.Bind(*this);
    m_topBar.Bind(*this);
    plat::TheSound().Stop();
    RouteMessages();
}

// Defined here because the header only declares CAppDialogs, and the unique_ptr needs the complete
// type to delete it.
CMainDlg::~CMainDlg() = default;

CAppDialog* CMainDlg::GetAppDialog(int app) const {
    return IsAppId(app) && m_pApps != nullptr ? &m_pApps->ByApp(app) : nullptr;
}

CAppDialog* CMainDlg::ActiveApp() const {
    return GetAppDialog(g_nActiveApp);
}

bool CMainDlg::OnInitDialog() {
    TranslateDialog(main_ids::kDialog, *this);
    m_softKeys.LoadCaptions();

    m_startupWarning.Create(*System(), [this] { m_topBar.OnUncovered(); });
    // Before SelectApp below, whose broadcast concerns the application dialogs.
    CreateAppDialogs();

    theFileMgr->MoveXmlToTestFolder();
    theFileMgr->PurgeHistory();
    theFileMgr->RotateLogs();
    m_serviceWindow.Create(*System());

    m_topBar.Layout();
    m_dutButtons.Layout();
    m_column.Layout();
    m_softKeys.Layout();
    m_topBar.ShowMemoryIndicator();
    m_column.Enable(!theMeasStatus->IsBusy());
    m_dutButtons.Redraw();
    m_dutButtons.Update();
    UpdateSoftKeys();

    SelectApp(APP_RES);
    m_column.Show();
    m_softKeys.ShowFileOrLocal();

    if (!theLangTable->GetOldFiles().empty()) {
        System()->Broadcast(WM_LANGUAGE_UPDATE);
    }
    // Started last, when the parts that the ticks go to have been created and laid out.
    SetGridTimer(*this, kMainTimer, kMainTimerMs);
    return true;
}

void CMainDlg::OnLanguageUpdate(const ui::Message&) {
    CLangUpdateDlg update(*System());
    (void)update.RunModal();
}

void CMainDlg::OnFirstShown() {
    m_startupWarning.Raise();
}

void CMainDlg::LoadStartupFiles() {
    m_files.LoadStartupFiles();
}

// All or nothing: if the windows cannot be created, those already made are destroyed and the
// pointer is reset. Null is then the one sign of missing dialogs that GetAppDialog, PostToApps and
// OnDestroy test.
void CMainDlg::CreateAppDialogs() {
    // The qualifier picks the free function; without it the name would find this member.
    m_pApps = ::CreateAppDialogs(*System());
    if (!m_pApps->CreateWindows(*this).ok()) {
        m_pApps->DestroyWindows();
        m_pApps.reset();
        return;
    }
    for (CAppDialog* dialog : m_pApps->InRegistrationOrder()) {
        dialog->SetAutoSave([] { return theFileMgr->SaveTestRec(); });
    }
}

void CMainDlg::PostToApps(uint32_t message, uintptr_t w, intptr_t l) {
    if (m_pApps == nullptr) {
        return;
    }
    for (const CAppDialog* dialog : m_pApps->InRegistrationOrder()) {
        (void)System()->Post(dialog->Id(), message, w, l);
    }
}

void CMainDlg::OnDestroy() {
    // The timer goes first, so that no further tick is due for the parts taken down below.
    KillTimer(kMainTimer);
    m_topBar.EndCurrentBanner();
    m_startupWarning.Destroy();
    m_serviceWindow.Destroy();
    if (m_pApps != nullptr) {
        m_pApps->DestroyWindows();
        m_pApps.reset();
    }
}

void CMainDlg::OnPaint(ui::Dc& dc) {
    m_topBar.Paint(dc);
}

ui::CtlColor CMainDlg::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    return m_topBar.ColorOf(dc, control);
}

// One timer drives all the parts, so the id is not looked at.
void CMainDlg::OnTimer(uintptr_t) {
    // The start-up warning covers the whole screen: the readouts behind it are brought up to
    // date as it goes, not drawn where nobody sees them.
    m_topBar.OnTick(m_startupWarning.Covers(*this));
    m_serviceWindow.OnTick();
    m_gestures.Expire();
    m_measError.OnTick();
    // Last, so that the top bar's tick above goes by the state the warning had when this tick
    // began.
    m_startupWarning.OnTick(*System());
}

void CMainDlg::OnLButtonDown(ui::Point p) {
    m_gestures.OnPress(p);
}

void CMainDlg::ToggleMemoryIndicator() {
    m_topBar.ToggleMemoryIndicator();
}

void CMainDlg::ShowServiceWindow() {
    m_serviceWindow.ShowOnTop();
}

bool CMainDlg::EndProgram() {
    // Ending the program while current flows would leave the instrument unwatched.
    if (theMeasStatus->IsBusy()) {
        // False tells the caller that the end was refused.
        return false;
    }
    m_end = MainDlgEnd::ExitGesture;
    EndDialog(1);
    return true;
}

void CMainDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    // The soft keys have consecutive ids and count from 1: kFirstSoftKey + 6 gives key 7. They are
    // handled before the remote-mode test below because OnSoftKey makes its own, which lets key 8
    // through.
    if (controlId >= main_ids::kFirstSoftKey && controlId < main_ids::kFirstSoftKey + kSoftKeys) {
        OnSoftKey(controlId - main_ids::kFirstSoftKey + 1);
        return;
    }
    if (m_dutButtons.OnCommand(controlId)) {
        return;
    }
    // From here on, scrolling the column and choosing an application are closed to the operator in
    // remote mode.
    if (IsRemoteMode()) {
        return;
    }
    switch (controlId) {
        case main_ids::kScrollUpButton:
            m_column.Scroll(-1);
            return;
        case main_ids::kScrollDownButton:
            m_column.Scroll(1);
            return;
        default:
            break;
    }
    if (const std::optional<int> app = CAppColumn::AppOfButton(controlId)) {
        SelectApp(*app);
    }
}

void CMainDlg::SelectApp(int app) {
    // Choosing the active application again is no change and broadcasts nothing.
    if (!IsAppId(app) || app == g_nActiveApp) {
        return;
    }
    // Needs the old id as well as the new one, so it comes before the global is overwritten.
    m_column.MarkActive(g_nActiveApp, app);
    g_nActiveApp = app;
    System()->Broadcast(WM_APP_SELECTED);
}

void CMainDlg::UpdateSoftKeyCaptions() {
    m_softKeys.ShowFunctions(ActiveApp());
}

void CMainDlg::UpdateSoftKeys() {
    m_softKeys.Update(ActiveApp());
}

void CMainDlg::RefreshWindingButtons() {
    m_dutButtons.Redraw();
    m_softKeys.ShowFunction(ActiveApp(), 3);
    m_dutButtons.Update();
    UpdateSoftKeys();
}

void CMainDlg::OnSoftKey(int key) {
    // The File key is the Local key in remote mode: it alone works then.
    if (key == 8) {
        m_files.OnFileLocalKey(m_softKeys.Key(8));
        return;
    }
    if (IsRemoteMode()) {
        return;
    }
    const CAppDialog* app = ActiveApp();
    if (key == 7) {
        // An application that goes on while the operator looks at its settings lets him look,
        // not change them.
        const bool readOnly = theMeasStatus->IsBusy() && CMainSoftKeys::ShowsSetupWhileBusy(app);
        CMainFiles::OnSetupKey(SetupCaption(),
                               readOnly ? SetupAccess::ReadOnly : SetupAccess::Full);
        return;
    }
    // Keys 1 to 6 mean what the active application says, so without one they do nothing. Key 7
    // still works then, with an empty caption.
    if (app == nullptr) {
        return;
    }
    // The tap actions return without broadcasting the function's message, because StepTap sends
    // its own when the tap really changed. NextView stores the new mode first and then falls
    // through to the broadcast. A message of 0 means there is nothing to send.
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

// With no titles listed the application's own text is the caption. Otherwise the listed texts are
// joined: two applications named A and B give "A & B".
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
        // An active dialog proves that the set of dialogs exists, so the lookup is not null as
        // long as the titles hold valid application ids.
        caption += (caption.empty() ? L"" : L" & ") + GetAppDialog(app)->Text();
    }
    return caption;
}

void CMainDlg::StepTap(int direction) {
    if (!theSetupData->IsTapControlWindingValid()) {
        return;
    }
    const int w = theSetupData->GetTapControlWinding();
    const int current = theMeasStatus->GetTap(w);
    const int next = theMeasStatus->NextTap(w, direction, current);
    // The same tap back means that there is no tap to step to in this direction.
    if (next == current) {
        return;
    }
    // With the setting at 0 the dialog is not even made and the step is simply recorded. Otherwise
    // the dialog has to report success first; if it does not, the recorded tap stays as it was.
    if (theSetupData->GetRemoteControlled() != 0 &&
        !CTapChgingDlg(*System()).Run(CTapChgingDlg::Step::Manual, w, current, next)) {
        return;
    }
    theMeasStatus->SetTap(w, next);
    System()->Broadcast(WM_TAP_CHANGED, static_cast<uintptr_t>(w));
}

// The host is never restarted: the program ends in order, outputs safe, as it would before a
// restart of the instrument.
void CMainDlg::OnReboot(const ui::Message&) {
    RebootDevice();
    // Recorded before the loop is told to quit, since InitInstance chooses its closing report from
    // it.
    m_end = MainDlgEnd::Reboot;
    System()->Quit(0);
}

// Unlike EndProgram this does not ask whether the instrument is busy, and it leaves by Quit
// instead of EndDialog.
void CMainDlg::OnExitProgram(const ui::Message&) {
    m_end = MainDlgEnd::ExitProgram;
    System()->Quit(0);
}
