#include "apps/family/AppDialog.h"

#include <array>
#include <utility>

#include "apps/family/AppTexts.h"
#include "apps/family/ResultList.h"
#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/TimerGrid.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/DataGlobals.h"

namespace {

// Polls between two banner phases (500 ms at 50 ms) and between two live refreshes.
constexpr int kBannerPolls = 10;
constexpr int kLivePolls = 5;

unsigned RunStateText(int familyState) {
    switch (familyState) {
        case UI_INITIALIZE:
            return kTextInitialize;
        case UI_CHARGING:
            return kTextCharging;
        case UI_MEASURING:
            return kTextMeasuring;
        case UI_MEASURING_STABLE:
            return kTextMeasuringStable;
        default:
            return kTextDischarging;
    }
}

}  // namespace

CAppDialog::CAppDialog(ui::WindowSystem& system, const CAppFamilyMember& member)
    : Dialog(system, member.pFrame->nDialog), m_frame(*this, *member.pFrame), m_member(member) {
    m_frame.m_alarmLine.FitList([this] { return GetResultList(); },
                                [this] {
                                    if (m_pResultList != nullptr) {
                                        m_pResultList->AdjustColumns();
                                    }
                                });

    OnFamilyMessage(WM_APP_SELECTED, Reacts::All, [this](const ui::Message&) {
        if (IsActive()) {
            SetGridTimer(*this, kPollTimer, m_member.nPollMs);
        } else {
            KillTimer(kPollTimer);
        }
    });
    OnMessage(WM_PLACE_START, [this](const ui::Message&) {
        m_run.Place();
        return intptr_t{0};
    });
    // A stop without a run has nothing to stop; kept waiting, it would stop the next run.
    OnFamilyMessage(WM_STOP_REQUEST, Reacts::Active, [this](const ui::Message&) {
        if (theMeasStatus->IsBusy()) {
            SetTimer(kStopTimer, kStopTickMs);
        }
    });
    OnFamilyMessage(WM_BUSY_CHANGED, Reacts::All, [this](const ui::Message&) {
        if (!theMeasStatus->IsBusy()) {
            KillTimer(kStopTimer);
        }
        if (IsActive()) {
            m_run.OnBusyChanged();
            AfterBusyChanged();
            TellRunSettled();
        }
    });
    OnFamilyMessage(WM_NEW_TEST, Reacts::All,
                    [this](const ui::Message& m) { OnNewTest(static_cast<int>(m.w)); });
    OnFamilyMessage(WM_DATA_CHANGED, Reacts::All,
                    [this](const ui::Message& m) { OnDataChanged(m.w, m.l); });
    if (m_member.nHandles & FM_NEXT_STEP) {
        OnFamilyMessage(WM_NEXT_STEP, Reacts::Active, [this](const ui::Message&) { NextStep(); });
    }
    if (m_member.nHandles & FM_ALARM_STATE_CHANGED) {
        OnFamilyMessage(WM_ALARM_STATE_CHANGED, Reacts::Inactive,
                        [this](const ui::Message&) { OnAlarmStateChanged(); });
    }
    if (m_member.nHandles & FM_DUT_CHANGED) {
        OnFamilyMessage(WM_DUT_CHANGED, Reacts::All,
                        [this](const ui::Message& m) { OnDutChanged(m.w, m.l); });
    }
    if (m_member.nHandles & FM_TAP_CHANGED) {
        OnFamilyMessage(WM_TAP_CHANGED, Reacts::All, [this](const ui::Message& m) {
            OnTapChanged(static_cast<int>(m.w), m.l == 0 ? TapSource::Operator : TapSource::Run);
        });
    }
    if (m_member.nHandles & FM_SECOND_WINDING_TOGGLED) {
        OnFamilyMessage(WM_SECOND_WINDING_TOGGLED, Reacts::All,
                        [this](const ui::Message&) { OnSecondWindingToggled(); });
    }
    if (m_member.nHandles & FM_VIEW_MODE_CHANGED) {
        OnFamilyMessage(WM_VIEW_MODE_CHANGED, Reacts::All,
                        [this](const ui::Message&) { OnViewModeChanged(); });
    }
}

