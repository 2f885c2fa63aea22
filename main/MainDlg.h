#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/family/AppKeys.h"
#include "foundation/ui/BehindQueue.h"
#include "foundation/ui/MyButton.h"
#include "instrument/AppIds.h"
#include "main/InstrumentApp.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Dialog.h"

class CAppDialog;
class CAppDialogs;
class CDbgDlg;
class CServiceFiles;
class CStartupWarnDlg;
struct CConnectionOffer;

// The main dialog (10000): the one window of the program that fills the screen. It holds the
// nine application dialogs as children and shows the active one; around it the top bar (the
// definition corner or the memory indicator, the five winding buttons, the definition button,
// test name and clock), the application column with its scroll buttons on the right and the
// eight soft keys along the bottom. It is the hub of the program's messages: every broadcast
// that concerns the applications passes here first and is posted on to them.
//
// A soft key never starts anything itself: it posts its message, and the main dialog and the
// active application act on it. Its bitmap id is its current function, which the remote
// requests test. While current flows the top bar carries the red banner and the warning sound
// loops; a measurement error is shown once the instrument is no longer busy.
//
// User-interface thread only.
class CMainDlg : public ui::Dialog {
public:
    // The soft keys, key 1 to key 8.
    static constexpr int kSoftKeys = 8;

    explicit CMainDlg(ui::WindowSystem& system);
    ~CMainDlg() override;

    // Makes `app` (0..8; others are ignored) the active application.
    void SelectApp(int app);
    // The button of an application and its bitmap (inactive or active); null and 0 for an id
    // outside 0..8.
    CMyButton* GetAppButton(int app, bool active, uint16_t& bitmap);
    // Posts the message to each application dialog, in the order they were registered.
    void PostToApps(uint32_t message, uintptr_t w, intptr_t l);
    // The application column from its first visible entry; the enabling of the applications.
    void LayoutAppButtons();
    void UpdateAppButtons();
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
    // Tells the operator that the user settings were damaged and are partly at their defaults.
    void ShowUserSettingsFault();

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
    // Which banner covers the top bar.
    enum class Banner { None, Current, Temperature };
    // The five winding buttons, in the order in which a change of the definition goes through
    // them.
    enum class WindingButton { Connection0, Connection1, VectorGroup1, Connection2, VectorGroup2 };

    // --- Frame (MainDlg.cpp).
    void Layout();
    void CreateAppDialogs();
    void OnReboot(const ui::Message& m);
    void OnExitProgram(const ui::Message& m);
    void OnLanguageUpdate(const ui::Message& m);
    [[nodiscard]] static bool IsRemoteMode();

    // --- The application column (MainDlgColumn.cpp).
    void ScrollColumn(int direction);
    void OnAppSelected(const ui::Message& m);
    void OnSelectApp(const ui::Message& m);
    void OnSwitchToApp(const ui::Message& m);

    // --- Messages (MainDlgMessages.cpp).
    // A handler for message `id`: the main dialog's own work, then, for the messages the
    // applications follow, the post to them.
    void Route(uint32_t id, void (CMainDlg::*own)(const ui::Message&));
    void RouteMessages();
    void OnSoftKeysChanged(const ui::Message& m);
    void OnDateTimeChanged(const ui::Message& m);
    void OnUnsavedDataChanged(const ui::Message& m);

    // --- The top bar and the definition (MainDlgDut.cpp).
    // The top bar's button of the control id; false for another control.
    bool OnTopButton(int controlId);
    [[nodiscard]] CMyButton& ButtonOf(WindingButton button);
    void RedrawWindingButton(WindingButton button);
    void RedrawWindingButtons();
    void UpdateDutButtons();
    // Makes the rest of the definition consistent with the value of `button`, which changed.
    void UpdateWindingSettings(WindingButton button);
    void FollowConnection0();
    void FollowConnection1();
    void FollowConnection2();
    void CorrectClockOfWinding1();
    void OnConnectionButton(int winding);
    [[nodiscard]] static CConnectionOffer ConnectionOffer(int winding);
    void OnVectorGroupButton(int winding);
    void OnDefinitionButton();
    void OnDutChanged(const ui::Message& m);
    // A shorter tap list of the winding: its current tap and the all-taps range back on it.
    void FitTapsToDefinition(int winding);
    void OnRefreshWindingButtons(const ui::Message& m);

    // --- The File/Local and Setup keys and the current test (MainDlgFile.cpp).
    void OnFileLocalKey();
    void UpdateFileLocalKey();
    void OnSetupKey();
    // The active application's settings can be looked at while it runs.
    [[nodiscard]] bool ShowsSetupWhileBusy() const;
    [[nodiscard]] std::wstring SetupCaption() const;
    void ShowTestName();
    void OnFileCommand(const ui::Message& m);
    void OnNewTest(const ui::Message& m);
    void OnTestNameChanged(const ui::Message& m);
    void OnDataChanged(const ui::Message& m);
    void OnUserSettingsChanged(const ui::Message& m);
    void OnStartupWarningClosed(const ui::Message& m);
    void OnRemoteModeChanged(const ui::Message& m);

