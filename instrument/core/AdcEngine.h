#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "instrument/AdcRanges.h"
#include "instrument/RatioCorrections.h"
#include "instrument/ScopeCapture.h"
#include "instrument/core/AdcChannel.h"
#include "instrument/core/AdcRecord.h"
#include "instrument/core/SineDetector.h"
#include "instrument/core/StabilityHistory.h"

class CConfigIni;
class CEventLog;
class CPifPort;

// The acquisition engine of the instrument core: drives the four converter channels over the
// register port, reads their samples, filters and evaluates them into published voltages,
// currents and resistances, follows the signal with the ranges, and holds the sine detector,
// the ratio evaluation, the flux integrator and the scope capture.
//
// Threads: everything runs on the hardware thread, except what the service pages call from the
// user-interface thread (filter shifts, scope trigger, arm, force, save, ratio calibration
// tables), which touches only atomics or the locked scope and correction tables. Values meant
// for other threads are published as atomics and read through the plain getters below.
class CAdcEngine {
public:
    static constexpr int kRecords = 6;
    static constexpr int kRingSize = 32;
    static constexpr int kStackSize = 32;
    // Samples per offset-nulling block.
    static constexpr int kBlockSamples = 2256;
    // A nulling block fills in 0.3 s (30 ticks); one that has not filled in 2 s never will.
    static constexpr int kNullingBlockTicks = 200;
    // Measurement modes (set by the source control) that the evaluations tell apart.
    static constexpr int kModeSum = 2;
    static constexpr int kModeFirstCurrent = 3;
    static constexpr int kModeSecondCurrent = 10;
    static constexpr int kModeFirstVoltageBoth = 100;
    static constexpr int kModeSecondVoltageBoth = 101;
    // The tolerance (per cent per second) the measuring steps of the resistance families judge
    // a reading stable by: the histories' own default. The operator's stability criterion does
    // not loosen it: a winding that settles slowly (a delta) still creeps by a few hundredths
    // of a per cent when a looser criterion calls it stable, and would be recorded high.
    static constexpr float kDefaultTolerance = 0.0003f;

    // The codes of the command ring and the state stack: a code below kCmdFirstOperation is a
    // mode the engine restarts in (Start); 200 to 205 send a register frame or word, 210 to 214
    // run an operation.
    enum Command : int {
        kCmdIdle = 1,
        kCmdAcquire = 2,
        kCmdAcquireAlt = 3,
        kCmdFirstOperation = 10,
        kCmdGainFrame = 200,
        kCmdChannelFrame = 201,
        kCmdRangeFrame = 202,
        kCmdModeFrame = 203,
        kCmdControlFrame = 204,
        kCmdStartWord = 205,
        kCmdGainsPair1 = 210,
        kCmdGainsPair2 = 211,
        kCmdMux = 212,
        kCmdNullVoltage = 213,
        kCmdNullCurrent = 214,
        kCmdStop = 255,
    };

    // A multiplexer setting: the nibbles of pair A (channel 0, register 0x21) and pair B
    // (channel 1, register 0x20).
    struct MuxNibbles {
        int m_nAHigh = 0;
        int m_nALow = 4;
        int m_nBHigh = 0;
        int m_nBLow = 4;
    };
    // A channel's range in a selection: a range, or the present one kept.
    using RangeChoice = std::optional<int>;
    static constexpr std::nullopt_t kKeepRange = std::nullopt;
    // The multiplexer frame written at once, or left for the next frame that writes it.
    enum class MuxWrite : uint8_t { Now, Later };
    // The ranges of the voltage channels held, or following the signal.
    enum class Ranging : uint8_t { Hold, Follow };
    // A published voltage: gated off (0), or on.
    enum class VoltageOutput : uint8_t { Off, On };
    using StableFlags = CStabilityHistory::StableFlags;
    // Whether the periodic evaluation watches the alternating current's peak.
    enum class PeakCheck : uint8_t { Off, On };
    // The inputs an armed scope capture records.
    enum class ScopeInputs : uint8_t { Voltages, Currents, Both };
    // The selected currents Ia and Ib.
    enum class SelectedCurrent : uint8_t { A, B };
    // One offset-nulling ladder.
    struct NullingLadder;

