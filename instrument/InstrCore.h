#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/ConfigIni.h"
#include "foundation/EventLog.h"
#include "instrument/AdcEngine.h"
#include "instrument/CmdPort.h"
#include "instrument/CoreCodes.h"
#include "instrument/HwCheck.h"
#include "instrument/InstrEvent.h"
#include "instrument/PifPort.h"
#include "instrument/RatioMeas.h"
#include "instrument/SafetyMonitor.h"
#include "instrument/SourceCtrl.h"
#include "instrument/TempSensors.h"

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
// Stop() before it destroys the drivers. A measurement family is a member handler of the core
// with a row in kFamilies; it uses the operations under "For the step families".
//
// Threads: the hardware thread (or a test calling RunPass) does all work on the components.
// Everything the other threads read or write here is atomic; the start step's parameter is
// published before the step (release / acquire), so whatever the caller set up before
// SetPendingStep is visible to the family that takes it.
class CInstrCore : public CCoreCodes {
public:
    // 200 ms cycles a current-range point waits for a stable reading after its first 50; past
    // them the run ends with ERR_CURRENT_LOW.
    static constexpr int REF2_STABLE_WAIT_CYCLES = 150;

    static constexpr int STACK_SIZE = 32;
    // Results of CheckAbort.
    static constexpr int ABORT_NONE = 0;
    static constexpr int ABORT_STOP = 10;   // the family ends the run its own way
    static constexpr int ABORT_TAKEN = 20;  // the core has taken over the stack
    enum class Thread { Run, None };
    using Broadcast = InstrEventSink;

    // The drivers belong to the composition root and outlive the core; ain and calibrator may
    // be null (no auxiliary inputs, no reference source).
    explicit CInstrCore(plat::IPifDriver& pif, plat::IAinDriver* ain = nullptr,
                        plat::ICalibratorLink* calibrator = nullptr);
    // Stops the hardware thread first (see Stop).
    virtual ~CInstrCore();
    CInstrCore(const CInstrCore&) = delete;
    CInstrCore& operator=(const CInstrCore&) = delete;

    // The receiver of the core's events (tick, keep-alive, sequence step), called on the
    // hardware thread; set before Start.
    void SetBroadcast(Broadcast broadcast) { m_broadcast = std::move(broadcast); }

    // Opens the port, loads the calibration file, connects the components and, with
    // Thread::Run, starts the hardware thread, which idles until EnableThreadLoop. Tests pass
    // Thread::None and drive the grid with RunPass. Always true; a second call does nothing.
    bool Start(Thread thread = Thread::Run);
    int EnableThreadLoop();
    // Stops and joins the hardware thread, then puts every output in its safe state from the
    // calling thread. Only the first call acts; the destructor calls it. The core does not
    // start again.
    void Stop();

    // One pass of the hardware thread at tick `now` (ms, wraps): every job whose deadline has
    // come runs, in the grid's order. The thread calls it every 2 ms.
    void RunPass(uint32_t now);

    // Places a start step with its parameter (1: it runs at once together with the step it
    // pushes). False, and nothing placed, for a step that is not positive, while a step of a
    // measurement family runs, or while another start step waits.
    [[nodiscard]] bool SetPendingStep(int step, int param);
    [[nodiscard]] int GetPendingStep() const { return m_nPendingStep.load(); }
    [[nodiscard]] bool CanPlaceStartStep() const;

    [[nodiscard]] int GetStatus() const { return m_nStatus.load(); }
    [[nodiscard]] int GetStep() const { return m_nStep.load(); }
    [[nodiscard]] int GetErrorBits() const { return m_nErrorBits.load(); }
    // The measurement layer clears the bits before it places a start step.
    void ClearErrorBits() { m_nErrorBits.store(0); }
    [[nodiscard]] int GetAdcDiag() const { return m_nAdcDiag.load(); }
    [[nodiscard]] int GetEngineCode() const { return m_nEngineCode.load(); }
    // The remote name of a status code; "UnknownState" for codes without one.
    [[nodiscard]] static const char* StatusName(int status);

    // The operator's requests to the running family.
    void RequestStop() { m_bStopRequest.store(true); }
    void RequestNext() { m_bNextRequest.store(true); }
    void RequestNextValue(int value);
    [[nodiscard]] bool IsStopRequested() const { return m_bStopRequest.load(); }
    [[nodiscard]] bool IsNextRequested() const { return m_bNextRequest.load(); }
    [[nodiscard]] bool IsNextValueRequested() const { return m_bNextValueRequest.load(); }
    [[nodiscard]] int GetNextValue() const { return m_nNextValue.load(); }
    void ClearRequests();

