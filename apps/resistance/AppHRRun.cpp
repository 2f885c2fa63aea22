// The heat run: the timer start that opens a run and its series, Start Meas and Break Meas, the
// samples at the storage interval counted from the measuring state, the three-phase cycle, and
// what the end of each measurement leaves.
#include <algorithm>
#include <cmath>

#include "apps/family/DialogServices.h"
#include "apps/resistance/AppHR.h"
#include "apps/resistance/family/ResLive.h"
#include "apps/resistance/family/ResQueue.h"
#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "instrument/meas/ProbeTable.h"
#include "platform/base/Clock.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/graph/WindingLayout.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"

namespace {

constexpr unsigned kTextSameWinding = 3316;
constexpr unsigned kTextSameLabel = 3317;
const std::wstring kTextWaiting = L"Waiting ...";

// The heat run's own states around the family's.
constexpr int kWaiting = 2;
constexpr int kMeasuring = 5;

constexpr int kAppHRRunThreePhaseSequential = 1;
// Phase step 3: no cycle, the regular recording.
constexpr int kNoCycle = 3;
constexpr uint16_t kCycleInterval = 1;
constexpr uint16_t kMinCyclePoints = 10;
constexpr float kCycleBudgetShare = 0.8f;

// The kinds StartNextResistance reports: which channels the started measurement uses.
constexpr int kKindSideA = 1;
constexpr int kKindSideB = 2;
constexpr int kKindSideAAlone = 3;
constexpr int kKindSideBAlone = 4;
constexpr int kKindBothFirst = 5;
constexpr int kKindBothLast = 7;

constexpr int kSafeIndicator = 0;
constexpr int kRunIndicator = 1;

// The charge of a measurement is over once no reading of a busy channel changes by more than
// 0.02 % a second over kSettleBaseMs: a winding's own cooling seldom changes its resistance
// faster, while the charge leaves an excess over the winding that falls away with the time
// constant of its inductance and core (seconds to minutes), at a rate of that excess per time
// constant. Within the bound the excess left is below 1 % of the winding for time constants
// up to 50 s. A reading that never settles so is taken after kSettleLimitMs all the same.
constexpr double kSettledRatePerSecond = 0.0002;
constexpr uint32_t kSettleBaseMs = 5000;
constexpr uint32_t kSettleLimitMs = 120'000;

bool IsAutomated() {
    return theSetupData->GetAutoMode() != 0;
}

bool IsThreePhaseMode() {
    return theSetupData->GetHeatRunMeasMode() == kAppHRRunThreePhaseSequential;
}

uint32_t Now() {
    return plat::TheClock().Tick32();
}

// Whether a phase of winding w has a series at the winding's actual tap.
PhaseHasData SeriesAtActualTap() {
    return
        [](int w, int p) { return theMeasDataHR->FindRecord(w, theMeasStatus->GetTap(w), p) >= 0; };
}

}  // namespace

bool CAppHR::IsCycleRunning() {
    return IsAutomated() && theMeasDataHR->m_nPhaseStep < kNoCycle;
}

uint16_t CAppHR::StepInterval() const {
    return IsCycleRunning() ? kCycleInterval : theSetupData->GetHeatRunInterval();
}

uint16_t CAppHR::StepPoints() const {
    return IsCycleRunning() ? m_nCyclePoints : theSetupData->GetHeatRunPoints();
}

int CAppHR::ChannelPhase(int channel) const {
    const int step = theMeasDataHR->m_nPhaseStep;
    const size_t slot = step == 1 || step == 2 ? static_cast<size_t>(step) : 0;
    return m_anStepPhase.at(slot).at(static_cast<size_t>(channel));
}

int CAppHR::ChannelCount() const {
    return IsAutomated() ? 2 : std::clamp(theSetupData->GetClsMode(), 0, HR_SECOND_SET_CHANNELS);
}

