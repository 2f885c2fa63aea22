#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "apps/family/AppKeys.h"
#include "main/AppColumn.h"
#include "main/CornerGestures.h"
#include "main/DutButtons.h"
#include "main/InstrumentApp.h"
#include "main/MainFiles.h"
#include "main/MainSoftKeys.h"
#include "main/MainTopBar.h"
#include "main/MeasErrorDisplay.h"
#include "main/RemoteRequests.h"
#include "main/ServiceWindow.h"
#include "main/StartupWarning.h"
#include "platform/ui/core/Dialog.h"

class CAppDialog;
class CAppDialogs;

// The main dialog (10000): the one window of the program that fills the screen. It holds the
// nine application dialogs as children and shows the active one; around it the top bar (the
// definition corner or the memory indicator, the five winding buttons, the definition button,
// test name and clock), the application column with its scroll buttons on the right and the
// eight soft keys along the bottom. It is the hub of the program's messages: every broadcast
// that concerns the applications passes here first and is posted on to them.
//
// Each of those is a part with its own state (docs/design.md names them); the main dialog routes
// the messages and the ticks of its timer to them and holds the applications.
//
// A soft key never starts anything itself: it posts its message, and the main dialog and the
// active application act on it. Its bitmap id is its current function, which the remote
// requests test. While current flows the top bar carries the red banner and the warning sound
// loops; a measurement error is shown once the instrument is no longer busy.
//
// User-interface thread only.
class CMainDlg : public ui::Dialog, private CCornerGestures::Target {
public:
    // The soft keys, key 1 to key 8.
    static constexpr int kSoftKeys = CMainSoftKeys::kKeys;

    explicit CMainDlg(ui::WindowSystem& system);
    ~CMainDlg() override;

    // Makes `app` (0..8; others are ignored) the active application.
    void SelectApp(int app);
    // Posts the message to each application dialog, in the order they were registered.
    void PostToApps(uint32_t message, uintptr_t w, intptr_t l);
    // Captions and bitmaps of soft keys 1 to 6, and the enabling of all eight.
    void UpdateSoftKeyCaptions();
    void UpdateSoftKeys();
    // The winding buttons from the definition, then the key 3 caption, the enabling of the top
    // buttons and the soft keys.
    void RefreshWindingButtons();

    // Once the dialog shows on top: the start-up warning goes back above it, so that its first
    // frame already shows the warning.
    void OnFirstShown();
    // The start-up file handling (the template, then the last run's measurements), once: when
    // the start-up warning has gone, or before that for a remote client that takes over and
    // must copy what they load.
    void LoadStartupFiles();

    // The dialog of an application id, null for another id or before the dialogs exist.
    [[nodiscard]] CAppDialog* GetAppDialog(int app) const;
    [[nodiscard]] MainDlgEnd GetEnd() const { return m_end; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnPaint(ui::Dc& dc) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    void OnTimer(uintptr_t id) override;
    void OnLButtonDown(ui::Point p) override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    // --- Frame (MainDlg.cpp).
    void CreateAppDialogs();
    void OnReboot(const ui::Message& m);
    void OnExitProgram(const ui::Message& m);
    void OnLanguageUpdate(const ui::Message& m);
    // The dialog of the active application; null before the dialogs exist.
    [[nodiscard]] CAppDialog* ActiveApp() const;
    [[nodiscard]] std::wstring SetupCaption() const;
    void OnSoftKey(int key);
    void StepTap(int direction);
    // CCornerGestures::Target.
    void ToggleMemoryIndicator() override;
    void ShowServiceWindow() override;
    [[nodiscard]] bool EndProgram() override;

    // --- Messages (MainDlgMessages.cpp).
    // A handler for message `id`: the main dialog's own work, then, for the messages the
    // applications follow, the post to them.
    void Route(uint32_t id, void (CMainDlg::*own)(const ui::Message&));
    void RouteMessages();
    void OnAppSelected(const ui::Message& m);
    void OnSelectApp(const ui::Message& m);
    void OnSwitchToApp(const ui::Message& m);
    void OnSoftKeysChanged(const ui::Message& m);
    void OnDateTimeChanged(const ui::Message& m);
    void OnUnsavedDataChanged(const ui::Message& m);
    void OnDutChanged(const ui::Message& m);
    // A shorter tap list of the winding: its current tap and the all-taps range back on it.
    void FitTapsToDefinition(int winding);
    void OnRefreshWindingButtons(const ui::Message& m);
    void OnFileCommand(const ui::Message& m);
    void OnNewTest(const ui::Message& m);
    void OnTestNameChanged(const ui::Message& m);
    void OnDataChanged(const ui::Message& m);
    void OnUserSettingsChanged(const ui::Message& m);
    void OnStartupWarningClosed(const ui::Message& m);
    void OnRemoteModeChanged(const ui::Message& m);
    [[nodiscard]] bool CheckSystemLocked();
    // CheckSystemLocked where `check` asks for it.
    [[nodiscard]] bool PassesLockCheck(LockCheck check);
    void OnStartRequest(const ui::Message& m);
    void OnResumeMeasurement(const ui::Message& m);
    void OnStopMeasurement(const ui::Message& m);
    void OnNextStep(const ui::Message& m);
    void OnContinueSequence(const ui::Message& m);
    // A request of the active application's own (its row's requests), then the keys anew.
    void OnAppRequest(const ui::Message& m);
    void OnBusyChanged(const ui::Message& m);
    void OnAppStateChanged(const ui::Message& m);
    void OnViewModeChanged(const ui::Message& m);
    void OnRemoteMeasRequest(const ui::Message& m);
    void OnRemoteRequestSettled(const ui::Message& m);
    void OnCurrentFlowing(const ui::Message& m);
    void OnTempMeasRunning(const ui::Message& m);
    void OnMeasError(const ui::Message& m);
    void OnShowMeasError(const ui::Message& m);

    CMainSoftKeys m_softKeys;
    CAppColumn m_column;
    CDutButtons m_dutButtons;
    CMainTopBar m_topBar{*this, m_dutButtons};
    CMainFiles m_files{*this};
    CRemoteRequests m_remoteRequests{*this, m_softKeys};
    CMeasErrorDisplay m_measError{*this, m_softKeys};
    CCornerGestures m_gestures;
    CStartupWarning m_startupWarning;
    CServiceWindow m_serviceWindow;
    std::unique_ptr<CAppDialogs> m_pApps;
    MainDlgEnd m_end = MainDlgEnd::Quit;
};

// The running main dialog; null while there is none.
extern CMainDlg* g_pMainDlg;
