#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "apps/family/AppFamily.h"
#include "apps/family/StartHints.h"
#include "apps/family/TapSequence.h"
#include "foundation/BoardServices.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Dialog.h"

struct RatioSeq;
class CResultList;

namespace ui {
class ListView;
}

// The timers of an application dialog.
inline constexpr uintptr_t kPollTimer = 100;
inline constexpr uintptr_t kStopTimer = 200;
inline constexpr uint32_t kStopTickMs = 100;

// The red line at the bottom of an application dialog: the lock reason or a start hint. Showing
// or hiding it goes through the dialog (CAppDialog::ShowAlarmText, HideAlarm), whose result list
// then ends above the line while it shows; a direct SetVisible on the line does the same.
class CAlarmLine : public ui::Static {
public:
    // Shows or hides the line and tells the dialog, as Window::SetVisible does not.
    void SetVisible(bool shown);
    std::function<void()> onShownChanged;
};

// The structure the nine application dialogs share: a child of the main dialog, which shows the
// active application's and hides the others, and posts its messages on to all of them. Each
// handler decides whether the message concerns its dialog: the run handlers act in the active
// application's dialog alone, the alarm follows the lock in the inactive ones, and the display
// handlers act in every dialog, so that the hidden ones stay current.
//
// While its application is active the dialog polls the measurement system (timer 100): it
// follows the run state with the state texts, the "SAFE" sign and the indicators, counts the
// elapsed time, posts the current-flowing banner every 500 ms, refreshes live values, and
// reports a new measurement error once. The UI states are the family's, under the numbers the
// application's row gives them.
//
// A run starts only through the busy flag: the main dialog sets it, and the active dialog starts
// the run in phases (RunPhase). While it prepares, the application asks what the run still
// needs (PrepareStart); its pop-ups run their own message loops, in which the poll goes on but
// ends nothing, and a request to the run (Continue, Stop) that comes meanwhile, from a key or
// the remote control, waits for the run to be placed. Then, once what the preparation announced
// (the taps it set) has reached every window through the message loop, it places the request
// with the measurement system (StartRun), which asks nothing; a standby the poll finds then is
// still the one the run began in, until the run shows a state of its own. At the end of the run
// the result goes to the store and the test is saved automatically, a tap sequence prepares and
// places its next step, or the busy flag drops.
//
// What one application does beyond this it adds through the virtual hooks below and its row of
// the family table (AppFamily.h). User-interface thread only.
class CAppDialog : public ui::Dialog {
public:
    CAppDialog(ui::WindowSystem& system, int app) : CAppDialog(system, AppFamilyMember(app)) {}
    // A member of a row outside the family table (a test's own); the row must outlive the
    // dialog.
    CAppDialog(ui::WindowSystem& system, const CAppFamilyMember& member);
    ~CAppDialog() override;

    [[nodiscard]] int GetAppId() const { return m_member.nApp; }
    [[nodiscard]] const CAppFamilyMember& GetMember() const { return m_member; }

    // The start-condition code for the main dialog's Start key; the hint text goes into the
    // alarm label, which shows only when there is one.
    [[nodiscard]] virtual int CheckStartConditions();
    // A measurement runs that the Start key records (WM_NEXT_STEP).
    [[nodiscard]] virtual bool IsMeasuring() const;

    [[nodiscard]] virtual int GetUiState() const { return m_nUiState; }
    // The last start was placed and its run has not ended.
    [[nodiscard]] bool IsRunActive() const {
        return m_phase == RunPhase::Placed || m_phase == RunPhase::Running;
    }

    // The run is still opening: its start is placed on the busy flag but not yet begun, or it is
    // being prepared. A request to the run (from the remote control) waits until it has opened:
    // the keys do not yet show what the run will offer. An application whose run opens further
    // in steps of its own adds them; it tells the main dialog when it has opened
    // (TellRunSettled).
    [[nodiscard]] virtual bool IsRunOpening() const;

    // Whether the operator works the instrument through the remote control: the screen then
    // takes no settings and taps.
    [[nodiscard]] static bool IsRemoteMode();

    // What saves the current test after a result was stored (the file manager's automatic
    // save); true when saved. Without one nothing is saved.
    void SetAutoSave(std::function<bool()> save) { m_autoSave = std::move(save); }

protected:
    // --- What the applications add.

