#pragma once

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "instrument/SourceSetups.h"
#include "instrument/core/MainSupply.h"
#include "instrument/core/SwitchBoard.h"

class CAdcEngine;
class CEventLog;
class CPifPort;
class CSafetyMonitor;
struct CCalibValues;

// The request definition a set-up leaves for the step families (amperes, volts, seconds,
// hertz). The families read it whole; they change only their working values, through the
// source's verbs. The supply's output margins are no part of it: every step gives the supply
// the margin its family works with.
struct SourceRequest {
    float m_fTestCurrent = 0.0f;
    float m_fQuarterCurrent = 0.0f;
    float m_fHalfCurrent = 0.0f;
    float m_fQuarterCurrentP = 0.0f;
    float m_fHalfCurrentP = 0.0f;
    float m_fChannelTarget = 0.0f;  // working value of the step families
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
    StageMode m_nOutputMode = StageMode::Apart;
    uint8_t m_nSourceSelect = 0;
    uint8_t m_nEvalMode = 0;
    uint8_t m_nLpsMode = 0;
    // Masks for switch-board groups 2, 3 low, 0, 3 high and 1.
    std::array<uint8_t, 5> m_abCurrentMux{};
    uint8_t m_nShortMask = 0;
};

// The loops that Regulate runs while the regulation is on, as a set: the setpoints that step
// within their bounds (voltages a and b and current c of the channel pair 0/1 and of channel
// 2), the tracking of a2, the currents that follow the measured ones, and the AC amplitude with
// its ramp.
enum class Loop : uint16_t {
    None = 0,
    A01 = 1U << 0U,
    A2 = 1U << 1U,
    A2Track = 1U << 2U,
    B01 = 1U << 3U,
    B2 = 1U << 4U,
    C01 = 1U << 5U,
    C2 = 1U << 6U,
    FollowCurrent = 1U << 7U,
    FollowHalfCurrent = 1U << 8U,
    FollowCurrent2 = 1U << 9U,
    Amplitude = 1U << 10U,
    AmplitudeRamp = 1U << 11U,
};

// The setpoints whose loops step within bounds, as a set: voltages a and b and current c of the
// channel pair 0/1 and of channel 2. b01 also bounds the AC amplitude, and its step is the
// amplitude's; c has no floor.
enum class Setpoint : uint8_t {
    A01 = 1U << 0U,
    A2 = 1U << 1U,
    B01 = 1U << 2U,
    B2 = 1U << 3U,
    C01 = 1U << 4U,
    C2 = 1U << 5U,
    A = A01 | A2,
    B = B01 | B2,
    C = C01 | C2,
    Voltages = A | B,
};

// Loop and Setpoint combine and are asked as sets of their bits.
template <class E>
concept SourceFlags = std::same_as<E, Loop> || std::same_as<E, Setpoint>;