int CAppHR::ChannelSeries(int channel) const {
    const CMeasDataHR& store = *theMeasDataHR;
    return IsAutomated() ? store.GetChannelSeries(channel) : store.GetChannelSeries2(channel);
}

// --- Opening a run (Start Timer).

bool CAppHR::PrepareStart(StartStep step) {
    m_nextStart = step;
    if (step == StartStep::Next) {
        return ContinueCycle();
    }
    if (!PrepareSeries()) {
        return false;
    }
    CMeasDataHR& store = *theMeasDataHR;
    if (!IsAutomated()) {
        store.m_phaseStates.InitChannelFlags(*theSetupData);
        return true;
    }
    CPhaseStates::WindingPhases sides;
    (void)store.m_phaseStates.GetSelectedWindingPhase(*theDutData, sides);
    for (auto& slot : m_anStepPhase) {
        slot = {-1, -1};
    }
    for (size_t c = 0; c < 2; ++c) {
        m_anChannelWinding[c] = sides.winding[c];
        m_anStepPhase[0][c] = sides.winding[c] >= 0 ? sides.phase[c] : -1;
    }
    store.m_nPhaseStep = kNoCycle;
    if (theDutData->IsThreePhaseDut() && IsThreePhaseMode()) {
        store.m_nPhaseStep = 0;
        for (size_t c = 0; c < 2; ++c) {
            const int p = m_anStepPhase[0][c];
            if (m_anChannelWinding[c] >= 0 && p >= 0) {
                m_anStepPhase[1][c] = (p + 1) % 3;
                m_anStepPhase[2][c] = (p + 2) % 3;
            }
        }
        m_nCyclePoints = 0;
        m_bCycleBreak = false;
    }
    return true;
}

bool CAppHR::PrepareSeries() {
    const CDutData& dut = *theDutData;
    CSetupData& setup = *theSetupData;
    CMeasDataHR& store = *theMeasDataHR;
    std::vector<int> overwritten;
    const auto collect = [&overwritten](int series) {
        if (series >= 0 &&
            std::find(overwritten.begin(), overwritten.end(), series) == overwritten.end()) {
            overwritten.push_back(series);
        }
    };
    const bool automated = IsAutomated();
    if (automated) {
        for (int side = 0; side < 2; ++side) {
            const int w = WindingOfSide(side);
            const int p = w >= 0 ? store.m_phaseStates.FirstSelectedPhase(dut, w) : -1;
            if (p < 0) {
                continue;
            }
            for (int q = 0; q < 3; ++q) {
                if (q == p || IsThreePhaseMode()) {
                    collect(store.FindRecordByWindingPhase(w, q));
                }
            }
        }
    } else {
        for (int i = 0; i < ChannelCount(); ++i) {
            collect(store.FindRecordByName(m_table.ResistorLabel(i)));
        }
    }
    if (!overwritten.empty()) {
        if (!CMsgDlg(this).ShowMsg(msgkind::kConfirmYesNo,
                                   automated ? kTextSameWinding : kTextSameLabel)) {
            return false;
        }
        // From the highest index down, so that the lower ones still name their series.
        std::sort(overwritten.rbegin(), overwritten.rend());
        for (const int series : overwritten) {
            (void)store.DeleteRecord(series);
        }
        store.CompactRecords(overwritten.back());
        m_nShownRecord = std::min(m_nShownRecord, store.GetCount() - 1);
    }
    if (automated) {
        const float limit = CMeasStatus::GetMaxTestCurrent();
        const int a = WindingOfSide(0);
        const int b = WindingOfSide(1);
        if (a >= 0 && b >= 0 && store.m_phaseStates.FirstSelectedPhase(dut, a) >= 0 &&
            store.m_phaseStates.FirstSelectedPhase(dut, b) >= 0 &&
            (setup.GetCurrent(a) > limit || setup.GetCurrent(b) > limit)) {
            for (const int w : {a, b}) {
                setup.SetCurrent(w, std::min(setup.GetCurrent(w), limit));
            }
            System()->Broadcast(WM_DATA_CHANGED, DATA_CURRENT, 3);
        }
    }
    HideAlarm();
    return true;
}

