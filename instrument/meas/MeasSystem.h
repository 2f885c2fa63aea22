#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "instrument/ScopeCapture.h"
#include "instrument/meas/MeasDevice.h"
#include "instrument/meas/ProbeTable.h"
#include "instrument/meas/StatusView.h"

// Run states the applications poll.
inline constexpr int RUN_STANDBY = 0;
inline constexpr int RUN_LOCKED = 1;
inline constexpr int RUN_INITIALIZING = 2;
inline constexpr int RUN_CHARGING = 3;
inline constexpr int RUN_MEASURING = 4;
inline constexpr int RUN_DISCHARGING = 5;
inline constexpr int RUN_TAP_WAIT = 15;
inline constexpr int RUN_TAP_CAPTURED = 16;

// Results of CMeasSystem::RunNextQueuedRequest, StartNextResistance and SetWindingSelection.
inline constexpr int NEXT_STARTED = 0;
inline constexpr int NEXT_SLOT_EMPTY = 1;
inline constexpr int NEXT_REFUSED = 2;
inline constexpr int NEXT_USED_UP = 3;

inline constexpr int TC_TRACE_POINTS = CScopeCapture::kPoints;

// Measurement error codes (m_nMeasError, 1..12) that the measurement system gives itself, when
// it refuses a start whose values the source cannot deliver (SourceLimits.h): the codes whose
// texts name the cause. The others follow the core's error bits.
inline constexpr int MEAS_ERROR_OVER_VOLTAGE = 4;
inline constexpr int MEAS_ERROR_SUPPLY_FAIL = 5;
inline constexpr int MEAS_ERROR_CURRENT_LOW = 10;
inline constexpr int MEAS_ERROR_CURRENT_HIGH = 11;
// The last code: the core's ERR_DEFINITION, a definition that does not fit the wiring.
inline constexpr int MEAS_ERROR_DEFINITION = 13;

// The resistance definition an application fills before an automated resistance or heat-run
// start: the two windings' connection codes (0..8 of the device-under-test definition), the
// clock between them, the phases and test currents of each side, the Yn mode, and whether
// winding 1's vector group is stored as 12 ("Auto": an autotransformer, whose LV winding is the
// common part of the HV one, so both are read in series with one current).
struct CResDefinition {
    uint32_t nConnectionA = 0;
    uint32_t nConnectionB = 0;
    int32_t nClock = 0;
    std::array<uint8_t, 3> abPhasesA{};
    std::array<uint8_t, 3> abPhasesB{};
    float fCurrentA = 0.0f;
    float fCurrentB = 0.0f;
    uint8_t bYnMode = 0;
    uint8_t bClock12 = 0;
};

// A tap-changer run's request: the test current, whether it feeds the HV or the LV winding, the
// phase 0..2, the operator's stability criterion in per cent per second, the scope's trigger
// level in volts that captures each change, and the two windings' connection codes (0..8 of the
// device-under-test definition) with the clock between them.
struct TapRequest {
    float current = 0.0f;
    bool hvUsed = false;
    bool lvUsed = false;
    int phase = 0;
    float stability = 0.0f;
    float triggerLevel = 0.0f;
    int connectionHV = 0;
    int connectionLV = 0;
    int clock = 0;
};

// A ratio run of the turns ratio or the short-circuit impedance as an application requests it:
// its source, whether the test object is grounded, the request for compensated measuring, and
// whether its second side is shorted.
struct RatioRequest {
    RatioSource source;
    DutGrounding grounding = DutGrounding::Ungrounded;
    Compensation compensation = Compensation::Off;
    SecondSide secondSide = SecondSide::Open;
};

// Vector group results: the three step angles and the two consistency flags.
struct VgdResult {
    std::array<float, 3> afAngle{};
    std::array<int32_t, 2> anConsist{};
};

