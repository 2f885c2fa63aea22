#include "instrument/core/CoreContext.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "instrument/LockReasons.h"
#include "platform/base/Format.h"

namespace {

// Re-runs of the dispatcher within one tick. A step that keeps asking to run again (parameter
// 1 on itself) would otherwise hold the hardware thread for ever.
constexpr int kMaxImmediateRuns = 8;
// What the outputs absorb at in the safe state: the voltage a winding discharges against.
constexpr float kSafeAbsorbVolts = 10.0f;

}  // namespace

CCoreContext::CCoreContext(plat::IPifDriver& pif, plat::ICalibratorLink* calibrator)
    : m_port(pif), m_cmdPort(calibrator) {}

bool CCoreContext::CanPlaceStartStep() const {
    return m_nStep.load() < STEP_FIRST_FAMILY && m_nPendingStep.load() == 0;
}

bool CCoreContext::SetPendingStep(int step, int param) {
    if (step <= 0 || !CanPlaceStartStep()) {
        Log(plat::Sprintf(L"Start Step %i Refused", step));
        return false;
    }
    // A stop or next request left over from the run before belongs to it: the new run would
    // otherwise take it as its own when the core comes to the start straight from that run's
    // reset, without passing standby (which clears them).
    ClearRequests();
    m_nPendingParam.store(param, std::memory_order_relaxed);
    m_nPendingStep.store(step, std::memory_order_release);
    return true;
}

const char* CCoreContext::StatusName(int status) {
    switch (status) {
        case STATUS_RESET:
            return "Reset";
        case STATUS_INTERLOCK:
            return "Interlock";
        case STATUS_STANDBY:
            return "Standby";
        case STATUS_INITIALIZING:
            return "Initializing";
        case STATUS_CHARGING:
            return "Charging";
        case STATUS_MEASURING:
            return "Measuring";
        case STATUS_DISCHARGING:
            return "Discharging";
        case STATUS_DEMAG_ANALYZING:
            return "DemagAnalyzing";
        case STATUS_DEMAG_CYCLE_INIT:
            return "DemagCycleInit";
        case STATUS_OFFSET_NULLING:
            return "OffsetNulling";
        default:
            return "UnknownState";
    }
}

void CCoreContext::SetStatus(int status) {
    if (status == STATUS_MEASURING && m_nStatus.load() != STATUS_MEASURING) {
        m_adc.BeginMeasuringPhase();
    }
    m_nStatus.store(status);
}

void CCoreContext::RequestNextValue(int value) {
    m_nNextValue.store(value);
    m_bNextValueRequest.store(true);
}

void CCoreContext::ClearRequests() {
    m_bStopRequest.store(false);
    m_bNextRequest.store(false);
    m_bNextValueRequest.store(false);
}

void CCoreContext::SetStabilityCriterion(float percentPerSecond) {
    if (!std::isfinite(percentPerSecond) || percentPerSecond <= 0.0f) {
        Log(plat::Sprintf(L"Stability Criterion Refused: %g",
                          static_cast<double>(percentPerSecond)));
        return;
    }
    m_fStabilityCriterion.store(percentPerSecond);
}

void CCoreContext::RequestConfigureRanges(const AdcRangeConfig& config) {
    {
        const std::lock_guard<std::mutex> lock(m_acqLock);
        m_acqRequests.m_bRanges = true;
        m_acqRequests.m_ranges = config;
        m_bAcqRequest.store(true);
    }
    OnAcqRequest();
}

void CCoreContext::RequestVoltageOutputs(bool gate0, bool gate1) {
    {
        const std::lock_guard<std::mutex> lock(m_acqLock);
        m_acqRequests.m_bGates = true;
        m_acqRequests.m_bGate0 = gate0;
        m_acqRequests.m_bGate1 = gate1;
        m_bAcqRequest.store(true);
    }
    OnAcqRequest();
}

void CCoreContext::RequestClearAcqHistory() {
    {
        const std::lock_guard<std::mutex> lock(m_acqLock);
        m_acqRequests.m_bClearHistory = true;
        m_bAcqRequest.store(true);
    }
    OnAcqRequest();
}

