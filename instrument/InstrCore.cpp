#include "instrument/InstrCore.h"

#include <cmath>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/Format.h"

namespace {

// The grid: a pass every 2 ms; the jobs of one second are spread over its first milliseconds.
constexpr uint32_t kPassMs = 2;
constexpr uint32_t kIdleMs = 100;
// Re-runs of the dispatcher within one tick. A step that keeps asking to run again (parameter
// 1 on itself) would otherwise hold the hardware thread for ever.
constexpr int kMaxImmediateRuns = 8;
constexpr uint32_t kNullingIntervalMs = 120'000;
constexpr float kDischargedAmps = 0.003f;
constexpr float kNearlyDischargedAmps = 0.01f;
constexpr int kNearlyDischargedTicks = 20;
// What the outputs absorb at in the safe state: the voltage a winding discharges against.
constexpr float kSafeAbsorbVolts = 10.0f;

// `now` has reached `deadline` on the wrapping millisecond tick.
bool Reached(uint32_t now, uint32_t deadline) {
    return static_cast<int32_t>(now - deadline) >= 0;
}

}  // namespace

const std::array<CInstrCore::Family, 15> CInstrCore::kFamilies{{
    {0x0, &CInstrCore::DoBaseSteps},
    {0x1000, &CInstrCore::DoSteps1000},
    {0x2000, &CInstrCore::DoResistanceHvLvSteps},
    {0x3000, &CInstrCore::DoResistanceSteps},
    {0x4000, &CInstrCore::DoZeroFluxSteps},
    {0x5000, &CInstrCore::DoDemagSteps},
    // Ratio, hardware checks and reference calibrations.
    {0x7000, &CInstrCore::DoRatioSteps},
    {0x1001000, &CInstrCore::DoHwCheck1Steps},
    {0x1002000, &CInstrCore::DoHwCheck3Steps},
    {0x1003000, &CInstrCore::DoHwCheck4Steps},
    {0x1004000, &CInstrCore::DoHwCheck2Steps},
    {0x2001000, &CInstrCore::DoRefSteps1},
    {0x2002000, &CInstrCore::DoRefSteps2},
    {0x2003000, &CInstrCore::DoRefSteps3},
    {0x2004000, &CInstrCore::DoRefSteps4},
}};

CInstrCore::CInstrCore(plat::IPifDriver& pif, plat::IAinDriver* ain,
                       plat::ICalibratorLink* calibrator)
    : m_port(pif), m_cmdPort(calibrator), m_pAin(ain) {}

CInstrCore::~CInstrCore() {
    Stop();
}

bool CInstrCore::Start(Thread thread) {
    if (m_bStarted) {
        return true;
    }
    m_bStarted = true;
    // A failed open leaves every transfer failing; the safety monitor's flags then keep the
    // step machine out of standby.
    m_port.Open();
    const int state = m_config.Load();
    Log(plat::Sprintf(L"Config File State: %i", state));
    m_safety.Attach(&m_port, m_pAin, &m_log);
    m_adc.Init(&m_port, &m_config, &m_log);
    m_temp.Init(&m_config.GetValues(), &m_safety);
    m_source.Init(&m_port, &m_config.GetValues(), &m_safety, &m_adc, &m_log);
    if (thread == Thread::Run) {
        m_thread = std::thread([this] { ThreadProc(); });
    }
    return true;
}

int CInstrCore::EnableThreadLoop() {
    m_bRunThread.store(true);
    return 1;
}

void CInstrCore::Stop() {
    if (!m_bStarted || m_bStopped) {
        return;
    }
    m_bStopped = true;
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        m_bQuit.store(true);
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_bRunThread.store(false);
    // The thread is gone, so nobody else touches the components now.
    if (m_port.IsOpen()) {
        ResetHardware();
    }
}