// The live values of a run as the measurement system last copied them of the instrument's live
// readings for the screens: the resistance and current of each winding, the tap changer's two
// voltages, and a demagnetisation's residual and reference flux.
struct LiveSnapshot {
    std::array<float, 3> resistance{};
    std::array<float, 2> current{};
    std::array<float, 2> tapVoltage{};
    std::array<float, 2> demagFlux{};
};

// The ratio family's results as the last evaluation or copy left them, per step: the line
// ratio, the scaled ratio, the phase ratio, the phase angle and the phase current; the vector
// group's angles and consistency; and the raw HV and LV voltages of each step's three channels.
struct RatioSnapshot {
    std::array<float, 3> ratio{};
    std::array<float, 3> ratioScaled{};
    std::array<float, 3> ratioPhase{};
    std::array<float, 3> phase{};
    std::array<float, 3> phaseCurrent{};
    VgdResult vgd{};
    std::array<std::array<std::array<float, 2>, 3>, 3> pairs{};
};

// A tap change's capture: the two voltages and the test current.
using ScopeTraces = CaptureTraces;

// The probe temperatures as the measurement system last collected them: the values of the probe
// table and the number of external groups found.
struct TempSnapshot {
    ProbeValues values{};
    uint16_t extGroups = 0;
};

// The facade through which the program uses the instrument: starts, steers and stops
// measurements, turns the core's status into the run state and its error bits into the
// measurement error code, names the lock reason, keeps the values the result stores take after
// a run, and gives the device information texts. User-interface thread only; what it reads of
// the hardware thread is published by the core as atomics or under the components' locks.
//
// The ratio measurement's raw results (GetRatio().GetResults()) are the user-interface thread's
// copy of those the ratio family has handed over (CRatioHandover): the steps its run has
// completed. The ratio applications' poll (UpdateRunState) takes what was handed over since the
// last take, and so does every evaluation and copy of the ratio results before it runs, so
// that none of them reads a step the hardware thread is measuring.
//
// The starts are where the values of a measurement enter the instrument: a test current,
// voltage or frequency outside what the source can deliver refuses the start (0, or
// NEXT_REFUSED) before anything is set up, and leaves the measurement error naming it.
class CMeasSystem {
public:
    // Receives the event log's text once a second (the debug dialog).
    using DebugTextSink = std::function<void(const std::wstring& text, bool append)>;

    // Starts the core and its hardware thread, the indicators at rest, the safety board set up.
    explicit CMeasSystem(IMeasCore& core);
    CMeasSystem(const CMeasSystem&) = delete;
    CMeasSystem& operator=(const CMeasSystem&) = delete;

    // Each gives true when the run state or the measuring-stable flag changed, or when the core
    // dropped a start (m_bStartDropped).
    bool UpdateRunState();
    bool UpdateRunStateRes();
    bool UpdateRunStateTap();
    bool UpdateRunStateDemag();
    void UpdateMeasError();
    // The sub-code the error box shows with error 6: the acquisition's diagnostic bits.
    [[nodiscard]] int GetErrorSubCode() const { return GetCore().GetAdcDiag(); }
    // The runs of the instrument that have ended, counted up: a start placed after a reading of
    // it has run and ended once the count has moved, even if no poll saw the run.
    [[nodiscard]] int GetFamilyRunsEnded() const { return GetCore().GetFamilyRunsEnded(); }

    // The cause that locks the instrument (LOCK_* of the safety monitor); `mask` gets the link
    // bits for LOCK_ADC_FAIL.
    [[nodiscard]] int GetLockReason(std::string* mask) const;