void CCoreContext::ApplyAcqRequests() {
    if (!m_bAcqRequest.load()) {
        return;
    }
    AcqRequests r;
    {
        const std::lock_guard<std::mutex> lock(m_acqLock);
        r = std::exchange(m_acqRequests, AcqRequests{});
        m_bAcqRequest.store(false);
    }
    if (r.m_bRanges) {
        m_adc.ConfigureRanges(r.m_ranges);
    }
    if (r.m_bGates) {
        auto output = [](bool on) {
            return on ? CAdcEngine::VoltageOutput::On : CAdcEngine::VoltageOutput::Off;
        };
        m_adc.EnableVoltageOutputs(output(r.m_bGate0), output(r.m_bGate1));
    }
    if (r.m_bClearHistory) {
        m_adc.ClearHistory();
    }
}

void CCoreContext::BeginPass(uint32_t now) {
    if (m_bPassed && now - m_nNow >= kWatchdogMs) {
        m_oLatePass = now;
        m_nLateMs = now - m_nNow;
    }
    m_bPassed = true;
    m_nNow = now;
    ApplyAcqRequests();
}

bool CCoreContext::PushStep(int step, int param) {
    if (m_bStackOverflow) {
        return false;
    }
    if (m_nTop + 1 >= STACK_SIZE) {
        Log(plat::Sprintf(L"State Stack Full (%i)", step));
        ClearStepStack();
        m_nTop = 0;
        m_aStep[0] = STEP_SAFE_STATE;
        m_aParam[0] = 0;
        m_bStackOverflow = true;
        return false;
    }
    ++m_nTop;
    m_aStep[m_nTop] = step;
    m_aParam[m_nTop] = param;
    return true;
}

void CCoreContext::ClearStepStack() {
    Log(L"State Stack Clear All");
    m_nTop = -1;
}

bool CCoreContext::PopStep(int& step, int& param) {
    if (m_nTop >= 0) {
        step = m_aStep[m_nTop];
        param = m_aParam[m_nTop];
        --m_nTop;
        return true;
    }
    const int pending = m_nPendingStep.load(std::memory_order_acquire);
    if (pending > 0) {
        // Settings queued before the start step belong to its run.
        ApplyAcqRequests();
        step = pending;
        param = m_nPendingParam.load(std::memory_order_relaxed);
        m_nPendingStep.store(0);
        return true;
    }
    step = STEP_STANDBY;
    param = 0;
    return false;
}

bool CCoreContext::NeedsImmediateRun() {
    if (m_nTop >= 0 && m_aParam[m_nTop] == 2) {
        return true;
    }
    if (m_nParam == 1) {
        // Consumed, so that a step repeating itself does not ask again with the old value.
        m_nParam = 0;
        return true;
    }
    return false;
}

WindingCurrent CCoreContext::ReadWindingCurrent(int& nearlyCycles) const {
    if (!m_adc.GetPairFlag23()) {
        return WindingCurrent::Unread;
    }
    // Magnitudes: a current decaying the other way round is no less dangerous.
    const float larger =
        std::max(std::fabs(m_adc.GetRecord(4).Get10ms()), std::fabs(m_adc.GetRecord(5).Get10ms()));
    if (larger < DISCHARGED_AMPS) {
        return WindingCurrent::Discharged;
    }
    if (larger < NEARLY_DISCHARGED_AMPS) {
        if (nearlyCycles > NEARLY_DISCHARGED_CYCLES) {
            return WindingCurrent::Discharged;
        }
        ++nearlyCycles;
    }
    return WindingCurrent::Flowing;
}

void CCoreContext::ShowLock() {
    if (ReadWindingCurrent(m_nLockNearlyCycles) != WindingCurrent::Flowing ||
        m_bDischargeOverdue.load()) {
        SetStatus(STATUS_INTERLOCK);
        return;
    }
    if (++m_nLockWaitCycles > DISCHARGE_TIMEOUT_CYCLES) {
        Log(plat::Sprintf(L"Discharge Timeout: Locked, Step %i Ia %.4f Ib %.4f", m_nStep.load(),
                          m_adc.GetCurrentA(), m_adc.GetCurrentB()));
        MarkDischargeOverdue();
        RaiseError(ERR_CURRENT_HIGH);
        SetStatus(STATUS_INTERLOCK);
        return;
    }
    SetStatus(STATUS_DISCHARGING);
}