bool CAppHR::StartRun() {
    if (m_nextStart == StartStep::First) {
        theMeasStatus->SetErrorLatched(false);
        theMeasSystem->BeginRunWithoutSteps();
        OpenRun();
        return true;
    }
    // The next step of the three-phase cycle goes on at once, into series of its own phases.
    if (!StartMeasurement()) {
        return false;
    }
    ShowPointCounter();
    AddStepSeries();
    System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
    return true;
}

void CAppHR::OpenRun() {
    CMeasDataHR& store = *theMeasDataHR;
    m_frame.m_elapsed.Start();
    m_dwRecordingTick = 0;
    m_bRecording = false;
    SetUiState(kWaiting);
    m_frame.m_elapsedLabel.SetText(FormatSecondsAsTime(0, 0));
    SetStateText(kTextWaiting);
    m_frame.m_errorLabel.SetText(L"");
    m_nFlashCountdown = 0;
    m_bFlashPhase = true;
    store.m_nSamplesTaken = 0;
    store.m_nSamplesDue = 0;
    ShowPointCounter();
    store.StampTime(CurrentTimeValue());
    AddStepSeries();
}

void CAppHR::AddStepSeries() {
    CMeasDataHR& store = *theMeasDataHR;
    const CSetupData& setup = *theSetupData;
    for (int c = 0; c < ChannelCount(); ++c) {
        if (!IsAutomated()) {
            (void)store.AddRecordByName(c, m_table.ResistorLabel(c), setup);
        } else if (m_anChannelWinding.at(static_cast<size_t>(c)) >= 0 && ChannelPhase(c) >= 0) {
            const int w = m_anChannelWinding.at(static_cast<size_t>(c));
            (void)store.AddRecord(c, w, theMeasStatus->GetTap(w), ChannelPhase(c), StepInterval(),
                                  setup);
        } else {
            continue;
        }
        FillRunningList(c);
        ShowChannelValue(c);
    }
    RebuildGraph();
}

// --- Start Meas and Break Meas.

void CAppHR::NextStep() {
    CMeasStatus& status = *theMeasStatus;
    if (!status.IsBusy()) {
        return;
    }
    if (status.IsPaused()) {
        // The lock lets nothing start: the run keeps waiting, the lock's reason shown.
        if (theMeasSystem->GetRunState() == RUN_LOCKED) {
            return;
        }
        status.SetPaused(false);
        if (IsAutomated()) {
            ShowPointCounter();
        } else {
            theMeasDataHR->m_phaseStates.InitChannelFlags(*theSetupData);
        }
    } else if (IsCoolingActive()) {
        status.SetPaused(true);
        if (IsCycleRunning()) {
            m_bCycleBreak = true;
        }
        (void)theMeasSystem->RequestStop();
        return;
    }
    if (StartMeasurement()) {
        m_dwRecordingTick = Now();
    } else {
        status.SetBusy(false);
    }
}

bool CAppHR::StartMeasurement() {
    m_bRecording = IsAutomated() ? StartAutomated() == NEXT_STARTED : StartClassic();
    return m_bRecording;
}

