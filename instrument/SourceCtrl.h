#pragma once

#include <array>
#include <cstdint>

#include "instrument/MainSupply.h"
#include "instrument/SwitchBoard.h"

class CAdcEngine;
class CEventLog;
class CPifPort;
class CSafetyMonitor;
struct CCalibValues;

// The measurement source: owns the switch board and the main supply, selects the measuring
// configuration (one mode number for relays, supply and engine at once), holds the request
// definition that a measurement sets up before its steps run, and closes the loops that move
// the supply setpoints every 10 ms (Regulate), 200 ms (Ramp) and second (Update).
//
// Threads: the setups run on the user-interface thread while the core is in standby, before the
// start step is placed; the start step's hand-over publishes them to the hardware thread, which
// does everything else. The values of a request are checked against the source's limits
// (SourceLimits.h) where they enter the instrument; the setups fit them to the source they use
// and refuse only what would divide by zero or regulate on noise (a current or ramp time that is
// not a positive number), changing nothing then.
class CSourceCtrl {
public:
    // The setups give 100 or 20 as the request layer expects, or SETUP_REFUSED.
    static constexpr int SETUP_REFUSED = 0;
    // The zero-flux set-up of a Ydn transformer takes the Ydn phase masks.
    enum class Ydn : uint8_t { No, Yes };
    // The ratio source floats, or is grounded.
    enum class Floating : uint8_t { No, Yes };
    // One row of the direct-current set-ups.
    struct DcSetupRow;

    CSourceCtrl() = default;
    virtual ~CSourceCtrl() = default;
    CSourceCtrl(const CSourceCtrl&) = delete;
    CSourceCtrl& operator=(const CSourceCtrl&) = delete;

    void Init(CPifPort* port, const CCalibValues* calib, CSafetyMonitor* safety, CAdcEngine* engine,
              CEventLog* log);

    // Sets relays, supply mode and the engine's measurement mode. Refused (false, logged) while
    // the last Apply of the supply left an output enabled: relays must never switch under
    // current.
    [[nodiscard]] bool Select(int mode, int control);
    // The output state from the last Apply: 2 while an output is enabled, else 0.
    void Stop();
    // Every second: module readings, the automatic serial switch-over, the output state.
    void Update();
    // The regulation switches off; the trip watch is left as it is.
    void ClearFlags();
    // Every 200 ms.
    void Ramp();
    // Every 10 ms.
    void Regulate();
    // The output state back to 0 without a supply call (the core's safe state does the Apply).
    void ClearOutputState() { m_anOutputState = {0, 0}; }

    [[nodiscard]] int SetupDual16A50V(int mux0, int mux2, float i1, int mux3, int mux4, float i2,
                                      float u1, float u2);
    [[nodiscard]] int SetupYdnMode(int phase, float i1, int mux3, int mux4, float i2, float u1,
                                   float u2);
    [[nodiscard]] int SetupZeroFlux(int mux0, int phase, float i1, int mux3, int mux4, float i2,
                                    float rampTime, Ydn ydn);
    [[nodiscard]] int Setup32A50V(int mux0, int mux2, int shortMask, float i, float u,
                                  float limitU);
    [[nodiscard]] int SetupModes15And16(int mux1, int mux4, int shortMask, int lps, float i,
                                        float u, float limitU);
    [[nodiscard]] int Setup16A100V(int mux0, int mux2, int shortMask, float i, float u,
                                   float limitU);
    [[nodiscard]] int SetupRatio(float u, float i, float f, Floating floating);

    [[nodiscard]] CSwitchBoard& GetSwitchBoard() { return m_switchBoard; }
    [[nodiscard]] CMainSupply& GetMainSupply() { return m_mainSupply; }
    [[nodiscard]] const CMainSupply& GetMainSupply() const { return m_mainSupply; }
    [[nodiscard]] bool IsOutputActive() const { return m_anOutputState[0] != 0; }
    [[nodiscard]] int GetSelectedMode() const { return m_nSelectedMode; }