    // What a start asks of the operator and prepares before its request, while the run is
    // preparing: the actual taps, a tap range, the tap of a tap sequence and the tap changer's
    // way there (CTapSequence). Its pop-ups may run their own message loops. `step`: the first
    // of a run, or the next step of a tap sequence at the end of a completed run. False ends the
    // start: the operator cancelled, or there is no next step.
    [[nodiscard]] virtual bool PrepareStart(StartStep step) { return step == StartStep::First; }
    // Hands the prepared parameters to the measurement system and starts the run, asking
    // nothing; true when it was accepted. A refusal (false) clears the busy flag and leaves the
    // dialog in standby. Here it refuses every start: each application starts its own run.
    [[nodiscard]] virtual bool StartRun() { return false; }
    // At the end of every run of the instrument (standby or lock reached), before its result
    // is stored: what the run held while the current flowed is let go.
    virtual void OnRunEnded() {}
    // At the end of a run that was neither stopped nor failed: stores the result; true when
    // the store took it (the test is then saved).
    virtual bool StoreResult() { return false; }
    // The application's values and lists from the stored results.
    virtual void RefreshValues() {}
    // The application's values back to their no-value texts.
    virtual void ClearValues() {}
    // The live values of the running measurement, every fifth poll (and at once on a change of
    // the run state) while it measures; in the rows that ask for it (LiveRefresh::WholeRun)
    // from the charge to the end of the discharge.
    virtual void RefreshLiveValues() {}
    // At the end of every measurement (standby or lock reached): the live values back to their
    // no-value texts.
    virtual void ClearLiveValues() {}
    // After a family state setter did its common work.
    virtual void OnStateEntered(int uiState) {}
    // Every poll after the run-state query: progress counters of the running measurement;
    // `changed` tells whether the run state changed.
    virtual void OnProgress(bool changed) {}
    // Timer 200 once the UI state lies in the stop window.
    virtual void CarryOutStop();
    // WM_NEXT_STEP while running.
    virtual void NextStep() {}
    // After every change of the busy flag (controls that may not change while busy).
    virtual void AfterBusyChanged() {}
    // A tap on the result list (item and column under the point): the result list's by default.
    virtual void OnListClick(int item, int column);
    // The list control whose taps the dialog takes: the result list's by default; null when it
    // has none (yet).
    virtual ui::ListView* GetResultList();
    // After the result list changed its height: the column widths for the rows that now fit.
    virtual void AdjustResultListColumns();
    // The application's result list, which takes the taps and heading touches of its list.
    void SetResultList(CResultList& list) { m_pResultList = &list; }

    // The display handlers (every dialog).
    virtual void OnNewTest(int kind);
    virtual void OnDutChanged(uintptr_t what, intptr_t item) {}
    virtual void OnDataChanged(uintptr_t what, intptr_t item) {}
    virtual void OnTapChanged(int winding, TapSource source) {}
    virtual void OnSecondWindingToggled() {}
    virtual void OnViewModeChanged() {}
    virtual void OnRemoteModeChanged() {}

    // --- The shared structure, for the applications that change a part of it.

    // Timer 100.
    virtual void Poll();
    // Follows the measurement system's run state; true when it changed.
    virtual bool UpdateState();
    // The state display for a new run state (standby, alarm, initialize ... discharging).
    virtual void FollowRunState(int runState);
    virtual void SetUiState(int state) { m_nUiState = state; }
    // Whether the UI state is the family state `familyState` under the application's number.
    [[nodiscard]] bool IsUiState(int familyState) const {
        return m_member.uiStates.Is(GetUiState(), familyState);
    }

    void SetStateStandby();
    void SetStateInitialize();
    void SetStateCharging();
    void SetStateMeasuring();
    void SetStateMeasuringStable();
    void SetStateDischarging();
    // `fromPoll`: the active dialog ends the run; the others only follow the display.
    void ShowAlarm(bool fromPoll);
    // Why the instrument is locked, in the alarm label.
    void ShowLockReason();
    // The alarm line with `text`, or hidden. While it shows, the result list ends above it and
    // keeps its last row in view when it showed it.
    void ShowAlarmText(const std::wstring& text);
    void HideAlarm();
    void ClearAlarmAndEndRun(bool fromPoll);
    void EndRunToStandby(bool fromPoll);