CAppDialog::~CAppDialog() = default;

void CAppDialog::OnFamilyMessage(uint32_t id, Reacts reacts,
                                 std::function<void(const ui::Message&)> fn) {
    OnMessage(id, [this, reacts, fn = std::move(fn)](const ui::Message& message) -> intptr_t {
        if ((reacts == Reacts::Active && !IsActive()) ||
            (reacts == Reacts::Inactive && IsActive())) {
            return 0;
        }
        fn(message);
        return 0;
    });
}

bool CAppDialog::IsActive() const {
    return g_nActiveApp == m_member.nApp;
}

// --- Creation.

bool CAppDialog::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(static_cast<unsigned>(m_member.pFrame->nDialog), *this);
    Move(resources::kAppFrameRect);
    m_frame.SetFonts();
    SetStateText(LoadLangString(kTextStandby));
    // Nine dialogs are made at once, most of them hidden: none takes the focus.
    return false;
}

void CAppDialog::OnDestroy() {
    KillTimer(kPollTimer);
    KillTimer(kStopTimer);
    Dialog::OnDestroy();
}

void CAppDialog::OnTimer(uintptr_t id) {
    if (id == kPollTimer) {
        Poll();
    } else if (id == kStopTimer) {
        m_run.OnStopTick();
    }
}

ui::CtlColor CAppDialog::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    (void)m_frame.SetTextColor(dc, control);
    return {};
}

bool CAppDialog::PreTranslate(const ui::Message& message) {
    // A request to a run whose start is still being prepared would act on a run that is not
    // there yet, or half there: it waits until the run is placed, or the start has ended.
    if (message.target == Id() && m_run.Defer(message)) {
        return true;
    }
    if (const std::optional<ui::ListHit> hit = RowPressOn(GetResultList(), message)) {
        OnListClick(hit->item, hit->subItem);
        return true;
    }
    return Dialog::PreTranslate(message);
}

ui::ListView* CAppDialog::GetResultList() {
    return m_pResultList != nullptr ? &m_pResultList->List() : nullptr;
}

void CAppDialog::OnListClick(int item, int column) {
    if (m_pResultList != nullptr) {
        m_pResultList->OnListClick(item, column);
    }
}

intptr_t CAppDialog::OnNotify(const ui::NotifyHeader& header) {
    return m_pResultList != nullptr ? m_pResultList->OnNotify(header) : 0;
}

// --- What the main dialog asks.

bool CAppDialog::InMeasuringState() const {
    return IsUiState(UI_MEASURING) || IsUiState(UI_MEASURING_STABLE);
}

int CAppDialog::ShowStartHint(int code) {
    return ShowStartHint(code, StartHintText(code));
}

int CAppDialog::ShowStartHint(int code, const std::wstring& hint) {
    m_frame.m_alarmLine.SetText(hint);
    m_frame.m_alarmLine.SetVisible(!hint.empty());
    return code;
}

// --- Following a run.

void CAppDialog::Poll() {
    const bool changed = UpdateState();
    // A run that began and ended while the program stood still (a watchdog trip in its first
    // steps) leaves the run state in standby, as it found it: no change tells of it, and the
    // run would wait for its start for ever.
    if (!changed && m_run.GetPhase() == CRunStart::Phase::Placed && IsUiState(UI_STANDBY) &&
        theMeasSystem->GetRunState() == RUN_STANDBY && m_run.HasPlacedRunEnded()) {
        theMeasSystem->UpdateMeasError();
        ClearAlarmAndEndRun(true);
    }
    if (theMeasStatus->IsBusy() && IsRunActive()) {
        m_frame.ShowNewSecond();
        // A run that waits for its measurement (the heat run's open run) drives no current.
        const UiStateMap& states = m_member.uiStates;
        const bool waits = states.nWaiting != UI_STANDBY && GetUiState() == states.nWaiting;
        if (!waits && m_frame.NextBannerPhase(kBannerPolls)) {
            System()->Broadcast(WM_CURRENT_FLOWING, 1, m_frame.m_bBannerPhase);
        }
        if (m_member.uiStates.LiveWindow().Contains(GetUiState()) &&
            (--m_nLiveCountdown <= 0 || changed)) {
            m_nLiveCountdown = kLivePolls;
            if (InMeasuringState() || m_member.liveRefresh == LiveRefresh::WholeRun) {
                RefreshLiveValues();
            }
        }
    }
    // An application that runs no measurement of the instrument has no error of it to report.
    if (m_member.pfnRunStateQuery != nullptr) {
        m_frame.ReportMeasError(*System(), m_member.errorFlag);
    }
}

