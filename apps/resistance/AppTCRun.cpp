// The tap changer test run: the start from the first transition of the range or from where an
// unfinished run stopped, the recording rule of the measuring state, the capture of each change,
// the walk from transition to transition and from phase to phase, and the cleaning cycles.
#include "apps/family/DialogServices.h"
#include "apps/family/StartHints.h"
#include "apps/family/TapSequence.h"
#include "apps/resistance/AppTC.h"
#include "apps/resistance/AppTCLive.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/popups/TapSltnDlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"

namespace {

const std::wstring kTextTcWaiting = L"Waiting for tap change...";
const std::wstring kTextTcAcquired = L"Acquired tap change data";

// What the instrument is asked to do next: go on measuring (and wait for the operator's tap
// change), or switch the tap changer one step up or down itself.
constexpr int kTcGoOn = 0;
constexpr int kTcSwitchUp = 10;
constexpr int kTcSwitchDown = 11;
// The measurement system may be busy taking the last request: so many tries before the start is
// given up.
constexpr int kTcSelectionTries = 6;

constexpr int kTcPhases = 3;
// Polls between two readings of the temperature probes (500 ms at 50 ms).
constexpr int kTcTempPolls = 10;

int TcWinding() {
    return theSetupData->GetTapControlWinding();
}

bool Approachable(int tap) {
    return theDutData->IsTapApproachable(TcWinding(), tap);
}

bool OnlyDown() {
    return theSetupData->GetTcTapsDown() != 0 && theSetupData->GetTcTapsUp() == 0;
}

bool OnlyUp() {
    return theSetupData->GetTcTapsUp() != 0 && theSetupData->GetTcTapsDown() == 0;
}

bool RemoteOperated() {
    return theSetupData->GetRemoteControlled() != 0;
}

}  // namespace

int CAppTC::FirstSelectedPhase() {
    for (int p = 0; p < kTcPhases; ++p) {
        if (theSetupData->GetTcPhase(p) != 0) {
            return p;
        }
    }
    return 0;
}

int CAppTC::NextSelectedPhase(int phase) {
    for (int p = phase + 1; p < kTcPhases; ++p) {
        if (theSetupData->GetTcPhase(p) != 0) {
            return p;
        }
    }
    return phase;
}

std::wstring CAppTC::Description(int from, int to, int phase) {
    const CDutData& dut = *theDutData;
    const int w = TcWinding();
    return dut.GetTapName(w, from) + L"->" + dut.GetTapName(w, to) + L":" +
           theMeasDataTC->GetPhaseText(phase);
}

void CAppTC::SetResumable(bool resumable) {
    const uint8_t value = resumable ? 1 : 0;
    if (m_bResumable != value) {
        m_bResumable = value;
        System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
    }
}

void CAppTC::EnterTcState(int state, const std::wstring& text, bool announce) {
    SetUiState(state);
    SetStateText(text);
    if (announce) {
        System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
    }
}

void CAppTC::ToggleDirection() {
    m_bDirectionUp = m_bDirectionUp != 0 ? 0 : 1;
}

void CAppTC::KeepSequencePosition() {
    CMeasDataTC& store = *theMeasDataTC;
    store.SetSeqFirstTap(m_nLowerTap);
    store.SetSeqSecondTap(m_nUpperTap);
    store.SetSeqDirection(m_bDirectionUp);
}

// --- The start.

bool CAppTC::PrepareStart(StartStep step) {
    CMeasDataTC& store = *theMeasDataTC;
    m_nextStart = step;
    if (step == StartStep::First) {
        m_bStoreFull = 0;
        m_lastTaken.reset();
        m_bResuming = store.GetResumeFlag() != 0;
        int phase = FirstSelectedPhase();
        if (m_bResuming) {
            store.SetResumeFlag(0);
            phase = store.GetPhase();
        } else {
            store.SetPhase(phase);
        }
        m_nMeasPhase = phase;
        m_nShownPhase = phase;
        if (!PrepareTransition(m_bResuming)) {
            return false;
        }
        // The run shows its own curves only: those of an earlier run go until its first capture.
        ClearRunDisplay(true);
        return PrepareTapChanger();
    }
    // The end of a complete phase: the next selected phase of a three-phase device runs the
    // whole sequence again from the start of the range.
    if (m_bResumable != 0) {
        return false;
    }
    store.TakeLiveValues(TakeTcLiveValues(*theMeasSystem));
    const int next = NextSelectedPhase(m_nMeasPhase);
    store.SetPhase(next);
    if (!theDutData->IsThreePhaseDut() || next == m_nMeasPhase) {
        return false;
    }
    m_nMeasPhase = next;
    m_nShownPhase = next;
    m_bGoingDown = 0;
    m_bResuming = false;
    if (!PrepareTransition(false)) {
        SetResumable(true);
        return false;
    }
    ClearRunDisplay(false);
    if (!PrepareTapChanger()) {
        SetResumable(true);
        return false;
    }
    return true;
}