    // The winding pair the next run of selected connections measures: its connection set is
    // chosen now, so that its terminals can be named; false when the pair has none (the start
    // chooses again and is refused).
    bool SelectRatioConnections(const RatioConnections& pair);
    // The ratio starts, each of the applications' request: 1 when the run was placed. A run of
    // the selected connections, one step per phase (turns ratio, short-circuit impedance), is
    // refused without a connection set; the three-phase turns ratio measures every pair of a
    // winding of unknown connection, the vector group detection its two sequences, and the
    // magnetic balance injects by its mode (0..2) and middle phase (0..2).
    [[nodiscard]] int StartRatioOfConnections(const RatioRequest& request);
    [[nodiscard]] int StartRatioThreePhase(const RatioRequest& request);
    [[nodiscard]] int StartVectorGroup(const RatioSource& source);
    [[nodiscard]] int StartMagneticBalance(const RatioSource& source, int mode, int middlePhase);
    // The starts of the sequences the ratio measurement holds, as the starts above prepare
    // them: its run, its run with its results reset first, and its template's single sequence.
    [[nodiscard]] int StartRatio();
    [[nodiscard]] int ResetAndStartRatio();
    [[nodiscard]] int StartRatio1Ph();
    [[nodiscard]] int StartResistance(int nWindings, float current, bool fast);
    [[nodiscard]] int StartNextResistance(int& kind, int& phaseA, int& phaseB);
    [[nodiscard]] int SetWindingSelection(bool w1, bool w2, bool w3);
    [[nodiscard]] int StartDemag(int mode, int phase, int kind, float current, float endRel,
                                 float endAbs);
    // The clock-12 flag becomes the map's AutoTr (0 or 1) only for two windings of the same
    // star connection (Y, Yn or single-phase on both sides), the pairs that can be an
    // autotransformer; for any other pair it is ignored and logged, since reading both sides
    // with the HV side's current would read an LV winding that carries none.
    void SetResistanceDefinition(const CResDefinition& def);
    void SetTapRequest(const TapRequest& request);
    void SetRequestFlag(uint8_t value);
    void SetCoreOption(float value);
    int RequestStop();
    void RequestNext();
    void RequestNextWithValue(int value);
    void TriggerScope();
    void ClearAcqHistory();
    [[nodiscard]] bool GetDemagFlag() const;
    [[nodiscard]] bool GetCoreFlag() const;
    void InitSafety();
    void StartBlink(int pattern);
    void SetIndicator(int index, bool on);
    int SetRiseState(int value);

    // The phase of winding B measured with `phase` of winding A (definition connection codes);
    // -1 when there is none.
    [[nodiscard]] static int GetPairedPhase(int kindA, int kindB, int clock, int phase);
    [[nodiscard]] static int FindPhaseByPairedPhase(int kindA, int kindB, int clock, int phaseB);
    // A definition connection code as a kind of the terminal map.
    [[nodiscard]] static int MapConnectionKind(int code);

    // The values the instrument publishes, and its temperature channels, each taken now: the
    // readings the copies below take for the screens, and the remote control's live values.
    [[nodiscard]] LiveReadings TakeLiveReadings() const;
    [[nodiscard]] TempReadings TakeTempReadings() const;

    void CopyLiveValues();
    // The live resistance readings the instrument has published so far (CAdcEngine).
    [[nodiscard]] uint32_t GetLiveReadings() const;
    void CopyLiveValuesTc();
    void CopyTcScopeTraces();
    void CopyDemResults();
    // The evaluations and copies of the ratio results; while a run goes on, of the steps it
    // has completed, the steps to come without values.
    void EvaluateTrResults();
    void EvaluateTrResults1Ph();
    void EvaluateVgdResults();
    void CopyMbResults();
    void CopySciResults();

    void CollectTemperatures();
    // The temperatures collected now into a live probe table (the measurement status's, or a
    // dialog's own).
    void SnapshotProbes(ProbeLive& live);
    // Every channel of groups 0 to 3 at its own place in the temperature values, whether or not
    // its group is present; the count of external groups stays.
    void CopyAllTemperatures();

