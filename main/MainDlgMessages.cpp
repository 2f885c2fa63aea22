// The main dialog as the hub of the program's messages: each message's handler hands it to the
// parts it concerns, and the messages the applications follow are posted on to them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "apps/family/AppDialog.h"
#include "apps/family/AppFamily.h"
#include "apps/family/AppKeys.h"
#include "editors/files/FileMgr.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "main/AppDialogs.h"
#include "main/MainDlg.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/ProgramState.h"
#include "testrecord/AppRegistry.h"
#include "testrecord/DataGlobals.h"

namespace {

// Opened from the History folder: its data are in no test file yet.
constexpr uintptr_t kNewTestFromHistory = 4;

}  // namespace

// Ties a message id to one handler and fixes the order: the dialog's own handler runs first, and
// only then is the message posted on. By that time the shared state and the keys already reflect
// the change. The lambda keeps the raw `this`, so the dialog must live as long as its message
// handlers can be called.
void CMainDlg::Route(uint32_t id, void (CMainDlg::*own)(const ui::Message&)) {
    OnMessage(id, [this, id, own](const ui::Message& m) {
        (this->*own)(m);
        // The same w and l go on unchanged, whatever the handler did. A handler that returns
        // early, say because no application is active, does not hold the message back from the
        // applications.
        if (IsRepostedToApps(id)) {
            PostToApps(id, m.w, m.l);
        }
        return intptr_t{0};
    });
}

void CMainDlg::RouteMessages() {
    Route(WM_REBOOT_REQUEST, &CMainDlg::OnReboot);
    Route(WM_APP_SELECTED, &CMainDlg::OnAppSelected);
    Route(WM_FILE_COMMAND, &CMainDlg::OnFileCommand);
    Route(WM_NEW_TEST, &CMainDlg::OnNewTest);
    Route(WM_TEST_NAME_CHANGED, &CMainDlg::OnTestNameChanged);
    Route(WM_SECOND_WINDING_TOGGLED, &CMainDlg::OnSoftKeysChanged);
    Route(WM_BUSY_CHANGED, &CMainDlg::OnBusyChanged);
    Route(WM_APP_STATE_CHANGED, &CMainDlg::OnAppStateChanged);
    Route(WM_DUT_CHANGED, &CMainDlg::OnDutChanged);
    Route(WM_DATA_CHANGED, &CMainDlg::OnDataChanged);
    Route(WM_USERSETTINGS_CHANGED, &CMainDlg::OnUserSettingsChanged);
    Route(WM_TAP_CHANGED, &CMainDlg::OnSoftKeysChanged);
    Route(WM_STARTUP_WARNING_CLOSED, &CMainDlg::OnStartupWarningClosed);
    Route(WM_SELECT_APP, &CMainDlg::OnSelectApp);
    Route(WM_REFRESH_WINDING_BUTTONS, &CMainDlg::OnRefreshWindingButtons);
    Route(WM_STOP_REQUEST, &CMainDlg::OnStopMeasurement);
    Route(WM_NEXT_STEP, &CMainDlg::OnNextStep);
    Route(WM_START_REQUEST, &CMainDlg::OnStartRequest);
    Route(WM_REMOTE_MEAS_STOP, &CMainDlg::OnRemoteMeasRequest);
    Route(WM_REMOTE_MEAS_CONTINUE, &CMainDlg::OnRemoteMeasRequest);
    Route(WM_REMOTE_MEAS_START, &CMainDlg::OnRemoteMeasRequest);
    Route(WM_REMOTE_REQUEST_SETTLED, &CMainDlg::OnRemoteRequestSettled);
    Route(WM_VIEW_MODE_CHANGED, &CMainDlg::OnViewModeChanged);
    Route(WM_DATE_TIME_CHANGED, &CMainDlg::OnDateTimeChanged);
    Route(WM_MEAS_ERROR, &CMainDlg::OnMeasError);
    Route(WM_CURRENT_FLOWING, &CMainDlg::OnCurrentFlowing);
    Route(WM_ALARM_STATE_CHANGED, &CMainDlg::OnSoftKeysChanged);
    Route(WM_UNSAVED_DATA_CHANGED, &CMainDlg::OnUnsavedDataChanged);
    Route(WM_EXIT_PROGRAM, &CMainDlg::OnExitProgram);
    Route(WM_REMOTE_MODE_CHANGED, &CMainDlg::OnRemoteModeChanged);
    Route(WM_LANGUAGE_UPDATE, &CMainDlg::OnLanguageUpdate);
    Route(WM_TEMP_MEAS_RUNNING, &CMainDlg::OnTempMeasRunning);
    Route(WM_RESUME_MEASUREMENT, &CMainDlg::OnResumeMeasurement);
    Route(WM_CONTINUE_SEQUENCE, &CMainDlg::OnContinueSequence);
    Route(WM_SWITCH_TO_APP, &CMainDlg::OnSwitchToApp);
    Route(WM_SHOW_MEAS_ERROR, &CMainDlg::OnShowMeasError);
    // The requests and key refreshes of the applications' own come from their rows, each
    // routed once.
    std::vector<uint32_t> routed;
    // The first handler given for a message wins. When two applications name the same request, or
    // one application's request is another's key refresh, the later mention is skipped and the
    // handler stays the one met first in family order.
    const auto routeOnce = [&](uint32_t message, void (CMainDlg::*own)(const ui::Message&)) {
        if (std::find(routed.begin(), routed.end(), message) == routed.end()) {
            routed.push_back(message);
            Route(message, own);
        }
    };
    for (const CAppFamilyMember* member : AppFamily()) {
        // A member's requests are taken before its key refreshes, so a message found in both lists
        // of one row goes to OnAppRequest, which refreshes the keys itself once the application
        // has taken the request.
        for (const AppRequest& request : member->keys.requests) {
            routeOnce(request.message, &CMainDlg::OnAppRequest);
        }
        for (const uint32_t message : member->keys.keyRefreshes) {
            routeOnce(message, &CMainDlg::OnSoftKeysChanged);
        }
    }
}

