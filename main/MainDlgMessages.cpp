// The main dialog as the hub of the program's messages: each message's handler, the post on to
// the application dialogs of those they follow, and the small handlers that only bring the
// screen up to date.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "apps/family/AppFamily.h"
#include "apps/family/AppKeys.h"
#include "foundation/ui/WindowMessages.h"
#include "main/AppDialogs.h"
#include "main/MainDlg.h"
#include "platform/ui/core/WindowSystem.h"

void CMainDlg::Route(uint32_t id, void (CMainDlg::*own)(const ui::Message&)) {
    OnMessage(id, [this, id, own](const ui::Message& m) {
        (this->*own)(m);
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
    const auto routeOnce = [&](uint32_t message, void (CMainDlg::*own)(const ui::Message&)) {
        if (std::find(routed.begin(), routed.end(), message) == routed.end()) {
            routed.push_back(message);
            Route(message, own);
        }
    };
    for (const CAppFamilyMember* member : AppFamily()) {
        for (const AppRequest& request : member->keys.requests) {
            routeOnce(request.message, &CMainDlg::OnAppRequest);
        }
        for (const uint32_t message : member->keys.keyRefreshes) {
            routeOnce(message, &CMainDlg::OnSoftKeysChanged);
        }
    }
}

void CMainDlg::PostToApps(uint32_t message, uintptr_t w, intptr_t l) {
    for (ui::WindowId window : m_registered) {
        (void)System()->Post(window, message, w, l);
    }
}

void CMainDlg::OnDateTimeChanged(const ui::Message&) {
    m_nLastSecond = -1;
    UpdateClock();
}

void CMainDlg::OnSoftKeysChanged(const ui::Message&) {
    UpdateSoftKeys();
}

void CMainDlg::OnUnsavedDataChanged(const ui::Message&) {
    m_stTestName.Invalidate();
}