bool CAppTC::PrepareTransition(bool resume) {
    const CSetupData& setup = *theSetupData;
    CMeasDataTC& store = *theMeasDataTC;
    const int w = TcWinding();
    if (w >= 0 && !SelectTapRangeIfUndefined(*this)) {
        return false;
    }
    m_frame.m_alarmLine.SetVisible(false);
    m_bZoomMode = 0;
    LayoutView();
    m_zoom.SetEnabled(false);
    if (resume) {
        m_nLowerTap = store.GetSeqFirstTap();
        m_nUpperTap = store.GetSeqSecondTap();
        if (m_bDirectionUp != store.GetSeqDirection()) {
            ToggleDirection();
        }
    } else {
        m_bDirectionUp = 1;
        const int from = setup.GetAllTapsFrom();
        const int to = setup.GetAllTapsTo();
        m_nLowerTap = from;
        m_nUpperTap = from + 1 + (Approachable(from + 1) ? 0 : 1);
        if (OnlyDown() && theDutData->GetTapCount(w) >= 2) {
            m_nUpperTap = to;
            m_nLowerTap = to - 1 - (Approachable(to - 1) ? 0 : 1);
            ToggleDirection();
        }
    }
    KeepSequencePosition();
    store.SetTransition(FromTap(), ToTap());
    m_bBeforeTaken = 0;
    m_bAfterTaken = 0;
    m_bSequenceEnd = 0;
    m_bGoingDown = OnlyDown() || m_bDirectionUp == 0 ? 1 : 0;
    return true;
}

bool CAppTC::PrepareTapChanger() {
    CMeasDataTC& store = *theMeasDataTC;
    theMeasStatus->SetErrorLatched(false);
    const bool firstPhase = m_nShownPhase == FirstSelectedPhase();
    CTapSequence taps(*this);
    // The instrument brings a later phase to its first tap itself.
    if ((!RemoteOperated() || firstPhase || m_bResuming) &&
        !taps.ConfirmPosition(store.GetFromTap())) {
        return false;
    }
    if (!RemoteOperated()) {
        return true;
    }
    if (!firstPhase && !m_bResuming) {
        // The previous phase left the tap changer at the end of the range it went to.
        const CSetupData& setup = *theSetupData;
        SetActualTap(*System(), TcWinding(),
                     OnlyUp() ? setup.GetAllTapsTo() : setup.GetAllTapsFrom());
    }
    return taps.DriveTo(store.GetFromTap());
}

bool CAppTC::StartRun() {
    const CSetupData& setup = *theSetupData;
    const CDutData& dut = *theDutData;
    CMeasDataTC& store = *theMeasDataTC;
    CMeasSystem& system = *theMeasSystem;
    const int w = TcWinding();
    const int other = w == 2 ? 2 : 1;
    const int from = FromTap();
    const int to = ToTap();
    const float current = setup.GetTcCurrent(w);
    m_bRecordRequest = 0;
    store.GetPhaseTexts(w, dut.GetConnection(w));
    system.SetRequestFlag(setup.GetTcLvShortMode() == 1 ? 1 : 0);
    system.SetTapRequest({.current = current,
                          .hvUsed = w == 0,
                          .lvUsed = w == 1 || w == 2,
                          .phase = m_nMeasPhase,
                          .stability = setup.GetResolutionTC(),
                          .triggerLevel = setup.GetTcTriggerLevel(),
                          .connectionHV = dut.GetConnection(0),
                          .connectionLV = dut.GetConnection(other),
                          .clock = dut.GetVectorGroup(other, false)});
    store.StartPending(w, from, to, m_nMeasPhase, Description(from, to, 0),
                       Description(from, to, 1), Description(from, to, 2), current);
    int selection = NEXT_SLOT_EMPTY;
    for (int i = 0; i < kTcSelectionTries && selection == NEXT_SLOT_EMPTY; ++i) {
        selection = system.SetWindingSelection(w == 0, w == 1, w == 2);
    }
    if (selection != NEXT_STARTED) {
        // A phase after the first that cannot start leaves the run unfinished.
        if (m_nextStart == StartStep::Next) {
            SetResumable(true);
        }
        return false;
    }
    m_bRunStarted = 1;
    SetResumable(false);
    return true;
}