// --- The applications.

void CMainDlg::OnAppSelected(const ui::Message&) {
    // Walks every application id rather than just the old and the new one, so exactly the active
    // dialog ends up visible whatever was shown before. Ids without a dialog are passed over.
    for (int app = 0; app < APP_COUNT; ++app) {
        if (CAppDialog* dialog = GetAppDialog(app)) {
            dialog->SetVisible(app == g_nActiveApp);
        }
    }
    UpdateSoftKeyCaptions();
    UpdateSoftKeys();
}

void CMainDlg::OnSelectApp(const ui::Message& m) {
    // The bound is checked before the cast to int, so an id outside the table never reaches
    // SelectApp.
    if (m.w < APP_COUNT) {
        SelectApp(static_cast<int>(m.w));
    }
}

// Only to an application that a row hands its run's end over to.
void CMainDlg::OnSwitchToApp(const ui::Message& m) {
    // The target travels in l here, not in w as for OnSelectApp. A row that hands over to nobody
    // holds kNoHandOver, which is ruled out first so that a message carrying that very value
    // matches no row.
    const bool handedOver = std::ranges::any_of(AppFamily(), [&m](const CAppFamilyMember* row) {
        return row->nHandsOverTo != kNoHandOver && row->nHandsOverTo == m.l;
    });
    if (handedOver && !IsRemoteMode()) {
        SelectApp(static_cast<int>(m.l));
    }
}

// --- The top bar.

void CMainDlg::OnDateTimeChanged(const ui::Message&) {
    m_topBar.ResetClock();
}

void CMainDlg::OnUnsavedDataChanged(const ui::Message&) {
    m_topBar.ShowUnsavedData();
}

void CMainDlg::OnCurrentFlowing(const ui::Message& m) {
    m_topBar.OnCurrentFlowing(m.w == 1, m.l);
}

void CMainDlg::OnTempMeasRunning(const ui::Message& m) {
    m_topBar.OnTempMeasRunning(m.w == 1, m.l);
}

// --- The definition.

void CMainDlg::OnDutChanged(const ui::Message& m) {
    // w tells what happened to the definition: 1 for a change made elsewhere, with l saying how
    // much to follow, 2 for a definition stored or handed over, 3 for a change to the taps of
    // winding l. Each case ends in the key refresh and the template save below.
    if (m.w == 1) {
        // From elsewhere than the top bar: the whole chain, as if each button had changed.
        if (m.l == 1 || m.l == 2) {
            m_dutButtons.FollowWholeDefinition();
        }
        m_dutButtons.Update();
    } else if (m.w == 2 && m.l != kDutHandedBackAsTaken) {
        // The operator stored a definition, or a client handed over one it set: the one measured
        // is theirs now, no longer a factory definition that took the place of an unreadable
        // template. A client that hands back what it took confirms nothing: nobody looked at it.
        theFileMgr->SetDefinitionConfirmed();
    } else if (m.w == 3) {
        FitTapsToDefinition(static_cast<int>(m.l));
    }
    UpdateSoftKeys();
    // Saved only while the definition is marked modified, so messages that merely announce
    // something cause no write.
    if (theDutData->m_bModified != 0) {
        (void)theFileMgr->SaveTemplate();
    }
}