void CAppHR::SetResistanceDefinition() {
    const CDutData& dut = *theDutData;
    const CSetupData& setup = *theSetupData;
    CResDefinition def;
    const auto side = [&](int c, uint32_t& connection, std::array<uint8_t, 3>& phases,
                          float& current) {
        const int w = m_anChannelWinding.at(static_cast<size_t>(c));
        phases.fill(0);
        connection = 0;
        current = 0.0f;
        if (w < 0) {
            return;
        }
        connection = static_cast<uint32_t>(setup.GetWindingConnection(w));
        const int p = ChannelPhase(c);
        if (p >= 0 && p < 3) {
            phases[static_cast<size_t>(p)] = 1;
        }
        current = setup.GetCurrent(w);
    };
    side(0, def.nConnectionA, def.abPhasesA, def.fCurrentA);
    side(1, def.nConnectionB, def.abPhasesB, def.fCurrentB);
    const int a = m_anChannelWinding[0];
    const int b = m_anChannelWinding[1];
    def.nClock = 0;
    if (a == 0 && b >= 1) {
        def.nClock = dut.GetVectorGroup(b, false);
    } else if (a == 1 && b == 2) {
        const int clock = dut.GetVectorGroup(2, false) - dut.GetVectorGroup(1, false);
        def.nClock = clock < 0 ? clock + 12 : clock;
    }
    ApplyResistanceDefinition(def, a, b);
}

int CAppHR::StartAutomated() {
    SetResistanceDefinition();
    const QueuedStart start = StartQueuedResistance();
    if (start.result != NEXT_STARTED) {
        return start.result;
    }
    const int kind = start.kind;
    const int phaseA = start.phaseA;
    const int phaseB = start.phaseB;
    const int step = theMeasDataHR->m_nPhaseStep;
    auto& phases = m_anStepPhase.at(step == 1 || step == 2 ? static_cast<size_t>(step) : 0);
    // A channel the measurement system leaves out stays out for the rest of the run. Its
    // winding stays in the definition of the later starts: the measurement system pairs the
    // other side's phases by both connections and the clock between them, and a side without
    // a connection is a definition it refuses.
    const auto release = [this](size_t c) {
        for (auto& slot : m_anStepPhase) {
            slot.at(c) = -1;
        }
    };
    if (kind == kKindSideA || kind == kKindSideAAlone) {
        phases[0] = phaseA;
        release(1);
    } else if (kind == kKindSideB || kind == kKindSideBAlone) {
        release(0);
        phases[1] = phaseB;
    } else if (kind >= kKindBothFirst && kind <= kKindBothLast) {
        phases = {phaseA, phaseB};
    }
    for (int c = 0; c < 2; ++c) {
        SetChannelState(c, PHASE_ACTIVE);
    }
    theMeasDataHR->ClearLiveValues();
    m_frame.m_errorLabel.SetText(L"");
    theMeasStatus->SetSequenceMode(false);
    return NEXT_STARTED;
}

bool CAppHR::StartClassic() {
    const CSetupData& setup = *theSetupData;
    theMeasStatus->SetErrorLatched(false);
    CMeasSystem& system = *theMeasSystem;
    system.SetCoreOption(setup.GetResolution());
    system.SetRequestFlag(setup.GetShortUnusedWinding());
    if (system.StartResistance(ChannelCount(), setup.GetCurrent(0), setup.GetClsSepSupply() != 0) ==
        0) {
        return false;
    }
    for (int i = 0; i < ChannelCount(); ++i) {
        SetChannelState(i, WINDING_ACTIVE);
    }
    theMeasDataHR->ClearSecondSetValues();
    m_frame.m_errorLabel.SetText(L"");
    theMeasStatus->SetSequenceMode(false);
    Invalidate();
    return true;
}

void CAppHR::SetChannelState(int channel, int state) {
    CPhaseStates& states = theMeasDataHR->m_phaseStates;
    if (!IsAutomated()) {
        states.SetWindingState(channel, state);
        return;
    }
    const int w = m_anChannelWinding.at(static_cast<size_t>(channel));
    const int p = ChannelPhase(channel);
    if (w < 0 || p < 0) {
        return;
    }
    (void)states.SetPhaseState(w, p, state, SeriesAtActualTap());
    System()->Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, static_cast<intptr_t>(w));
}

// --- Following the measurement.