    CAdcEngine();
    CAdcEngine(const CAdcEngine&) = delete;
    CAdcEngine& operator=(const CAdcEngine&) = delete;

    // Called once by the core's start, after the calibration file is loaded; any may be null
    // in tests (no port: every transfer fails; no calibration: scale factors 0).
    void Init(CPifPort* port, CConfigIni* config, CEventLog* log);
    // Restarts in mode kCmdIdle, kCmdAcquire, kCmdAcquireAlt or kCmdStop. Any other mode is
    // refused and logged. kCmdStop gives the stop word's write result.
    bool Start(int mode);
    // One 10 ms step; gives the code the next tick runs.
    int Tick();

    // Appends a code to the command ring. Refused (false, logged) for code 0 and when the
    // ring's next entry is still unread: a lost code would leave the engine in a wrong mode.
    bool QueueCommand(int code);
    // False (logged) when the stack already holds 32 entries.
    bool PushState(int code);
    void NextCommand();

    void SelectVoltageChannel(RangeChoice range0, RangeChoice range1);
    void SelectCurrentChannel(RangeChoice range2, RangeChoice range3);
    // Stages a setting that command 212 writes.
    void SetMux(const MuxNibbles& mux);
    bool SetMuxSettings(const MuxNibbles& mux, MuxWrite write);
    bool RestoreMux(MuxWrite write);
    void ApplyStoredMux();
    void ConfigureRanges(const AdcRangeConfig& config);
    [[nodiscard]] bool IsFourWire() const { return m_bFourWire.load(); }
    bool SetGainsPair1(RangeChoice range0, RangeChoice range1);
    void SetGainsPair2(RangeChoice range2, RangeChoice range3);
    void ApplyGainCorrection(int record, int newRange);
    void SetHold(Ranging ranging) { m_bAutorange = ranging == Ranging::Follow; }
    [[nodiscard]] bool IsAutoRange() const { return m_bAutorange; }
    void EnableVoltageOutputs(VoltageOutput gate0, VoltageOutput gate1);
    [[nodiscard]] bool IsVoltageOutputEnabled(int index) const { return m_abGate.at(index); }
    void SetMeasMode(int mode) { m_nMeasMode = mode; }
    [[nodiscard]] int GetMeasMode() const { return m_nMeasMode; }

    // Queue the nulling of the voltage channels (kCmdNullVoltage) or of the current channels at
    // their present ranges (kCmdNullCurrent), each followed by the default command. A nulling
    // whose converters deliver no block of samples within kNullingBlockTicks gives up, logs
    // it and leaves the offsets as they were (HasNullingFailed).
    void StartOffsetNulling();
    void RequestCommand214();

    void ComputeScaleFactors();
    // False, and the calibration values unchanged, when a correction is not a finite number.
    bool CopyCalibTables();
    [[nodiscard]] CRatioCorrections& GetRatioCorrections() { return m_corrections; }
    // The reference point (slot 0..3; any other value: no point is valid) and the range the
    // reference calibration works on.
    void SetRefSlot(int slot) { m_nRefSlot = slot; }
    [[nodiscard]] int GetRefSlot() const { return m_nRefSlot; }
    void SetRefRange(int range) { m_nRefRange = range; }
    [[nodiscard]] int GetRefRange() const { return m_nRefRange; }
    // 1: the channel tables take voltage 0 (record 0); otherwise voltage 1 (record 1).
    void SetRefVoltageSelector(int selector) { m_nRefSelector = selector; }
    void UpdateRefRatios();
    void UpdateChannelRatios(int which);
    // Tables 0 voltage 0, 1 voltage 1, 2 and 3 channel 2 voltage and current, 4 and 5
    // channel 3 voltage and current; by slot and range.
    [[nodiscard]] float GetRefTable(int table, int slot, int range) const;
    // Both voltage tables of a range, every slot, before the range is calibrated anew.
    void ClearVoltageRefTables(int range);
    // The four channel tables (2 to 5) of a current range, every slot.
    void ClearChannelRefTables(int range);