// Brings the selected tap and the tap range back inside a winding's tap count after the definition
// changed. Taps count from 0, so with 5 taps the valid ones are 0 to 4. Values that still fit stay
// as they are and broadcast nothing.
void CMainDlg::FitTapsToDefinition(int winding) {
    if (winding < 0 || winding >= DUT_WINDING_COUNT) {
        return;
    }
    const CDutData& dut = *theDutData;
    const int taps = dut.GetTapCount(winding);
    if (theMeasStatus->GetTap(winding) >= taps) {
        // -1 stands for no tap selected. With 5 taps left, a selected tap 6 is dropped rather than
        // moved to tap 4, so no tap is assumed that nobody chose.
        theMeasStatus->SetTap(winding, -1);
        System()->Broadcast(WM_TAP_CHANGED, static_cast<uintptr_t>(winding), 0);
    }
    CSetupData& setup = *theSetupData;
    // There is one tap range, and it belongs to the tap control winding. A change on another
    // winding leaves it alone.
    if (setup.GetTapControlWinding() != winding) {
        return;
    }
    // A tap can lie within the count and still be unusable, so the range ends are also tested for
    // being approachable.
    const auto outside = [&](int tap) {
        return tap < 0 || tap >= taps || !dut.IsTapApproachable(winding, tap);
    };
    if (outside(setup.GetAllTapsFrom())) {
        // The start falls back to the first tap, or to the second when the first cannot be
        // approached.
        setup.SetAllTapsFrom(dut.IsTapApproachable(winding, 0) ? 0 : 1);
        System()->Broadcast(WM_DATA_CHANGED, DATA_TAP_RANGE_START, 0);
    }
    if (outside(setup.GetAllTapsTo())) {
        // The end falls back to the last tap, or to the one before it. With 9 taps that is tap 8,
        // or tap 7 when tap 8 cannot be approached.
        setup.SetAllTapsTo(dut.IsTapApproachable(winding, taps - 1) ? taps - 1 : taps - 2);
        System()->Broadcast(WM_DATA_CHANGED, DATA_TAP_RANGE_END, 0);
    }
}

void CMainDlg::OnRefreshWindingButtons(const ui::Message&) {
    m_dutButtons.Redraw();
}

// --- The files and the current test.

void CMainDlg::OnFileCommand(const ui::Message& m) {
    CMainFiles::OnFileCommand(m.w);
}

void CMainDlg::OnNewTest(const ui::Message& m) {
    g_nSecondWinding = 0;
    // The view mode is reset before key 6 is shown again, since that key's face goes with the view
    // mode.
    g_nViewMode = VIEW_DEFAULT;
    m_softKeys.ShowFunction(ActiveApp(), 6);
    theMeasStatus->ResetTaps();
    // Any origin other than the History folder clears the unsaved mark, so a mark left by the
    // previous test does not carry over.
    theMeasStatus->SetUnsavedData(m.w == kNewTestFromHistory);
    theSetupData->InitTapRange();
    RefreshWindingButtons();
    m_topBar.ShowTestName();
}

void CMainDlg::OnTestNameChanged(const ui::Message&) {
    m_topBar.ShowTestName();
}

void CMainDlg::OnDataChanged(const ui::Message& m) {
    switch (m.w) {
        case DATA_SETTINGS:
            m_softKeys.ShowFunction(ActiveApp(), 3);
            m_dutButtons.Update();
            break;
        case DATA_RES_RESULTS:
            m_softKeys.ShowFunction(ActiveApp(), 3);
            break;
        default:
            break;
    }
    // Whatever changed may change what a key can start (a tap range, a current), so every
    // change refreshes the keys.
    UpdateSoftKeys();
    // The handler also runs for results and other changes that leave the settings alone. The
    // modified mark keeps those from rewriting the template.
    if (theSetupData->GetModified() != 0) {
        (void)theFileMgr->SaveTemplate();
    }
}

void CMainDlg::OnUserSettingsChanged(const ui::Message&) {
    m_files.OnUserSettingsChanged();
}

void CMainDlg::OnStartupWarningClosed(const ui::Message&) {
    m_files.LoadStartupFiles();
}

void CMainDlg::OnRemoteModeChanged(const ui::Message&) {
    m_softKeys.ShowFileOrLocal();
    UpdateSoftKeys();
    // On entering remote mode only the keys change. On leaving it, the requests still waiting are
    // dropped before the files part is told that the operator is back in control.
    if (!IsRemoteMode()) {
        m_remoteRequests.DropWaiting();
        m_files.OnLocalControl();
    }
}

