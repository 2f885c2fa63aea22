#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "instrument/LockReasons.h"
#include "instrument/core/AinReader.h"
#include "instrument/core/PifFrameSeq.h"

class CEventLog;
class CPifPort;

namespace plat {
class IAinDriver;
}

// Watches the protection hardware and drives its small outputs: polls the status and alarm
// registers, latches alarms and logs them, derives the two permissions the core's base steps
// wait for (alarm-free, ready), reads the power-module table and the auxiliary inputs, runs the
// cooler fans and the over-temperature alarm, and drives the tap-changer outputs (button LED, a
// second indicator and the raise and lower pulses). It owns the node frame sequencer.
//
// The periodic work runs on the hardware thread. The outputs, Init and the pulse starters are
// also called from the user-interface thread; the flags others read are atomics.
class CSafetyMonitor {
public:
    static constexpr int MODULE_GROUPS = 3;  // power modules 1a, 1b, 2a
    static constexpr int MODULE_READINGS = 8;
    static constexpr int TEMPERATURE_RAWS = 8;
    static constexpr int RAIL_READINGS = 12;
    static constexpr int AUX_VALUES = 4;

    CSafetyMonitor() = default;
    virtual ~CSafetyMonitor() = default;
    CSafetyMonitor(const CSafetyMonitor&) = delete;
    CSafetyMonitor& operator=(const CSafetyMonitor&) = delete;

    // Keeps the port and the log, opens the auxiliary inputs and hands the port to the frame
    // sequencer.
    void Attach(CPifPort* port, plat::IAinDriver* ain, CEventLog* log);

    // Initialises the output board and clears the tap-changer feedback.
    bool Init();
    void SetOutputA(bool on);
    void SetOutputB(bool on);
    bool WriteOutputs();
    // Request the raise (1) or lower (2) pulse of the tap changer.
    void StartBlink1();
    void StartBlink2();
    // The pulse state machine, every 200 ms.
    void UpdateBlink();

    // The hardware reset sequence; true when its first or second write succeeded.
    bool ResetHardware();
    // Acknowledges the alerts and clears the latches, the OVP event count with them.
    bool ResetAlerts();
    // Clears the OVP event count, which only this and ResetAlerts do.
    void ResetOvpCount();

    // Every 200 ms: the status registers, converter links, ADC-fail and the permissions.
    bool ReadStatus();
    // Every pass of the hardware thread: the alarm register and the event counter.
    bool Evaluate();
    // The last alarm register had no alarm line up (bits 1..6 clear) and nothing is latched
    // or counting: an Evaluate that reads the same register again changes nothing. Hardware
    // thread.
    [[nodiscard]] bool IsQuiet() const;
    bool ReadCounter();
    // Every second: the power-module and temperature table; nothing is read when skip is set.
    bool ReadChannelTable(bool skip);
    bool ReadTemperatures() { return m_ain.Read(); }
    // Every second: auxiliary values, rail readings, cooler temperatures, fans.
    void CheckCooler();

    // Inputs the core hands over: the acquisition engine's two converter pair flags (every
    // 200 ms), its over-current state (every 10 ms) and whether a step of 100..200 runs.
    void SetConverterPairFlags(bool pair01, bool pair23);
    void SetOverCurrentInput(bool on) { m_bOverCurrentInput.store(on); }
    void SetCoreStepFlag(bool on) { m_bCoreStep.store(on); }
    void SetFanEnable(bool on) { m_bFanEnable.store(on); }

    // What locks the instrument, LOCK_*: a cause before what follows from it, one present now
    // before a latch that is left of one; LOCK_INTERLOCK also when nothing else is found. For
    // LOCK_ADC_FAIL `mask` (when given) gets one '1' or '0' per link: the two link bits and
    // three converter-link bits of the status, then the converter pairs 0/1 and 2/3.
    [[nodiscard]] int GetLockReason(std::string* mask) const;

