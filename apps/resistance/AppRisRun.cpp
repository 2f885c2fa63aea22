// The temperature rise run: the start's questions, the step machine of the poll, the samples,
// the stability test and the operator's actions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "apps/family/AppTexts.h"
#include "apps/family/DialogServices.h"
#include "apps/resistance/AppRis.h"
#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "instrument/meas/ProbeTable.h"
#include "platform/base/Clock.h"
#include "platform/base/Format.h"
#include "platform/devices/Sound.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"
#include "testrecord/UserSettings.h"

namespace {

constexpr unsigned kRisTextStep1 = 3402;
constexpr unsigned kRisTextStep1Stable = 3403;
constexpr unsigned kRisTextStep1Done = 3404;
constexpr unsigned kRisTextStep2 = 3405;
constexpr unsigned kRisTextStep2Done = 3406;
constexpr unsigned kRisTextFinished = 3408;
constexpr unsigned kRisTextStep1CompleteStep2 = 3409;
constexpr unsigned kRisTextStep2Complete = 3410;
constexpr unsigned kRisTextNoPosition = 3411;
constexpr unsigned kRisTextError = 3412;
constexpr unsigned kRisTextDataFull = 3413;
constexpr unsigned kRisTextCheckList = 3422;
constexpr unsigned kRisTextOverwrite = 3425;
constexpr unsigned kRisTextStep1Complete = 3427;

// Polls (200 ms) between two phases of the running banner, and between two live refreshes.
constexpr int kRisBannerPolls = 5;
constexpr int kRisLivePolls = 10;

constexpr int kRisStateStart = 1;
constexpr int kRisStateStep2 = 2;

// The whole seconds the 32-bit millisecond tick counts.
constexpr int64_t kTickSeconds = int64_t{UINT32_MAX} / 1000;

uint32_t RisNow() {
    return plat::TheClock().Tick32();
}

// The step states the main dialog's keys follow: each tells it when entered.
bool KeysFollow(int32_t state) {
    switch (state) {
        case CAppRis::STEP_IDLE:
        case CAppRis::STEP_1:
        case CAppRis::STEP_1_WAITING:
        case CAppRis::STEP_2:
        case CAppRis::STEP_2_WAITING:
        case CAppRis::STEP_DATA_MAX:
        case CAppRis::STEP_FINISHED:
            return true;
        default:
            return false;
    }
}

// Oil, Rad. Top, Rad. Bot., Winding or Core has a probe reading.
bool AnyHeatedPosition(const PositionMeans& means) {
    for (const int m : {MEAN_OIL, MEAN_RAD_TOP, MEAN_RAD_BOT, MEAN_WINDING, MEAN_CORE}) {
        if (IsDefinedFloat(means.at(static_cast<size_t>(m)))) {
            return true;
        }
    }
    return false;
}

}  // namespace

// --- The start.

bool CAppRis::PrepareStart(StartStep step) {
    if (step != StartStep::First) {
        return false;
    }
    CMeasDataRis& store = *theMeasDataRis;
    if (store.m_bResume != 0) {
        return true;
    }
    const int i = store.m_nDataSet;
    if (store.GetSampleCount(i) >= 1) {
        // Under remote control the question would answer itself and delete the results nobody
        // had read: the client resumes the data set, or chooses an empty one.
        if (IsRemoteMode()) {
            NameStartRefusal(plat::Sprintf(L"data set %d contains results", i + 1));
            return false;
        }
        const std::wstring question =
            plat::Sprintf(LoadLangString(kRisTextOverwrite), std::to_wstring(i + 1));
        if (!CMsgDlg(this).ShowMsgText(msgkind::kConfirmYesNo, question)) {
            return false;
        }
        (void)store.DeleteRecord(i);
        OnDataSetChanged();
    }
    if (!CMsgDlg(this).ShowMsg(msgkind::kContinueAbort, kRisTextCheckList)) {
        return false;
    }
    ComputeMeans();
    if (!AnyHeatedPosition(store.GetPendingMeans())) {
        (void)CMsgDlg(this).ShowMsg(msgkind::kWarning, kRisTextNoPosition);
        return false;
    }
    return true;
}

