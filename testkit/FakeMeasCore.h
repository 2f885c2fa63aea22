/*
 * Lets code written against the instrument core's interfaces run under a test that plays the
 * instrument. The test sets public fields and component objects, the getters hand these back, and
 * many of the commands append a text line to one list in the order they arrive, which TakeCalls
 * returns and empties. Nothing advances by itself: a requested step is remembered, but status and
 * step change only when the test changes them. Readings, safety and capture calls go to real
 * component objects, with a few fields laid over their answers.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ConfigIni.h"
#include "foundation/EventLog.h"
#include "instrument/RatioHandover.h"
#include "instrument/TempSensors.h"
#include "instrument/core/AdcEngine.h"
#include "instrument/core/SafetyMonitor.h"
#include "instrument/meas/MeasCore.h"
#include "platform/base/Format.h"

// A recording stand-in for the instrument core: the state is set by the test, and every call
// that changes the instrument is written to `calls` as one line. The published values are those
// of its own components, which the test sets.
class FakeMeasCore : public IMeasCore, public IServiceCore {
public:
    // Leaves just a trace in the list; no thread starts and the status stays as the test set it.
    void Start() override { calls.push_back("Start"); }
    void EnableThreadLoop() override { calls.push_back("EnableThreadLoop"); }

    [[nodiscard]] int GetStatus() const override { return status; }
    [[nodiscard]] int GetStep() const override { return step; }
    [[nodiscard]] int GetPendingStep() const override { return pendingStep; }
    [[nodiscard]] int GetDroppedStarts() const override { return droppedStarts; }
    [[nodiscard]] int GetFamilyRunsEnded() const override { return familyRunsEnded; }
    [[nodiscard]] int GetLocksEntered() const override { return locksEntered; }
    [[nodiscard]] int GetErrorBits() const override { return errorBits; }
    [[nodiscard]] int GetAdcDiag() const override { return adcDiag; }
    [[nodiscard]] int GetRatioSeqIndex() const override { return ratioSeq; }
    [[nodiscard]] int GetRatioStepIndex() const override { return ratioStep; }
    // Fixed at 0 with no field behind it, so a test cannot vary it as it can the other two ratio
    // indices.
    [[nodiscard]] int GetRatioQuadIndex() const override { return 0; }
    [[nodiscard]] CHwStatusSnapshot GetStatusSnapshot() const override { return snapshot; }

    void ClearErrorBits() override {
        errorBits = 0;
        calls.push_back("ClearErrorBits");
    }
    // The step is written in hexadecimal and the parameter in decimal: step 160 with parameter 2
    // gives "SetPendingStep 0xa0 2". It accepts every step, even while refuseSetups is set, and
    // leaves the current step alone.
    bool SetPendingStep(int s, int param) override {
        calls.push_back(plat::Sprintf(std::string_view("SetPendingStep %#x %d"), s, param));
        pendingStep = s;
        return true;
    }
    // Keeps the pointer and not a copy, so the caller's sequences must outlive any look at
    // ratioSeqs. No line is recorded; a test checks the two fields instead.
    void SetRatioRun(const RatioSeqs* s, int count) override {
        ratioSeqs = s;
        ratioSeqCount = count;
    }
    bool TakeRatioResults(RatioResults& out, uint32_t& generation) const override {
        return ratioHandover.TakeNewer(out, generation);
    }
    void RequestStop() override { calls.push_back("RequestStop"); }
    void RequestNext() override { calls.push_back("RequestNext"); }
    void RequestNextWithValue(int value) override {
        calls.push_back(plat::Sprintf(std::string_view("RequestNextWithValue %d"), value));
    }

    bool Setup32A50V(const WindingSetup& s) override { return RecordWinding("Setup32A50V", s); }
    bool Setup16A100V(const WindingSetup& s) override { return RecordWinding("Setup16A100V", s); }
    bool SetupDual16A50V(const DualSetup& s) override {
        return Record("SetupDual16A50V", {s.hvPositive, s.hvNegative, s.lvPositive, s.lvNegative},
                      {s.hvCurrentA, s.lvCurrentA, s.hvVoltageV, s.lvVoltageV});
    }
    // The line has three terminal values, not four: hvPositive is left out, so a test cannot see
    // from the calls what was passed for it.
    bool SetupYdnMode(const DualSetup& s) override {
        return Record("SetupYdnMode", {s.hvNegative, s.lvPositive, s.lvNegative},
                      {s.hvCurrentA, s.lvCurrentA, s.hvVoltageV, s.lvVoltageV});
    }
    // The casts are needed because a braced list of int refuses narrowing. Any fraction of the
    // ramp time is lost in the line, and ydn shows as 0 or 1 after it.
    bool SetupZeroFlux(const ZeroFluxSetup& s) override {
        return Record("SetupZeroFlux",
                      {s.hvPositive, s.hvNegative, s.lvPositive, s.lvNegative,
                       static_cast<int>(s.rampTimeS), static_cast<int>(s.ydn)},
                      {s.hvCurrentA, s.lvCurrentA});
    }
    // The winding's terminals come first and the low-power switch is the last integer, ahead of
    // the three floats.
    bool SetupTapChange(const TapChangeSetup& s) override {
        const WindingSetup& w = s.winding;
        return Record(
            "SetupTapChange",
            {w.positiveTerminals, w.negativeTerminals, w.shortedTerminals, s.lowPowerSwitch},
            {w.currentA, w.voltageV, w.limitV});
    }
    // The line lists the four pairs of configA, the four of configB and then fourWire. The result
    // of Record is dropped, so refuseSetups has no effect a caller could notice here.
    void ConfigureRanges(const AdcRangeConfig& r) override {
        const AdcTerminalPairs& a = r.configA;
        const AdcTerminalPairs& b = r.configB;
        Record("ConfigureRanges",
               {a.pairA1, a.pairA2, a.pairB1, a.pairB2, b.pairA1, b.pairA2, b.pairB1, b.pairB2,
                r.fourWire},
               {});
    }
    void EnableVoltageOutputs(bool g0, bool g1) override {
        Record("EnableVoltageOutputs", {g0, g1}, {});
    }
    void ClearAcqHistory() override { calls.push_back("ClearAcqHistory"); }
    // This value and the engine parameter are kept in fields and leave no line, so TakeCalls does
    // not show that they were set.
    void SetStabilityCriterion(float value) override { stability = value; }
    void SetEngineParam(float value) override { engineParam = value; }
    // Integers precede floats in a line whatever the parameter order: rel 0.5, abs 2 and firstPath
    // true give "SetDemagParams 1 0.5 2".
    void SetDemagParams(float rel, float abs, bool firstPath) override {
        Record("SetDemagParams", {firstPath}, {rel, abs});
    }
    [[nodiscard]] bool IsDemagDone() const override { return demagDone; }

    // Starts from what the acquisition object reports and then lays the test's own values over it,
    // so these assignments must stay after the read.
    [[nodiscard]] LiveReadings GetLiveReadings() const override {
        LiveReadings readings = ReadLiveReadings(adc);
        // Replaced on every call, so a flux amplitude inside the acquisition object never shows
        // here; the test sets the field, which starts at 0.
        readings.referenceFlux = fluxAmplitude;
        if (judgement) {
            readings.judgement = judgement->number;
            for (int h = 0; h < LiveReadings::kResistances; ++h) {
                readings.stable[h] = judgement->IsStable(h);
                // Settled is the wider flag: a resistance that is rising but not yet stable gives
                // stable false and settled true.
                readings.settled[h] = judgement->IsStable(h) || judgement->IsRising(h);
            }
        }
        return readings;
    }
    [[nodiscard]] TempReadings GetTempReadings() const override { return ReadTempReadings(temp); }
    [[nodiscard]] bool IsCaptureFinished() const override { return adc.GetScope().IsFinished(); }
    [[nodiscard]] CaptureTraces GetCaptureTraces() const override { return ReadCaptureTraces(adc); }
    void ForceCaptureTrigger() override { (void)adc.ScopeForceTrigger(); }

    [[nodiscard]] int GetLockReason(std::string* mask) const override {
        return safety.GetLockReason(mask);
    }
    [[nodiscard]] bool IsTapFeedback() const override { return safety.IsTapFeedback(); }
    void InitSafety() override { safety.Init(); }
    void SetOutputA(bool on) override { safety.SetOutputA(on); }
    void SetOutputB(bool on) override { safety.SetOutputB(on); }
    // Pattern 0 selects the first blink and every other number, negative ones included, the
    // second.
    void StartBlink(int pattern) override {
        if (pattern == 0) {
            safety.StartBlink1();
        } else {
            safety.StartBlink2();
        }
    }
    [[nodiscard]] DeviceInfo GetDeviceInfo() const override {
        DeviceInfo info = ReadDeviceInfo(config, safety);
        // Overwrites what ReadDeviceInfo filled in, so it has to follow that call.
        info.calibrationValid = calibrationValid;
        return info;
    }
    void Log(const std::wstring& text) override { log.Add(text); }
    void TakeLogText(std::wstring& out) override { log.TakeText(out); }
    // The same object plays both interfaces, so service calls act on the same components and
    // fields as the core's.
    [[nodiscard]] IServiceCore& GetService() override { return *this; }

    void SetFilterShifts(int first, int second) override { adc.SetFilterShifts(first, second); }
    [[nodiscard]] int GetFilterShift() const override { return adc.GetFilterShift(); }
    // The finished state is cleared first, so that IsCaptureFinished does not answer for an
    // earlier capture, and the levels are in place before arming. The forced trigger then spares
    // the test from having to produce a signal that crosses them.
    void StartCapture(int triggerChannel, float pretrigger, int bandMode, float band) override {
        adc.ScopeClearFinished();
        adc.SetScopeTriggerLevels(triggerChannel, pretrigger, bandMode, band);
        (void)adc.ScopeArm(CAdcEngine::ScopeInputs::Both);
        (void)adc.ScopeForceTrigger();
    }
    [[nodiscard]] bool WriteCapture(std::wstring_view path) override {
        return adc.ScopeWriteMat(path, {CScopeCapture::Voltage1, CScopeCapture::Voltage2,
                                        CScopeCapture::Current1, CScopeCapture::Current2});
    }
    [[nodiscard]] CRatioCorrections& GetRatioCorrections() override {
        return adc.GetRatioCorrections();
    }
    [[nodiscard]] bool SaveCalibration() override {
        // The configuration is saved only if the tables were copied; a failed copy returns false
        // without calling Save.
        return adc.CopyCalibTables() && config.Save() == CONFIG_SAVE_OK;
    }

    // The calls since the last take.
    std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }

    int status = CCoreCodes::STATUS_STANDBY;
    int step = 160;
    int pendingStep = 0;
    int droppedStarts = 0;
    int familyRunsEnded = 0;
    int locksEntered = 0;
    int errorBits = 0;
    int adcDiag = 0;
    int ratioSeq = 0;
    int ratioStep = -1;
    // Makes the setup calls that return a bool report failure, for testing how a caller handles a
    // refusal. The calls are still recorded.
    bool refuseSetups = false;
    float stability = 0.0f;
    float engineParam = 0.0f;
    float fluxAmplitude = 0.0f;
    // The stability flags the live readings give in place of the acquisition's, when set.
    std::optional<CStabilityHistory::Judgement> judgement;
    bool demagDone = false;
    // Not owned; null until SetRatioRun is called.
    const RatioSeqs* ratioSeqs = nullptr;
    int ratioSeqCount = 0;
    // What the test hands over as the ratio family's results.
    CRatioHandover ratioHandover;
    CHwStatusSnapshot snapshot;
    // Grows until TakeCalls empties it, so a test that cares about one action should take the
    // earlier calls first.
    std::vector<std::string> calls;
    CAdcEngine adc;
    CSafetyMonitor safety;
    CTempSensors temp;
    CEventLog log;
    CConfigIni config;
    // The fake loads no calibration; a test says whether the one it plays passed its checks.
    bool calibrationValid = true;

private:
    // Shared by the two single-winding setups, whose lines differ in the name alone.
    bool RecordWinding(const char* name, const WindingSetup& s) {
        return Record(name, {s.positiveTerminals, s.negativeTerminals, s.shortedTerminals},
                      {s.currentA, s.voltageV, s.limitV});
    }
    // Builds the name, then the integers, then the floats, each after one space. The %g format
    // keeps six significant digits and drops trailing zeros, so 5.0 reads "5" and 0.1234567 reads
    // "0.123457"; expected texts must be written that way.
    bool Record(const char* name, std::initializer_list<int> ints,
                std::initializer_list<float> floats) {
        std::string line = name;
        for (int v : ints) {
            line += plat::Sprintf(std::string_view(" %d"), v);
        }
        for (float v : floats) {
            line += plat::Sprintf(std::string_view(" %g"), static_cast<double>(v));
        }
        // Added before the answer is decided, so a refused setup still appears in the list with
        // all its values.
        calls.push_back(line);
        return !refuseSetups;
    }
};