    // What a request hands to the measurement families, taken when their steps run. The
    // stability criterion (per cent per second) is the tolerance of the resistance histories
    // while measuring; anything not a positive number keeps the engine's default.
    void SetStabilityCriterion(float percentPerSecond);
    [[nodiscard]] float GetStabilityCriterion() const { return m_fStabilityCriterion.load(); }
    // The scope trigger level of a tap-change capture.
    void SetEngineParam(float value) { m_fEngineParam.store(value); }
    // Set when a discharge has gone on for longer than any healthy winding needs; the core
    // keeps discharging (current must never be cut), and the flag stays until the next start.
    [[nodiscard]] bool IsDischargeOverdue() const { return m_bDischargeOverdue.load(); }
    // Demagnetisation cycles a run may take before it ends on its own.
    static constexpr int MAX_DEMAG_CYCLES = 60;
    // 200 ms cycles of a charge without current, and of a discharge before it is reported.
    static constexpr int CHARGE_TIMEOUT_CYCLES = 300;
    static constexpr int DISCHARGE_TIMEOUT_CYCLES = 600;
    // The ratio sequences the ratio family plays (the first `seqCount`) and the raw results it
    // fills; set while no family runs, before the start step.
    void SetRatioRun(const RatioSeqs* seqs, int seqCount, RatioResults* results);
    // The running ratio sequence, sequence step and quadruple; -1 before the first.
    [[nodiscard]] int GetRatioSeqIndex() const { return m_nRatioSeqIndex.load(); }
    [[nodiscard]] int GetRatioStepIndex() const { return m_nRatioStepIndex.load(); }
    [[nodiscard]] int GetRatioQuadIndex() const { return m_nRatioQuadIndex.load(); }

    // The amplitude of the polarity check from the LV amplitude of the main measurement, the
    // mean absolute LV reading it was taken from and the present one: the present reading
    // scales it, within bounds, and a missing reading leaves it as it is.
    [[nodiscard]] static float PolarityCheckAmplitude(float amplitude, float reference,
                                                      float reading);

    // Acquisition settings from the measurement layer. The engine belongs to the hardware
    // thread, so they are queued and applied there at the start of the next pass, and at the
    // latest before a start step placed after them is taken.
    void RequestConfigureRanges(const std::array<int, 9>& ranges);
    void RequestVoltageOutputs(bool gate0, bool gate1);
    void RequestClearAcqHistory();

    [[nodiscard]] CEventLog& GetLog() { return m_log; }
    [[nodiscard]] CPifPort& GetPort() { return m_port; }
    [[nodiscard]] CConfigIni& GetConfig() { return m_config; }
    [[nodiscard]] CCmdPort& GetCmdPort() { return m_cmdPort; }
    [[nodiscard]] CSafetyMonitor& GetSafety() { return m_safety; }
    [[nodiscard]] CAdcEngine& GetAdc() { return m_adc; }
    [[nodiscard]] CSourceCtrl& GetSourceCtrl() { return m_source; }
    [[nodiscard]] CSwitchBoard& GetSwitchBoard() { return m_source.GetSwitchBoard(); }
    [[nodiscard]] CMainSupply& GetMainSupply() { return m_source.GetMainSupply(); }
    [[nodiscard]] CTempSensors& GetTempSensors() { return m_temp; }
    [[nodiscard]] CHwCheck& GetHwCheck() { return m_hwCheck; }

    // For the step families, on the hardware thread only.
    //
    // Puts an entry on the stack; the entry pushed last runs next. On a full stack the push is
    // refused and logged, the stack is cleared and the run ends through the safe state (16);
    // the step's further pushes are refused.
    bool PushStep(int step, int param);
    // The current step again with parameter 0: a repetition (m_nCycle + 1).
    bool PushCurrentStep() { return PushStep(m_nStep.load(), 0); }
    // 1 makes the dispatcher run again within the same tick.
    void SetRunAgain(int value) { m_nParam = value; }
    void ClearStepStack();
    [[nodiscard]] int GetStackDepth() const { return m_nTop + 1; }
    // 0 go on, 10 end the run (stop request set), 20 the core took over the stack.
    int CheckAbort();
    void ResetHardware();
    // Where the core takes a run over or holds it (result 20): the family's regulation stops,
    // and the outputs absorb as in the safe state, so that the test object discharges while the
    // core waits. The relays stay as they are: opening them would break the winding's current.
    void AbsorbIntoOutputs();
    [[nodiscard]] int GetParam() const { return m_nParam; }
    [[nodiscard]] int GetCycle() const { return m_nCycle; }
    void SetStatus(int status) { m_nStatus.store(status); }
    void RaiseError(int bits) { m_nErrorBits.fetch_or(bits); }

