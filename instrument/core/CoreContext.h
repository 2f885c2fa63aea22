#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "foundation/ConfigIni.h"
#include "foundation/EventLog.h"
#include "instrument/CoreCodes.h"
#include "instrument/InstrEvent.h"
#include "instrument/TempSensors.h"
#include "instrument/core/AdcEngine.h"
#include "instrument/core/CmdPort.h"
#include "instrument/core/HwCheck.h"
#include "instrument/core/PifPort.h"
#include "instrument/core/SafetyMonitor.h"
#include "instrument/core/SourceCtrl.h"

namespace plat {
class ICalibratorLink;
class IPifDriver;
}  // namespace plat

// What the dispatcher makes sure of before it hands a step to its family.
enum class FamilyGuard {
    // Nothing: the base steps and the end step keep the instrument safe themselves.
    None,
    // CheckAbort: the measurement families, which end a run their own way.
    Abort,
    // The permission to run and no stop request: the hardware checks and reference
    // calibrations, which put voltage on the terminals without a test object.
    Permission,
    // The same, and the calibrator's output is switched off when the run ends there.
    PermissionAndCalibrator,
};

// What a wait for a winding's discharge reads of its current in one step cycle.
enum class WindingCurrent {
    // The current converters do not run: nothing can be told.
    Unread,
    Flowing,
    // As CCoreCodes::DISCHARGED_AMPS and its neighbours say.
    Discharged,
};

// What a measuring step does with the operator's stop request before its work.
enum class OnStop {
    // Nothing: the step runs on (a discharge), or its work looks at the request itself.
    Ignore,
    // The step returns: the step under it on the stack runs next.
    Return,
    // The run ends the family's way: its discharge step, then its end step.
    Unwind,
};

// The state of the instrument core that its step families share, and the operations they use
// on it: the components, the step stack, the status, the error bits, the operator's requests
// and what a request hands to the families. The core derives from it and adds the hardware
// thread and the dispatcher; a family holds a reference to it and sees nothing else of the core.
//
// Threads: the measurement layer reads the status, step and error bits and sets the requests
// from the user-interface thread; everything else runs on the hardware thread (or a test
// calling the core's RunPass). What the other threads touch is atomic; the start step's
// parameter is published before the step (release / acquire), so whatever the caller set up
// before SetPendingStep is visible to the family that takes it.
class CCoreContext : public CCoreCodes {
public:
    static constexpr int STACK_SIZE = 32;
    // Results of CheckAbort.
    static constexpr int ABORT_NONE = 0;
    static constexpr int ABORT_STOP = 10;   // the family ends the run its own way
    static constexpr int ABORT_TAKEN = 20;  // the core has taken over the stack
    // A step row's status that leaves the status as it is.
    static constexpr int STATUS_KEEP = -1;
    // Switches the calibrator's output off.
    static constexpr const char* CALIBRATOR_OFF = "O0=\n";
    using Broadcast = InstrEventSink;

    // The drivers belong to the composition root and outlive the core; the calibrator may be
    // null (no reference source).
    CCoreContext(plat::IPifDriver& pif, plat::ICalibratorLink* calibrator);
    virtual ~CCoreContext() = default;
    CCoreContext(const CCoreContext&) = delete;
    CCoreContext& operator=(const CCoreContext&) = delete;

    // The receiver of the core's events (tick, keep-alive, sequence step), called on the
    // hardware thread; set before Start.
    void SetBroadcast(Broadcast broadcast) { m_broadcast = std::move(broadcast); }

    // Places a start step with its parameter (1: it runs at once together with the step it
    // pushes). False, and nothing placed, for a step that is not positive, while a step of a
    // measurement family runs, or while another start step waits.
    [[nodiscard]] bool SetPendingStep(int step, int param);
    [[nodiscard]] int GetPendingStep() const { return m_nPendingStep.load(); }
    [[nodiscard]] bool CanPlaceStartStep() const;