bool CAppRis::StartRun() {
    CMeasDataRis& store = *theMeasDataRis;
    const bool resume = store.m_bResume != 0;
    if (resume) {
        store.ClearStepCounts(store.m_nDataSet);
    }
    theMeasStatus->SetErrorLatched(false);
    theMeasSystem->BeginRunWithoutSteps();
    m_strEndingLock.clear();
    (void)theMeasSystem->SetRiseState(kRisStateStart);
    SetStepState(resume ? STEP_1_RESUME : STEP_1_INIT);
    m_bRunActive = 1;
    return true;
}

// --- The poll.

int CAppRis::GetUiState() const {
    return theMeasDataRis->m_nStepState;
}

int CAppRis::CheckStartConditions() {
    return ShowStartHint(START_READY, m_strEndingLock);
}

void CAppRis::SetStepState(int32_t state) {
    theMeasDataRis->m_nStepState = state;
    // The marks and the gradients' colours show only while step 1 checks.
    ShowStabilityMarks();
    if (KeysFollow(state)) {
        System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
    }
    TellRunSettled();
}

void CAppRis::EnterStep(int32_t state, unsigned text) {
    SetStateText(LoadLangString(text));
    SetStepState(state);
}

void CAppRis::Poll() {
    const bool busy = theMeasStatus->IsBusy();
    const bool idle = GetUiState() == STEP_IDLE;
    if (busy && !idle) {
        if (m_frame.NextBannerPhase(kRisBannerPolls)) {
            System()->Broadcast(WM_TEMP_MEAS_RUNNING, 1, m_frame.m_bBannerPhase);
        }
        // The lock ends the run in the steps a stop ends it in.
        if (GetMember().stopWindow.Contains(GetUiState()) &&
            theMeasSystem->HasLockedSinceRunBegan()) {
            EndOnLock();
        }
        Step();
    } else if (!busy && idle && --m_nLiveCountdown < 1) {
        m_nLiveCountdown = kRisLivePolls;
        ComputeMeans();
        ShowChannelValues(true);
    }
}

void CAppRis::Step() {
    switch (GetUiState()) {
        case STEP_1_INIT:
            BeginDataSet(false);
            break;
        case STEP_1_RESUME:
            BeginDataSet(true);
            break;
        case STEP_1:
            if (SampleIfDue() != Sample::Stored) {
                break;
            }
            ShowTimeLabel(m_stableTimer.m_nTotalSeconds);
            if (CheckStability()) {
                m_stableTimer.Resume();
                EnterStep(STEP_1_STABLE, kRisTextStep1Stable);
            }
            break;
        case STEP_1_STABLE: {
            ShowCountdown(m_stableTimer);
            // A full data set ends the run unless the stable time ends with this poll: the step
            // is then done first, and the next poll meets the full data set again.
            if (SampleIfDue() == Sample::Stored && !CheckStability()) {
                m_stableTimer.Restart();
                ShowTimeLabel(m_stableTimer.m_nTotalSeconds);
                EnterStep(STEP_1, kRisTextStep1);
            } else if (m_stableTimer.m_nRemainingSeconds <= 0) {
                PlayStepSound();
                EndStep1();
            }
            break;
        }
        case STEP_1_WAITING:
            WaitForOperator(
                m_stableTimer, m_bStep1DoneShown,
                theSetupData->HasStep2() ? kRisTextStep1CompleteStep2 : kRisTextStep1Complete);
            break;
        case STEP_2:
            ShowCountdown(m_ratedTimer);
            (void)SampleIfDue();
            if (m_ratedTimer.m_nRemainingSeconds <= 0) {
                EndStep2();
            }
            break;
        case STEP_2_WAITING:
            WaitForOperator(m_ratedTimer, m_bStep2DoneShown, kRisTextStep2Complete);
            break;
        case STEP_DATA_MAX:
            if (m_bDataMaxShown == 0) {
                m_bDataMaxShown = 1;
                (void)CMsgDlg(this).ShowMsg(msgkind::kError, kRisTextDataFull);
                EnterStep(STEP_FINISHED, kRisTextFinished);
            }
            break;
        case STEP_FINISHED:
            EndRun();
            break;
        default:
            break;
    }
}