    int m_nCountA = 0;
    int m_nCountB = 0;
    int m_nCountC = 0;
    int m_nAbortState = 0;

private:
    struct Deadlines {
        uint32_t m_n10ms = 0;
        uint32_t m_n1s = 0;
        uint32_t m_n1sSecond = 0;
        uint32_t m_n30s = 0;
        uint32_t m_n200ms = 0;
        uint32_t m_n500ms = 0;
    };
    using Handler = void (CInstrCore::*)();
    struct Family {
        int m_nFamily;
        Handler m_pHandler;
    };
    // The families the dispatcher knows; a step of any other family does nothing.
    static const std::array<Family, 15> kFamilies;

    // Acquisition settings queued by the measurement layer.
    struct AcqRequests {
        bool m_bRanges = false;
        std::array<int, 9> m_anRanges{};
        bool m_bGates = false;
        bool m_bGate0 = false;
        bool m_bGate1 = false;
        bool m_bClearHistory = false;
    };

    void ThreadProc();
    void RunStepMachine();
    void RunOneStep();
    bool PopStep(int& step, int& param);
    bool NeedsImmediateRun();
    void Dispatch();
    void DoBaseSteps();
    void DoSteps1000();
    void DoDischargeWait();
    void DoResistanceSteps();
    void DoResistanceHvLvSteps();
    void DoZeroFluxSteps();
    void DoDemagSteps();

    // Helpers of the step families.
    void Unwind(int dischargeStep);
    // A measuring step that holds the reading until the operator's next request or a stop; on
    // either it leaves the measuring filters, and a stop unwinds through `unwindStep`.
    void HoldMeasuring(bool stop, int unwindStep);
    // The first work of a measurement's set-up step: counters, latched alerts and OVP count,
    // error bits and the overdue-discharge flag start afresh.
    // The five relay-group masks in the switch board's order: group 2, group 3 low, group 0,
    // group 3 high, group 1.
    void SetGroupMasks(const std::array<uint8_t, 5>& masks);
    // The acquisition a direct-current run starts from: the run state reset, the request's two
    // current ranges, both voltage inputs on range 0 with the request's multiplexer; `command214`
    // also nulls the current channels' offsets first.
    void StartDcAcquisition(bool command214);
    void LogMux(bool withShort);
    [[nodiscard]] float LowCurrentBound(float reference) const;
    // The stability count of the charging steps over the given current-stable flag.
    void CountStable(bool stable);
    // Too little current after the stability count passed 75, or after the charge timeout.
    [[nodiscard]] bool IsCurrentTooLow(float current, float reference) const;
    [[nodiscard]] bool IsStableEnough(float current, float reference) const;
    // The common decay test; counts the cycles below 0.01 A in m_nCountA.
    bool IsDecayed(float current);
    void WatchDischargeTime();
    void ResistanceSetup();
    void ResistanceRatioCheckStart();
    void ResistanceRatioCheckEnd();
    void ResistanceCharge(float target, bool powerLimited);
    void ResistanceLowPowerSwitch();
    void ResistanceShortUnused();
    void ResistanceMeasure();
    void ResistanceDischargeSetup();
    void ResistanceDecay();
    void HvLvSetup();
    void HvLvRatioCheckEnd();
    void HvLvChargeStart();
    void HvLvLowVoltageCharge();
    void HvLvDecayLow();
    void HvLvDecayHigh();
    // The absorbing voltage of the HV outputs while the HV and LV run discharges `current`:
    // the voltage the LV winding then sees stays within 100 V.
    [[nodiscard]] float HvAbsorbBound(float current) const;
    void ZeroFluxSetup();
    void DemagSaturationWait();
    void DemagReverseSetup();
    void DemagSwingCheck();
    void DemagCycle();
    void SetDemagMasks(bool reversed);
    [[nodiscard]] float Tolerance() const;
    void ApplyAcqRequests();

    // The ratio family.
    void DoRatioSteps();
    void RatioNextSeq();
    void RatioNextStep();
    void RatioNextQuad();
    void RatioInit();
    void RatioEnergise();
    void RatioMeasure();
    void RatioPolarityEnergise();
    void RatioPolarityMeasure();
    void RatioRampDown();
    void RatioSwitchOff();
    // De-energise, then reset.
    void RatioUnwind();
    // Cycle 4 of the energise steps: the three channels, the frequency and the engine's
    // averaging; `u1` and `u2` are the limits of outputs 1 and 2.
    void RatioStartSource(float u1, float u2);
    // Cycle 6: output 1 at `limit` plus the offset `record` reads, within a window for the
    // ramp; false (error raised, run unwound) when the offset is beyond the bound.
    bool RatioCompensateOffset(int record, float limit);