void CCoreContext::RunStepMachine() {
    RunOneStep();
    for (int runs = 1; NeedsImmediateRun(); ++runs) {
        if (runs == kMaxImmediateRuns) {
            Log(L"State Re-run Limit");
            break;
        }
        RunOneStep();
    }
}

void CCoreContext::RunOneStep() {
    int step = 0;
    int param = 0;
    PopStep(step, param);
    if (step == m_nStep.load()) {
        ++m_nCycle;
    } else {
        Log(plat::Sprintf(L"State - %i", step));
        if (m_nStep.load() >= STEP_FIRST_FAMILY && step < STEP_FIRST_FAMILY) {
            m_nFamilyRunsEnded.fetch_add(1);
        }
        if (step == STEP_INTERLOCK) {
            m_nLocksEntered.fetch_add(1);
        }
        m_nStep.store(step);
        m_nParam = param;
        m_nCycle = 0;
        m_nLockWaitCycles = 0;
        m_nLockNearlyCycles = 0;
    }
    m_safety.SetCoreStepFlag(step >= 100 && step <= 200);
    m_bStackOverflow = false;
    Dispatch(step & ~0xFFF);
    m_bStackOverflow = false;
}

bool CCoreContext::PassGuard(FamilyGuard guard) {
    switch (guard) {
        case FamilyGuard::None:
            return true;
        case FamilyGuard::Abort:
            m_nAbortState = CheckAbort();
            return m_nAbortState != ABORT_TAKEN;
        case FamilyGuard::Permission:
        case FamilyGuard::PermissionAndCalibrator:
            break;
    }
    const bool ready = m_safety.IsReady();
    if (ready && !m_bStopRequest.load()) {
        return true;
    }
    if (guard == FamilyGuard::PermissionAndCalibrator) {
        // Up to 100 V would otherwise stay on the inputs after the run.
        m_cmdPort.WriteAscii(CALIBRATOR_OFF);
    }
    ClearStepStack();
    if (!ready) {
        m_source.GetMainSupply().Apply(EnabledOutputs::None);
        PushStep(STEP_INTERLOCK, 0);
    } else {
        PushStep(STEP_RESET, 0);
    }
    return false;
}

int CCoreContext::CheckAbort() {
    if (m_safety.IsReady()) {
        return ABORT_NONE;
    }
    if (m_nAbortState == ABORT_NONE) {
        CMainSupply& supply = m_source.GetMainSupply();
        supply.Apply(EnabledOutputs::None);
        supply.StopGenerator();
        supply.SendChannelTable();
    }
    RaiseAlarmError();
    if (m_safety.IsAdcFail()) {
        int diag = (m_adc.GetPairFlag01() ? 1 : 0) | (m_adc.GetPairFlag23() ? 2 : 0);
        for (int bit = 0; bit < 3; ++bit) {
            diag |= m_safety.GetConverterLinkBit(bit) ? 4 << bit : 0;
        }
        m_nAdcDiag.store(diag);
        return TakeOver(STEP_SAFE_STATE);
    }
    if (m_safety.IsSupplyFail()) {
        return TakeOver(STEP_INTERLOCK);
    }
    if (m_safety.IsOvpLatched() && m_safety.IsOvpActive()) {
        // The step waits with the supply off for the over-voltage to go. The instrument is
        // locked meanwhile, and says so once the outputs have absorbed the winding's current:
        // it is no longer charging or measuring.
        AbsorbIntoOutputs();
        ShowLock();
        PushCurrentStep();
        return ABORT_TAKEN;
    }
    RequestStop();
    return ABORT_STOP;
}

bool CCoreContext::FellBehind() const {
    return m_oLatePass && m_nNow - *m_oLatePass < kWatchdogMs;
}