    void GetCalibDateText(std::wstring& out) const;
    // Whether the calibration passed its checks when it loaded: a run on one that did not would
    // be stored as right on corrections nobody vouches for.
    [[nodiscard]] bool IsCalibrationValid() const;
    [[nodiscard]] std::wstring GetCalibrationPath() const;
    // The values of the calibration file that were refused, each with its key.
    [[nodiscard]] std::vector<std::wstring> GetCalibrationRefused() const;
    void GetSerialNumberText(std::wstring& out) const;
    void GetHardwareIdText(std::wstring& out, bool dashes) const;
    void GetHardwareVersionText(std::wstring& out) const;
    void GetBoardRevisionText(std::wstring& out) const;

    void SetDebugTextSink(DebugTextSink sink) { m_debugSink = std::move(sink); }
    void FlushEventLog();
    // The view outlives the measurement system, or is taken away (nullptr) first.
    void SetStatusView(IStatusView* view) { m_pStatusView = view; }
    // Once a second: the hardware monitor, while it is visible, gets the hardware as the
    // hardware thread last took it.
    void UpdateStatusView();

    [[nodiscard]] CMeasDevice& GetDevice() { return m_device; }
    [[nodiscard]] const CRatioMeas& GetRatio() const { return m_device.GetRatio(); }
    [[nodiscard]] IMeasCore& GetCore() const { return m_device.GetCore(); }
    // The service window's view of the hardware parts.
    [[nodiscard]] IServiceCore& GetService() const { return GetCore().GetService(); }
    // The running ratio sequence's counters (nSeq, nReq, nMeas).
    [[nodiscard]] int GetRatioSeqIndex() const { return GetCore().GetRatioSeqIndex(); }
    [[nodiscard]] int GetRatioStepIndex() const { return GetCore().GetRatioStepIndex(); }
    [[nodiscard]] int GetRatioQuadIndex() const { return GetCore().GetRatioQuadIndex(); }

    // The run state (RUN_*) and the measuring-stable flag the last poll left.
    [[nodiscard]] int GetRunState() const { return m_nRunState; }
    [[nodiscard]] bool IsStable() const { return m_bStable != 0; }
    // Set by the run-state polls when the core dropped the start placed last, because the
    // instrument was locked when it came to take it (the run state may still have shown standby
    // when it was placed); cleared by the next start. No run took place: the run state goes
    // RUN_LOCKED and, once the interlock closes, back to standby without the run's states. An
    // application waiting for its run leaves its busy state on this flag and shows the lock
    // (GetSystemLockedText) instead of results.
    [[nodiscard]] bool IsStartDropped() const { return m_bStartDropped != 0; }
    // A start that did not become a run (the event log says why): refused while the instrument
    // was locked or dropped by it, or refused otherwise. Kept until the next start the instrument
    // takes up, so that a remote client that asks for the last run's error learns it.
    enum class StartNotRun : uint8_t { No, Refused, Locked };
    // A start was not taken: by the application, the main dialog or the instrument.
    void NoteStartNotTaken();
    [[nodiscard]] StartNotRun GetStartNotRun() const;
    // A run that places no step on the instrument begins (a temperature rise reading its
    // probes, the heat run's timer): it answers for itself from now on, as a start the
    // instrument takes does, and what the instrument's last run ended with is not its error.
    void BeginRunWithoutSteps();
    // Whether the instrument is locked now, or has locked since the run without steps began (a
    // lock that came and went between two polls counts): such a run holds no current to cut
    // off, but ends on a lock as every run does.
    [[nodiscard]] bool HasLockedSinceRunBegan() const;
    // The lock ends the run without steps: it answers with the lock's error, as a run the
    // instrument takes does, until the next start.
    void EndRunWithoutStepsOnLock();
    // The error bits of the last run: the instrument's, and the lock's of a run without steps
    // that it ended.
    [[nodiscard]] int GetErrorBits() const;
    // The measurement error code (1..12), 0 for none; cleared once the error is acknowledged.
    [[nodiscard]] int GetMeasError() const { return m_nMeasError; }
    void ClearMeasError() { m_nMeasError = 0; }
    [[nodiscard]] int GetRiseState() const { return m_nRiseState; }
    // The windings whose stable readings make the run stable.
    [[nodiscard]] const std::array<uint8_t, 3>& GetWindingSelection() const {
        return m_abWindingSel;
    }
    // The demagnetisation started last feeds the second (LV) side.
    [[nodiscard]] bool IsDemagSecondSide() const { return m_bDemagSecondSide != 0; }
    // The copies the screens read, each as its copy or evaluation above left it.
    [[nodiscard]] const LiveSnapshot& GetLive() const { return m_live; }
    [[nodiscard]] const RatioSnapshot& GetRatioResults() const { return m_ratioResults; }
    [[nodiscard]] const ScopeTraces& GetTraces() const { return m_traces; }
    [[nodiscard]] const TempSnapshot& GetTemperatures() const { return m_temp; }

private:
    // The tests set the state up as a run would have left it.
    friend struct MeasSystemProbe;