void CAppHR::FollowRunState(int runState) {
    // A new stability report of the measuring instrument is no new measuring state: the samples
    // stay due from the entry.
    if (runState == RUN_MEASURING && IsUiState(UI_MEASURING)) {
        return;
    }
    // A lock that comes while a broken run waits keeps it waiting: nothing of the run has current,
    // and the series goes on with the next Start Meas once the lock has gone.
    if (IsWaitingOnBreak()) {
        if (runState == RUN_LOCKED) {
            ShowLockReason();
        } else if (runState == RUN_STANDBY) {
            HideAlarm();
        }
        // The main dialog's keys follow the lock.
        System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
        return;
    }
    if ((runState == RUN_STANDBY || runState == RUN_LOCKED) && theMeasStatus->IsPaused() &&
        theMeasStatus->IsBusy() && IsCoolingActive()) {
        if (IsUiState(UI_MEASURING)) {
            SetRunState(UI_DISCHARGING);
        }
        WaitAfterBreak();
        return;
    }
    CAppDialog::FollowRunState(runState);
}

bool CAppHR::IsWaitingOnBreak() const {
    const CMeasStatus& status = *theMeasStatus;
    return status.IsPaused() && status.IsBusy() && GetUiState() == kWaiting;
}

void CAppHR::OnStateEntered(int uiState) {
    if (!IsRunActive()) {
        return;
    }
    if (uiState == UI_INITIALIZE) {
        // Soft key 2 turns into Break Meas.
        System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
    } else if (uiState == UI_CHARGING) {
        CheckWindingStates();
    } else if (uiState == UI_MEASURING) {
        BeginSampling(Now());
    }
}

void CAppHR::BeginSampling(uint32_t now) {
    m_dwMeasuringTick = now;
    if (IsCycleRunning() && m_nCyclePoints == 0) {
        ComputeCyclePoints();
    }
    m_nEntryReadings = theMeasSystem->GetLiveReadings();
    m_bSettleReference = false;
}

bool CAppHR::IsChargeSettled(uint32_t now) {
    if (theMeasSystem->GetLiveReadings() == m_nEntryReadings) {
        return false;
    }
    if (now - m_dwMeasuringTick >= kSettleLimitMs) {
        return true;
    }
    if (m_bSettleReference && now - m_dwSettleTick < kSettleBaseMs) {
        return false;
    }
    const ResistanceLiveValues live = TakeResistanceLiveValues(*theMeasSystem);
    const double seconds = static_cast<double>(now - m_dwSettleTick) / 1000.0;
    bool settled = m_bSettleReference;
    for (int c = 0; c < ChannelCount(); ++c) {
        if (IsAutomated() &&
            (m_anChannelWinding.at(static_cast<size_t>(c)) < 0 || ChannelPhase(c) < 0)) {
            continue;
        }
        const auto i = static_cast<size_t>(c);
        const float r = live.Resistance.at(i);
        const float before = m_afSettleReference.at(i);
        if (!IsDefinedFloat(r) || !(r > 0.0f) ||
            std::fabs(static_cast<double>(r) - before) >
                static_cast<double>(before) * kSettledRatePerSecond * seconds) {
            settled = false;
        }
        m_afSettleReference.at(i) = r;
    }
    m_bSettleReference = true;
    m_dwSettleTick = now;
    return settled;
}

void CAppHR::ComputeCyclePoints() {
    const int step = theMeasDataHR->m_nPhaseStep;
    const int left = 3 - step;
    const auto wait =
        static_cast<uint16_t>((m_dwRecordingTick - m_frame.m_elapsed.m_dwStartTick) / 1000);
    const auto settle = static_cast<uint16_t>((m_dwMeasuringTick - m_dwRecordingTick) / 1000);
    const float budget = (theSetupData->GetHeatRunTimeLimit() * 60.0f - static_cast<float>(wait) -
                          static_cast<float>(settle * left * 2)) *
                         kCycleBudgetShare;
    const int n = std::isfinite(budget) ? static_cast<int>(budget) : 0;
    if (n < 1) {
        m_nCyclePoints = kMinCyclePoints;
        m_bCyclePointsRaised = true;
        return;
    }
    const auto points = static_cast<uint16_t>(static_cast<uint16_t>(n) / left);
    m_bCyclePointsRaised = points < kMinCyclePoints;
    m_nCyclePoints = std::max(points, kMinCyclePoints);
}