void CAppRis::BeginDataSet(bool resume) {
    CMeasDataRis& store = *theMeasDataRis;
    const CSetupData& setup = *theSetupData;
    const int i = store.m_nDataSet;
    const uint32_t now = RisNow();
    if (!resume) {
        store.ClearPending();
        SetupGraphSeries();
    }
    SetStateText(LoadLangString(kTextInitialize));
    ShowTimeLabel(setup.GetStep1Seconds());
    m_frame.ShowSafe(true);
    if (resume) {
        m_frame.m_elapsed.StartAt(now - static_cast<uint32_t>(ResumedSeconds(i) * 1000));
    } else {
        m_frame.m_elapsed.StartAt(now);
    }
    m_stableTimer.Start(setup.GetStep1Seconds());
    m_frame.RestartBanner(0);
    m_dwRunStartTick = now;
    ComputeMeans();
    m_nNextSample = resume ? static_cast<uint16_t>(store.GetSampleCount(i)) : 0;
    m_nRunFirstSample = m_nNextSample;
    store.ClearStepFlags();
    if (!resume) {
        (void)store.StartRecord(i, setup);
        FillSampleList(i);
    }
    if (!StoreSample(now)) {
        return;
    }
    EnterStep(STEP_1, kRisTextStep1);
}

int64_t CAppRis::ResumedSeconds(int dataSet) {
    const CMeasDataRis& store = *theMeasDataRis;
    const int n = store.GetSampleCount(dataSet);
    const int64_t last = n > 0 ? store.GetSample(dataSet, n - 1).nElapsed : 0;
    // The samples still to come must be timed within the 32-bit tick's range.
    const int64_t room = int64_t{RIS_SAMPLES - n} * theSetupData->GetTemperatureRiseInterval();
    const int64_t latest = std::max<int64_t>(last, kTickSeconds - room);
    return std::clamp(CurrentTimeValue() - store.GetRecord(dataSet).nStartTime, last, latest);
}

CAppRis::Sample CAppRis::SampleIfDue() {
    const uint32_t now = RisNow();
    const uint32_t interval = theSetupData->GetTemperatureRiseInterval();
    const auto taken = static_cast<uint32_t>(m_nNextSample - m_nRunFirstSample);
    if (now - m_dwRunStartTick <= taken * interval * 1000U) {
        if (--m_nLiveCountdown < 1) {
            m_nLiveCountdown = kRisLivePolls;
            ComputeMeans();
            ShowChannelValues(false);
        }
        return Sample::NotDue;
    }
    ComputeMeans();
    return StoreSample(now) ? Sample::Stored : Sample::Full;
}

bool CAppRis::StoreSample(uint32_t now) {
    CMeasDataRis& store = *theMeasDataRis;
    const int i = store.m_nDataSet;
    store.SetElapsedMs(now - m_frame.m_elapsed.m_dwStartTick);
    const bool stored = store.AddSample(i, CurrentTimeValue());
    ShowGraphLabels(i);
    if (!stored) {
        m_bDataMaxShown = 0;
        m_frame.m_bBannerPhase = 0;
        EnterStep(STEP_DATA_MAX, kRisTextError);
        return false;
    }
    // Every sample is on storage before the next one is taken.
    (void)AutoSave();
    const int sample = store.GetSampleCount(i) - 1;
    ShowSampleValues(i, sample);
    AddGraphPoints(i, sample, true);
    AppendSampleRow(i);
    ++m_nNextSample;
    return true;
}

void CAppRis::ComputeMeans() {
    ProbeValues temperatures{};
    if (m_readProbes) {
        m_readProbes(temperatures);
    } else {
        RefreshProbes();
        temperatures = theMeasStatus->GetProbe().afTemp;
    }
    theMeasDataRis->ComputeMeanTemperatures(*theSetupData, temperatures);
}

bool CAppRis::CheckStability() {
    CMeasDataRis& store = *theMeasDataRis;
    const CSetupData& setup = *theSetupData;
    const RisGradients& gradients = store.GetPendingGradients();
    bool stable = setup.AnyActTemp();
    for (size_t k = 0; k < RIS_GRADIENTS; ++k) {
        const float g = gradients.at(k);
        const bool within = IsDefinedFloat(g) && std::fabs(static_cast<double>(g)) <=
                                                     static_cast<double>(setup.GetDeltaT());
        store.m_abStable.at(k) = within ? 1 : 0;
        if (setup.GetActTemp(static_cast<int>(k)) != 0 && !within) {
            stable = false;
        }
    }
    ShowStabilityMarks();
    return stable;
}

// --- The ends of the steps.