bool CAppDialog::UpdateState() {
    if (m_member.pfnRunStateQuery == nullptr || m_bRunStateHeld) {
        return false;
    }
    CMeasSystem& system = *theMeasSystem;
    const bool changed = (system.*m_member.pfnRunStateQuery)();
    if (changed && (system.GetRunState() == RUN_LOCKED) != IsUiState(UI_ALARM)) {
        System()->Broadcast(WM_ALARM_STATE_CHANGED, 0, 0);
    }
    OnProgress(changed);
    if (!changed) {
        return false;
    }
    FollowRunState(system.GetRunState());
    return true;
}

void CAppDialog::FollowRunState(int runState) {
    const bool catchUp = m_member.catchUp == CatchUp::Yes;
    // Where a started run waits for the instrument: a state the display catches up from.
    const bool waiting = GetUiState() == m_member.uiStates.nWaiting;
    switch (runState) {
        case RUN_STANDBY:
        case RUN_LOCKED:
            if (catchUp && InMeasuringState()) {
                SetRunState(UI_DISCHARGING);
            }
            if (runState == RUN_STANDBY) {
                ClearAlarmAndEndRun(true);
            } else {
                ShowAlarm(true);
            }
            break;
        case RUN_INITIALIZING:
            SetRunState(UI_INITIALIZE);
            break;
        case RUN_CHARGING:
            if (catchUp && waiting) {
                SetRunState(UI_INITIALIZE);
            }
            SetRunState(UI_CHARGING);
            break;
        case RUN_MEASURING:
            if (m_member.pStable != nullptr && ((*theMeasSystem).*m_member.pStable)() &&
                m_member.uiStates.Of(UI_MEASURING_STABLE) != kNoUiState) {
                SetRunState(UI_MEASURING_STABLE);
                break;
            }
            if (catchUp && waiting) {
                SetRunState(UI_INITIALIZE);
            }
            if (catchUp && IsUiState(UI_INITIALIZE)) {
                SetRunState(UI_CHARGING);
            }
            SetRunState(UI_MEASURING);
            break;
        case RUN_DISCHARGING:
            SetRunState(UI_DISCHARGING);
            break;
        default:
            break;
    }
}

void CAppDialog::SetStateStandby() {
    m_frame.ShowZeroTime();
    SetStateText(LoadLangString(kTextStandby));
    ClearValues();
}

void CAppDialog::SetRunState(int familyState) {
    SetUiState(m_member.uiStates.Of(familyState));
    m_run.OnStateShown();
    SetStateText(LoadLangString(RunStateText(familyState)));
    if (familyState == UI_INITIALIZE) {
        m_frame.ShowCurrentMayFlow(true);
        // The first poll of the run shows the banner at once.
        m_frame.RestartBanner(1);
        // An application that waits before its measurement counts the time from where the run
        // opened, not from the measurement.
        if (m_member.uiStates.nWaiting == UI_STANDBY) {
            m_frame.StartElapsed();
        }
    } else if (familyState == UI_DISCHARGING) {
        System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
    }
    OnStateEntered(familyState);
}

void CAppDialog::ShowAlarm(bool fromPoll) {
    SetUiState(m_member.uiStates.Of(UI_ALARM));
    ShowLockReason();
    EndRunToStandby(fromPoll);
}