template <SourceFlags E>
constexpr E operator|(E a, E b) {
    using Bits = std::underlying_type_t<E>;
    return static_cast<E>(static_cast<Bits>(a) | static_cast<Bits>(b));
}
template <SourceFlags E>
constexpr bool Has(E set, E member) {
    using Bits = std::underlying_type_t<E>;
    return (static_cast<Bits>(set) & static_cast<Bits>(member)) != 0;
}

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
    enum class Regulation : uint8_t { Off, On };
    // What a charge aims at: the currents the outputs' power allows at their voltages, or the
    // whole test current.
    enum class Charge : uint8_t { PowerLimited, Full };
    // The flux window of the trip watch, in volt-seconds.
    struct TripWindow {
        float low = 0.0f;
        float high = 0.0f;
    };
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
    // The regulation, the ramp, the voltage gate and every loop switch off; the trip watch is
    // left as it is.
    void ClearFlags();
    // Every 200 ms.
    void Ramp();
    // Every 10 ms.
    void Regulate();
    // The output state back to 0 without a supply call (the core's safe state does the Apply).
    void ClearOutputState() { m_anOutputState = {0, 0}; }

    [[nodiscard]] int SetupDual16A50V(const DualSetup& setup);
    [[nodiscard]] int SetupYdnMode(const DualSetup& setup);
    [[nodiscard]] int SetupZeroFlux(const ZeroFluxSetup& setup);
    [[nodiscard]] int Setup32A50V(const WindingSetup& setup);
    [[nodiscard]] int SetupTapChange(const TapChangeSetup& setup);
    [[nodiscard]] int Setup16A100V(const WindingSetup& setup);
    [[nodiscard]] int SetupRatio(const RatioSetup& setup);

    // What the last set-up left, with the working values the step families changed since.
    [[nodiscard]] const SourceRequest& GetRequest() const { return m_request; }

    // Regulate runs its loops, or leaves the setpoints alone.
    void SetRegulation(Regulation regulation) { m_bRegulate = regulation == Regulation::On; }
    [[nodiscard]] bool IsRegulating() const { return m_bRegulate; }
    // The loops switched on and off; the others keep their state.
    void StartLoops(Loop loops);
    void StopLoops(Loop loops);
    [[nodiscard]] Loop GetLoops() const { return m_loops; }
    // The steps and bounds of the setpoints' loops.
    void SetSteps(Setpoint setpoints, float step);
    void SetFloor(Setpoint setpoints, float min);
    void SetCeiling(Setpoint setpoints, float max);
    void SetBounds(Setpoint setpoints, float min, float max);
    // Of one setpoint.
    [[nodiscard]] float GetStep(Setpoint setpoint) const { return LoopOf(setpoint).step; }
    [[nodiscard]] float GetCeiling(Setpoint setpoint) const { return LoopOf(setpoint).max; }
    // The ceilings of the outputs' voltages and currents for a charge.
    void SetChargeCeilings(Charge charge);
    // The 200 ms ramp trims channel 0's voltage a within the bounds.
    void StartRamp(float minV, float maxV);
    [[nodiscard]] bool IsRamping() const { return m_bRamp; }
    // The voltage loops step only while the voltage on channel 0 stays below the request's limit
    // voltage, when the request has one.
    void GateOnLimitVoltage();
    [[nodiscard]] bool IsVoltageGated() const { return m_bVoltageGate; }

    // The trip watch: armed, it switches the outputs off once the flux leaves its window.
    void ArmTrip();
    void DisarmTrip();
    void SetTripWindow(const TripWindow& window) { m_trip = window; }
    [[nodiscard]] const TripWindow& GetTripWindow() const { return m_trip; }
    [[nodiscard]] bool IsTripArmed() const { return m_bTripEnable; }
    [[nodiscard]] bool HasTripped() const { return m_bTripped; }

    // The working values of the step families.
    void SetAppliedVoltage(float volts) { m_request.m_fAppliedVoltage = volts; }
    void SetOut2VoltageSet(float volts) { m_request.m_fOut2VoltageSet = volts; }
    // Both outputs' voltages, as the polarity check drives them.
    void SetOutputVoltages(float out1V, float out2V);
    void SetChannelTarget(float amps) { m_request.m_fChannelTarget = amps; }
    // The LV winding's averaged absolute voltage at the HV winding's feed, as the polarity check
    // repeats it from the LV side, and the peak it stands for.
    void SetPolarityReference(float meanAbsV);

    [[nodiscard]] CSwitchBoard& GetSwitchBoard() { return m_switchBoard; }
    [[nodiscard]] CMainSupply& GetMainSupply() { return m_mainSupply; }
    [[nodiscard]] const CMainSupply& GetMainSupply() const { return m_mainSupply; }
    [[nodiscard]] bool IsOutputActive() const { return m_anOutputState[0] != 0; }
    [[nodiscard]] int GetSelectedMode() const { return m_nSelectedMode; }

private:
    // The step and bounds of one setpoint's loop.
    struct SetpointLoop {
        float min = 0.0f;
        float max = 0.0f;
        float step = 0.0f;
    };

    // Of one setpoint.
    [[nodiscard]] SetpointLoop& LoopOf(Setpoint setpoint) { return m_aLoops.at(IndexOf(setpoint)); }
    [[nodiscard]] const SetpointLoop& LoopOf(Setpoint setpoint) const {
        return m_aLoops.at(IndexOf(setpoint));
    }
    [[nodiscard]] static std::size_t IndexOf(Setpoint setpoint) {
        return static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(setpoint)));
    }
    // Each setpoint of the set.
    template <class F>
    void ForEach(Setpoint setpoints, F f);
    void SetOutputStateFromSupply();
    // The voltage limit of the 32 A, tap-change and 16 A / 100 V setups.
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
    [[nodiscard]] bool SetOneCurrent(const DcSetupRow& row, const WindingSetup& setup, int lps);
    void Log(const wchar_t* text);

    CAdcEngine* m_pEngine = nullptr;
    CEventLog* m_pLog = nullptr;
    CSwitchBoard m_switchBoard;
    CMainSupply m_mainSupply;

    SourceRequest m_request;

    bool m_bRegulate = false;
    bool m_bRamp = false;
    Loop m_loops = Loop::None;
    // By the bit of their setpoint.
    std::array<SetpointLoop, 6> m_aLoops{};
    bool m_bVoltageGate = false;
    float m_fGateVoltage = 0.0f;
    bool m_bTripEnable = false;
    bool m_bTripped = false;
    TripWindow m_trip;

    std::array<uint8_t, 2> m_anOutputState{};
    int m_nSelectedMode = 255;
    // The sum of the current setpoints at the last regulation, for how fast they climb.
    float m_fLastSetpoints = 0.0f;
};
