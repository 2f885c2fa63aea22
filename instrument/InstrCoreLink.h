/*
 * Implements the measurement interface by forwarding to one CInstrCore and keeps no state besides
 * the reference to it. Run control, status polling and step requests go to the core's own methods,
 * while changes of ranges, voltage outputs and acquisition history go through its Request calls.
 * The demagnetisation flag and flux amplitude are read straight from the ADC engine. The setup
 * calls are defined in the source file and report acceptance as a bool. The accessors near the end
 * hand out the core's live objects, so work done through them bypasses the forwarding methods.
 */
#pragma once

#include <cstdint>

#include "instrument/InstrCore.h"
#include "instrument/MeasCore.h"

// The measurement layer's view of the instrument core (IMeasCore) over the core itself; what a
// request hands to the measurement families goes straight to the core, which holds it for them.
class CInstrCoreLink final : public IMeasCore {
public:
    // The core must outlive the link, which refers to it without owning it.
    explicit CInstrCoreLink(CInstrCore& core) : m_core(core) {}

    void Start() override { m_core.Start(); }
    void EnableThreadLoop() override { m_core.EnableThreadLoop(); }

    // Separate getters do not form one consistent picture: the core may move on between a call to
    // GetStatus and a call to GetStep.
    [[nodiscard]] int GetStatus() const override { return m_core.GetStatus(); }
    [[nodiscard]] int GetStep() const override { return m_core.GetStep(); }
    [[nodiscard]] int GetPendingStep() const override { return m_core.GetPendingStep(); }
    [[nodiscard]] int GetDroppedStarts() const override { return m_core.GetDroppedStarts(); }
    [[nodiscard]] int GetErrorBits() const override { return m_core.GetErrorBits(); }
    [[nodiscard]] int GetAdcDiag() const override { return m_core.GetAdcDiag(); }
    [[nodiscard]] int GetRatioSeqIndex() const override { return m_core.GetRatioSeqIndex(); }
    [[nodiscard]] int GetRatioStepIndex() const override { return m_core.GetRatioStepIndex(); }
    [[nodiscard]] int GetRatioQuadIndex() const override { return m_core.GetRatioQuadIndex(); }
    [[nodiscard]] CHwStatusSnapshot GetStatusSnapshot() const override {
        return m_core.GetStatusSnapshot();
    }

    void ClearErrorBits() override { m_core.ClearErrorBits(); }
    [[nodiscard]] bool SetPendingStep(int step, int param) override {
        return m_core.SetPendingStep(step, param);
    }
    // The sequences travel as a bare pointer and a count that are not checked here, so the caller
    // must keep the two in agreement.
    void SetRatioRun(const RatioSeqs* seqs, int seqCount) override {
        m_core.SetRatioRun(seqs, seqCount);
    }
    // The const covers the link alone; because m_core is a reference, the core behind it can still
    // change.
    bool TakeRatioResults(RatioResults& out, uint32_t& generation) const override {
        return m_core.TakeRatioResults(out, generation);
    }

    void RequestStop() override { m_core.RequestStop(); }
    void RequestNext() override { m_core.RequestNext(); }
    void RequestNextWithValue(int value) override { m_core.RequestNextValue(value); }

    [[nodiscard]] bool Setup32A50V(uint8_t a, uint8_t b, uint8_t outShort, float current,
                                   float percent, float limitPercent) override;
    [[nodiscard]] bool Setup16A100V(uint8_t a, uint8_t b, uint8_t outShort, float current,
                                    float percent, float limitPercent) override;
    [[nodiscard]] bool SetupDual16A50V(uint8_t a, uint8_t b, float currentHV, uint8_t c, uint8_t d,
                                       float currentLV, float percentHV, float percentLV) override;
    [[nodiscard]] bool SetupYdnMode(uint8_t phase, float currentHV, uint8_t c, uint8_t d,
                                    float currentLV, float percentHV, float percentLV) override;
    [[nodiscard]] bool SetupZeroFlux(uint8_t a, uint8_t phase, float currentHV, uint8_t c,
                                     uint8_t d, float currentLV, int32_t rampTime,
                                     int ydn) override;
    [[nodiscard]] bool SetupModes15And16(uint8_t a, uint8_t b, uint8_t outShort, uint8_t modeFlag,
                                         float current, float percent, float limitPercent) override;

    void ConfigureRanges(const AdcRangeConfig& config) override {
        m_core.RequestConfigureRanges(config);
    }
    void EnableVoltageOutputs(bool gate0, bool gate1) override {
        m_core.RequestVoltageOutputs(gate0, gate1);
    }
    void ClearAcqHistory() override { m_core.RequestClearAcqHistory(); }

    // A value that is not finite or not above zero is accepted here, and the core then uses its
    // default tolerance instead.
    void SetStabilityCriterion(float percentPerSecond) override {
        m_core.SetStabilityCriterion(percentPerSecond);
    }
    void SetEngineParam(float value) override { m_core.SetEngineParam(value); }
    void SetDemagParams(float endRel, float endAbs, bool firstPath) override;
    // An atomic load, so the flag can be polled from another thread without a lock.
    [[nodiscard]] bool IsDemagDone() const override { return m_core.GetAdc().m_bDemagDone.load(); }
    [[nodiscard]] float GetFluxAmplitude() const override {
        return m_core.GetAdc().m_fFluxAmplitude.load();
    }

    [[nodiscard]] CAdcEngine& GetAdc() override { return m_core.GetAdc(); }
    [[nodiscard]] CSafetyMonitor& GetSafety() override { return m_core.GetSafety(); }
    [[nodiscard]] CTempSensors& GetTempSensors() override { return m_core.GetTempSensors(); }
    [[nodiscard]] CEventLog& GetLog() override { return m_core.GetLog(); }
    [[nodiscard]] CConfigIni& GetConfig() override { return m_core.GetConfig(); }

private:
    // A reference cannot be reseated, so a link stays with one core for life and copies of the
    // link share that core.
    CInstrCore& m_core;
};