    [[nodiscard]] int GetStatus() const { return m_nStatus.load(); }
    [[nodiscard]] int GetStep() const { return m_nStep.load(); }
    [[nodiscard]] int GetErrorBits() const { return m_nErrorBits.load(); }
    // The measurement layer clears the bits before it places a start step; the families when
    // their run starts.
    void ClearErrorBits() { m_nErrorBits.store(0); }
    [[nodiscard]] int GetAdcDiag() const { return m_nAdcDiag.load(); }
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

    // What a request hands to the measurement families, taken when their steps run.
    //
    // The operator's stability criterion (per cent per second) as the applications hand it
    // over; the measuring steps of the resistance families judge stability by it. A value that
    // is not a positive finite number is refused: the criterion stays as it was, and the event
    // log says so.
    void SetStabilityCriterion(float percentPerSecond);
    [[nodiscard]] float GetStabilityCriterion() const { return m_fStabilityCriterion.load(); }
    // The scope trigger level of a tap-change capture.
    void SetEngineParam(float value) { m_fEngineParam.store(value); }
    [[nodiscard]] float GetEngineParam() const { return m_fEngineParam.load(); }
    // Set when the wait of a locked instrument for its winding to discharge was given up: it went
    // on for longer than any healthy winding needs. The run then ended with error
    // ERR_CURRENT_HIGH; the flag stays until the next start.
    [[nodiscard]] bool IsDischargeOverdue() const { return m_bDischargeOverdue.load(); }
    // Set when a resistance family's discharge could not take the winding's energy as it should
    // and holds its relays closed until the current has decayed; the run then ends with error
    // ERR_CURRENT_HIGH. The flag stays until the next start.
    [[nodiscard]] bool IsDischargeHeld() const { return m_bDischargeHeld.load(); }

    // Acquisition settings from the measurement layer. The engine belongs to the hardware
    // thread, so they are queued and applied there at the start of the next pass, and at the
    // latest before a start step placed after them is taken.
    void RequestConfigureRanges(const AdcRangeConfig& config);
    void RequestVoltageOutputs(bool gate0, bool gate1);
    void RequestClearAcqHistory();