void CAppHR::OnProgress(bool /*changed*/) {
    if (--m_nTempCountdown <= 0) {
        m_nTempCountdown = 10;
        RefreshProbes();
        ShowTemperature();
    }
    CMeasDataHR& store = *theMeasDataHR;
    // The open run waits: the "SAFE" sign blinks.
    if (store.m_nUiState == kWaiting && theMeasStatus->IsBusy() && --m_nFlashCountdown <= 0) {
        m_nFlashCountdown = 10;
        m_bFlashPhase = !m_bFlashPhase;
        m_frame.m_safePicture.SetVisible(m_bFlashPhase);
        theMeasSystem->SetIndicator(kSafeIndicator, m_bFlashPhase);
    }
    if (store.m_nUiState != kMeasuring || !m_bRecording || !IsRunActive()) {
        return;
    }
    const uint32_t now = Now();
    const uint16_t points = StepPoints();
    if (store.m_nSamplesTaken < points) {
        if (store.m_nSamplesDue == 0) {
            // The reading at hand as the measuring state begins is the last one of the charge:
            // the voltage that drove the rising current into the winding's inductance, many
            // times the winding's resistance, and the readings after it still carry what the
            // core takes. The first sample is the first reading once the charge has settled,
            // and the later ones are due from it at the interval.
            if (IsChargeSettled(now)) {
                m_dwMeasuringTick = now;
                StoreSample(now);
            }
        } else if (now - m_dwMeasuringTick >
                   static_cast<uint32_t>(StepInterval()) * store.m_nSamplesDue * 1000U) {
            StoreSample(now);
        }
    }
    if (store.m_nSamplesTaken >= points) {
        theMeasStatus->SetSequenceMode(true);
        (void)theMeasSystem->RequestStop();
    }
}

void CAppHR::RefreshLiveValues() {
    ReadSourceValues();
    ShowLiveValues();
}

void CAppHR::ReadSourceValues() {
    CMeasDataHR& store = *theMeasDataHR;
    const ResistanceLiveValues live = TakeResistanceLiveValues(*theMeasSystem);
    const bool measuring = store.m_nUiState == kMeasuring;
    if (!IsAutomated()) {
        store.TakeLiveSourceValues(live, measuring ? ChannelCount() : 0);
        return;
    }
    store.TakeLiveValues(live, measuring ? m_anChannelWinding[0] : -1,
                         measuring ? m_anChannelWinding[1] : -1);
}

void CAppHR::StoreSample(uint32_t now) {
    CMeasDataHR& store = *theMeasDataHR;
    const CSetupData& setup = *theSetupData;
    CMeasStatus& status = *theMeasStatus;
    ++store.m_nSamplesTaken;
    ++store.m_nSamplesDue;
    store.SetElapsedMs(now - m_frame.m_elapsed.m_dwStartTick);
    RefreshProbes();
    const ProbeValues& temperatures = status.GetProbe().afTemp;
    const ResistanceLiveValues live = TakeResistanceLiveValues(*theMeasSystem);
    const bool automated = IsAutomated();
    if (automated) {
        store.TakeLiveValues(live, m_anChannelWinding[0], m_anChannelWinding[1]);
    } else {
        store.TakeLiveSourceValues(live, ChannelCount());
    }
    bool stored = false;
    for (int c = 0; c < ChannelCount(); ++c) {
        if (automated &&
            (m_anChannelWinding.at(static_cast<size_t>(c)) < 0 || ChannelPhase(c) < 0)) {
            continue;
        }
        if (automated ? store.AddSample(c, setup, temperatures)
                      : store.AddSample2(c, setup, temperatures)) {
            stored = true;
            FillSampleList(c);
            AppendToGraph(c);
        }
        ShowChannelValue(c);
    }
    m_graph.Rescale();
    m_graph.Draw();
    ShowPointCounter();
    // Every sample is on storage before the next one is taken.
    if (stored) {
        (void)AutoSave();
    }
}

