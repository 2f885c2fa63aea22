/*
 * Drives the instrument from one hardware thread on absolute deadlines. Start connects the
 * components before the thread exists, and the thread idles until EnableThreadLoop. RunPass then
 * acquires and regulates every 10 ms, evaluates safety in each pass and runs the step machine
 * every 200 ms, which comes back through Dispatch to the handlers in kFamilies. Other threads
 * reach the loop through the atomics and m_wake, and read the status through a copy under
 * m_snapshotLock. Stop joins the thread before it resets the hardware, so the two never drive it
 * at once.
 */
#include "instrument/core/InstrCore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/Format.h"

namespace {

// The grid: a pass every 2 ms (kPassMs); the jobs of one second are spread over its first
// milliseconds.
constexpr uint32_t kIdleMs = 100;

// `now` has reached `deadline` on the wrapping millisecond tick.
bool Reached(uint32_t now, uint32_t deadline) {
    // The signed difference keeps the order right across the wrap: now = 5 and deadline =
    // 0xFFFFFFFB differ by 10, so the deadline has come. This holds while the two lie less than
    // 2^31 ms (about 24 days) apart.
    return static_cast<int32_t>(now - deadline) >= 0;
}

}  // namespace

// Dispatch searches by number, so the order of the rows has no effect. Step 0x1002010 belongs to
// family 0x1002000, which needs the permission guard and runs check 3; the check numbers do not
// follow the family numbers.
const std::array<CInstrCore::Family, 15> CInstrCore::kFamilies{{
    {0x0, FamilyGuard::None, [](CInstrCore& c) { c.m_base.DoBaseSteps(); }},
    {0x1000, FamilyGuard::None, [](CInstrCore& c) { c.m_base.DoSteps1000(); }},
    {0x2000, FamilyGuard::Abort, [](CInstrCore& c) { c.m_resistance.DoResistanceHvLvSteps(); }},
    {0x3000, FamilyGuard::Abort, [](CInstrCore& c) { c.m_resistance.DoResistanceSteps(); }},
    {0x4000, FamilyGuard::Abort, [](CInstrCore& c) { c.m_resistance.DoZeroFluxSteps(); }},
    {0x5000, FamilyGuard::Abort, [](CInstrCore& c) { c.m_demag.DoDemagSteps(); }},
    {0x7000, FamilyGuard::Abort, [](CInstrCore& c) { c.m_ratio.DoRatioSteps(); }},
    {0x1001000, FamilyGuard::Permission, [](CInstrCore& c) { c.m_hwChecks.DoHwCheck1Steps(); }},
    {0x1002000, FamilyGuard::Permission, [](CInstrCore& c) { c.m_hwChecks.DoHwCheck3Steps(); }},
    {0x1003000, FamilyGuard::Permission, [](CInstrCore& c) { c.m_hwChecks.DoHwCheck4Steps(); }},
    {0x1004000, FamilyGuard::Permission, [](CInstrCore& c) { c.m_hwChecks.DoHwCheck2Steps(); }},
    {0x2001000, FamilyGuard::PermissionAndCalibrator,
     [](CInstrCore& c) { c.m_refs.DoRefSteps1(); }},
    {0x2002000, FamilyGuard::Permission, [](CInstrCore& c) { c.m_refs.DoRefSteps2(); }},
    {0x2003000, FamilyGuard::Permission, [](CInstrCore& c) { c.m_refs.DoRefSteps3(); }},
    {0x2004000, FamilyGuard::PermissionAndCalibrator,
     [](CInstrCore& c) { c.m_refs.DoRefSteps4(); }},
}};

CInstrCore::CInstrCore(plat::IPifDriver& pif, plat::IAinDriver* ain,
                       plat::ICalibratorLink* calibrator)
    : CCoreContext(pif, calibrator), m_pAin(ain) {}

CInstrCore::~CInstrCore() {
    Stop();
}

void CInstrCore::Start(Thread thread) {
    if (m_bStarted) {
        return;
    }
    m_bStarted = true;
    // A failed open leaves every transfer failing; the safety monitor's flags then keep the
    // step machine out of standby.
    CPifPort& port = GetPort();
    CConfigIni& config = GetConfig();
    port.Open();
    const int state = config.Load();
    Log(plat::Sprintf(L"Config File State: %i", state));
    for (const std::wstring& value : config.GetRefusedValues()) {
        Log(L"Config File: " + value);
    }
    GetSafety().Attach(&port, m_pAin, &GetLog());
    GetAdc().Init(&port, &config, &GetLog());
    GetTempSensors().Init(&config.GetValues(), &GetSafety());
    GetSourceCtrl().Init(&port, &config.GetValues(), &GetSafety(), &GetAdc(), &GetLog());
    // The thread starts last, because its passes use the components connected above without any
    // lock.
    if (thread == Thread::Run) {
        m_thread = std::thread([this] { ThreadProc(); });
    }
}