    [[nodiscard]] CEventLog& GetLog() { return m_log; }
    [[nodiscard]] CPifPort& GetPort() { return m_port; }
    [[nodiscard]] CConfigIni& GetConfig() { return m_config; }
    [[nodiscard]] CCmdPort& GetCmdPort() { return m_cmdPort; }
    [[nodiscard]] CSafetyMonitor& GetSafety() { return m_safety; }
    [[nodiscard]] const CSafetyMonitor& GetSafety() const { return m_safety; }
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
    // The current step again with parameter 0: a repetition (cycle + 1).
    bool PushCurrentStep() { return PushStep(m_nStep.load(), 0); }
    // 1 makes the dispatcher run again within the same tick.
    void SetRunAgain(int value) { m_nParam = value; }
    void ClearStepStack();
    [[nodiscard]] int GetStackDepth() const { return m_nTop + 1; }
    [[nodiscard]] int GetParam() const { return m_nParam; }
    [[nodiscard]] int GetCycle() const { return m_nCycle; }
    // Sets the current step's cycle count: pushed again, the step runs next as `cycle` + 1.
    void SetCycle(int cycle) { m_nCycle = cycle; }
    // The tick (ms, wraps) of the pass that runs.
    [[nodiscard]] uint32_t GetNow() const { return m_nNow; }
    // Entering Measuring opens a new phase of the stability judgement before the status shows
    // it, so that whoever sees the status sees no flag of the phase before.
    void SetStatus(int status);
    void RaiseError(int bits) { m_nErrorBits.fetch_or(bits); }
    // Replaces the error bits: an error that ends a run on its own.
    void SetErrorBits(int bits) { m_nErrorBits.store(bits); }
    void ClearNextRequest() { m_bNextRequest.store(false); }
    void ClearNextValueRequest() { m_bNextValueRequest.store(false); }
    // Takes the waiting start step away and counts it, so that the measurement layer learns
    // that its start will not run; the step it was, or 0.
    int DropPendingStep() {
        const int dropped = m_nPendingStep.exchange(0);
        if (dropped != 0) {
            m_nDroppedStarts.fetch_add(1);
        }
        return dropped;
    }
    // How many start steps were dropped since construction.
    [[nodiscard]] int GetDroppedStarts() const { return m_nDroppedStarts.load(); }
    // How many times the dispatcher has left the steps of a measurement family for the base
    // steps since construction: one for each run that has ended, however short it was.
    [[nodiscard]] int GetFamilyRunsEnded() const { return m_nFamilyRunsEnded.load(); }
    // How many times the dispatcher has entered the interlock step since construction: one for
    // each lock, however short it was.
    [[nodiscard]] int GetLocksEntered() const { return m_nLocksEntered.load(); }
    void MarkDischargeOverdue() { m_bDischargeOverdue.store(true); }
    void ClearDischargeOverdue() { m_bDischargeOverdue.store(false); }
    void MarkDischargeHeld() { m_bDischargeHeld.store(true); }
    void ClearDischargeHeld() { m_bDischargeHeld.store(false); }
    // One step cycle of a wait for the winding to discharge: what the current converters read
    // of it. `nearlyCycles` counts the wait's cycles below NEARLY_DISCHARGED_AMPS; a wait starts
    // it at 0, and a single higher reading only delays it.
    [[nodiscard]] WindingCurrent ReadWindingCurrent(int& nearlyCycles) const;
    // The status of a locked instrument, which the measurement layer takes for the end of the
    // run: a run is not over while its winding still carries current, however it was cut off.
    // The lock shows once the winding has discharged, cannot be read, or its discharge was given
    // up; until then the instrument shows that it discharges. A lock that has waited
    // DISCHARGE_TIMEOUT_CYCLES on one step for the current to fall gives the discharge up, as a
    // family's discharge does: logged, the overdue flag and ERR_CURRENT_HIGH.
    void ShowLock();

    // The guard the dispatcher passes before the family's handler: false when the step ends
    // there. With FamilyGuard::Abort the result of CheckAbort is kept in m_nAbortState; with
    // the permission guards a missing permission switches the supply off and goes to the
    // interlock step, a stop request to the reset step.
    [[nodiscard]] bool PassGuard(FamilyGuard guard);
    // The status-and-stop guard of a measuring step, passed before its work: the stop request
    // as `onStop` says, unwinding to `discharge` and `endStep`; else the step's status
    // (STATUS_KEEP leaves it). False when the step ends there.
    [[nodiscard]] bool EnterStep(int status, OnStop onStop, int endStep, int discharge);
    // Ends a run: the stack is cleared, then the end step and the discharge step (0: none)
    // are pushed, so that the discharge runs first.
    void Unwind(int endStep, int discharge);

    void ResetHardware();
    // Where the core takes a run over or holds it (result 20): the family's regulation stops,
    // and the outputs absorb as in the safe state, so that the test object discharges while the
    // core waits. The relays stay as they are: opening them would break the winding's current.
    void AbsorbIntoOutputs();
    // The five relay-group masks in the switch board's order: group 2, group 3 low, group 0,
    // group 3 high, group 1.
    void SetGroupMasks(const std::array<uint8_t, 5>& masks);
    // Every channel of the main supply at the given values, the frequency off, sent.
    void SetAllChannels(const ChannelSetpoints& setpoints);
    void Announce(InstrEvent event);
    void Log(const std::wstring& text) { m_log.Add(text); }

protected:
    // Starts a pass of the hardware thread at tick `now`: queued acquisition settings first.
    void BeginPass(uint32_t now);
    // One tick of the step machine: takes the next step and hands its family to Dispatch,
    // again within the same tick while a step asks for it.
    void RunStepMachine();
    // Hands the current step to the handler of `family` (the step with its low 12 bits
    // cleared).
    virtual void Dispatch(int family) = 0;
    // Called on the requesting thread once an acquisition setting has been queued: the
    // hardware thread takes it at its next pass.
    virtual void OnAcqRequest() {}
    [[nodiscard]] bool HasAcqRequest() const { return m_bAcqRequest.load(); }

private:
    // Acquisition settings queued by the measurement layer.
    struct AcqRequests {
        bool m_bRanges = false;
        AdcRangeConfig m_ranges{};
        bool m_bGates = false;
        bool m_bGate0 = false;
        bool m_bGate1 = false;
        bool m_bClearHistory = false;
    };

