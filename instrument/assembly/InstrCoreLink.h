/*
 * Forwards the calls of two interfaces to one instrument core and keeps no state of its own
 * besides the reference to it. Run control and the calls that change acquisition settings mostly
 * go through request or set methods of the core itself, while readings, capture, safety outputs
 * and the log are reached through the core's components. Readings are built anew from those
 * components at the moment of the call, so two calls in a row can give different values.
 */
#pragma once

#include <cstdint>

#include "instrument/core/InstrCore.h"
#include "instrument/meas/MeasCore.h"

// The measurement layer's view of the instrument core (IMeasCore) over the core itself; what a
// request hands to the measurement families goes straight to the core, which holds it for them.
// It is the service window's view (IServiceCore) too.
class CInstrCoreLink final : public IMeasCore, public IServiceCore {
public:
    // The link does not own the core, which must outlive it; CInstrument ensures this by declaring
    // the core before the link.
    explicit CInstrCoreLink(CInstrCore& core) : m_core(core) {}

    void Start() override { m_core.Start(); }
    void EnableThreadLoop() override { m_core.EnableThreadLoop(); }

    [[nodiscard]] int GetStatus() const override { return m_core.GetStatus(); }
    [[nodiscard]] int GetStep() const override { return m_core.GetStep(); }
    [[nodiscard]] int GetPendingStep() const override { return m_core.GetPendingStep(); }
    [[nodiscard]] int GetDroppedStarts() const override { return m_core.GetDroppedStarts(); }
    [[nodiscard]] int GetFamilyRunsEnded() const override { return m_core.GetFamilyRunsEnded(); }
    [[nodiscard]] int GetLocksEntered() const override { return m_core.GetLocksEntered(); }
    [[nodiscard]] int GetErrorBits() const override { return m_core.GetErrorBits(); }
    [[nodiscard]] int GetAdcDiag() const override { return m_core.GetAdcDiag(); }
    [[nodiscard]] int GetRatioSeqIndex() const override { return m_core.GetRatioSeqIndex(); }
    [[nodiscard]] int GetRatioStepIndex() const override { return m_core.GetRatioStepIndex(); }
    [[nodiscard]] int GetRatioQuadIndex() const override { return m_core.GetRatioQuadIndex(); }
    [[nodiscard]] CHwStatusSnapshot GetStatusSnapshot() const override {
        return m_core.GetStatusSnapshot();
    }

    void ClearErrorBits() override { m_core.ClearErrorBits(); }
    // The core's answer is passed back unchanged, so a caller has to look at it before it takes
    // the step as pending.
    [[nodiscard]] bool SetPendingStep(int step, int param) override {
        return m_core.SetPendingStep(step, param);
    }
    // The pointer and the count go on as they are; the link makes no copy of the sequences.
    void SetRatioRun(const RatioSeqs* seqs, int seqCount) override {
        m_core.SetRatioRun(seqs, seqCount);
    }
    bool TakeRatioResults(RatioResults& out, uint32_t& generation) const override {
        return m_core.TakeRatioResults(out, generation);
    }

    void RequestStop() override { m_core.RequestStop(); }
    void RequestNext() override { m_core.RequestNext(); }
    void RequestNextWithValue(int value) override { m_core.RequestNextValue(value); }

    // The set-ups return false when the source control refuses the values; the run must then not
    // be started on them.
    [[nodiscard]] bool Setup32A50V(const WindingSetup& setup) override;
    [[nodiscard]] bool Setup16A100V(const WindingSetup& setup) override;
    [[nodiscard]] bool SetupDual16A50V(const DualSetup& setup) override;
    [[nodiscard]] bool SetupYdnMode(const DualSetup& setup) override;
    [[nodiscard]] bool SetupZeroFlux(const ZeroFluxSetup& setup) override;
    [[nodiscard]] bool SetupTapChange(const TapChangeSetup& setup) override;

    // This and the next two calls are handed to the core as requests instead of being made on the
    // converter engine from here.
    void ConfigureRanges(const AdcRangeConfig& config) override {
        m_core.RequestConfigureRanges(config);
    }
    void EnableVoltageOutputs(bool gate0, bool gate1) override {
        m_core.RequestVoltageOutputs(gate0, gate1);
    }
    void ClearAcqHistory() override { m_core.RequestClearAcqHistory(); }

    void SetStabilityCriterion(float percentPerSecond) override {
        m_core.SetStabilityCriterion(percentPerSecond);
    }
    void SetEngineParam(float value) override { m_core.SetEngineParam(value); }
    void SetDemagParams(float endRel, float endAbs, bool firstPath) override;
    // CAdcEngine::BeginDemag clears this flag and JudgeDemagEnd sets it, by the bounds given to
    // SetDemagParams.
    [[nodiscard]] bool IsDemagDone() const override { return m_core.GetAdc().IsDemagDone(); }

    [[nodiscard]] LiveReadings GetLiveReadings() const override {
        return ReadLiveReadings(m_core.GetAdc());
    }
    [[nodiscard]] TempReadings GetTempReadings() const override {
        return ReadTempReadings(m_core.GetTempSensors());
    }
    // StartCapture clears the finished state before it arms, so a true read after it belongs to
    // the new capture.
    [[nodiscard]] bool IsCaptureFinished() const override {
        return m_core.GetAdc().GetScope().IsFinished();
    }
    [[nodiscard]] CaptureTraces GetCaptureTraces() const override {
        return ReadCaptureTraces(m_core.GetAdc());
    }
    // The result can be dropped because the engine's ScopeForceTrigger returns true in every case.
    void ForceCaptureTrigger() override { (void)m_core.GetAdc().ScopeForceTrigger(); }

    [[nodiscard]] int GetLockReason(std::string* mask) const override {
        return m_core.GetSafety().GetLockReason(mask);
    }
    [[nodiscard]] bool IsTapFeedback() const override { return m_core.GetSafety().IsTapFeedback(); }
    void InitSafety() override { m_core.GetSafety().Init(); }
    void SetOutputA(bool on) override { m_core.GetSafety().SetOutputA(on); }
    void SetOutputB(bool on) override { m_core.GetSafety().SetOutputB(on); }
    void StartBlink(int pattern) override;

    [[nodiscard]] DeviceInfo GetDeviceInfo() const override {
        return ReadDeviceInfo(m_core.GetConfig(), m_core.GetSafety());
    }

    void Log(const std::wstring& text) override { m_core.GetLog().Add(text); }
    void TakeLogText(std::wstring& out) override { m_core.GetLog().TakeText(out); }

    // The service view is this same object, so the reference lives as long as the link does.
    [[nodiscard]] IServiceCore& GetService() override { return *this; }

    // The engine clamps both shifts to 0..62, so a value read back can differ from the one given.
    void SetFilterShifts(int first, int second) override {
        m_core.GetAdc().SetFilterShifts(first, second);
    }
    [[nodiscard]] int GetFilterShift() const override { return m_core.GetAdc().GetFilterShift(); }
    void StartCapture(int triggerChannel, float pretrigger, int bandMode, float band) override;
    [[nodiscard]] bool WriteCapture(std::wstring_view path) override;
    // The caller gets the engine's own corrections and can change them in place. They reach the
    // configuration when SaveCalibration copies them there.
    [[nodiscard]] CRatioCorrections& GetRatioCorrections() override {
        return m_core.GetAdc().GetRatioCorrections();
    }
    [[nodiscard]] bool SaveCalibration() override;

private:
    // Not owned; must stay valid for the link's whole life.
    CInstrCore& m_core;
};