    // The alternating-voltage amplitude calibration: per range, kAcPoints points of known
    // peak amplitude, the largest first.
    static constexpr int kAcPoints = 17;
    [[nodiscard]] static float GetAcNominalPeak(int point, int range);
    // Peak values of records 0 and 1 (sqrt 2 x their RMS values of the last EvaluatePeriodic
    // (2)) into the result tables at the reference slot and range; ignored (logged) when they
    // lie outside the tables.
    void StoreAcPeaks();
    // The stored peak of record 0 or 1 at a point and range; 0 before it is measured.
    [[nodiscard]] float GetAcPeak(int record, int point, int range) const;

    int ReadSamples();
    bool WriteGainFrame();
    bool WriteChannelFrame();
    bool WriteRangeFrame();
    bool WriteModeFrame();
    bool WriteControlFrame();
    bool WriteMuxFrame();

    void AcquireStep();
    void AcquireStepAlt();
    void ProcessSamples(int recordA, int recordB);
    bool IsBlockComplete();
    // The block means of the records into the offsets of their channels' present ranges.
    void AccumulateAverages(std::span<const int> records);
    void AutoRange(int record);
    bool AutoRangePair1();
    void EvaluatePeriodic(int kind);
    void EvaluateSlow(int kind);
    // Shifts are limited to 0..62, the range of a 64-bit shift.
    void SetFilterShifts(int k1, int k2);
    // The shift of the smoothing stages (k1), as the service page shows it.
    [[nodiscard]] int GetFilterShift() const { return m_nK1; }
    // Refused (false, logged) when the period is not a positive number of samples.
    [[nodiscard]] bool SetAveraging(float frequency, float sampleRate, int periods);
    void SetTolerance(float tolerance, StableFlags flags);
    // The histories start anew, and their seconds are counted from here.
    void ClearHistory();
    // A measuring phase begins: the stability flags wait for the phase's own readings.
    void BeginMeasuringPhase() { m_history.BeginPhase(); }
    // Called after every pass of the step machine; true on every fifth since the histories were
    // last cleared, the pass that ends one of their seconds. The seconds follow the measuring
    // step that cleared them rather than the clock's second, so that a run started at any
    // moment, at any time scale, compares its readings at the same points of its measuring.
    [[nodiscard]] bool CountStepPass();
    void SetEvaluationMode(PeakCheck peakCheck, float recordFourValue, float threshold);
    void ClearPeaks();

    void SetScopeTriggerLevels(int source, float pretrigger, int mode, float level);
    // The capture trace that carries the selected current Ia (or Ib) in the present
    // measurement mode: the sum of both lines, or the one line that carries it.
    [[nodiscard]] int GetSelectedCurrentTrace(SelectedCurrent current) const;
    // Arms the capture with the two voltages as they stand (the levels a step is judged from).
    bool ScopeArm(ScopeInputs inputs);
    bool ScopeForceTrigger();
    bool ScopeReset();
    void ScopeClearFinished() { m_scope.ClearFinished(); }
    // One point of every trace from the converters' present values.
    void ScopeStep();
    bool ScopeComputeRatio();
    // Writes the traces (of Voltage1..Current2) as a MAT file at a device path; never over an
    // existing file. False (logged) when nothing was written.
    bool ScopeWriteMat(std::wstring_view path, std::initializer_list<CScopeCapture::Trace> traces);
    [[nodiscard]] const CScopeCapture& GetScope() const { return m_scope; }

    // False when the arguments give no window (see CSineDetector).
    [[nodiscard]] bool SetSignalFrequency(float f, float fs, float duration);
    void DisableSignalDetector() { m_detector.Disable(); }
    void ComputeMagnitudePhase();
    // The detector's ratio and phase from its last window, corrected by the calibration. Both
    // have no value when that window is no reading: it took samples of a read in which a
    // voltage channel delivered nothing, or spans rows the converters lost, or it has no
    // amplitude on a channel (as before the first window closes).
    void ComputeRatioPhase();
    // The detector's last window took samples of a read in which a voltage channel delivered
    // nothing, or spans rows the converters lost: an empty reading. Hardware thread.
    [[nodiscard]] bool IsDetReadingEmpty() const { return m_bDetWindowGap; }
    [[nodiscard]] const CSineDetector& GetDetector() const { return m_detector; }