int CInstrCore::EnableThreadLoop() {
    m_bRunThread.store(true);
    return 1;
}

// A core that was never started returns here, so destroying it sends nothing to the hardware.
void CInstrCore::Stop() {
    if (!m_bStarted || m_bStopped) {
        return;
    }
    m_bStopped = true;
    {
        // The flag changes under the lock the thread waits with. Otherwise the notification could
        // fall between the thread's test of the flag and its sleep, and be lost until the wait
        // times out.
        std::lock_guard<std::mutex> lock(m_waitLock);
        m_bQuit.store(true);
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_bRunThread.store(false);
    // The thread is gone, so nobody else touches the components now.
    if (GetPort().IsOpen()) {
        ResetHardware();
    }
}

void CInstrCore::ThreadProc() {
    plat::ClockThread declared("hardware thread");
    plat::Clock& clock = plat::TheClock();
    constexpr int64_t kPassNs = int64_t{kPassMs} * 1'000'000;
    const auto quit = [this] { return m_bQuit.load(); };
    std::unique_lock<std::mutex> lock(m_waitLock);
    while (!m_bQuit.load()) {
        if (!m_bRunThread.load()) {
            // EnableThreadLoop sets its flag without a wake, so the first pass may come up to
            // kIdleMs after it. Only quitting ends this wait early.
            clock.WaitUntil(lock, m_wake, clock.MonotonicNs() + int64_t{kIdleMs} * 1'000'000, quit);
            continue;
        }
        // The pass runs without the lock, so Stop and OnAcqRequest do not wait for hardware work,
        // and a request made from within the pass cannot lock the mutex twice.
        lock.unlock();
        const uint32_t now = clock.Tick32();
        RunPass(now);
        const uint32_t gapMs = NextPassGapMs(now);
        lock.lock();
        const int64_t passNs = clock.MonotonicNs();
        if (gapMs <= kPassMs) {
            // The pause counts from the end of the pass, so long passes shift the later ones. The
            // jobs do not drift with them, since their deadlines are absolute.
            clock.WaitUntil(lock, m_wake, passNs + kPassNs, quit);
            continue;
        }
        // Quiet standby: to the pass that has a job, unless a setting comes first; then to the
        // pass of the grid that would have taken it.
        const int64_t endNs = passNs + int64_t{gapMs} * 1'000'000;
        clock.WaitUntil(lock, m_wake, endNs, [this] { return m_bQuit.load() || HasAcqRequest(); });
        const int64_t wokeNs = clock.MonotonicNs();
        if (!m_bQuit.load() && wokeNs < endNs) {
            // Rounds the wake-up to the next multiple of kPassNs after the pass: woken after 5 ms,
            // the thread goes on at (5 / 2 + 1) * 2 = 6 ms.
            clock.WaitUntil(lock, m_wake, passNs + ((wokeNs - passNs) / kPassNs + 1) * kPassNs,
                            quit);
        }
    }
}

// Taking and releasing the lock lets a thread that has just tested HasAcqRequest reach its sleep
// before the notification. The request must already be visible to HasAcqRequest when this is
// called.
void CInstrCore::OnAcqRequest() {
    { std::lock_guard<std::mutex> lock(m_waitLock); }
    m_wake.notify_all();
}

uint32_t CInstrCore::NextPassGapMs(uint32_t now) const {
    if (GetStep() != STEP_STANDBY || GetStatus() != STATUS_STANDBY || HasAcqRequest() ||
        !GetSafety().IsQuiet()) {
        return kPassMs;
    }
    const Deadlines& d = m_deadlines;
    int32_t soonest = INT32_MAX;
    for (const uint32_t deadline :
         {d.m_n10ms, d.m_n1s, d.m_n1sSecond, d.m_n30s, d.m_n200ms, d.m_n500ms}) {
        // An overdue deadline gives a negative difference, which leads to the shortest gap below
        // instead of a huge unsigned one.
        soonest = std::min(soonest, static_cast<int32_t>(deadline - now));
    }
    if (soonest <= static_cast<int32_t>(kPassMs)) {
        return kPassMs;
    }
    // The first pass of the grid at or after the deadline.
    return (static_cast<uint32_t>(soonest) + kPassMs - 1) / kPassMs * kPassMs;
}

void CInstrCore::RunPass(uint32_t now) {
    Deadlines& d = m_deadlines;
    BeginPass(now);
    CAdcEngine& adc = GetAdc();
    CSafetyMonitor& safety = GetSafety();
    CSourceCtrl& source = GetSourceCtrl();
    CTempSensors& temp = GetTempSensors();
    if (!m_bDeadlinesSet) {
        // Every job runs in the first pass, wherever the tick stands.
        d = {now, now, now, now, now, now};
        m_bDeadlinesSet = true;
    }
    if (Reached(now, d.m_n10ms)) {
        // The next deadline comes from the tick's own grid, not from the time of the run: at 1234
        // it becomes 1240. A late pass therefore causes no drift, and missed periods are skipped,
        // not made up.
        d.m_n10ms = (now / 10 + 1) * 10;
        m_nEngineCode.store(adc.Tick());
        adc.EvaluatePeriodic(1);
        // Handed over before safety.Evaluate below, so an over-current found by this tick counts
        // in the same pass.
        safety.SetOverCurrentInput(adc.GetOverCurrentLatched() || adc.GetPeakFlag());
        adc.EvaluatePeriodic(3);
        source.Regulate();
    }
    safety.Evaluate();
    // Stands ahead of the slower jobs, so the outputs are switched off before the step machine can
    // run in this pass.
    if (safety.IsOverCurrentEdge()) {
        CMainSupply& supply = source.GetMainSupply();
        supply.StopGenerator();
        supply.SendChannelTable();
        supply.Apply(EnabledOutputs::None);
    }
    if (Reached(now, d.m_n1s)) {
        // The offsets 1002, 1008, 30008, 204 and 506 keep the slow jobs apart: at a full second
        // the first one-second job is due at 2 ms, the 200 ms job at 4, the 500 ms job at 6 and
        // the second one-second job at 8.
        d.m_n1s = (now / 1000) * 1000 + 1002;
        safety.ReadChannelTable(false);
        safety.ReadTemperatures();
        temp.Update();
        safety.CheckCooler();
        source.Update();
        // Filled after the readings above are refreshed, and without the lock, so readers wait
        // only for the final copy.
        CHwStatusSnapshot snapshot;
        FillHwStatusSnapshot(snapshot, adc, source.GetMainSupply(), safety, GetStatus(),
                             GetErrorBits());
        std::lock_guard<std::mutex> lock(m_snapshotLock);
        m_snapshot = snapshot;
    }
    if (Reached(now, d.m_n1sSecond)) {
        d.m_n1sSecond = (now / 1000) * 1000 + 1008;
        safety.GetFrameSeq().Poll();
        temp.UpdateAll();
    }
    if (Reached(now, d.m_n30s)) {
        d.m_n30s = (now / 30000) * 30000 + 30008;
        Announce(InstrEvent::CoreKeepAlive);
    }
    if (Reached(now, d.m_n200ms)) {
        d.m_n200ms = (now / 200) * 200 + 204;
        safety.SetConverterPairFlags(adc.GetPairFlag01(), adc.GetPairFlag23());
        safety.ReadStatus();
        safety.UpdateBlink();
        RunStepMachine();
        source.Ramp();
        // These evaluations follow the step machine, and run only in the 200 ms passes for which
        // CountStepPass returns true.
        if (adc.CountStepPass()) {
            adc.EvaluatePeriodic(0);
            adc.EvaluateSlow(0);
        }
    }
    if (Reached(now, d.m_n500ms)) {
        d.m_n500ms = (now / 500) * 500 + 506;
        adc.EvaluateSlow(1);
        Announce(InstrEvent::CoreTick);
    }
}

CHwStatusSnapshot CInstrCore::GetStatusSnapshot() const {
    std::lock_guard<std::mutex> lock(m_snapshotLock);
    return m_snapshot;
}

void CInstrCore::Dispatch(int family) {
    for (const Family& row : kFamilies) {
        if (row.m_nFamily == family) {
            // When the guard refuses, the handler is not called and the search still ends.
            if (PassGuard(row.m_guard)) {
                row.m_pHandler(*this);
            }
            return;
        }
    }
}