    // Permissions.
    [[nodiscard]] bool IsAlarmFree() const { return m_bAlarmFree.load(); }
    [[nodiscard]] bool IsReady() const { return m_bReady.load(); }
    // Alarm register lines and latches.
    [[nodiscard]] bool IsAlertsAcknowledged() const { return m_bAlertsAck.load(); }
    [[nodiscard]] bool IsAlarmLineB() const { return m_bAlarmLineB.load(); }
    [[nodiscard]] bool IsEmergency() const { return m_bEmergency.load(); }
    // The interlock loop is open; the emergency button opens it too.
    [[nodiscard]] bool IsInterlockOpen() const { return IsAlarmLineB() || IsEmergency(); }
    [[nodiscard]] bool IsSupplyFaultLine() const { return m_bSupplyFaultLine.load(); }
    [[nodiscard]] bool IsSupplyFail() const { return m_bSupplyFail.load(); }
    [[nodiscard]] bool IsOvpActive() const { return m_bOvpActive.load(); }
    [[nodiscard]] bool IsOvpLatched() const { return m_bOvpLatched.load(); }
    [[nodiscard]] bool IsTooManyOvp() const { return m_bTooMany.load(); }
    [[nodiscard]] int GetOvpEventCount() const { return m_nOvpEventCount.load(); }
    [[nodiscard]] bool IsOverCurrentInput() const { return m_bOverCurrentInput.load(); }
    [[nodiscard]] bool IsOverCurrentLatched() const { return m_bOverCurrentLatched.load(); }
    // The over-current edge of the last Evaluate: the hardware thread switches the supply off.
    [[nodiscard]] bool IsOverCurrentEdge() const { return m_bOverCurrentEdge.load(); }
    // Status register bits.
    [[nodiscard]] bool GetStatusA() const { return m_bStatusA.load(); }
    [[nodiscard]] bool GetStatusB() const { return m_bStatusB.load(); }
    [[nodiscard]] bool GetStatusC() const { return m_bStatusC.load(); }
    [[nodiscard]] bool IsWatchdog() const { return m_bWatchdog.load(); }
    [[nodiscard]] bool IsTapFeedback() const { return m_bTapFeedback.load(); }
    [[nodiscard]] bool GetLinkBit(int bit) const { return m_abLink.at(bit).load(); }
    [[nodiscard]] bool GetConverterLinkBit(int bit) const {
        return m_abConverterLink.at(bit).load();
    }
    [[nodiscard]] bool IsConverterLinkOk() const { return m_bConverterLinkOk.load(); }
    [[nodiscard]] bool IsAdcFail() const { return m_bAdcFail.load(); }
    [[nodiscard]] int GetHardwareRevision() const { return m_nRevision.load(); }
    [[nodiscard]] int GetBoardCode() const { return m_nBoardCode.load(); }
    [[nodiscard]] bool IsBoardCodeOk() const { return m_bBoardCodeOk.load(); }
    [[nodiscard]] uint16_t GetEventCounter() const { return m_nEventCounter.load(); }
    // Cooler.
    [[nodiscard]] float GetCoolerTemperature1() const { return m_fCoolerTemp1.load(); }
    [[nodiscard]] float GetCoolerTemperature2() const { return m_fCoolerTemp2.load(); }
    [[nodiscard]] float GetCoolerTemperatureMax() const { return m_fCoolerTempMax.load(); }
    [[nodiscard]] bool IsCoolerOverTemperature() const { return m_bCoolerNow.load(); }
    [[nodiscard]] bool IsCoolerLatched() const { return m_bCoolerLatched.load(); }
    [[nodiscard]] bool GetFanStage1() const { return m_bFanStage1.load(); }
    [[nodiscard]] bool GetFanStage2() const { return m_bFanStage2.load(); }
    // Outputs.
    [[nodiscard]] bool GetOutputA() const { return m_bOutputA.load(); }
    [[nodiscard]] bool GetOutputB() const { return m_bOutputB.load(); }
    [[nodiscard]] bool IsPulseActive() const { return m_bPulseActive.load(); }
    // Auxiliary inputs and values.
    [[nodiscard]] const CAinReader& GetAin() const { return m_ain; }
    [[nodiscard]] float GetAux(int index) const { return m_afAux.at(index).load(); }
    // The module table (hardware thread): signed readings by group (PS1a, PS1b, PS2a) and
    // index, the 24-bit raw values of the internal temperature channels, and the rail readings
    // in volts, four per group in the order of readings 5, 4, 7, 6.
    [[nodiscard]] int16_t GetModuleReading(int group, int index) const {
        return m_anModule.at(group).at(index);
    }
    [[nodiscard]] uint32_t GetTemperatureRaw(int channel) const {
        return m_anTemperatureRaw.at(channel);
    }
    [[nodiscard]] float GetRailReading(int index) const { return m_afRail.at(index); }
    // The heat-sink temperature of a group's module in degrees Celsius (hardware thread).
    [[nodiscard]] float GetModuleTemperature(int group) const;