// --- Following the run.

void CAppTC::FollowRunState(int runState) {
    switch (runState) {
        case RUN_MEASURING:
            FollowMeasuring();
            break;
        case RUN_TAP_WAIT:
            EnterTcState(TC_WAITING_FOR_TAP_CHANGE, kTextTcWaiting, true);
            break;
        case RUN_TAP_CAPTURED:
            TakeCapture();
            break;
        default:
            CAppDialog::FollowRunState(runState);
            break;
    }
}

void CAppTC::OnProgress(bool changed) {
    // The actual temperature follows the probes, in a run or not.
    if (--m_nTempCountdown <= 0) {
        m_nTempCountdown = kTcTempPolls;
        RefreshProbes();
        ShowTemperatures();
    }
    // The operator's record request is taken at the next poll, whatever changed.
    if (!changed && m_bRecordRequest != 0 && theMeasSystem->GetRunState() == RUN_MEASURING) {
        FollowMeasuring();
    }
}

void CAppTC::NextStep() {
    m_bRecordRequest = 1;
}

void CAppTC::RefreshLiveValues() {
    theMeasDataTC->TakeLiveValues(TakeTcLiveValues(*theMeasSystem));
    ShowLiveValues();
}

void CAppTC::FollowMeasuring() {
    const CSetupData& setup = *theSetupData;
    const bool stable = theMeasSystem->IsStable() && setup.GetAutoRecordingTC() != 0;
    const bool atMotion =
        (m_bGoingDown != 0 ? setup.GetTcAtMotionDown() : setup.GetTcAtMotionUp()) != 0;
    if (stable || m_bRecordRequest != 0 || setup.GetTcRecordStaticSimultaneous() == 0 ||
        !atMotion) {
        RecordStaticValues();
        return;
    }
    if (!IsUiState(UI_MEASURING)) {
        SetRunState(UI_MEASURING);
        System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
    }
}

void CAppTC::RecordStaticValues() {
    CMeasDataTC& store = *theMeasDataTC;
    m_bRecordRequest = 0;
    SetRunState(UI_MEASURING_STABLE);
    System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
    const TcLiveValues live = TakeTcLiveValues(*theMeasSystem);
    if (m_bBeforeTaken != 0 && m_bAfterTaken == 0 &&
        store.GetPhaseFlag(static_cast<unsigned>(m_nMeasPhase))) {
        store.TakeAfterValues(live);
        if (!StoreTransition(false)) {
            StopOnFullStore();
            return;
        }
        StepSequence();
        m_bBeforeTaken = 0;
        m_bAfterTaken = 1;
    }
    if (m_bBeforeTaken != 0) {
        return;
    }
    // The values after one change are those before the next.
    store.TakeBeforeValues(live);
    m_bBeforeTaken = 1;
    m_bAfterTaken = 0;
    if (m_bSequenceEnd == 0) {
        const int request =
            RemoteOperated() ? (m_bGoingDown != 0 ? kTcSwitchDown : kTcSwitchUp) : kTcGoOn;
        theMeasSystem->RequestNextWithValue(request);
    }
}

void CAppTC::TakeCapture() {
    CMeasDataTC& store = *theMeasDataTC;
    CMeasSystem& system = *theMeasSystem;
    EnterTcState(TC_TAP_CHANGE_CAPTURED, kTextTcAcquired, false);
    store.SetTraces(TakeTcTraces(system));
    // The tap changer stands at the new tap now, whoever switched it.
    SetActualTap(*System(), TcWinding(), ToTap());
    if (!StoreTransition(true)) {
        StopOnFullStore();
        return;
    }
    system.RequestNextWithValue(kTcGoOn);
}