// --- The soft keys and the measurement requests.

void CMainDlg::OnSoftKeysChanged(const ui::Message&) {
    UpdateSoftKeys();
}

// Returns true when the instrument is not locked, that is, when the caller may go on. It is more
// than a query: when locked, it shows the operator the reason in a message box before returning
// false.
bool CMainDlg::CheckSystemLocked() {
    if (theMeasSystem->GetRunState() != RUN_LOCKED) {
        return true;
    }
    std::wstring text;
    GetSystemLockedText(*theMeasSystem, text);
    (void)CMsgDlg(this).ShowMsgText(msgkind::kError, text);
    return false;
}

bool CMainDlg::PassesLockCheck(LockCheck check) {
    // The order of the two tests matters: a row that asks for no lock check passes without
    // CheckSystemLocked being called, and so without its message box.
    return check == LockCheck::No || CheckSystemLocked();
}

void CMainDlg::OnStartRequest(const ui::Message&) {
    CAppDialog* app = ActiveApp();
    if (app == nullptr) {
        return;
    }
    if (!PassesLockCheck(app->GetMember().keys.lock)) {
        // A remote client does not see the message box, so its refused start is logged as well.
        if (IsRemoteMode()) {
            CRemoteRequests::LogNotTaken(WM_REMOTE_MEAS_START, L"the instrument is locked");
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
    // Messages are routed for the rows of all applications, but only the active one's row is
    // searched. A request that belongs to another application finds no match and does nothing
    // here.
    for (const AppRequest& request : app->GetMember().keys.requests) {
        if (request.message == m.id) {
            // A request whose taker is not the main dialog ends here without effect and without a
            // lock check. The keys are refreshed only after the application has taken the request,
            // since that may change what they can start.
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
        // The keys go dark at once, without waiting for the run to end. They come back through
        // UpdateSoftKeys, for instance on the next busy change.
        m_softKeys.Enable(keys.stopDisables, false);
        if (keys.stopPause == StopPause::Cleared) {
            theMeasStatus->SetPaused(false);
        }
    }
    // Set even when no application is active, so a stop request always leaves the abort mark.
    theMeasStatus->SetAborted(true);
}

void CMainDlg::OnNextStep(const ui::Message&) {
    if (const CAppDialog* app = ActiveApp()) {
        m_softKeys.ShowDisabled(app, app->GetMember().keys.nextStepDisables);
    }
}

void CMainDlg::OnContinueSequence(const ui::Message&) {
    if (const CAppDialog* app = ActiveApp()) {
        m_softKeys.Enable(app->GetMember().keys.continueDisables, false);
    }
}

void CMainDlg::OnBusyChanged(const ui::Message&) {
    if (!theMeasStatus->IsBusy()) {
        // The last word of a run may not come: a run that ends without its "off" still takes
        // the banner and the warning sound with it.
        m_topBar.EndCurrentBanner();
        m_softKeys.ShowFunction(ActiveApp(), 3);
    }
    // The application column is usable only while nothing runs, so the active application cannot
    // be changed from there during a measurement.
    m_column.Enable(!theMeasStatus->IsBusy());
    m_dutButtons.Update();
    UpdateSoftKeys();
}

void CMainDlg::OnAppStateChanged(const ui::Message&) {
    // The faces of keys 1 and 2 are renewed before the enabling is worked out, so both end up
    // matching the new state.
    m_softKeys.ShowFunction(ActiveApp(), 1);
    m_softKeys.ShowFunction(ActiveApp(), 2);
    UpdateSoftKeys();
}

void CMainDlg::OnViewModeChanged(const ui::Message&) {
    m_softKeys.ShowFunction(ActiveApp(), 3);
    m_softKeys.ShowFunction(ActiveApp(), 6);
}

void CMainDlg::OnRemoteMeasRequest(const ui::Message& m) {
    // Stop, continue and start share this handler, so the message id is what tells them apart. The
    // application is looked up at this moment, and again when a request settles, because another
    // one may have become active in between.
    m_remoteRequests.OnRequest(m.id, ActiveApp());
}

void CMainDlg::OnRemoteRequestSettled(const ui::Message&) {
    m_remoteRequests.OnSettled(ActiveApp());
}

// --- The measurement error.

void CMainDlg::OnMeasError(const ui::Message& m) {
    // w is 1 when an error appears; any other value is passed on as false.
    m_measError.OnError(m.w == 1, ActiveApp());
}

void CMainDlg::OnShowMeasError(const ui::Message&) {
    m_measError.Show(ActiveApp());
}