    [[nodiscard]] CPifFrameSeq& GetFrameSeq() { return m_frameSeq; }
    [[nodiscard]] const CPifFrameSeq& GetFrameSeq() const { return m_frameSeq; }

private:
    bool WriteWord(uint8_t reg, uint8_t value);
    void Log(const std::wstring& text);
    // Latches the OVP event line; gives the OVP active state, the pass-through line.
    bool LatchStep();
    // ResetAlerts but for the OVP event count: how a short event is acknowledged.
    bool AcknowledgeAlerts();

    CPifPort* m_pPort = nullptr;
    CEventLog* m_pLog = nullptr;
    CPifFrameSeq m_frameSeq;
    CAinReader m_ain;

    // Request buffers; a failed read leaves the previous answers, which decode again.
    std::array<uint16_t, 5> m_anStatusWords{};
    std::array<uint16_t, 1> m_anAlarmWords{};
    std::array<uint16_t, 3> m_anCounterWords{};

    std::atomic<bool> m_bStatusA{false};
    std::atomic<bool> m_bStatusB{false};
    std::atomic<bool> m_bStatusC{false};
    std::atomic<bool> m_bWatchdog{false};
    std::atomic<bool> m_bTapFeedback{false};
    std::array<std::atomic<bool>, 2> m_abLink{};
    std::array<std::atomic<bool>, 3> m_abConverterLink{};
    std::atomic<bool> m_bConverterLinksPresent{false};
    std::atomic<bool> m_bPair01{false};
    std::atomic<bool> m_bPair23{false};
    std::atomic<bool> m_bConverterLinkOk{false};
    int m_nAdcFailCount = 0;
    std::atomic<bool> m_bAdcFail{false};
    std::atomic<int> m_nRevision{0};
    std::atomic<int> m_nBoardCode{0};
    std::atomic<bool> m_bBoardCodeOk{false};

    std::atomic<bool> m_bAlertsAck{false};
    std::atomic<bool> m_bAlarmLineB{false};
    std::atomic<bool> m_bEmergency{false};
    bool m_bPassThrough = false;
    bool m_bOvpEventLine = false;
    std::atomic<bool> m_bSupplyFaultLine{false};
    std::atomic<bool> m_bSupplyFail{false};
    std::atomic<int> m_nOvpEventCount{0};
    int m_nPassThroughCount = 0;
    std::atomic<bool> m_bTooMany{false};
    std::atomic<bool> m_bOvpActive{false};
    std::atomic<bool> m_bOvpLatched{false};
    bool m_bNewOvp = false;
    std::atomic<bool> m_bOverCurrentInput{false};
    std::atomic<bool> m_bOverCurrentLatched{false};
    std::atomic<bool> m_bOverCurrentEdge{false};
    std::atomic<uint16_t> m_nEventCounter{0};

    std::atomic<float> m_fCoolerTemp1{0.0f};
    std::atomic<float> m_fCoolerTemp2{0.0f};
    std::atomic<float> m_fCoolerTempMax{0.0f};
    std::atomic<bool> m_bCoolerNow{false};
    std::atomic<bool> m_bCoolerLatched{false};
    std::atomic<bool> m_bFanEnable{true};
    std::atomic<bool> m_bFanStage1{false};
    std::atomic<bool> m_bFanStage2{false};
    std::atomic<bool> m_bCoreStep{false};

    std::atomic<bool> m_bAlarmFree{false};
    std::atomic<bool> m_bReady{false};

    std::atomic<bool> m_bOutputA{false};
    std::atomic<bool> m_bOutputB{false};
    std::atomic<bool> m_bPulseActive{false};
    int m_nBlinkState = 0;
    int m_nBlinkTick = 0;
    std::atomic<bool> m_bRaiseRequest{false};
    std::atomic<bool> m_bLowerRequest{false};

    std::array<std::atomic<float>, AUX_VALUES> m_afAux{};
    std::array<std::array<int16_t, MODULE_READINGS>, MODULE_GROUPS> m_anModule{};
    std::array<uint32_t, TEMPERATURE_RAWS> m_anTemperatureRaw{};
    std::array<float, RAIL_READINGS> m_afRail{};
};
