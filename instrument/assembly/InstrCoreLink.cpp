/*
 * Passes set-up, capture, calibration and demagnetisation requests from the measurement layer to
 * the core's source control, converter engine, safety monitor and configuration. The set-ups turn
 * the source's result code into a plain yes or no; the other methods combine several engine calls
 * whose order matters.
 */
#include "instrument/assembly/InstrCoreLink.h"

namespace {

// Whatever is not SETUP_REFUSED counts as accepted, so a caller learns that a set-up was refused
// but not which other result it had.
bool Accepted(int result) {
    return result != CSourceCtrl::SETUP_REFUSED;
}

}  // namespace

bool CInstrCoreLink::Setup32A50V(const WindingSetup& setup) {
    return Accepted(m_core.GetSourceCtrl().Setup32A50V(setup));
}

bool CInstrCoreLink::Setup16A100V(const WindingSetup& setup) {
    return Accepted(m_core.GetSourceCtrl().Setup16A100V(setup));
}

bool CInstrCoreLink::SetupDual16A50V(const DualSetup& setup) {
    return Accepted(m_core.GetSourceCtrl().SetupDual16A50V(setup));
}

bool CInstrCoreLink::SetupYdnMode(const DualSetup& setup) {
    return Accepted(m_core.GetSourceCtrl().SetupYdnMode(setup));
}

bool CInstrCoreLink::SetupZeroFlux(const ZeroFluxSetup& setup) {
    return Accepted(m_core.GetSourceCtrl().SetupZeroFlux(setup));
}

bool CInstrCoreLink::SetupTapChange(const TapChangeSetup& setup) {
    return Accepted(m_core.GetSourceCtrl().SetupTapChange(setup));
}

// Pattern 0 starts the first blink; whatever other number is given starts the second.
void CInstrCoreLink::StartBlink(int pattern) {
    CSafetyMonitor& safety = m_core.GetSafety();
    if (pattern == 0) {
        safety.StartBlink1();
    } else {
        safety.StartBlink2();
    }
}

// The finished flag of the last capture is cleared before arming. The levels are set before
// ScopeArm, which logs them, and the forced trigger comes last.
void CInstrCoreLink::StartCapture(int triggerChannel, float pretrigger, int bandMode, float band) {
    CAdcEngine& adc = m_core.GetAdc();
    adc.ScopeClearFinished();
    adc.SetScopeTriggerLevels(triggerChannel, pretrigger, bandMode, band);
    (void)adc.ScopeArm(CAdcEngine::ScopeInputs::Both);
    (void)adc.ScopeForceTrigger();
}

bool CInstrCoreLink::WriteCapture(std::wstring_view path) {
    return m_core.GetAdc().ScopeWriteMat(path, {CScopeCapture::Voltage1, CScopeCapture::Voltage2,
                                                CScopeCapture::Current1, CScopeCapture::Current2});
}

// The engine's ratio corrections must be in the configuration before it is saved; if that copy
// fails, nothing is saved.
bool CInstrCoreLink::SaveCalibration() {
    return m_core.GetAdc().CopyCalibTables() && m_core.GetConfig().Save() == CONFIG_SAVE_OK;
}

void CInstrCoreLink::SetDemagParams(float endRel, float endAbs, bool firstPath) {
    using Path = CAdcEngine::FluxPath;
    m_core.GetAdc().ArmDemagWatch({.m_fEndRel = endRel,
                                   .m_fEndAbs = endAbs,
                                   .m_path = firstPath ? Path::First : Path::Second});
}
