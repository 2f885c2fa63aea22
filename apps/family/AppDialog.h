#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "apps/family/AppFamily.h"
#include "apps/family/AppFrame.h"
#include "apps/family/RunStart.h"
#include "apps/family/StartHints.h"
#include "apps/family/TapSequence.h"
#include "platform/ui/core/Dialog.h"

class CResultList;

namespace ui {
class ListView;
}

// The timers of an application dialog.
inline constexpr uintptr_t kPollTimer = 100;
inline constexpr uintptr_t kStopTimer = 200;
inline constexpr uint32_t kStopTickMs = 100;

// The structure the nine application dialogs share: a child of the main dialog, which shows the
// active application's and hides the others, and posts its messages on to all of them. Each
// handler decides whether the message concerns its dialog: the run handlers act in the active
// application's dialog alone, the alarm follows the lock in the inactive ones, and the display
// handlers act in every dialog, so that the hidden ones stay current.
//
// While its application is active the dialog polls the measurement system (timer 100): it
// follows the run state in its frame (CAppFrame), posts the current-flowing banner every 500 ms
// and refreshes live values. The UI states are the family's, under the application's numbers.
//
// A run starts only through the busy flag, in the phases of CRunStart. At the end of the run the
// result goes to the store and the test is saved automatically, a tap sequence prepares and
// places its next step, or the busy flag drops.
//
// What one application does beyond this it adds through the virtual hooks below and its row of
// the family (AppFamily.h), which it passes in. User-interface thread only.
class CAppDialog : public ui::Dialog {
public:
    // The member of the application of row `member`, which must outlive the dialog.
    CAppDialog(ui::WindowSystem& system, const CAppFamilyMember& member);
    ~CAppDialog() override;

    [[nodiscard]] int GetAppId() const { return m_member.nApp; }
    [[nodiscard]] const CAppFamilyMember& GetMember() const { return m_member; }

    // The start-condition code for the main dialog's Start key; the hint text goes into the
    // alarm label, which shows only when there is one.
    [[nodiscard]] virtual int CheckStartConditions() { return ShowStartHint(START_READY, {}); }
    // A measurement runs that the Start key records (WM_NEXT_STEP).
    [[nodiscard]] virtual bool IsMeasuring() const { return InMeasuringState(); }

    // The UI state, where the row keeps it.
    [[nodiscard]] virtual int GetUiState() const { return m_member.uiStates.KeptIn(m_nUiState); }
    // The last start was placed and its run has not ended.
    [[nodiscard]] bool IsRunActive() const { return m_run.IsActive(); }

    // The run is still opening (CRunStart::IsOpening, OpensRunWhile): a request to the run (from
    // the remote control) waits until it has opened and the keys show what the run offers; the
    // dialog tells the main dialog when it has opened (TellRunSettled).
    [[nodiscard]] bool IsRunOpening() const { return m_run.IsOpening(); }
    // Follows the instrument's run state now rather than at the next beat of the poll, for a
    // request judged on the state the instrument answers with (MEAS:State?).
    void FollowRunStateNow() { Poll(); }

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
    // The application's result list, which takes the taps and heading touches of its list.
    void SetResultList(CResultList& list) { m_pResultList = &list; }

    // The display handlers (every dialog).
    virtual void OnNewTest(int kind);
    virtual void OnDutChanged(uintptr_t what, intptr_t item) {}
    virtual void OnDataChanged(uintptr_t what, intptr_t item) {}
    virtual void OnTapChanged(int winding, TapSource source) {}
    virtual void OnSecondWindingToggled() {}
    virtual void OnViewModeChanged() {}

    // --- The shared structure, for the applications that change a part of it.

    // Timer 100.
    virtual void Poll();
    // What PrepareStart says before it refuses a start, for the event log's line of a refused
    // remote start (by default: the application refused it).
    void NameStartRefusal(std::wstring why) { m_strStartRefusal = std::move(why); }
    // While held, the poll does not follow the run state (a tap change between two steps).
    void HoldRunState(bool hold) { m_bRunStateHeld = hold; }
    // The state display for a new run state (standby, alarm, initialize ... discharging).
    virtual void FollowRunState(int runState);
    void SetUiState(int state) { m_member.uiStates.KeptIn(m_nUiState) = state; }
    // The steps of the application's own in which its busy run still opens (IsRunOpening).
    void OpensRunWhile(std::function<bool()> opening) { m_run.OpensWhile(std::move(opening)); }
    // Whether the UI state is the family state `familyState` under the application's number.
    [[nodiscard]] bool IsUiState(int familyState) const {
        return m_member.uiStates.Is(GetUiState(), familyState);
    }