    // Tells the main dialog that the run may have stopped opening (WM_REMOTE_REQUEST_SETTLED),
    // behind what this dialog has posted so far.
    void TellRunSettled();
    // Saves the current test as after a stored result (SetAutoSave); false without a save or
    // when it failed.
    bool AutoSave() { return m_autoSave && m_autoSave(); }
    // The hint of a start-condition code (StartHintText) in the alarm label, hidden when there
    // is none; gives the code.
    int ShowStartHint(int code);
    // The same with a hint of the application's own.
    int ShowStartHint(int code, const std::wstring& hint);
    // The state label's text; an application with a status label of its own may put the
    // running states' texts there.
    virtual void SetStateText(const std::wstring& text);
    [[nodiscard]] bool IsActive() const;
    // Whether the result store takes `records` more.
    [[nodiscard]] bool HasRoomFor(int records) const { return m_member.store.HasRoomFor(records); }
    // The measurement status's probe table from the temperatures the instrument reads now: what
    // the actual temperature, the mean of the enabled sensors and a record's readings are taken
    // from.
    static void RefreshProbes();
    // Opens the setup dialog at tab `tab` under this dialog's caption, unless the remote control
    // works the instrument or a measurement is busy.
    void OpenSetupTab(int tab);
    // Side 0 is winding 0; side 1 the second side shown (winding 1 or 2); -1 when that winding
    // is not used.
    [[nodiscard]] static int WindingOfSide(int side);
    // Winding w is used, one of the pair shown, and has a tap changer.
    [[nodiscard]] static bool ShowsTapChanger(int w);
    // Places the tap-changer picture and name of a winding beside its symbol.
    using PlaceWindingStatusFn = void (*)(int w, std::span<ui::Static* const> pictures,
                                          std::span<ui::Window* const> labels);
    // The tap-changer picture and name of every winding that shows one, placed by `place`; the
    // others hidden.
    static void ShowTapChangers(std::span<ui::Static, 3> pictures, std::span<ui::Static, 3> names,
                                PlaceWindingStatusFn place);
    // Each winding's actual tap name in names[w].
    static void ShowActualTapNames(std::span<ui::Static, 3> names);
    // The ratio run's request, with the test voltage and frequency that turns ratio, vector
    // group detection and magnetic balance share and their fixed excitation factor.
    static RatioSeq& SharedRatioRequest();
    // A ratio-type run entering a measuring state: with `recordByKey` the main dialog turns
    // Start into the key that records the reading; a stable measurement ends the run.
    void EnterRatioMeasuring(int uiState, bool recordByKey);
    // The choice of winding w's actual tap; true when the operator chose one (it is then set
    // and announced).
    bool PickActualTap(int w);
    // A touch on the tap changer of a winding that shows one (its picture and name, grown by the
    // hit margins) opens the choice of its actual tap; true when the touch was there.
    bool TouchActualTap(ui::Point p, std::span<const ui::Static, 3> pictures,
                        std::span<const ui::Static, 3> names);
    // A touch on the shown second-side toggle, grown by `grow` (left, top, right, bottom),
    // swaps the second side; true when the touch was there.
    bool TouchSecondSide(ui::Point p, const ui::Static& toggle, const ui::Rect& grow);
    // The test voltage the ratio applications share, chosen in the voltage list anchored at
    // `caption` and shown in `voltage`: it goes into the settings and is announced. Refused in
    // remote mode and while busy; true when a voltage was chosen.
    bool PickTestVoltage(const ui::Static& caption, ui::Static& voltage);

    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnTimer(uintptr_t id) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    bool PreTranslate(const ui::Message& message) override;
    intptr_t OnNotify(const ui::NotifyHeader& header) override;

    ui::Static m_safePicture;
    ui::Static m_safeLabel;
    ui::Static m_clockPicture;
    ui::Static m_elapsedLabel;
    ui::Static m_stateLabel;
    CAlarmLine m_alarmLabel;
    ui::Static m_errorLabel;

    int m_nUiState = UI_STANDBY;
    CSecondTicker m_elapsed;
    int m_nBannerCountdown = 0;
    uint8_t m_bBannerPhase = 0;
    int m_nLiveCountdown = 0;

private:
    // How far the run of this dialog has come.
    enum class RunPhase {
        // No run.
        Idle,
        // The start is being prepared: its questions are open, or what they announced is still
        // on its way to the windows. The poll follows the display but ends nothing, and the
        // requests to the run (IsRunRequest) wait until the run is placed or the start ends.
        Preparing,
        // The request is with the measurement system, which has not shown a state of the run
        // yet: a standby is the one the run began in; the lock ends it.
        Placed,
        // The instrument runs it: standby or the lock ends it.
        Running,
    };