void CInstrCore::ThreadProc() {
    plat::ClockThread declared("hardware thread");
    plat::Clock& clock = plat::TheClock();
    std::unique_lock<std::mutex> lock(m_waitLock);
    while (!m_bQuit.load()) {
        const bool running = m_bRunThread.load();
        if (running) {
            lock.unlock();
            RunPass(clock.Tick32());
            lock.lock();
        }
        const int64_t waitNs = int64_t{running ? kPassMs : kIdleMs} * 1'000'000;
        clock.WaitUntil(lock, m_wake, clock.MonotonicNs() + waitNs,
                        [this] { return m_bQuit.load(); });
    }
}

void CInstrCore::RunPass(uint32_t now) {
    Deadlines& d = m_deadlines;
    m_nNow = now;
    ApplyAcqRequests();
    if (!m_bDeadlinesSet) {
        // Every job runs in the first pass, wherever the tick stands.
        d = {now, now, now, now, now, now};
        m_bDeadlinesSet = true;
    }
    if (Reached(now, d.m_n10ms)) {
        d.m_n10ms = (now / 10 + 1) * 10;
        m_nEngineCode.store(m_adc.Tick());
        m_adc.EvaluatePeriodic(1);
        m_safety.SetOverCurrentInput(m_adc.GetOverCurrentLatched() || m_adc.GetPeakFlag());
        m_adc.EvaluatePeriodic(3);
        m_source.Regulate();
    }
    m_safety.Evaluate();
    if (m_safety.IsOverCurrentEdge()) {
        CMainSupply& supply = m_source.GetMainSupply();
        supply.SetFrequency(0, 0, 0);
        supply.SendChannelTable();
        supply.Apply(false, false);
    }
    if (Reached(now, d.m_n1s)) {
        d.m_n1s = (now / 1000) * 1000 + 1002;
        m_adc.EvaluatePeriodic(0);
        m_adc.EvaluateSlow(0);
        m_safety.ReadChannelTable(false);
        m_safety.ReadTemperatures();
        m_temp.Update();
        m_safety.CheckCooler();
        m_source.Update();
    }
    if (Reached(now, d.m_n1sSecond)) {
        d.m_n1sSecond = (now / 1000) * 1000 + 1008;
        m_safety.GetFrameSeq().Poll();
        m_temp.UpdateAll();
    }
    if (Reached(now, d.m_n30s)) {
        d.m_n30s = (now / 30000) * 30000 + 30008;
        if (m_broadcast) {
            m_broadcast(InstrEvent::CoreKeepAlive);
        }
    }
    if (Reached(now, d.m_n200ms)) {
        d.m_n200ms = (now / 200) * 200 + 204;
        m_safety.SetConverterPairFlags(m_adc.GetPairFlag01(), m_adc.GetPairFlag23());
        m_safety.ReadStatus();
        m_safety.UpdateBlink();
        RunStepMachine();
        m_source.Ramp();
    }
    if (Reached(now, d.m_n500ms)) {
        d.m_n500ms = (now / 500) * 500 + 506;
        m_adc.EvaluateSlow(1);
        if (m_broadcast) {
            m_broadcast(InstrEvent::CoreTick);
        }
    }
}

bool CInstrCore::CanPlaceStartStep() const {
    return m_nStep.load() < STEP_FIRST_FAMILY && m_nPendingStep.load() == 0;
}

bool CInstrCore::SetPendingStep(int step, int param) {
    if (step <= 0 || !CanPlaceStartStep()) {
        Log(plat::Sprintf(L"Start Step %i Refused", step));
        return false;
    }
    m_nPendingParam.store(param, std::memory_order_relaxed);
    m_nPendingStep.store(step, std::memory_order_release);
    return true;
}

void CInstrCore::RequestNextValue(int value) {
    m_nNextValue.store(value);
    m_bNextValueRequest.store(true);
}

void CInstrCore::RequestConfigureRanges(const std::array<int, 9>& ranges) {
    const std::lock_guard<std::mutex> lock(m_acqLock);
    m_acqRequests.m_bRanges = true;
    m_acqRequests.m_anRanges = ranges;
    m_bAcqRequest.store(true);
}