    // The published values.
    [[nodiscard]] const CAdcRecord& GetRecord(int record) const { return m_aRecords.at(record); }
    [[nodiscard]] const CAdcChannel& GetChannel(int channel) const {
        return m_aChannels.at(channel);
    }
    [[nodiscard]] int GetRange(int channel) const { return m_aChannels.at(channel).GetRange(); }
    [[nodiscard]] const MuxNibbles& GetMux() const { return m_mux; }
    [[nodiscard]] uint8_t GetGainCode() const { return m_nGainCode; }
    [[nodiscard]] int GetCurrentCommand() const { return m_nCurrentCommand; }
    [[nodiscard]] int GetDefaultCommand() const { return m_nDefaultCommand; }
    [[nodiscard]] bool IsIdle() const { return m_bIdle; }
    [[nodiscard]] int GetStackDepth() const { return m_nStackTop + 1; }
    [[nodiscard]] int GetDataFlow() const { return m_nDataFlow; }
    [[nodiscard]] int GetSampleCount() const { return m_nSampleCount; }
    // Samples decoded since the engine was made; the hardware thread's own count.
    [[nodiscard]] uint64_t GetSamplesTaken() const { return m_nSamplesTaken; }
    [[nodiscard]] bool GetPairFlag01() const { return m_bPair01; }
    [[nodiscard]] bool GetPairFlag23() const { return m_bPair23; }
    [[nodiscard]] bool GetAllPresent() const { return m_bAllPresent; }
    [[nodiscard]] bool IsNullingDone() const { return m_bNullingDone; }
    // The last nulling gave up, its converters silent.
    [[nodiscard]] bool HasNullingFailed() const { return m_bNullingFailed; }
    [[nodiscard]] uint32_t GetNullingTime() const { return m_nNullingTime; }
    [[nodiscard]] int GetAveragingCount() const { return m_nAvgCount; }
    [[nodiscard]] bool HasNewAverage() const { return m_bNewAverage; }
    [[nodiscard]] float GetVoltage(int index) const { return m_afVoltage.at(index); }
    [[nodiscard]] float GetCurrentA() const { return m_fIa; }
    [[nodiscard]] float GetCurrentB() const { return m_fIb; }
    [[nodiscard]] float GetCrossValue() const { return m_fCross; }
    [[nodiscard]] float GetLiveR(int index) const { return m_afLiveR.at(index); }
    // The live resistances published so far (one set each half second): a reader that notes
    // the count at a moment of its own tells the readings taken after it from older ones.
    [[nodiscard]] uint32_t GetLiveReadings() const { return m_nLiveReadings; }
    [[nodiscard]] float GetPrevLiveR(int index) const { return m_afPrevLiveR.at(index); }
    [[nodiscard]] bool IsStable(int history) const { return m_history.IsStable(history); }
    // The winding's charge is over: its resistance is stable, or rises as a warming winding's
    // does and so never becomes stable while the heat goes on.
    [[nodiscard]] bool IsSettled(int history) const {
        return m_history.IsStable(history) || m_history.IsRising(history);
    }
    [[nodiscard]] const CStabilityHistory& GetHistory() const { return m_history; }
    [[nodiscard]] CStabilityHistory::Judgement GetJudgement() const {
        return m_history.GetJudgement();
    }
    [[nodiscard]] bool IsCurrentStableA() const { return m_bStableA; }
    [[nodiscard]] bool IsCurrentStableB() const { return m_bStableB; }
    [[nodiscard]] bool GetOverCurrent() const { return m_bOverCurrent; }
    [[nodiscard]] bool GetOverCurrentLatched() const { return m_bOverCurrentLatched; }
    [[nodiscard]] bool GetPeakFlag() const { return m_bPeak; }
    [[nodiscard]] float GetRmsRatio() const { return m_fRmsRatio; }
    [[nodiscard]] float GetRmsPhase() const { return m_fRmsPhase; }
    [[nodiscard]] float GetDetRatio() const { return m_fDetRatio; }
    [[nodiscard]] float GetDetPhase() const { return m_fDetPhase; }
    [[nodiscard]] float GetAmpCorrection() const { return m_fAmpCorr; }
    [[nodiscard]] float GetPhaseCorrection() const { return m_fPhaseCorr; }
    [[nodiscard]] int GetProposedRange(int record) const { return m_anProposed.at(record); }
    [[nodiscard]] uint32_t GetAcquireMs() const { return m_nAcquireMs; }
    // Milliseconds between the last two sample reads.
    [[nodiscard]] uint32_t GetReadInterval() const { return m_nReadInterval; }
    // The last read found rows lost before it: the FIFO had run full, or the row counter
    // jumped. Hardware thread.
    [[nodiscard]] bool WereRowsLost() const { return m_bRowsLost; }