void CCoreContext::RaiseAlarmError() {
    const int reason = m_safety.GetLockReason(nullptr);
    const bool unnamed = reason == LOCK_INTERLOCK && !m_safety.IsInterlockOpen();
    // The hardware thread came too late for the board's watchdog, which cut the outputs off:
    // nobody touched the interlock, and the instrument, not the operator, could not go on.
    const bool behind = FellBehind() && (unnamed || reason == LOCK_WATCHDOG);
    if (behind && m_nAbortState == ABORT_NONE) {
        constexpr std::wstring_view kBehind =
            L"Instrument could not keep up: %u ms without the board, its watchdog cut the "
            L"outputs off";
        Log(plat::Sprintf(kBehind, m_nLateMs));
    } else if (unnamed && m_nAbortState == ABORT_NONE) {
        // The permission went with nothing left to name: an alarm input that came and went, or
        // the watchdog between two reads. The run still ends with the lock's error, as the
        // lock names it ("Interlock / Emergency Button"): ended without its result, it must
        // not look like success.
        Log(L"Ready Lost");
    }
    // The run's first error is its cause. What follows from it, such as the over-voltage as the
    // outputs cut a winding's current off, or as a supply offset's run is switched off, adds no
    // second error: the screen and the remote control name the one cause.
    if (m_nErrorBits.load() == 0) {
        RaiseError(behind ? ERR_ADC_INIT : ErrorOfLock(reason));
    }
}

int CCoreContext::TakeOver(int step) {
    AbsorbIntoOutputs();
    ClearStepStack();
    PushStep(step, 0);
    return ABORT_TAKEN;
}

bool CCoreContext::EnterStep(int status, OnStop onStop, int endStep, int discharge) {
    if (onStop == OnStop::Ignore || !m_bStopRequest.load()) {
        if (status != STATUS_KEEP) {
            SetStatus(status);
        }
        return true;
    }
    // A step the stop ends before its work does not show itself: after a hold the instrument
    // would claim to charge again for a tick on its way to the discharge.
    if (onStop == OnStop::Unwind) {
        Unwind(endStep, discharge);
    }
    return false;
}

void CCoreContext::Unwind(int endStep, int discharge) {
    ClearStepStack();
    PushStep(endStep, 0);
    if (discharge != 0) {
        PushStep(discharge, 0);
    }
}

void CCoreContext::AbsorbIntoOutputs() {
    m_source.ClearFlags();
    CMainSupply& supply = m_source.GetMainSupply();
    for (int i = 0; i < CMainSupply::CHANNEL_COUNT; ++i) {
        supply.SetChannel(i, {.absorbV = kSafeAbsorbVolts, .currentA = CMainSupply::ABSORB_ONLY_A});
    }
    supply.SendChannelTable();
}

void CCoreContext::SetGroupMasks(const std::array<uint8_t, 5>& masks) {
    CSwitchBoard& board = m_source.GetSwitchBoard();
    board.SetGroup2Mask(masks[0]);
    board.SetGroup3LowMask(masks[1]);
    board.SetGroup0Mask(masks[2]);
    board.SetGroup3HighMask(masks[3]);
    board.SetGroup1Mask(masks[4]);
}

void CCoreContext::SetAllChannels(const ChannelSetpoints& setpoints) {
    CMainSupply& supply = m_source.GetMainSupply();
    for (int i = 0; i < CMainSupply::CHANNEL_COUNT; ++i) {
        supply.SetChannel(i, setpoints);
    }
    supply.StopGenerator();
    supply.SendChannelTable();
}

void CCoreContext::Announce(InstrEvent event) {
    if (m_broadcast) {
        m_broadcast(event);
    }
}

void CCoreContext::ResetHardware() {
    m_adc.ScopeReset();
    m_adc.ClearPeaks();
    m_adc.SetEvaluationMode(CAdcEngine::PeakCheck::Off, 0, 0);
    m_adc.DisableSignalDetector();
    m_source.ClearFlags();
    m_source.ClearOutputState();
    m_source.GetMainSupply().Apply(EnabledOutputs::None);
    m_adc.SetMux({.m_nAHigh = 4, .m_nALow = 4, .m_nBHigh = 4, .m_nBLow = 4});
    m_adc.SetFilterShifts(6, 6);
    SetAllChannels({.absorbV = kSafeAbsorbVolts, .currentA = CMainSupply::ABSORB_ONLY_A});
    if (!m_source.Select(0, 0)) {
        Log(L"Safe State: Source Select Refused");
    }
    CSwitchBoard& board = m_source.GetSwitchBoard();
    SetGroupMasks({0, 0, 0, 0, 0});
    board.SetLineA(0);
    board.SetLineB(0);
    board.Write(1, 1, 1);
}