    void SetStateStandby();
    // A state of the run (UI_INITIALIZE ... UI_DISCHARGING) entered under the application's
    // number, with its text; the placed run now runs.
    void SetRunState(int familyState);
    // `fromPoll`: the active dialog ends the run; the others only follow the display.
    void ShowAlarm(bool fromPoll);
    // Why the instrument is locked, in the alarm label.
    void ShowLockReason();
    void HideAlarm() { m_frame.m_alarmLine.SetVisible(false); }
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
    // The state text, in the frame's label for it (CAppFrame::ShowStateText).
    void SetStateText(const std::wstring& text) {
        m_frame.ShowStateText(text, !IsUiState(UI_STANDBY) && !IsUiState(UI_ALARM));
    }
    [[nodiscard]] bool IsActive() const;
    // Whether the result store takes `records` more.
    [[nodiscard]] bool HasRoomFor(int records) const { return m_member.store.HasRoomFor(records); }

    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnTimer(uintptr_t id) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    bool PreTranslate(const ui::Message& message) override;
    intptr_t OnNotify(const ui::NotifyHeader& header) override;

    CAppFrame m_frame;
    mutable int m_nUiState = UI_STANDBY;
    int m_nLiveCountdown = 0;

private:
    friend class CRunStart;

    // Binds a handler that acts only in the active application's dialog, only in the others,
    // or in every dialog.
    enum class Reacts { Active, Inactive, All };
    void OnFamilyMessage(uint32_t id, Reacts reacts, std::function<void(const ui::Message&)> fn);
    [[nodiscard]] bool InMeasuringState() const;
    void OnAlarmStateChanged();
    // Follows the measurement system's run state; true when it changed.
    bool UpdateState();

    const CAppFamilyMember& m_member;
    std::function<bool()> m_autoSave;
    std::function<bool()> m_startNeeds;
    bool m_bRunStateHeld = false;
    std::wstring m_strStartRefusal;
    CResultList* m_pResultList = nullptr;
    CRunStart m_run{*this};

    // =========================================================================================
    // The soft keys: what the main dialog asks of the active application
    // for its keys 1 to 6, its measurement requests and its error box. The defaults follow the
    // row's keys (AppKeyRow); an application overrides what is its own.
public:
    // What key 1..6 shows and does now. A view mode the application lacks becomes its first
    // view as the view key is asked.
    [[nodiscard]] virtual KeyFunction FunctionOfKey(int key) const {
        return RowKeyFunction(m_member.keys, key, key == 1 && IsMeasuring());
    }
    // Keys 1 to 6 in the run state of `context`; the start check is asked once.
    [[nodiscard]] std::array<bool, 6> EnabledKeys(KeyContext context);
    // One key, with `context.ready` set.
    [[nodiscard]] virtual bool IsKeyEnabled(int key, const KeyContext& context) const {
        return IsRowKeyEnabled(m_member.keys, key, FunctionOfKey(key), context);
    }
    // The start check's code counts as ready (the row's codes) and what the application needs
    // besides holds (NeedsForStart); asked only while a start could go.
    [[nodiscard]] bool IsStartReady();
    // The view mode the view key goes to.
    [[nodiscard]] uint32_t NextViewMode() const { return RowNextViewMode(m_member.keys); }

    // The requests, after the main dialog's lock check where the row asks for one. A start
    // begins anew, a resume goes on where the last run stopped (as the row's resume says);
    // each places the run for the busy flag to start.
    void OnStartRequested();
    void OnResumeRequested();
    // A request of the row's own (AppKeyRow::requests); the main dialog then enables its keys
    // anew.
    virtual void OnAppRequest(uint32_t message) {}

    // What the error box says about measurement error `code`, with the advice it offers.
    [[nodiscard]] virtual MeasErrorAdvice AdviseMeasError(int code) const {
        return CommonMeasErrorAdvice(code);
    }
    // The operator applied advice `choice` (10 x (row + 1)); true when a setting changed.
    virtual bool ApplyErrorAdvice(int code, int choice) { return false; }

protected:
    // Whether a start or resume clears the pause of the run it continues.
    enum class Pause { Kept, Cleared };
    // Not aborted, the pause as asked, busy: the active dialog starts its run on the busy flag.
    static void PlaceStart(Pause pause);
    // Whether the next start goes on where the last run stopped.
    virtual void MarkResume(bool resume) {}
    // What a start needs beyond a ready start check (a connection the test applies to).
    void NeedsForStart(std::function<bool()> needs) { m_startNeeds = std::move(needs); }
};