    // --- Soft keys and measurement requests (MainDlgSoftKeys.cpp).
    [[nodiscard]] CMyButton& SoftKey(int key);
    void SetKeyFace(int key, KeyFace face);
    // The dialog of the active application; null before the dialogs exist.
    [[nodiscard]] CAppDialog* ActiveApp() const;
    // The caption and bitmap of one of keys 1 to 6 for the active application.
    void RefreshKeyCaption(int key);
    // Enables or disables keys by number (1..8).
    void EnableKeys(SmallSet keys, bool enabled);
    void OnSoftKey(int key);
    void StepTap(int direction);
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
    // MEAS:Start, MEAS:Continue and MEAS:Stop through the key the application's row names. A
    // request waits, in its order, while an earlier one is on its way round the windows or the
    // active application's run is still opening; it is then applied against the keys as they
    // stand (WM_REMOTE_REQUEST_SETTLED).
    void OnRemoteMeasRequest(const ui::Message& m);
    void OnRemoteRequestSettled(const ui::Message& m);
    // Applies the oldest waiting request when nothing holds it back.
    void ApplyWaitingRemoteRequest();
    // Presses the key that offers the request, then lets what it posted go round the windows
    // before the next one; a request that no key offers is named in the event log.
    void ApplyRemoteRequest(uint32_t request);
    // "remote: MEAS:Start not taken, " and why, in the event log.
    static void LogRemoteRequestNotTaken(uint32_t request, std::wstring_view why);
    // The key counts for a remote request: enabled and showing the bitmap.
    [[nodiscard]] bool KeyShows(int key, uint16_t bitmap);

    // --- Timer, indicators, banners, the service window and error display (MainDlgTimer.cpp).
    // The start-up warning is shown above the main dialog, which it covers whole.
    [[nodiscard]] bool IsUnderStartupWarning() const;
    void OnStartupWarningGoes();
    void UpdateClock();
    // Reads the free memory and storage; behind the start-up warning (covered) it only notes a
    // shortage, and the texts are brought up to date as the warning goes.
    void UpdateMemoryInfo(bool covered = false);
    void ShowMemoryIndicator();
    // Ends a gesture whose time is up.
    void GestureTimeout();
    // Made hidden, fed the event log and the hardware monitor by the measurement system.
    void CreateServiceWindow();
    void DestroyServiceWindow();
    void OnCurrentFlowing(const ui::Message& m);
    void OnTempMeasRunning(const ui::Message& m);
    void SetBanner(Banner banner, bool on, intptr_t phase);
    // The current-flowing banner and the warning sound end.
    void EndCurrentBanner();
    void PaintBanner(ui::Dc& dc);
    void OnMeasError(const ui::Message& m);
    void OnShowMeasError(const ui::Message& m);

    // The buttons, by application id.
    std::array<CMyButton, APP_COUNT> m_btnApp;
    // Definition 10016, then the winding buttons 10011 to 10015.
    std::array<CMyButton, 6> m_btnTop;
    std::array<CMyButton, kSoftKeys> m_btnSoftKey;
    ui::Static m_stDefinition;
    ui::Static m_stDefinitionPicture;
    ui::Static m_stTestName;
    ui::Static m_stClock;
    CMyButton m_btnScrollUp;
    CMyButton m_btnScrollDown;
    CMyButton m_btnFiller;
    ui::Static m_stRam;
    ui::Static m_stStorage;

    std::unique_ptr<CStartupWarnDlg> m_pStartupWarn;
    // The hidden service window, made at start and kept until the main dialog ends, and the
    // files it writes.
    std::unique_ptr<CServiceFiles> m_pServiceFiles;
    std::unique_ptr<CDbgDlg> m_pDbgDlg;
    std::unique_ptr<CAppDialogs> m_pApps;
    // The windows the messages are posted on to, in registration order.
    std::vector<ui::WindowId> m_registered;

    int m_nLastSecond = -1;
    int m_nSecondCountdown = 1;
    int m_nServiceCountdown = 10;
    int m_nBlinkCountdown = 2;
    uint8_t m_bErrorPending = 0;
    uint8_t m_bMemoryShown = 0;
    uint8_t m_bRamLow = 0;
    uint8_t m_bStorageLow = 0;
    uint8_t m_bBlinkPhase = 1;
    uint8_t m_bStartupWarnPending = 1;
    bool m_bStartupFilesLoaded = false;
    // The message that the user settings were damaged was closed by the remote control, or
    // answered itself under it: nobody has read it yet.
    bool m_bUserSettingsFaultUnread = false;
    int m_nGestureState = 0;
    // The clock time (ms) at which the gesture under way times out.
    int64_t m_nGestureDueMs = 0;

    // The first visible entry of the column, and the column's entries in display order.
    int m_nFirstColumnEntry = 0;
    std::array<CMyButton*, APP_COUNT> m_apColumn{};

    // Caption lists of keys 1 to 8, split from the keys' texts.
    std::array<std::vector<std::wstring>, kSoftKeys> m_astrCaptions;
    std::filesystem::path m_warningSound;

    // The remote requests that wait (OnRemoteMeasRequest), the passes of the message behind the
    // one applied last, and whether that one is still on its way.
    BehindQueue<uint32_t> m_remoteRequests;
    int m_nRemoteSettleRounds = 0;
    bool m_bRemoteRequestApplied = false;

    Banner m_banner = Banner::None;
    intptr_t m_nBannerPhase = 0;
    MainDlgEnd m_end = MainDlgEnd::Quit;
};

// The running main dialog; null while there is none.
extern CMainDlg* g_pMainDlg;