    // The flux integrator of the demagnetisation: the integral of a voltage less the resistive
    // drop of the current through the winding.
    // The sense the current is counted in.
    enum class FluxDirection : uint8_t { Forward, Reversed };
    // The voltage integrated: record 0's (the first current path) or record 1's.
    enum class FluxPath : uint8_t { First, Second };
    // A demagnetisation's end thresholds, with the path it magnetises, given as it starts: it is
    // done once the flux a reversal leaves lies below a share of the swing's amplitude, or below
    // an absolute flux.
    struct DemagWatch {
        float m_fEndRel = 0.0f;
        float m_fEndAbs = 0.0f;
        FluxPath m_path = FluxPath::First;
    };
    void ArmDemagWatch(const DemagWatch& watch);
    // The record whose voltage is integrated, 0 or 1; its resistance history tells when the
    // path has settled.
    [[nodiscard]] int GetFluxRecord() const { return m_bFluxFirstPath ? 0 : 1; }
    // The winding resistance whose drop the integrator subtracts.
    void SetDemagResistance(float resistance) { m_fDemagResistance = resistance; }
    [[nodiscard]] float GetDemagResistance() const { return m_fDemagResistance; }
    void SetFluxDirection(FluxDirection direction);
    // The integral from 0 again, counting the current in a direction, and the next magnetising
    // charge runs it.
    void PrepareFlux(FluxDirection direction);
    // A demagnetisation starts: not done, the integrator prepared forward.
    void BeginDemag();
    // A magnetising charge starts: the integrator runs when it was prepared for it.
    void StartChargeFlux() { m_bFluxOn = m_bFluxPrepared.load(); }
    void StopFlux() { m_bFluxOn = false; }
    // The integrator stops, and the next charge does not run it.
    void DisarmFlux() {
        m_bFluxOn = false;
        m_bFluxPrepared = false;
    }
    [[nodiscard]] float GetFlux() const { return m_fFlux; }
    // Rows were lost while the integrator ran since its restart: the flux lacks their part and
    // is no reading.
    [[nodiscard]] bool HasFluxGap() const { return m_bFluxGap; }
    // The flux at which the source control's trip fired, or the core saturated.
    void NoteFluxTrip(float flux) { m_fFluxAtTrip = flux; }
    [[nodiscard]] float GetFluxAtTrip() const { return m_fFluxAtTrip; }
    // The core is saturated: the selected current and the flux it took.
    void NoteSaturation();
    [[nodiscard]] float GetSaturationCurrent() const { return m_fSaturationCurrent; }
    // The reverse magnetisation is over: half its swing is the amplitude the cycles work down
    // from, and the flux counts from the middle of the swing. Gives the amplitude; one below
    // 0.1 (or no number) is too small to demagnetise.
    float TakeSwing();
    [[nodiscard]] float GetFluxAmplitude() const { return m_fFluxAmplitude; }
    [[nodiscard]] bool IsMagnetisationLow() const { return m_bMagnetisationLow; }
    // A cycle starts: the flux the last reversal left, against the watch's thresholds; the next
    // charge does not run the integrator until a reversal is aimed. Gives the flux.
    float JudgeDemagEnd();
    [[nodiscard]] bool IsDemagDone() const { return m_bDemagDone; }
    // The factor of the next reversal's trip, learnt from how far the flux went against the
    // previous one, which the flux then becomes. Gives the factor.
    float AdjustDemagFactor(float flux);
    // The next reversal: towards a trip flux, counting the current in a direction; its charge
    // runs the integrator on from the present flux.
    void AimReversal(float tripFlux, FluxDirection direction);

private:
    // Lets the tests place the demagnetisation where a step under test starts from.
    friend struct AdcEngineProbe;