void CAppDialog::ShowLockReason() {
    std::wstring text;
    GetSystemLockedText(*theMeasSystem, text);
    m_frame.m_alarmLine.SetText(text);
    m_frame.m_alarmLine.SetVisible(true);
}

void CAppDialog::ClearAlarmAndEndRun(bool fromPoll) {
    SetUiState(m_member.uiStates.Of(UI_STANDBY));
    HideAlarm();
    EndRunToStandby(fromPoll);
}

void CAppDialog::EndRunToStandby(bool fromPoll) {
    SetStateText(LoadLangString(kTextStandby));
    CMeasStatus& status = *theMeasStatus;
    if (!fromPoll || !status.IsBusy() || !m_run.EndsRun(IsUiState(UI_STANDBY))) {
        return;
    }
    m_run.End();
    m_frame.ShowCurrentMayFlow(false);
    System()->Broadcast(WM_CURRENT_FLOWING, 0, 0);
    ClearLiveValues();
    OnRunEnded();
    // A run the lock ended (UI state alarm) stores nothing, as one stopped or failed. A
    // measurement error ends the run where the row tells every error so (ErrorFlag::Always);
    // otherwise only a fatal one does, and the run goes on with its next step.
    const bool ended = IsUiState(UI_STANDBY) && !status.IsAborted();
    const bool failed =
        m_member.errorFlag == ErrorFlag::Fatal ? status.IsFatalError() : status.HasError();
    if (ended && !status.HasError() && StoreResult() && m_autoSave) {
        m_autoSave();
    }
    RefreshValues();
    if (!ended || failed || !m_run.Begin(StartStep::Next)) {
        status.SetBusy(false);
    }
}

void CAppDialog::OnAlarmStateChanged() {
    const int runState = theMeasSystem->GetRunState();
    // The instrument leaves its lock through the discharge, and the active dialog tells of it
    // then, not again at standby: the alarm ends with the lock, whatever state follows.
    if (runState == RUN_LOCKED) {
        if (!IsUiState(UI_ALARM)) {
            ShowAlarm(false);
        }
    } else if (runState == RUN_STANDBY ? !IsUiState(UI_STANDBY) : IsUiState(UI_ALARM)) {
        ClearAlarmAndEndRun(false);
    }
}

// --- Start and stop.

void CAppDialog::TellRunSettled() {
    (void)System()->Broadcast(WM_REMOTE_REQUEST_SETTLED);
}

void CAppDialog::CarryOutStop() {
    theMeasSystem->RequestStop();
}

void CAppDialog::OnNewTest(int kind) {
    SetStateStandby();
    RefreshValues();
}

// --- The soft keys: the row's (AppKeyRow), and the requests the main dialog hands on.

std::array<bool, 6> CAppDialog::EnabledKeys(KeyContext context) {
    // Not busy, not held by the lock, and the start check ready.
    context.ready = RowMayStart(m_member.keys, context) && IsStartReady();
    std::array<bool, 6> enabled{};
    for (int key = 1; key <= 6; ++key) {
        enabled[static_cast<size_t>(key - 1)] = IsKeyEnabled(key, context);
    }
    return enabled;
}

bool CAppDialog::IsStartReady() {
    const AppKeyRow& row = m_member.keys;
    return row.readyCodes.Has(CheckStartConditions()) && (!m_startNeeds || m_startNeeds());
}

void CAppDialog::PlaceStart(Pause pause) {
    CMeasStatus& status = *theMeasStatus;
    status.SetAborted(false);
    if (pause == Pause::Cleared) {
        status.SetPaused(false);
    }
    status.SetBusy(true);
}

void CAppDialog::OnStartRequested() {
    MarkResume(false);
    PlaceStart(Pause::Cleared);
}

void CAppDialog::OnResumeRequested() {
    const ResumeStart resume = m_member.keys.resume;
    if (resume != ResumeStart::None) {
        MarkResume(true);
        PlaceStart(resume == ResumeStart::PauseCleared ? Pause::Cleared : Pause::Kept);
    }
}
