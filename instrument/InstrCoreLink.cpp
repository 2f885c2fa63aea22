/*
 * Carries the measurement layer's calls to the source controller, safety monitor, ADC engine and
 * configuration, all reached through the core. The setup calls hand their arguments on, converted
 * where the types differ, and reduce the controller's result code to a bool. The others pick a
 * blink pattern, run and write a scope capture, save the calibration or arm the demagnetisation
 * watch.
 */
#include "instrument/InstrCoreLink.h"

namespace {

// SETUP_REFUSED is the one code that counts as failure; every other value becomes true, so callers
// cannot tell the other codes apart.
bool Accepted(int result) {
    return result != CSourceCtrl::SETUP_REFUSED;
}

}  // namespace

bool CInstrCoreLink::Setup32A50V(uint8_t a, uint8_t b, uint8_t outShort, float current,
                                 float percent, float limitPercent) {
    return Accepted(
        m_core.GetSourceCtrl().Setup32A50V(a, b, outShort, current, percent, limitPercent));
}

bool CInstrCoreLink::Setup16A100V(uint8_t a, uint8_t b, uint8_t outShort, float current,
                                  float percent, float limitPercent) {
    return Accepted(
        m_core.GetSourceCtrl().Setup16A100V(a, b, outShort, current, percent, limitPercent));
}

bool CInstrCoreLink::SetupDual16A50V(uint8_t a, uint8_t b, float currentHV, uint8_t c, uint8_t d,
                                     float currentLV, float percentHV, float percentLV) {
    return Accepted(m_core.GetSourceCtrl().SetupDual16A50V(a, b, currentHV, c, d, currentLV,
                                                           percentHV, percentLV));
}

bool CInstrCoreLink::SetupYdnMode(uint8_t phase, float currentHV, uint8_t c, uint8_t d,
                                  float currentLV, float percentHV, float percentLV) {
    return Accepted(m_core.GetSourceCtrl().SetupYdnMode(phase, currentHV, c, d, currentLV,
                                                        percentHV, percentLV));
}

bool CInstrCoreLink::SetupZeroFlux(uint8_t a, uint8_t phase, float currentHV, uint8_t c, uint8_t d,
                                   float currentLV, int32_t rampTime, int ydn) {
    // The controller takes the ramp time as a float and the flag as an enum; any nonzero ydn, for
    // example 2 or -1, becomes Ydn::Yes.
    return Accepted(m_core.GetSourceCtrl().SetupZeroFlux(
        a, phase, currentHV, c, d, currentLV, static_cast<float>(rampTime),
        ydn != 0 ? CSourceCtrl::Ydn::Yes : CSourceCtrl::Ydn::No));
}

bool CInstrCoreLink::SetupModes15And16(uint8_t a, uint8_t b, uint8_t outShort, uint8_t modeFlag,
                                       float current, float percent, float limitPercent) {
    return Accepted(m_core.GetSourceCtrl().SetupModes15And16(a, b, outShort, modeFlag, current,
                                                             percent, limitPercent));
}

void CInstrCoreLink::StartBlink(int pattern) {
    CSafetyMonitor& safety = m_core.GetSafety();
    // Only 0 selects the first pattern; any other number, negative ones included, selects the
    // second.
    if (pattern == 0) {
        safety.StartBlink1();
    } else {
        safety.StartBlink2();
    }
}

void CInstrCoreLink::StartCapture(int triggerChannel, float pretrigger, int bandMode, float band) {
    CAdcEngine& adc = m_core.GetAdc();
    // Clearing comes first, so that a finished mark from an earlier capture is not taken for this
    // one. The levels are set before arming, and the forced trigger needs an armed scope.
    adc.ScopeClearFinished();
    adc.SetScopeTriggerLevels(triggerChannel, pretrigger, bandMode, band);
    (void)adc.ScopeArm(CAdcEngine::ScopeInputs::Both);
    (void)adc.ScopeForceTrigger();
}

bool CInstrCoreLink::WriteCapture(std::wstring_view path) {
    return m_core.GetAdc().ScopeWriteMat(path, {CScopeCapture::Voltage1, CScopeCapture::Voltage2,
                                                CScopeCapture::Current1, CScopeCapture::Current2});
}

bool CInstrCoreLink::SaveCalibration() {
    // The && skips Save when the tables cannot be copied, so the configuration is not written in
    // that case.
    return m_core.GetAdc().CopyCalibTables() && m_core.GetConfig().Save() == CONFIG_SAVE_OK;
}

void CInstrCoreLink::SetDemagParams(float endRel, float endAbs, bool firstPath) {
    using Path = CAdcEngine::FluxPath;
    // Both thresholds and the path go over in one call; IsDemagDone later reads its flag from this
    // same engine.
    m_core.GetAdc().ArmDemagWatch({.m_fEndRel = endRel,
                                   .m_fEndAbs = endAbs,
                                   .m_path = firstPath ? Path::First : Path::Second});
}