    void RunOneStep();
    // 0 go on, 10 end the run (stop request set), 20 the core took over the stack or holds
    // the step while an over-voltage lasts.
    int CheckAbort();
    // The error of the alarm that took the permission away, unless the run has one already.
    void RaiseAlarmError();
    // The hardware thread came to its last late pass less than a watchdog's time ago: a
    // permission lost now is the watchdog's, which the thread's own lateness tripped.
    [[nodiscard]] bool FellBehind() const;
    // CheckAbort's take-over of the stack: the outputs absorb, and the run goes on at `step`
    // alone.
    int TakeOver(int step);
    bool PopStep(int& step, int& param);
    bool NeedsImmediateRun();
    void ApplyAcqRequests();

    CEventLog m_log;
    CPifPort m_port;
    CConfigIni m_config;
    CCmdPort m_cmdPort;
    CSafetyMonitor m_safety;
    CAdcEngine m_adc;
    CSourceCtrl m_source;
    CTempSensors m_temp;
    CHwCheck m_hwCheck;
    Broadcast m_broadcast;

    // The board's watchdog cuts the outputs off when no transfer has come for this long.
    static constexpr uint32_t kWatchdogMs = 1000;

    uint32_t m_nNow = 0;
    bool m_bPassed = false;
    // The last pass that came a watchdog's time or more after the one before it, and how late.
    std::optional<uint32_t> m_oLatePass;
    uint32_t m_nLateMs = 0;
    // What CheckAbort gave the step that runs (ABORT_*), behind the Abort guard.
    int m_nAbortState = 0;
    std::atomic<int> m_nPendingStep{0};
    std::atomic<int> m_nPendingParam{0};
    std::atomic<int> m_nDroppedStarts{0};
    std::atomic<int> m_nFamilyRunsEnded{0};
    std::atomic<int> m_nLocksEntered{0};
    std::array<int, STACK_SIZE> m_aStep{STEP_POWER_UP};
    std::array<int, STACK_SIZE> m_aParam{};
    int m_nTop = 0;
    // A push overflowed during the current handler call: its further pushes are refused.
    bool m_bStackOverflow = false;
    std::atomic<int> m_nStep{0};
    int m_nParam = 0;
    int m_nCycle = 0;
    std::atomic<int> m_nStatus{STATUS_NONE};
    std::atomic<int> m_nErrorBits{0};
    std::atomic<int> m_nAdcDiag{0};
    std::atomic<bool> m_bStopRequest{false};
    std::atomic<bool> m_bNextRequest{false};
    std::atomic<bool> m_bNextValueRequest{false};
    std::atomic<int> m_nNextValue{0};
    std::atomic<float> m_fStabilityCriterion{CAdcEngine::kDefaultTolerance};
    std::atomic<float> m_fEngineParam{0.0f};
    std::atomic<bool> m_bDischargeOverdue{false};
    std::atomic<bool> m_bDischargeHeld{false};
    // ShowLock's wait since the step began: its cycles with the winding still carrying current,
    // and those of them below NEARLY_DISCHARGED_AMPS.
    int m_nLockWaitCycles = 0;
    int m_nLockNearlyCycles = 0;

    std::mutex m_acqLock;
    AcqRequests m_acqRequests;
    std::atomic<bool> m_bAcqRequest{false};
};