    // Binds a handler that acts only in the active application's dialog, only in the others,
    // or in every dialog.
    enum class Reacts { Active, Inactive, All };
    void OnFamilyMessage(uint32_t id, Reacts reacts, std::function<void(const ui::Message&)> fn);
    void OnRunStateChanged();
    // Prepares a start and has it placed once what the preparation announced has reached every
    // window (PlacePreparedStart); false when it ended before that. The busy flag stays as it is.
    [[nodiscard]] bool BeginRun(StartStep step);
    // The message that places the prepared start: behind what waits in the queue, at most
    // kPlaceRounds times, then the request goes to the measurement system. A refusal, or a busy
    // flag dropped meanwhile, ends the start and drops the busy flag.
    void PlacePreparedStart();
    // Ends the preparation: the run is placed or the start has ended, and the requests that
    // waited for it are posted again, in their order.
    void EndPreparing(bool placed);
    // The requests to a run that wait while its start is being prepared: Continue (the next
    // step, Start Meas, Record) and Stop.
    [[nodiscard]] static bool IsRunRequest(uint32_t message);
    // Whether the standby or lock the poll found ends the run of this dialog.
    [[nodiscard]] bool EndsRun() const;
    // Whether the instrument has ended a run since this start was placed.
    [[nodiscard]] bool HasPlacedRunEnded() const;
    // A family state entered under the application's number, with its text; the placed run now
    // runs.
    void EnterState(int familyState, unsigned text);
    [[nodiscard]] bool InMeasuringState() const;
    void OnAlarmStateChanged();
    void StopTick();
    void ShowSafe(bool shown);
    void ReportMeasError();
    // The result list ends above the alarm line while that shows, where it ended before otherwise.
    void FitResultListToAlarm();

    const CAppFamilyMember& m_member;
    const resources::AppFrameIds& m_frame;
    std::function<bool()> m_autoSave;
    CResultList* m_pResultList = nullptr;
    // The result list's bottom before the alarm line shortened it; none while it is not short.
    std::optional<int> m_listBottom;
    RunPhase m_phase = RunPhase::Idle;
    // The instrument's count of ended runs just before the start was placed.
    int m_nRunsEndedBeforeStart = 0;
    // The passes of the placing message behind the queue so far.
    int m_nPlaceRounds = 0;
    // The requests to the run that came while its start was being prepared.
    std::vector<ui::Message> m_deferred;

    // =========================================================================================
    // The soft keys (AppDialogKeys.cpp): what the main dialog asks of the active application
    // for its keys 1 to 6, its measurement requests and its error box. The defaults follow the
    // row's keys (AppKeyRow); an application overrides what is its own.
public:
    // What key 1..6 shows and does now. A view mode the application lacks becomes its first
    // view as the view key is asked.
    [[nodiscard]] virtual KeyFunction FunctionOfKey(int key) const;
    // Keys 1 to 6 in the run state of `context`; the start check is asked once.
    [[nodiscard]] std::array<bool, 6> EnabledKeys(KeyContext context);
    // One key, with `context.ready` set.
    [[nodiscard]] virtual bool IsKeyEnabled(int key, const KeyContext& context) const;
    // Not busy, not held by the lock, and the start check ready.
    [[nodiscard]] bool IsReadyToStart(const KeyContext& context);
    // The start check's code counts as ready (the row's codes); asked only while a start could
    // go.
    [[nodiscard]] virtual bool IsStartReady();
    // The view mode the view key goes to.
    [[nodiscard]] uint32_t NextViewMode() const;

    // The requests, after the main dialog's lock check where the row asks for one. A start
    // begins anew, a resume goes on where the last run stopped (as the row's resume says);
    // each places the run for the busy flag to start.
    void OnStartRequested();
    void OnResumeRequested();
    // Before the stop is marked as the operator's (aborted).
    virtual void OnStopRequested() {}
    // A request of the row's own (AppKeyRow::requests); the main dialog then enables its keys
    // anew.
    virtual void OnAppRequest(uint32_t message) {}

    // What the error box says about measurement error `code`, with the advice it offers.
    [[nodiscard]] virtual MeasErrorAdvice AdviseMeasError(int code) const;
    // The operator applied advice `choice` (10 x (row + 1)); true when a setting changed.
    virtual bool ApplyErrorAdvice(int code, int choice) { return false; }

protected:
    // Whether a start or resume clears the pause of the run it continues.
    enum class Pause { Kept, Cleared };
    // Not aborted, the pause as asked, busy: the active dialog starts its run on the busy flag.
    static void PlaceStart(Pause pause);
    // Whether the next start goes on where the last run stopped.
    virtual void MarkResume(bool resume) {}

private:
    [[nodiscard]] bool IsKey1Enabled(const KeyFunction& function, const KeyContext& context) const;
    [[nodiscard]] static bool IsTapKeyEnabled(KeyAction action, const KeyContext& context);
    [[nodiscard]] KeyFunction ViewKey() const;
    // =========================================================================================
};