    void Log(std::wstring_view text) const;
    bool WriteTripleFrame(uint8_t first, uint8_t second, const std::array<uint8_t, 4>& third,
                          int registersPerChannel);
    bool WriteWord(uint8_t reg, uint8_t value);
    // A range argument: 0..4, else the present range is kept and the call logged.
    int CheckedRange(int channel, int range, std::string_view what) const;
    // The range a selection stages for a channel: the given one, or the present one.
    void StageRange(int channel, RangeChoice range, std::string_view what);
    float RecordScale(int record) const;
    // The RMS deviation of a record's samples from their smoothed value (its m3 stage).
    [[nodiscard]] float RippleRms(int record) const;
    float ChannelValue(int record, int64_t stage) const;
    // Whether the recorder takes the present converter sample.
    [[nodiscard]] bool IsScopePointDue();
    // One tick of a nulling ladder.
    void StepNulling(const NullingLadder& ladder);
    // The wait step of a nulling ladder: reads the converters and gives the step that takes the
    // block once it is complete, the wait step again while it fills, and the taking step too,
    // with the nulling failed and logged, once it has waited kNullingBlockTicks in vain.
    int WaitForNullingBlock();
    void ClearBlockSums();
    static float FluxSign(FluxDirection direction);
    void RestartFlux();
    void StepFlux();

    CPifPort* m_pPort = nullptr;
    CConfigIni* m_pConfig = nullptr;
    CEventLog* m_pLog = nullptr;

    std::array<CAdcChannel, ADC_CHANNELS> m_aChannels{CAdcChannel(0), CAdcChannel(1),
                                                      CAdcChannel(2), CAdcChannel(3)};
    std::array<CAdcRecord, kRecords> m_aRecords{CAdcRecord(0), CAdcRecord(1), CAdcRecord(0),
                                                CAdcRecord(1), CAdcRecord(2), CAdcRecord(3)};

    std::array<int, kRingSize> m_anRing{};
    int m_nRingWrite = 0;
    int m_nRingRead = 0;
    std::array<int, kStackSize> m_anStack{};
    int m_nStackTop = -1;
    std::atomic<int> m_nCurrentCommand{kCmdStop};
    std::atomic<int> m_nDefaultCommand{kCmdStop};
    std::atomic<bool> m_bIdle{false};
    int m_nSeqStep = 0;
    int m_nAltTick = 0;
    std::atomic<int> m_nDataFlow{0};

    MuxNibbles m_mux;
    MuxNibbles m_stagedMux;
    MuxNibbles m_savedMux;
    MuxNibbles m_muxConfigA;
    MuxNibbles m_muxConfigB;
    uint8_t m_nGainCode = 0;
    std::array<int, 4> m_anProposed{};

    int m_nSampleCount = 0;
    uint64_t m_nSamplesTaken = 0;
    // The row counter of the last row read, -1 after the start word.
    int m_nLastRow = -1;
    bool m_bRowsLost = false;
    // Samples read since the histories' last second.
    int m_nSecondSamples = 0;
    // Passes of the step machine in the histories' present second.
    int m_nSecondPasses = 0;
    uint32_t m_nLastReadTick = 0;
    std::atomic<uint32_t> m_nReadInterval{0};
    std::atomic<bool> m_bPair01{false};
    std::atomic<bool> m_bPair23{false};
    std::atomic<bool> m_bAllPresent{false};
    int m_nBlockCount = 0;
    std::atomic<bool> m_bNullingDone{false};
    std::atomic<bool> m_bNullingFailed{false};
    int m_nNullingWaitTicks = 0;
    std::atomic<uint32_t> m_nNullingTime{0};

    std::atomic<int> m_nK1{10};
    std::atomic<int> m_nK2{10};
    int m_nAvgCount = 150;
    double m_dInvAvgCount = 1.0 / 150.0;
    int m_nAvgCounter = 0;
    std::atomic<bool> m_bNewAverage{false};
    int64_t m_nC1 = 0;
    int64_t m_nC2 = 0;
    int64_t m_nC3 = 0;
    std::atomic<float> m_fCross{0.0f};