// --- The end of a measurement.

void CAppHR::WaitAfterBreak() {
    CMeasDataHR& store = *theMeasDataHR;
    m_bRecording = false;
    m_frame.ShowSafe(true);
    System()->Broadcast(WM_CURRENT_FLOWING, 0, 0);
    theMeasSystem->SetIndicator(kSafeIndicator, true);
    theMeasSystem->SetIndicator(kRunIndicator, false);
    if (IsCycleRunning()) {
        store.m_nSamplesTaken = 0;
        m_nCyclePoints = 0;
    }
    store.m_nSamplesDue = 0;
    for (int c = 0; c < ChannelCount(); ++c) {
        SetChannelState(c, IsAutomated() ? PHASE_SELECTED : WINDING_USED);
        ShowChannelValue(c);
    }
    ClearLiveValues();
    SetUiState(kWaiting);
    CheckWindingStates();
    SetStateText(kTextWaiting);
    System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
}

void CAppHR::CloseSeries() {
    CMeasDataHR& store = *theMeasDataHR;
    const bool taken = store.m_nSamplesTaken != 0;
    int lowestDeleted = -1;
    for (int c = 0; c < ChannelCount(); ++c) {
        const int series = ChannelSeries(c);
        const bool empty = series < 0 || store.GetSampleCount(series) == 0;
        if (IsAutomated()) {
            SetChannelState(c, taken || !empty ? PHASE_HAS_DATA : PHASE_SELECTED);
        } else {
            SetChannelState(c, taken ? PHASE_HAS_DATA : WINDING_USED);
        }
        if (series >= 0 && empty && store.DeleteRecord(series)) {
            lowestDeleted = lowestDeleted < 0 ? series : std::min(lowestDeleted, series);
        }
    }
    if (lowestDeleted >= 0) {
        store.CompactRecords(lowestDeleted);
        ShowRecord();
        RebuildGraph();
    }
    ClearLiveValues();
}

void CAppHR::OnRunEnded() {
    m_bRecording = false;
    CloseSeries();
    CheckWindingStates();
}

bool CAppHR::ContinueCycle() {
    CMeasDataHR& store = *theMeasDataHR;
    if (!IsCycleRunning() || theMeasStatus->IsFatalError()) {
        return false;
    }
    const int step = store.m_nPhaseStep;
    store.m_nPhaseStep = step < 2 ? step + 1 : (m_bCycleBreak ? 0 : kNoCycle);
    store.m_nSamplesTaken = 0;
    store.m_nSamplesDue = 0;
    if (m_bCycleBreak && store.m_nPhaseStep == 0) {
        m_nCyclePoints = 0;
        m_dwRecordingTick = Now();
        m_bCycleBreak = false;
    }
    return true;
}

void CAppHR::EndRun() {
    CloseSeries();
    m_bRecording = false;
    m_frame.m_safePicture.SetVisible(true);
    theMeasSystem->SetIndicator(kSafeIndicator, true);
    ClearAlarmAndEndRun(false);
    theMeasStatus->SetBusy(false);
}

void CAppHR::CarryOutStop() {
    if (GetUiState() == kWaiting) {
        EndRun();
        return;
    }
    CAppDialog::CarryOutStop();
}

void CAppHR::AfterBusyChanged() {
    m_table.UpdateSecondSide();
    if (!theMeasStatus->IsBusy() && IsActive()) {
        // The run's last state may have been a measurement: soft key 2 reads Start Meas again.
        System()->Broadcast(WM_APP_STATE_CHANGED, 0, 0);
    }
}
