/*
 * Collects measured values, temperatures, capture traces and device data from the core's
 * components into structures for the layers above. The four functions are independent, keep no
 * state and take their sources as const references, so calling them changes nothing in the
 * measurement.
 */
#include "instrument/LiveReadings.h"

#include "foundation/ConfigIni.h"
#include "instrument/core/AdcEngine.h"
#include "instrument/core/SafetyMonitor.h"

LiveReadings ReadLiveReadings(const CAdcEngine& adc) {
    LiveReadings r;
    // The flags of one judgement, taken whole.
    const CStabilityHistory::Judgement judgement = adc.GetJudgement();
    // The number identifies the judgement the flags below come from. The resistances and the other
    // values are fetched by separate calls and are not tied to it.
    r.judgement = judgement.number;
    for (int i = 0; i < LiveReadings::kResistances; ++i) {
        r.resistance[i] = adc.GetLiveR(i);
        r.stable[i] = judgement.IsStable(i);
        // A value still judged as rising counts as settled but not as stable, so stable always
        // implies settled.
        r.settled[i] = judgement.IsStable(i) || judgement.IsRising(i);
    }
    for (int i = 0; i < LiveReadings::kVoltages; ++i) {
        r.voltage[i] = adc.GetVoltage(i);
    }
    r.current = {adc.GetCurrentA(), adc.GetCurrentB()};
    r.count = adc.GetLiveReadings();
    r.referenceFlux = adc.GetFluxAmplitude();
    r.flux = adc.GetFlux();
    r.saturationCurrent = adc.GetSaturationCurrent();
    r.demagResistance = adc.GetDemagResistance();
    return r;
}

TempReadings ReadTempReadings(const CTempSensors& sensors) {
    TempReadings r;
    for (int c = 0; c < CTempSensors::CHANNEL_COUNT; ++c) {
        r.channel[c] = sensors.GetChannel(c);
    }
    for (int g = 0; g < CTempSensors::GROUP_COUNT; ++g) {
        r.groupPresent[g] = sensors.IsGroupPresent(g);
    }
    return r;
}

CaptureTraces ReadCaptureTraces(const CAdcEngine& adc) {
    const CScopeCapture& scope = adc.GetScope();
    // The third trace is not fixed: the engine names the one that currently stands for current A.
    return {scope.GetTrace(CScopeCapture::Voltage1), scope.GetTrace(CScopeCapture::Voltage2),
            scope.GetTrace(adc.GetSelectedCurrentTrace(CAdcEngine::SelectedCurrent::A))};
}

DeviceInfo ReadDeviceInfo(const CConfigIni& config, const CSafetyMonitor& safety) {
    const CCalibValues& v = config.GetValues();
    // Only CONFIG_STATE_INVALID clears calibrationValid; refused values do not clear it here and
    // are listed separately.
    return {.calibYear = v.m_nCalibDateYear,
            .calibMonth = v.m_nCalibDateMonth,
            .calibDay = v.m_nCalibDateDay,
            .serial = config.GetSerialText(),
            .hardwareId = config.GetHardwareId(),
            .hardwareVersion = v.m_nHardwareVersion,
            .boardRevision = safety.GetHardwareRevision(),
            .calibrationValid = config.GetState() != CONFIG_STATE_INVALID,
            .calibrationPath = config.GetPath(),
            .calibrationRefused = config.GetRefusedValues()};
}