// The end of a step is on storage with its count at once: the next sample may be an interval
// away, or the program end before it.
void CAppRis::EndStep1() {
    theMeasDataRis->SetStep1Count();
    (void)AutoSave();
    m_bStep1DoneShown = 0;
    EnterStep(STEP_1_WAITING, kRisTextStep1Done);
}

void CAppRis::EndStep2() {
    theMeasDataRis->SetStep2Count();
    (void)AutoSave();
    m_bStep2DoneShown = 0;
    EnterStep(STEP_2_WAITING, kRisTextStep2Done);
}

void CAppRis::ShowCountdown(CCountdown& timer) {
    if (m_frame.m_elapsed.NewSecondElapsed() && timer.Tick()) {
        ShowTimeLabel(timer.m_nRemainingSeconds);
    }
}

void CAppRis::WaitForOperator(CCountdown& timer, uint8_t& shown, unsigned text) {
    // The time since the step ended counts on, and the samples go on.
    ShowCountdown(timer);
    if (SampleIfDue() == Sample::Stored) {
        PlayStepSound();
    }
    if (shown != 0) {
        return;
    }
    // The poll goes on behind the box: the flag keeps the next polls from opening it again.
    // From here on the step takes Next, also from behind the box.
    shown = 1;
    TellRunSettled();
    (void)CMsgDlg(this).ShowMsg(msgkind::kInformation, text);
}

void CAppRis::EndOnLock() {
    // The samples taken stay in the data set, which the run can resume once the lock is gone.
    theMeasSystem->EndRunWithoutStepsOnLock();
    GetSystemLockedText(*theMeasSystem, m_strEndingLock);
    (void)ShowStartHint(START_READY, m_strEndingLock);
    m_frame.ReportMeasError(*System(), GetMember().errorFlag);
    SetStepState(STEP_FINISHED);
}

void CAppRis::EndRun() {
    m_frame.m_bBannerPhase = 0;
    EnterStep(STEP_IDLE, kTextStandby);
    // A run that waited for the operator counted the time since its step ended, below zero:
    // standing by, the label shows the stable time again, as before the run.
    ShowTimeLabel(theSetupData->GetStep1Seconds());
    CMeasStatus& status = *theMeasStatus;
    if (status.IsBusy()) {
        m_bRunActive = 0;
        m_frame.ShowSafe(true);
        System()->Broadcast(WM_CURRENT_FLOWING, 0, 0);
    }
    status.SetBusy(false);
    if (m_bSwitchToHeatRun != 0) {
        m_bSwitchToHeatRun = 0;
        System()->Broadcast(WM_SWITCH_TO_APP, 0, GetMember().nHandsOverTo);
    }
}

// --- The operator.

void CAppRis::OnContinue() {
    PlayStepSound();
    const int state = GetUiState();
    if (state == STEP_1 || state == STEP_1_STABLE) {
        EndStep1();
    } else if (state == STEP_2) {
        EndStep2();
    }
}

void CAppRis::NextStep() {
    if (m_bRunActive == 0) {
        theMeasStatus->SetBusy(false);
        return;
    }
    const CSetupData& setup = *theSetupData;
    const int state = GetUiState();
    if (state == STEP_1_WAITING && m_bStep1DoneShown != 0 && setup.HasStep2()) {
        plat::TheSound().Stop();
        theMeasStatus->SetErrorLatched(false);
        (void)theMeasSystem->SetRiseState(kRisStateStep2);
        m_ratedTimer.Start(setup.GetStep2Seconds());
        m_ratedTimer.Resume();
        ShowTimeLabel(setup.GetStep2Seconds());
        EnterStep(STEP_2, kRisTextStep2);
    } else if ((state == STEP_1_WAITING && m_bStep1DoneShown != 0) ||
               (state == STEP_2_WAITING && m_bStep2DoneShown != 0)) {
        m_bSwitchToHeatRun = 1;
        EnterStep(STEP_FINISHED, kRisTextFinished);
    }
}

void CAppRis::CarryOutStop() {
    SetStepState(STEP_FINISHED);
}

void CAppRis::PlayStepSound() const {
    plat::Sound& sound = plat::TheSound();
    if (theUserSettings->GetSound()) {
        (void)sound.Play(m_wavePath, plat::Loop::No, plat::NoStop::Yes);
    } else {
        sound.Stop();
    }
}