    std::atomic<int> m_nMeasMode{0};
    std::atomic<bool> m_bAutorange{false};
    uint32_t m_nNoChangeTick = 0;
    std::atomic<uint32_t> m_nAcquireMs{0};
    std::array<std::atomic<bool>, 2> m_abGate{};
    std::atomic<bool> m_bFourWire{false};
    std::array<std::atomic<float>, 4> m_afVoltage{};
    std::atomic<float> m_fIa{0.0f};
    std::atomic<float> m_fIb{0.0f};
    std::array<std::atomic<float>, 4> m_afLiveR{};
    std::atomic<uint32_t> m_nLiveReadings{0};
    std::array<std::atomic<float>, 4> m_afPrevLiveR{};
    CStabilityHistory m_history;
    std::atomic<bool> m_bStableA{false};
    std::atomic<bool> m_bStableB{false};
    std::atomic<bool> m_bOverCurrent{false};
    int m_nOverCurrentTicks = 0;
    std::atomic<bool> m_bOverCurrentLatched{false};
    std::atomic<bool> m_bPeakCheck{false};
    std::atomic<bool> m_bPeak{false};
    float m_fRecordFourValue = 0.0f;

    CSineDetector m_detector;
    CRatioCorrections m_corrections;
    std::atomic<float> m_fAmpCorr{0.0f};
    std::atomic<float> m_fPhaseCorr{0.0f};
    std::atomic<float> m_fRmsRatio{0.0f};
    std::atomic<float> m_fRmsPhase{0.0f};
    std::atomic<float> m_fDetRatio{0.0f};
    std::atomic<float> m_fDetPhase{0.0f};
    // The detector's open window, and the window it closed last, took samples of a read in
    // which a voltage channel delivered nothing.
    bool m_bDetGap = false;
    bool m_bDetWindowGap = false;

    CScopeCapture m_scope;
    // Where the recorder's time grid stands between two converter samples, in its points.
    double m_dScopeGrid = 0.0;

    using RefTable = std::array<std::array<float, ADC_MEAS_RANGES>, 4>;
    void ClearRefTables(int first, int last, int range);

    std::array<RefTable, 6> m_aRefTables{};
    int m_nRefSlot = 0;
    int m_nRefRange = 0;
    int m_nRefSelector = 1;
    using AcPeakTable = std::array<float, kAcPoints * ADC_MEAS_RANGES>;
    std::array<AcPeakTable, 2> m_aAcPeaks{};

    // The flux integrator and the demagnetisation's bookkeeping, kept beside the flux it
    // judges: set on the hardware thread, the thresholds and the path by the measurement
    // system, and read by the screens.
    std::atomic<bool> m_bFluxOn{false};
    // Voltage of record 0 when set, else record 1.
    std::atomic<bool> m_bFluxFirstPath{true};
    std::atomic<float> m_fFluxSign{1.0f};
    std::atomic<float> m_fDemagResistance{0.0f};
    std::atomic<float> m_fFlux{0.0f};
    std::atomic<bool> m_bFluxGap{false};
    std::atomic<float> m_fFluxAtTrip{0.0f};
    std::atomic<float> m_fFluxU{0.0f};
    std::atomic<float> m_fFluxI{0.0f};
    std::atomic<float> m_fFluxD{0.0f};
    // The value m_bFluxOn takes when a magnetising charge starts.
    std::atomic<bool> m_bFluxPrepared{false};
    std::atomic<float> m_fFluxAmplitude{0.0f};
    std::atomic<float> m_fSaturationCurrent{0.0f};
    std::atomic<float> m_fPrevFlux{0.0f};
    std::atomic<float> m_fTripFlux{0.0f};
    std::atomic<float> m_fFluxAtStart{0.0f};
    std::atomic<float> m_fDemagFactor{0.0f};
    std::atomic<bool> m_bDemagDone{false};
    std::atomic<bool> m_bDemagDoneRel{false};
    std::atomic<bool> m_bDemagDoneAbs{false};
    std::atomic<bool> m_bMagnetisationLow{false};
    std::atomic<float> m_fDemagEndRel{0.0f};
    std::atomic<float> m_fDemagEndAbs{0.0f};
};