bool CAppTC::StoreTransition(bool withCurves) {
    CMeasDataTC& store = *theMeasDataTC;
    // The record keeps the temperature of this moment, and its corrected resistance with it.
    RefreshProbes();
    store.StampTime();
    int index = -1;
    if (!store.Evaluate(&index, withCurves)) {
        return false;
    }
    const CTCRecord& taken = store.GetRecord(index);
    m_lastTaken = {taken.fromTap, taken.toTap};
    (void)AutoSave();
    RefreshValues();
    return true;
}

void CAppTC::StopOnFullStore() {
    m_bStoreFull = 1;
    (void)ShowStartHint(START_NO_SPACE);
    (void)theMeasSystem->RequestStop();
}

void CAppTC::StepSequence() {
    const CSetupData& setup = *theSetupData;
    CMeasDataTC& store = *theMeasDataTC;
    if (theDutData->GetTapCount(TcWinding()) < 2) {
        return;
    }
    if (m_bGoingDown != 0) {
        if (m_nLowerTap <= setup.GetAllTapsFrom()) {
            m_bSequenceEnd = 1;
            (void)theMeasSystem->RequestStop();
            return;
        }
        m_nUpperTap -= Approachable(m_nUpperTap - 1) ? 1 : 2;
        m_nLowerTap = m_nUpperTap - 1 - (Approachable(m_nUpperTap - 1) ? 0 : 1);
    } else if (m_nUpperTap + 1 > setup.GetAllTapsTo()) {
        m_bGoingDown = 1;
        if (OnlyUp()) {
            m_bSequenceEnd = 1;
            (void)theMeasSystem->RequestStop();
            return;
        }
        // The turn: the same pair once more, downwards.
        ToggleDirection();
        store.PrepareTransition(m_nUpperTap, m_nLowerTap);
        return;
    } else {
        m_nLowerTap += Approachable(m_nLowerTap + 1) ? 1 : 2;
        m_nUpperTap = m_nLowerTap + 1 + (Approachable(m_nLowerTap + 1) ? 0 : 1);
    }
    KeepSequencePosition();
    store.PrepareTransition(FromTap(), ToTap());
    UpdateTapButtons();
}

// --- The end of a run.

void CAppTC::OnRunEnded() {
    CMeasStatus& status = *theMeasStatus;
    CMeasDataTC& store = *theMeasDataTC;
    m_bRunStarted = 0;
    // A stop after the capture keeps the change with the values at the stop.
    if (status.IsAborted() && !status.HasError() && m_bStoreFull == 0 &&
        store.GetPhaseFlag(static_cast<unsigned>(m_nMeasPhase))) {
        store.TakeAfterValues(TakeTcLiveValues(*theMeasSystem));
        store.ResetCurrentRecord();
        (void)StoreTransition(false);
    }
    if (!IsUiState(UI_STANDBY) || status.IsAborted() || status.HasError() || m_bStoreFull != 0) {
        SetResumable(true);
    }
    if (m_bStoreFull != 0) {
        (void)ShowStartHint(START_NO_SPACE);
    }
    ShowLastTransitionTaken();
}

// --- The cleaning cycles.

void CAppTC::CleanTaps() {
    const int w = TcWinding();
    const int taps =
        w >= 0 && w < kTcPhases && theDutData->HasTapChanger(w) ? theDutData->GetTapCount(w) : 0;
    if (RemoteOperated() && taps >= 2) {
        CMeasDataTC& store = *theMeasDataTC;
        CTapSequence way(*this);
        if (way.ConfirmPosition(store.GetFromTap())) {
            store.SetFromTap(0);
            bool moved = way.DriveTo(0);
            for (int c = 1; moved && c <= theSetupData->GetTcCleaningCycles(); ++c) {
                const CleaningCycle cycle{c, theSetupData->GetTcCleaningCycles()};
                store.SetFromTap(taps - 1);
                moved = way.DriveTo(taps - 1, cycle);
                if (moved) {
                    store.SetFromTap(0);
                    moved = way.DriveTo(0, cycle);
                }
            }
        }
    }
    SetCleaningTaps(false);
    System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
}
