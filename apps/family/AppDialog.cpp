#include "apps/family/AppDialog.h"

#include <array>
#include <utility>

#include "apps/family/AppTexts.h"
#include "apps/family/ResultList.h"
#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/InstrumentGlobals.h"
#include "instrument/MeasStatus.h"
#include "instrument/MeasSystem.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/DataGlobals.h"

namespace {

// Polls between two banner phases (500 ms at 50 ms) and between two live refreshes.
constexpr int kBannerPolls = 10;
constexpr int kLivePolls = 5;

// The indicator outputs: 0 shows the instrument safe, 1 that current may flow.
constexpr int kSafeIndicator = 0;
constexpr int kRunIndicator = 1;

constexpr ui::Colorref kSafeTextColor = ui::Rgb(0, 192, 0);
constexpr ui::Colorref kAlarmTextColor = ui::Rgb(255, 0, 0);
constexpr ui::Colorref kErrorTextColor = ui::Rgb(0xB4, 0, 0);

const std::wstring kZeroTime = L"00:00:00";

}  // namespace

CAppDialog::CAppDialog(ui::WindowSystem& system, const CAppFamilyMember& member)
    : Dialog(system, member.pFrame->nDialog), m_member(member), m_frame(*m_member.pFrame) {
    Bind(m_frame.nSafePicture, m_safePicture);
    Bind(m_frame.nSafeLabel, m_safeLabel);
    Bind(m_frame.nClockPicture, m_clockPicture);
    Bind(m_frame.nElapsed, m_elapsedLabel);
    Bind(m_frame.nState, m_stateLabel);
    Bind(m_frame.nAlarm, m_alarmLabel);
    m_alarmLabel.FitList([this] { return GetResultList(); }, [this] { AdjustResultListColumns(); });
    if (m_frame.nError != 0) {
        Bind(m_frame.nError, m_errorLabel);
    }

    OnFamilyMessage(WM_APP_SELECTED, Reacts::All, [this](const ui::Message&) {
        if (IsActive()) {
            SetTimer(kPollTimer, m_member.nPollMs);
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
    if (m_member.nHandles & FM_REMOTE_MODE_CHANGED) {
        OnFamilyMessage(WM_REMOTE_MODE_CHANGED, Reacts::All,
                        [this](const ui::Message&) { OnRemoteModeChanged(); });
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

bool CAppDialog::IsRemoteMode() {
    const CUiHost* host = UiHostScope::Current();
    return host != nullptr && host->isRemoteMode && host->isRemoteMode();
}

// --- Creation.

bool CAppDialog::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(static_cast<unsigned>(m_frame.nDialog), *this);
    Move(resources::kAppFrameRect);
    m_safeLabel.SetFont(g_aFont16Bold[1]);
    m_elapsedLabel.SetFont(g_aFont16Bold[0]);
    m_stateLabel.SetFont(g_aFont16Bold[1]);
    m_alarmLabel.SetFont(g_aFont16Bold[1]);
    if (m_frame.nError != 0) {
        m_errorLabel.SetFont(g_aFont16Bold[1]);
    }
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
        StopTick();
    }
}

ui::CtlColor CAppDialog::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    if (&control == &m_safeLabel) {
        dc.SetTextColor(kSafeTextColor);
    } else if (&control == &m_alarmLabel) {
        dc.SetTextColor(kAlarmTextColor);
    } else if (m_frame.nError != 0 && &control == &m_errorLabel) {
        dc.SetTextColor(kErrorTextColor);
    }
    return {};
}

bool CAppDialog::PreTranslate(const ui::Message& message) {
    // A request to a run whose start is still being prepared would act on a run that is not
    // there yet, or half there: it waits until the run is placed, or the start has ended.
    if (message.target == Id() && m_run.Defer(message)) {
        return true;
    }
    if (message.id == ui::msg::kLButtonDown) {
        ui::ListView* list = GetResultList();
        // The list draws its column titles itself: a press on one goes on to the list, which
        // tells of the column click as the pen is lifted.
        const ui::Point p = ui::UnpackPoint(message.l);
        if (list != nullptr && list->IsCreated() && message.target == list->Id() &&
            list->HeaderHitTest(p) < 0) {
            const ui::ListHit hit = list->SubItemHitTest(p);
            OnListClick(hit.item, hit.subItem);
            return true;
        }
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

int CAppDialog::CheckStartConditions() {
    return ShowStartHint(START_READY, {});
}

bool CAppDialog::IsMeasuring() const {
    return InMeasuringState();
}

bool CAppDialog::InMeasuringState() const {
    return IsUiState(UI_MEASURING) || IsUiState(UI_MEASURING_STABLE);
}

int CAppDialog::ShowStartHint(int code) {
    return ShowStartHint(code, StartHintText(code));
}

int CAppDialog::ShowStartHint(int code, const std::wstring& hint) {
    m_alarmLabel.SetText(hint);
    m_alarmLabel.SetVisible(!hint.empty());
    return code;
}

void CAppDialog::ShowAlarmText(const std::wstring& text) {
    m_alarmLabel.SetText(text);
    m_alarmLabel.SetVisible(true);
}

void CAppDialog::HideAlarm() {
    m_alarmLabel.SetVisible(false);
}

void CAppDialog::AdjustResultListColumns() {
    if (m_pResultList != nullptr) {
        m_pResultList->AdjustColumns();
    }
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
        if (m_elapsed.NewSecondElapsed()) {
            m_elapsedLabel.SetText(FormatSecondsAsTime(0, m_elapsed.m_nLastSecond));
        }
        // A run that waits for its measurement (the heat run's open run) drives no current.
        const UiStateMap& states = m_member.uiStates;
        const bool waits = states.nWaiting != UI_STANDBY && GetUiState() == states.nWaiting;
        if (!waits && --m_nBannerCountdown <= 0) {
            m_nBannerCountdown = kBannerPolls;
            m_bBannerPhase = m_bBannerPhase != 0 ? 0 : 1;
            System()->Broadcast(WM_CURRENT_FLOWING, 1, m_bBannerPhase);
        }
        if (m_member.uiStates.LiveWindow().Contains(GetUiState()) &&
            (--m_nLiveCountdown <= 0 || changed)) {
            m_nLiveCountdown = kLivePolls;
            if (InMeasuringState() || m_member.liveRefresh == LiveRefresh::WholeRun) {
                RefreshLiveValues();
            }
        }
    }
    ReportMeasError();
}

void CAppDialog::ReportMeasError() {
    CMeasStatus& status = *theMeasStatus;
    // An application that runs no measurement of the instrument has no error of it to report.
    if (m_member.pfnRunStateQuery == nullptr || !status.HasError() || status.IsErrorLatched()) {
        return;
    }
    status.SetErrorLatched(true);
    if (m_frame.nError != 0) {
        std::wstring text;
        GetMeasErrorText(*theMeasSystem, text);
        m_errorLabel.SetText(text);
    }
    const bool flag = m_member.errorFlag == ErrorFlag::Fatal ? status.IsFatalError() : true;
    System()->Broadcast(WM_MEAS_ERROR, flag ? 1 : 0, 0);
}

bool CAppDialog::UpdateState() {
    if (m_member.pfnRunStateQuery == nullptr) {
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
                SetStateDischarging();
            }
            if (runState == RUN_STANDBY) {
                ClearAlarmAndEndRun(true);
            } else {
                ShowAlarm(true);
            }
            break;
        case RUN_INITIALIZING:
            SetStateInitialize();
            break;
        case RUN_CHARGING:
            if (catchUp && waiting) {
                SetStateInitialize();
            }
            SetStateCharging();
            break;
        case RUN_MEASURING:
            if (m_member.pStable != nullptr && ((*theMeasSystem).*m_member.pStable)() &&
                m_member.uiStates.Of(UI_MEASURING_STABLE) != kNoUiState) {
                SetStateMeasuringStable();
                break;
            }
            if (catchUp && waiting) {
                SetStateInitialize();
            }
            if (catchUp && IsUiState(UI_INITIALIZE)) {
                SetStateCharging();
            }
            SetStateMeasuring();
            break;
        case RUN_DISCHARGING:
            SetStateDischarging();
            break;
        default:
            break;
    }
}

void CAppDialog::SetStateText(const std::wstring& text) {
    m_stateLabel.SetText(text);
}

void CAppDialog::ShowSafe(bool shown) {
    m_safePicture.SetVisible(shown);
    m_safeLabel.SetVisible(shown);
}

void CAppDialog::SetStateStandby() {
    m_elapsedLabel.SetText(kZeroTime);
    SetStateText(LoadLangString(kTextStandby));
    ClearValues();
}

void CAppDialog::EnterState(int familyState, unsigned text) {
    SetUiState(m_member.uiStates.Of(familyState));
    m_run.OnStateShown();
    SetStateText(LoadLangString(text));
}

void CAppDialog::SetStateInitialize() {
    EnterState(UI_INITIALIZE, kTextInitialize);
    ShowSafe(false);
    theMeasSystem->SetIndicator(kSafeIndicator, false);
    theMeasSystem->SetIndicator(kRunIndicator, true);
    // The first poll of the run shows the banner at once.
    m_nBannerCountdown = 0;
    m_bBannerPhase = 1;
    // An application that waits before its measurement counts the time from where the run
    // opened, not from the measurement.
    if (m_member.uiStates.nWaiting == UI_STANDBY) {
        m_elapsedLabel.SetText(kZeroTime);
        m_elapsed.Start();
    }
    OnStateEntered(UI_INITIALIZE);
}

void CAppDialog::SetStateCharging() {
    EnterState(UI_CHARGING, kTextCharging);
    OnStateEntered(UI_CHARGING);
}

void CAppDialog::SetStateMeasuring() {
    EnterState(UI_MEASURING, kTextMeasuring);
    OnStateEntered(UI_MEASURING);
}

void CAppDialog::SetStateMeasuringStable() {
    EnterState(UI_MEASURING_STABLE, kTextMeasuringStable);
    OnStateEntered(UI_MEASURING_STABLE);
}

void CAppDialog::SetStateDischarging() {
    EnterState(UI_DISCHARGING, kTextDischarging);
    System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
    OnStateEntered(UI_DISCHARGING);
}

void CAppDialog::ShowAlarm(bool fromPoll) {
    SetUiState(m_member.uiStates.Of(UI_ALARM));
    ShowLockReason();
    EndRunToStandby(fromPoll);
}

void CAppDialog::ShowLockReason() {
    std::wstring text;
    GetSystemLockedText(*theMeasSystem, text);
    ShowAlarmText(text);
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
    ShowSafe(true);
    System()->Broadcast(WM_CURRENT_FLOWING, 0, 0);
    theMeasSystem->SetIndicator(kSafeIndicator, true);
    theMeasSystem->SetIndicator(kRunIndicator, false);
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

bool CAppDialog::IsRunOpening() const {
    return m_run.IsOpening();
}

void CAppDialog::TellRunSettled() {
    (void)System()->Broadcast(WM_REMOTE_REQUEST_SETTLED);
}

void CAppDialog::StopTick() {
    // A stop that came while the start was being prepared waits for the run.
    if (m_run.GetPhase() != CRunStart::Phase::Preparing &&
        m_member.stopWindow.Contains(GetUiState())) {
        CarryOutStop();
        KillTimer(kStopTimer);
    }
}

void CAppDialog::CarryOutStop() {
    theMeasSystem->RequestStop();
}

void CAppDialog::OnNewTest(int kind) {
    SetStateStandby();
    RefreshValues();
}

// --- The soft keys: the row's (AppKeyRow), and the requests the main dialog hands on.

KeyFunction CAppDialog::FunctionOfKey(int key) const {
    return RowKeyFunction(m_member.keys, key, key == 1 && IsMeasuring());
}

uint32_t CAppDialog::NextViewMode() const {
    return RowNextViewMode(m_member.keys);
}

std::array<bool, 6> CAppDialog::EnabledKeys(KeyContext context) {
    context.ready = IsReadyToStart(context);
    std::array<bool, 6> enabled{};
    for (int key = 1; key <= 6; ++key) {
        enabled[static_cast<size_t>(key - 1)] = IsKeyEnabled(key, context);
    }
    return enabled;
}

bool CAppDialog::IsReadyToStart(const KeyContext& context) {
    return RowMayStart(m_member.keys, context) && IsStartReady();
}

bool CAppDialog::IsStartReady() {
    const AppKeyRow& row = m_member.keys;
    return row.startCheck == StartCheck::None || row.readyCodes.Has(CheckStartConditions());
}

bool CAppDialog::IsKeyEnabled(int key, const KeyContext& context) const {
    return IsRowKeyEnabled(m_member.keys, key, FunctionOfKey(key), context);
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

MeasErrorAdvice CAppDialog::AdviseMeasError(int code) const {
    return CommonMeasErrorAdvice(code);
}