    // The hardware checks and reference calibrations. Each call first tests the permission and
    // the stop request: false when the run ended there (supply off, to the interlock or the
    // reset step; with `calibrator` its output is switched off too).
    bool CheckGuard(bool calibrator);
    // How a check starts: the voltage and margin of both outputs, the source mode, the state
    // of both current lines, and whether the engine's command 214 follows the choice of the
    // current ranges.
    struct HwCheckStart {
        float m_fVolts = 0.0f;
        float m_fMargin = 0.0f;
        int m_nSource = 0;
        int m_nLineState = 0;
        bool m_bCommand214 = false;
    };
    // The first step common to the checks: the engine's start, the outputs, all relay groups
    // open.
    void HwCheckFirstStep(const HwCheckStart& start);
    // The second step of checks 1 to 3: false while the engine is busy.
    bool HwCheckEngineReady();
    void DoHwCheck1Steps();
    void DoHwCheck2Steps();
    void DoHwCheck3Steps();
    void Check3Lane(int lane, int byte, bool passed);
    void DoHwCheck4Steps();
    void DoRefSteps1();
    void Ref1Range(int range);
    void DoRefSteps2();
    void Ref2Setup(int range);
    void Ref2PointSource(int path);
    void Ref2PointWait(int path);
    // Every channel of the main supply without current, sent; with `off` the outputs too.
    void Ref2ChannelsIdle(bool off);
    void DoRefSteps3();
    void Ref3Start(bool voltage);
    // The lines and group relays of the current or the voltage sequence (not written).
    void Ref3Masks(bool voltage);
    void Ref3Drive(bool voltage, int point);
    void Ref3Take(bool voltage, int point);
    void DoRefSteps4();
    void Log(const std::wstring& text) { m_log.Add(text); }

    CEventLog m_log;
    CPifPort m_port;
    CConfigIni m_config;
    CCmdPort m_cmdPort;
    CSafetyMonitor m_safety;
    CAdcEngine m_adc;
    CSourceCtrl m_source;
    CTempSensors m_temp;
    CHwCheck m_hwCheck;
    plat::IAinDriver* m_pAin = nullptr;
    Broadcast m_broadcast;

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
    // The tick of the pass that runs.
    uint32_t m_nNow = 0;

    std::atomic<int> m_nPendingStep{0};
    std::atomic<int> m_nPendingParam{0};
    std::array<int, STACK_SIZE> m_aStep{STEP_POWER_UP};
    std::array<int, STACK_SIZE> m_aParam{};
    int m_nTop = 0;
    // A push overflowed during the current handler call: its further pushes are refused.
    bool m_bStackOverflow = false;
    std::atomic<int> m_nStep{0};
    int m_nParam = 0;
    int m_nFamily = 0;
    int m_nCycle = 0;
    std::atomic<int> m_nStatus{STATUS_NONE};
    std::atomic<int> m_nErrorBits{0};
    std::atomic<int> m_nAdcDiag{0};
    std::atomic<bool> m_bStopRequest{false};
    std::atomic<bool> m_bNextRequest{false};
    std::atomic<bool> m_bNextValueRequest{false};
    std::atomic<int> m_nNextValue{0};
    std::atomic<int> m_nEngineCode{CAdcEngine::kCmdStop};
    std::atomic<float> m_fStabilityCriterion{kDefaultTolerance};
    std::atomic<float> m_fEngineParam{0.0f};
    std::atomic<bool> m_bDischargeOverdue{false};
    // The ratio of the check pulse; set to 1000 where the check could not judge it.
    float m_fScopeRatio = 0.0f;
    int m_nDemagCycles = 0;
    static constexpr float kDefaultTolerance = 0.0003f;

    std::mutex m_acqLock;
    AcqRequests m_acqRequests;
    std::atomic<bool> m_bAcqRequest{false};

    std::atomic<const RatioSeqs*> m_pRatioSeq{nullptr};
    std::atomic<RatioResults*> m_pRatioResults{nullptr};
    std::atomic<int> m_nSeqCount{0};
    std::atomic<int> m_nRatioSeqIndex{-1};
    std::atomic<int> m_nRatioStepIndex{-1};
    std::atomic<int> m_nRatioQuadIndex{-1};
    const RatioSeq* m_pRatioCurSeq = nullptr;
    const RatioStep* m_pRatioCurStep = nullptr;
    const RatioQuad* m_pRatioCurQuad = nullptr;
    RatioSeqResult* m_pSeqResult = nullptr;
    RatioStepResult* m_pStepResult = nullptr;
    RatioChannel* m_pChannelResult = nullptr;
    bool m_bRatioAutoRecord = false;
};
