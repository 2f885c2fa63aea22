#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "instrument/HwStatusSnapshot.h"
#include "instrument/RatioMeas.h"
#include "instrument/core/BaseSteps.h"
#include "instrument/core/CoreContext.h"
#include "instrument/core/DemagSteps.h"
#include "instrument/core/HwCheckSteps.h"
#include "instrument/core/RatioSteps.h"
#include "instrument/core/RefSteps.h"
#include "instrument/core/ResistanceSteps.h"

namespace plat {
class IAinDriver;
class ICalibratorLink;
class IPifDriver;
}  // namespace plat

// The heart of the instrument control. It owns every hardware component, runs the hardware
// thread that drives them on a 10 ms grid of absolute deadlines, and runs a step-stack machine:
// every 200 ms it takes one step (number and parameter) from a small stack and hands it to the
// family that owns the number's range (number with its low 12 bits cleared); the family pushes
// the step that runs next. The base steps bring the hardware to a safe state after power-up and
// after every run, wait for the interlock, discharge the test object, keep standby and null the
// acquisition offsets every two minutes; the measurement families run the measurements.
//
// How the measurement layer uses it (user-interface thread):
//  - A run starts with SetPendingStep(start step, parameter); it is taken when the stack runs
//    empty (in standby at the next 200 ms tick). It is refused while a measurement family runs
//    or another start step waits.
//  - GetStatus() (STATUS_*), GetStep(), GetErrorBits() (ERR_*) follow the run; the results are
//    the components' published values (GetAdc(), GetSourceCtrl(), ...).
//  - RequestStop(), RequestNext(), RequestNextValue(v) are the operator's requests; the running
//    family reads and clears them, standby clears them.
//
// The composition root builds it after the drivers, calls Start() and EnableThreadLoop(), and
// Stop() before it destroys the drivers. The state the families share, and what the other
// threads may touch, is the context (CCoreContext) the core derives from. Each family is a
// class of its own on that context with a row in kFamilies: the family number, the guard the
// dispatcher passes first, and the family's handler.
class CInstrCore : public CCoreContext {
public:
    enum class Thread { Run, None };

    // The drivers belong to the composition root and outlive the core; ain and calibrator may
    // be null (no auxiliary inputs, no reference source).
    explicit CInstrCore(plat::IPifDriver& pif, plat::IAinDriver* ain = nullptr,
                        plat::ICalibratorLink* calibrator = nullptr);
    // Stops the hardware thread first (see Stop).
    ~CInstrCore() override;
    CInstrCore(const CInstrCore&) = delete;
    CInstrCore& operator=(const CInstrCore&) = delete;

    // Opens the port, loads the calibration file, connects the components and, with
    // Thread::Run, starts the hardware thread, which idles until EnableThreadLoop. Tests pass
    // Thread::None and drive the grid with RunPass. Always true; a second call does nothing.
    void Start(Thread thread = Thread::Run);
    int EnableThreadLoop();
    // Stops and joins the hardware thread, then puts every output in its safe state from the
    // calling thread. Only the first call acts; the destructor calls it. The core does not
    // start again.
    void Stop();

    // One pass of the hardware thread at tick `now` (ms, wraps): every job whose deadline has
    // come runs, in the grid's order. The thread calls it every 2 ms, except in quiet standby.
    void RunPass(uint32_t now);
    // After the pass at `now`: the milliseconds to the next pass the thread runs. That is
    // kPassMs, except in quiet standby: the base steps keep standby, no acquisition setting
    // waits, and the last alarm register was quiet (CSafetyMonitor::IsQuiet). Then the passes
    // between would only read the alarm register again, and the thread sleeps to the first
    // pass of the 2 ms grid at which a job is due; the passes it runs are those of the grid,
    // so every job runs at the tick it always did and reads what it always read. An
    // acquisition setting queued meanwhile wakes it for the grid's next pass.
    [[nodiscard]] uint32_t NextPassGapMs(uint32_t now) const;
    static constexpr uint32_t kPassMs = 2;

    // The hardware as the last one-second job left it, taken whole: the hardware thread
    // fills it from values that are its own, and any thread may copy it.
    [[nodiscard]] CHwStatusSnapshot GetStatusSnapshot() const;

    // The engine's command code after its last 10 ms tick.
    [[nodiscard]] int GetEngineCode() const { return m_nEngineCode.load(); }

    // The ratio sequences the ratio family plays (the first `seqCount`); set while no family
    // runs, before the start step.
    void SetRatioRun(const RatioSeqs* seqs, int seqCount) { m_ratio.SetRatioRun(seqs, seqCount); }
    // The raw results of the steps the ratio run has completed (CRatioHandover::TakeNewer).
    bool TakeRatioResults(RatioResults& out, uint32_t& generation) const {
        return m_ratio.TakeRatioResults(out, generation);
    }
    // The running ratio sequence, sequence step and quadruple; -1 before the first.
    [[nodiscard]] int GetRatioSeqIndex() const { return m_ratio.GetRatioSeqIndex(); }
    [[nodiscard]] int GetRatioStepIndex() const { return m_ratio.GetRatioStepIndex(); }
    [[nodiscard]] int GetRatioQuadIndex() const { return m_ratio.GetRatioQuadIndex(); }

private:
    struct Deadlines {
        uint32_t m_n10ms = 0;
        uint32_t m_n1s = 0;
        uint32_t m_n1sSecond = 0;
        uint32_t m_n30s = 0;
        uint32_t m_n200ms = 0;
        uint32_t m_n500ms = 0;
    };
    struct Family {
        int m_nFamily;
        FamilyGuard m_guard;
        void (*m_pHandler)(CInstrCore& core);
    };
    // The families the dispatcher knows; a step of any other family does nothing.
    static const std::array<Family, 15> kFamilies;

    void ThreadProc();
    void Dispatch(int family) override;
    void OnAcqRequest() override;

    plat::IAinDriver* m_pAin = nullptr;

    CBaseSteps m_base{*this};
    CResistanceSteps m_resistance{*this};
    CDemagSteps m_demag{*this};
    CRatioSteps m_ratio{*this};
    CHwCheckSteps m_hwChecks{*this};
    CRefSteps m_refs{*this};

    bool m_bStarted = false;
    bool m_bStopped = false;
    std::thread m_thread;
    std::atomic<bool> m_bRunThread{false};
    // Set by Stop; the thread leaves its loop. Guarded waits use m_waitLock.
    std::atomic<bool> m_bQuit{false};
    std::mutex m_waitLock;
    std::condition_variable m_wake;

    bool m_bDeadlinesSet = false;
    Deadlines m_deadlines;
    std::atomic<int> m_nEngineCode{CAdcEngine::kCmdStop};

    mutable std::mutex m_snapshotLock;
    CHwStatusSnapshot m_snapshot;
};