    // Regulation settings, set by the step families.
    bool m_bRegulate = false;
    bool m_bRamp = false;
    bool m_bRegA01 = false;
    bool m_bRegA2 = false;
    bool m_bRegA2Track = false;
    bool m_bRegB01 = false;
    bool m_bRegB2 = false;
    bool m_bRegC01 = false;
    bool m_bRegC2 = false;
    bool m_bFollowCurrent = false;
    bool m_bFollowHalfCurrent = false;
    bool m_bFollowCurrent2 = false;
    bool m_bRegAmplitude = false;
    bool m_bAmplitudeRamp = false;
    bool m_bTripEnable = false;
    bool m_bTripped = false;
    float m_fTripHigh = 0.0f;  // volt-seconds
    float m_fTripLow = 0.0f;
    float m_fMaxC01 = 0.0f;
    float m_fMaxA01 = 0.0f;
    float m_fMinA01 = 0.0f;
    float m_fMaxB01 = 0.0f;
    float m_fMinB01 = 0.0f;
    float m_fMaxC2 = 0.0f;
    float m_fMaxA2 = 0.0f;
    float m_fMinA2 = 0.0f;
    float m_fMaxB2 = 0.0f;
    float m_fMinB2 = 0.0f;
    bool m_bVoltageGate = false;
    float m_fGateVoltage = 0.0f;
    float m_fStepA01 = 0.0f;
    float m_fStepA2 = 0.0f;
    float m_fStepB01 = 0.0f;  // also the amplitude step
    float m_fStepB2 = 0.0f;
    float m_fStepC01 = 0.0f;
    float m_fStepC2 = 0.0f;

    // The request definition (amperes, volts, seconds, hertz).
    float m_fTestCurrent = 0.0f;
    float m_fQuarterCurrent = 0.0f;
    float m_fHalfCurrent = 0.0f;
    float m_fQuarterCurrentP = 0.0f;
    float m_fHalfCurrentP = 0.0f;
    float m_fChannelTarget = 0.0f;  // working value of the step families
    float m_fLvTarget = 0.0f;       // working value of the step families
    float m_fAppliedVoltage = 0.0f;
    float m_fVoltageLimitP = 0.0f;
    float m_fVoltageLimit = 0.0f;
    float m_fVoltageMax = 0.0f;
    float m_fOut2VoltageSet = 0.0f;
    float m_fOut2VoltageP = 0.0f;
    float m_fOut2Voltage = 0.0f;
    float m_fOut2VoltageMax = 0.0f;
    float m_fLimitVoltage = 0.0f;
    bool m_bLimitVoltage = false;
    bool m_bRequestFlag = false;
    float m_fRampTime = 0.0f;
    float m_fAmplitude = 0.0f;
    float m_fPolarityAmplitude = 0.0f;  // working value of the step families
    float m_fPolarityReference = 0.0f;  // working value of the step families
    float m_fFrequency = 0.0f;
    uint8_t m_nCurrentRange = 0;
    uint8_t m_nCurrentRange2 = 0;
    uint8_t m_nVoltageRange = 0;
    bool m_bAutoSerial = false;
    uint8_t m_nOutput1Opt = 0;
    uint8_t m_nOutput2Opt = 0;
    float m_fOut1Limit = 0.0f;
    float m_fOut2Limit = 0.0f;
    uint8_t m_nOutputMode = 0;
    uint8_t m_nSourceSelect = 0;
    uint8_t m_nEvalMode = 0;
    uint8_t m_nLpsMode = 0;
    // Masks for switch-board groups 2, 3 low, 0, 3 high and 1.
    std::array<uint8_t, 5> m_abCurrentMux{};
    uint8_t m_nShortMask = 0;

private:
    void SetOutputStateFromSupply();
    // The voltage limit of the 32 A, 15/16 and 16 A/100 V setups.
    void SetLimitVoltage(float limitU);
    // The request definition of both outputs from their currents (limited already) and their
    // voltages: no alternating amplitude, no automatic series connection.
    void SetOutputs(const DcSetupRow& row, float i1, float i2, float u1, float u2);
    // The dual set-up on values that are numbers.
    void SetDualOutputs(int mux0, int mux2, float i1, int mux3, int mux4, float i2, float u1,
                        float u2);
    // The Ydn phase masks on the first two mux bytes, and the Ydn selection.
    void UseYdnPhases(int phase);
    // A set-up of one test current shared by the outputs; false (logged, nothing changed) for a
    // value that is not a number.
    [[nodiscard]] bool SetOneCurrent(const DcSetupRow& row, float i, float u, float limitU,
                                     int shortMask, int lps);
    void Log(const wchar_t* text);

    CAdcEngine* m_pEngine = nullptr;
    CEventLog* m_pLog = nullptr;
    CSwitchBoard m_switchBoard;
    CMainSupply m_mainSupply;

    std::array<uint8_t, 2> m_anOutputState{};
    int m_nSelectedMode = 255;
    // The sum of the current setpoints at the last regulation, for how fast they climb.
    float m_fLastSetpoints = 0.0f;
};