void CInstrCore::RequestVoltageOutputs(bool gate0, bool gate1) {
    const std::lock_guard<std::mutex> lock(m_acqLock);
    m_acqRequests.m_bGates = true;
    m_acqRequests.m_bGate0 = gate0;
    m_acqRequests.m_bGate1 = gate1;
    m_bAcqRequest.store(true);
}

void CInstrCore::RequestClearAcqHistory() {
    const std::lock_guard<std::mutex> lock(m_acqLock);
    m_acqRequests.m_bClearHistory = true;
    m_bAcqRequest.store(true);
}

void CInstrCore::ApplyAcqRequests() {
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
        const std::array<int, 9>& a = r.m_anRanges;
        m_adc.ConfigureRanges(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    }
    if (r.m_bGates) {
        m_adc.EnableVoltageOutputs(r.m_bGate0, r.m_bGate1);
    }
    if (r.m_bClearHistory) {
        m_adc.ClearHistory();
    }
}

void CInstrCore::ClearRequests() {
    m_bStopRequest.store(false);
    m_bNextRequest.store(false);
    m_bNextValueRequest.store(false);
}

const char* CInstrCore::StatusName(int status) {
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

bool CInstrCore::PushStep(int step, int param) {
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

void CInstrCore::ClearStepStack() {
    Log(L"State Stack Clear All");
    m_nTop = -1;
}

bool CInstrCore::PopStep(int& step, int& param) {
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

bool CInstrCore::NeedsImmediateRun() {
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

void CInstrCore::RunStepMachine() {
    RunOneStep();
    for (int runs = 1; NeedsImmediateRun(); ++runs) {
        if (runs == kMaxImmediateRuns) {
            Log(L"State Re-run Limit");
            break;
        }
        RunOneStep();
    }
}

void CInstrCore::RunOneStep() {
    int step = 0;
    int param = 0;
    PopStep(step, param);
    if (step == m_nStep.load()) {
        ++m_nCycle;
    } else {
        Log(plat::Sprintf(L"State - %i", step));
        m_nStep.store(step);
        m_nParam = param;
        m_nCycle = 0;
    }
    m_safety.SetCoreStepFlag(step >= 100 && step <= 200);
    m_nFamily = step & ~0xFFF;
    m_bStackOverflow = false;
    Dispatch();
    m_bStackOverflow = false;
}

void CInstrCore::Dispatch() {
    for (const Family& family : kFamilies) {
        if (family.m_nFamily == m_nFamily) {
            (this->*family.m_pHandler)();
            return;
        }
    }
}

void CInstrCore::DoBaseSteps() {
    CMainSupply& supply = m_source.GetMainSupply();
    CSwitchBoard& board = m_source.GetSwitchBoard();
    const int step = m_nStep.load();
    switch (step) {
        case STEP_POWER_UP:
            m_nStatus.store(STATUS_DISCHARGING);
            for (int i = 0; i < CMainSupply::CHANNEL_COUNT; ++i) {
                supply.SetChannel(i, 2.0f, 2.0f, -1.0f);
            }
            supply.SetFrequency(0, 0, 0);
            supply.SendChannelTable();
            PushStep(STEP_SAFE_STATE, 0);
            break;
        case STEP_SAFE_STATE:
            m_nStatus.store(STATUS_DISCHARGING);
            if (m_nCycle == 0) {
                m_safety.ResetHardware();
            } else if (m_nCycle == 2) {
                supply.Apply(false, false);
                m_adc.Start(CAdcEngine::kCmdAcquire);
                m_adc.SelectCurrentChannel(true, 0, true, 0);
                m_adc.SetFilterShifts(6, 6);
                board.SetLineA(0);
                board.SetLineB(0);
                board.Write(1, 0, 0);
            }
            PushStep(m_nCycle <= 5 ? STEP_SAFE_STATE : STEP_INTERLOCK, 0);
            break;
        case STEP_DISCHARGE_WAIT:
            m_nStatus.store(STATUS_DISCHARGING);
            DoDischargeWait();
            break;
        case STEP_RESET:
            m_nStatus.store(STATUS_RESET);
            if (m_nCycle == 0) {
                ResetHardware();
                m_safety.ResetAlerts();
            }
            if (m_nCycle <= 2) {
                PushStep(STEP_RESET, 0);
            }
            break;
        case STEP_INTERLOCK:
            m_nStatus.store(STATUS_INTERLOCK);
            // A start placed while the instrument is locked would energise the terminals on its
            // own once the interlock closes, maybe minutes later: it is dropped.
            if (const int dropped = m_nPendingStep.exchange(0); dropped != 0) {
                Log(plat::Sprintf(L"Start Step %i Dropped: Interlock", dropped));
            }
            if (m_safety.IsAlarmFree()) {
                m_safety.ResetAlerts();
                PushStep(STEP_DISCHARGE_WAIT, 0);
            } else if (m_nCycle > 10 && m_safety.IsAdcFail()) {
                PushStep(STEP_SAFE_STATE, 0);
            } else {
                PushStep(STEP_INTERLOCK, 0);
            }
            break;
        case STEP_STANDBY:
            if (!m_safety.IsReady()) {
                // Standby is not announced for the one tick before the interlock step: a run
                // that ended on an open interlock would show standby, and a start placed then
                // would run on its own once the interlock closes.
                PushStep(STEP_INTERLOCK, 0);
            } else {
                m_nStatus.store(STATUS_STANDBY);
                if (m_nNow - m_adc.GetNullingTime() > kNullingIntervalMs) {
                    PushStep(STEP_OFFSET_NULLING, 0);
                }
            }
            ClearRequests();
            break;
        case STEP_OFFSET_NULLING:
            m_nStatus.store(STATUS_OFFSET_NULLING);
            m_adc.StartOffsetNulling();
            PushStep(STEP_NULLING_WAIT, 0);
            break;
        case STEP_NULLING_WAIT:
            m_nStatus.store(STATUS_OFFSET_NULLING);
            if (!m_adc.IsNullingDone()) {
                PushStep(STEP_NULLING_WAIT, 0);
            }
            break;
        default:
            PushStep(step + 1, 0);
            break;
    }
}

void CInstrCore::DoDischargeWait() {
    if (m_nCycle == 0) {
        m_nCountA = 0;
    }
    if (!m_adc.GetPairFlag23()) {
        PushStep(STEP_DISCHARGE_WAIT, 0);
        return;
    }
    // Magnitudes: a current decaying the other way round is no less dangerous.
    const float x = std::fabs(m_adc.GetRecord(4).m_f10ms.load());
    const float y = std::fabs(m_adc.GetRecord(5).m_f10ms.load());
    if (x < kDischargedAmps && y < kDischargedAmps) {
        PushStep(STEP_RESET, 0);
    } else if (x < kNearlyDischargedAmps && y < kNearlyDischargedAmps) {
        if (m_nCountA > kNearlyDischargedTicks) {
            PushStep(STEP_RESET, 0);
        } else {
            ++m_nCountA;
            PushStep(STEP_DISCHARGE_WAIT, 0);
        }
    } else {
        PushStep(STEP_DISCHARGE_WAIT, 0);
    }
}

void CInstrCore::DoSteps1000() {
    const int step = m_nStep.load();
    if (step != STEP_END) {
        PushStep(step + 1, 0);
        return;
    }
    m_nStatus.store(STATUS_DISCHARGING);
    if (m_nCycle == 0) {
        ResetHardware();
    }
    if (m_nCycle > 2 && !m_safety.IsOvpActive()) {
        m_safety.ResetAlerts();
    } else {
        PushStep(STEP_END, 0);
    }
}

int CInstrCore::CheckAbort() {
    if (m_safety.IsReady()) {
        return ABORT_NONE;
    }
    if (m_nAbortState == ABORT_NONE) {
        CMainSupply& supply = m_source.GetMainSupply();
        supply.Apply(false, false);
        supply.SetFrequency(0, 0, 0);
        supply.SendChannelTable();
    }
    if (m_safety.IsAdcFail()) {
        int diag = (m_adc.GetPairFlag01() ? 1 : 0) | (m_adc.GetPairFlag23() ? 2 : 0);
        for (int bit = 0; bit < 3; ++bit) {
            diag |= m_safety.GetConverterLinkBit(bit) ? 4 << bit : 0;
        }
        m_nAdcDiag.store(diag);
        RaiseError(ERR_ADC_INIT);
        AbsorbIntoOutputs();
        ClearStepStack();
        PushStep(STEP_SAFE_STATE, 0);
        return ABORT_TAKEN;
    }
    if (m_safety.IsSupplyFail()) {
        RaiseError(ERR_SUPPLY_FAIL);
        AbsorbIntoOutputs();
        ClearStepStack();
        PushStep(STEP_INTERLOCK, 0);
        return ABORT_TAKEN;
    }
    if (m_safety.IsOvpLatched()) {
        RaiseError(ERR_OVP_TRIPPED);
        if (m_safety.IsOvpActive()) {
            AbsorbIntoOutputs();
            PushCurrentStep();
            return ABORT_TAKEN;
        }
        RequestStop();
        return ABORT_STOP;
    }
    if (m_safety.IsOverCurrentLatched()) {
        RaiseError(ERR_CURRENT_HIGH);
    } else if (m_safety.IsEmergency()) {
        RaiseError(ERR_EMERGENCY);
    } else if (m_safety.IsCoolerLatched()) {
        RaiseError(ERR_OVER_TEMPERATURE);
    } else {
        // The permission went without a latched cause (an open interlock, a supply fault, the
        // watchdog): the supply is off, so the run cannot go on either.
        if (m_nAbortState == ABORT_NONE) {
            Log(L"Ready Lost");
        }
    }
    RequestStop();
    return ABORT_STOP;
}

void CInstrCore::AbsorbIntoOutputs() {
    m_source.ClearFlags();
    CMainSupply& supply = m_source.GetMainSupply();
    for (int i = 0; i < CMainSupply::CHANNEL_COUNT; ++i) {
        supply.SetChannel(i, 0.0f, kSafeAbsorbVolts, -1.0f);
    }
    supply.SendChannelTable();
}

void CInstrCore::SetGroupMasks(const std::array<uint8_t, 5>& masks) {
    CSwitchBoard& board = m_source.GetSwitchBoard();
    board.SetGroup2Mask(masks[0]);
    board.SetGroup3LowMask(masks[1]);
    board.SetGroup0Mask(masks[2]);
    board.SetGroup3HighMask(masks[3]);
    board.SetGroup1Mask(masks[4]);
}

void CInstrCore::ResetHardware() {
    m_adc.ScopeReset();
    m_adc.ClearPeaks();
    m_adc.SetEvaluationMode(false, 0, 0);
    m_adc.DisableSignalDetector();
    m_source.ClearFlags();
    m_source.ClearOutputState();
    CMainSupply& supply = m_source.GetMainSupply();
    supply.Apply(false, false);
    m_adc.SetMux(true, 4, 4, true, 4, 4);
    m_adc.SetFilterShifts(6, 6);
    for (int i = 0; i < CMainSupply::CHANNEL_COUNT; ++i) {
        supply.SetChannel(i, 0.0f, kSafeAbsorbVolts, -1.0f);
    }
    supply.SetFrequency(0, 0, 0);
    supply.SendChannelTable();
    if (!m_source.Select(0, 0)) {
        Log(L"Safe State: Source Select Refused");
    }
    CSwitchBoard& board = m_source.GetSwitchBoard();
    SetGroupMasks({0, 0, 0, 0, 0});
    board.SetLineA(0);
    board.SetLineB(0);
    board.Write(1, 1, 1);
}