    // Core status to run state for the ratio, resistance and tap-changer updates; false for a
    // status without a run state.
    bool MapCommonStatus(int status, int& state) const;
    // The ratio results handed over since the last take into the ratio measurement.
    void TakeRatioResults();
    // Whether the run is measuring, as the poll before found it too, and every selected
    // winding's channel is stable in this
    // measuring phase: its resistance stable, or, where the run needs the winding's charge over
    // rather than its final value (the tap changer's values before and after each change),
    // stable or rising, as a winding warmed from outside reads. Only the flags of a judgement
    // the core began after the last start or history clear count: whatever a poll missed, no
    // flag of the phase before is taken for this one.
    enum class Readings { Stable, StableOrRising };
    [[nodiscard]] uint8_t JudgeStable(int state, Readings readings = Readings::Stable) const;
    // From here on only a judgement the core begins later counts (a start or a clear of the
    // histories is on its way to the hardware thread).
    void AwaitNewJudgement();
    // Stores a new run state and stable flag; true when either changed (the error code then
    // follows the error bits).
    bool Apply(int state, uint8_t stable);
    // Notes a start the core dropped since the last poll in m_bStartDropped; true when it did.
    bool NoteDroppedStart();
    // The live resistances and currents of the windings out of the readings.
    void CopyLiveValues(const LiveReadings& live);
    // True for 0; any other measurement error refuses the start and becomes the error code.
    bool Admit(int error);
    // The device requests behind the starts: the queue's next request (its values admitted
    // here first), a classic resistance request and a demagnetisation request.
    [[nodiscard]] int RunNextQueuedRequest(int& index);
    [[nodiscard]] int RequestResistance(int nWindings, float current, bool fast);
    [[nodiscard]] int RequestDemag(int phase, int kind, float current, float endRel, float endAbs);

    CMeasDevice m_device;
    DebugTextSink m_debugSink;
    IStatusView* m_pStatusView = nullptr;
    // The core's count of dropped starts at the last poll.
    int m_nDroppedSeen = 0;
    // The generation of the ratio results last taken.
    uint32_t m_nRatioGeneration = 0;

    std::array<uint8_t, 3> m_abWindingSel{};
    uint8_t m_bDemagSecondSide = 0;
    int m_nRiseState = 0;
    int m_nMeasError = 0;
    int m_nRunState = RUN_STANDBY;
    uint8_t m_bStartDropped = 0;
    StartNotRun m_startNotTaken = StartNotRun::No;
    // The core's count of locks when the run without steps began, and the error of the lock
    // that ended it.
    int m_nLocksAtRunStart = 0;
    int m_nRunLockBits = 0;
    uint8_t m_bStable = 0;
    // The first judgement number of the core whose flags JudgeStable takes.
    uint32_t m_nFirstJudgement = 0;
    TempSnapshot m_temp;
    LiveSnapshot m_live;
    RatioSnapshot m_ratioResults;
    ScopeTraces m_traces{};
};

// "System Locked: %s" with the text of the present lock reason.
void GetSystemLockedText(const CMeasSystem& system, std::wstring& out);
