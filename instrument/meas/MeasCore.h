#pragma once

#include <cstdint>
#include <string>

#include "instrument/AdcRanges.h"
#include "instrument/CoreCodes.h"
#include "instrument/HwStatusSnapshot.h"
#include "instrument/LiveReadings.h"
#include "instrument/RatioMeas.h"
#include "instrument/SourceSetups.h"
#include "instrument/meas/ServiceCore.h"

// What the measurement device and the measurement system use of the instrument core: its
// start, the state its hardware thread publishes, the start step and the operator's requests,
// the source setups of the request modes, the values a request hands to the step families, the
// values its components publish (live readings, temperatures, the capture, the safety board's
// state, the device information) and its event log. The core implements it over its own atomics
// and components; unit tests use a recording fake. Called on the user-interface thread.
class IMeasCore {
public:
    virtual ~IMeasCore() = default;

    // Port, calibration file, components and the hardware thread.
    virtual void Start() = 0;
    virtual void EnableThreadLoop() = 0;

    [[nodiscard]] virtual int GetStatus() const = 0;
    [[nodiscard]] virtual int GetStep() const = 0;
    [[nodiscard]] virtual int GetPendingStep() const = 0;
    // Start steps the core dropped because the instrument was locked when it came to them.
    [[nodiscard]] virtual int GetDroppedStarts() const = 0;
    // Runs of the step families that have ended, counted up since the core's construction.
    [[nodiscard]] virtual int GetFamilyRunsEnded() const = 0;
    // The locks the instrument has entered, counted up since the core's construction: a lock
    // that came and went between two polls has moved it.
    [[nodiscard]] virtual int GetLocksEntered() const = 0;
    [[nodiscard]] virtual int GetErrorBits() const = 0;
    // The diagnostic bits saved when an acquisition failure ended a run.
    [[nodiscard]] virtual int GetAdcDiag() const = 0;
    // The running ratio sequence's counters: sequence, request (step) and measurement.
    [[nodiscard]] virtual int GetRatioSeqIndex() const = 0;
    [[nodiscard]] virtual int GetRatioStepIndex() const = 0;
    [[nodiscard]] virtual int GetRatioQuadIndex() const = 0;
    // The hardware as the hardware thread last took it, once a second.
    [[nodiscard]] virtual CHwStatusSnapshot GetStatusSnapshot() const = 0;

    // Only while no step family runs.
    virtual void ClearErrorBits() = 0;
    // False when the core refuses the step.
    [[nodiscard]] virtual bool SetPendingStep(int step, int param) = 0;
    // The sequences the ratio family plays (the first `seqCount`); from here on the results
    // handed over are those of the run to come.
    virtual void SetRatioRun(const RatioSeqs* seqs, int seqCount) = 0;
    // The raw results of the steps the ratio run has completed, as the family hands them over
    // (CRatioHandover::TakeNewer): into `out` when newer than `generation`.
    virtual bool TakeRatioResults(RatioResults& out, uint32_t& generation) const = 0;

    virtual void RequestStop() = 0;
    virtual void RequestNext() = 0;
    // The value is visible before the request.
    virtual void RequestNextWithValue(int value) = 0;

    // The source setups of the request modes; false when the source refuses the values (a
    // current or ramp time that is not positive).
    [[nodiscard]] virtual bool Setup32A50V(const WindingSetup& setup) = 0;
    [[nodiscard]] virtual bool Setup16A100V(const WindingSetup& setup) = 0;
    [[nodiscard]] virtual bool SetupDual16A50V(const DualSetup& setup) = 0;
    [[nodiscard]] virtual bool SetupYdnMode(const DualSetup& setup) = 0;
    [[nodiscard]] virtual bool SetupZeroFlux(const ZeroFluxSetup& setup) = 0;
    [[nodiscard]] virtual bool SetupTapChange(const TapChangeSetup& setup) = 0;

    // Acquisition settings of a request. The acquisition engine runs on the hardware thread,
    // so the core applies them there.
    virtual void ConfigureRanges(const AdcRangeConfig& config) = 0;
    virtual void EnableVoltageOutputs(bool gate0, bool gate1) = 0;
    // Clears the acquisition engine's resistance histories, so that stability is judged anew.
    virtual void ClearAcqHistory() = 0;

    // The operator's stability criterion in per cent per second, kept by the core; one that is
    // not a positive finite number is refused and logged.
    virtual void SetStabilityCriterion(float percentPerSecond) = 0;
    // The request's engine parameter: the scope trigger level of a tap-change capture.
    virtual void SetEngineParam(float value) = 0;
    // The end thresholds of a demagnetisation (relative and absolute residual flux) and whether
    // the first current path carries it.
    virtual void SetDemagParams(float endRel, float endAbs, bool firstPath) = 0;
    [[nodiscard]] virtual bool IsDemagDone() const = 0;

    // The values the acquisition publishes, and every temperature channel, each taken now.
    [[nodiscard]] virtual LiveReadings GetLiveReadings() const = 0;
    [[nodiscard]] virtual TempReadings GetTempReadings() const = 0;
    // The tap change's capture: whether it is complete, its traces, and its trigger forced.
    [[nodiscard]] virtual bool IsCaptureFinished() const = 0;
    [[nodiscard]] virtual CaptureTraces GetCaptureTraces() const = 0;
    virtual void ForceCaptureTrigger() = 0;

    // The safety board: the cause that locks the instrument (LOCK_*; `mask` gets the link bits
    // for LOCK_ADC_FAIL), the tap changer's feedback, its set-up, its two indicator outputs and
    // their blinking patterns (0 the first, any other the second).
    [[nodiscard]] virtual int GetLockReason(std::string* mask) const = 0;
    [[nodiscard]] virtual bool IsTapFeedback() const = 0;
    virtual void InitSafety() = 0;
    virtual void SetOutputA(bool on) = 0;
    virtual void SetOutputB(bool on) = 0;
    virtual void StartBlink(int pattern) = 0;

    [[nodiscard]] virtual DeviceInfo GetDeviceInfo() const = 0;

    // The event log: a line added, and the text added since the last take.
    virtual void Log(const std::wstring& text) = 0;
    virtual void TakeLogText(std::wstring& out) = 0;

    // What the service window does with the hardware parts.
    [[nodiscard]] virtual IServiceCore& GetService() = 0;
};
