#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "sim/CircuitPort.h"
#include "sim/HardwareConfig.h"
#include "sim/src/supply/SupplyModel.h"
#include "sim/src/util/ProtocolTrace.h"

namespace sim {

// The protection board: alarm lines with their latch and acknowledge, the event counter, the
// watchdog, the tap-changer outputs and pulses, the fans and heat sink, the rails and the
// internal Pt100 inputs.
class SafetyBoardModel {
public:
    static constexpr std::size_t kInternalProbes = 8;
    static constexpr uint32_t kUnpluggedRaw = 0x7FFFFF;
    static constexpr double kOverVoltage = 125.0;

    SafetyBoardModel(const HardwareConfig& config, ProtocolTrace& trace, SupplyModel& supply);

    // Registers 0x22, 0x66, 0x67; false for any other.
    bool Write(int64_t n, uint8_t reg, uint8_t value);
    // A transfer reached the board at monotonic time ns: the watchdog is fed.
    void NoteTransfer(int64_t ns);

    // Sample n: alarm inputs from the circuit, watchdog, tap feedback, heat.
    void Sample(int64_t n, const CircuitOutputs& circuit,
                const std::array<VoltageInputSelection, 2>& inputs);
    // What the board drives into the circuit at sample n.
    bool RaiseContact(int64_t n) const { return n <= m_raiseUntil; }
    bool LowerContact(int64_t n) const { return n <= m_lowerUntil; }
    // Both output stages may only absorb.
    bool OutputsDisabled() const;

    uint8_t AlarmRegister() const;   // 152
    uint8_t StatusRegister() const;  // 153
    uint16_t EventCounter() const { return m_eventCounter; }
    bool OutputA() const { return m_outputA; }
    bool OutputB() const { return m_outputB; }
    uint8_t CoolerByte() const { return m_cooler; }
    double HeatSinkCelsius() const;
    uint32_t InternalPt100Raw(std::size_t channel) const;

    // Runtime switches.
    void SetInterlockOpen(bool open);
    void SetEmergency(bool pressed);
    void SetOvpFault(OvpFault fault);
    void SetSupplyFail(bool on);
    void SetSupplyFault(bool on);
    void SetOvertemp(bool on) { m_overtemp = on; }
    void SetWatchdogFault(bool on) { m_watchdogFault = on; }
    void SetAmbient(double celsius) { m_ambient = celsius; }
    double Ambient() const { return m_ambient; }
    // Probe sockets 0..5; nullopt unplugs.
    void SetInternalProbe(std::size_t socket, std::optional<double> celsius);

    // The resistance of a Pt100 at T in the program's conversion (its exact inverse).
    static double Pt100Ohms(double celsius);
    static uint32_t Pt100Raw(double ohms);

private:
    // Fed too late, or forced by the fault switch.
    bool WatchdogTripped() const { return m_watchdog || m_watchdogFault; }
    enum Line : uint8_t {
        kAcknowledged = 0x01,
        kLineB = 0x02,
        kEmergency = 0x04,
        kPassThrough = 0x08,
        kOvpEvent = 0x10,
        kSupplyFault = 0x20,
        kSupplyFail = 0x40,
    };

    uint8_t LiveLines() const;
    void UpdateLines();
    void LatchOvpEvent();
    void BoardReset();

    ProtocolTrace& m_trace;
    SupplyModel& m_supply;
    // Inputs.
    bool m_interlockOpen = false;
    bool m_emergency = false;
    OvpFault m_ovpFault = OvpFault::Off;
    bool m_overVoltage = false;
    bool m_supplyFail = false;
    bool m_supplyFault = false;
    bool m_overtemp = false;
    bool m_watchdogFault = false;
    // State.
    uint8_t m_lines = 0;  // live lines as last evaluated
    bool m_acknowledged = false;
    bool m_ovpLatched = false;
    uint16_t m_eventCounter = 0;
    std::size_t m_resetStep = 0;
    // The last sample within the watchdog's time of the last transfer: worked out at the
    // transfer, so that no sample needs the time of its own.
    int64_t m_watchdogLastSample = 0;
    bool m_watchdog = false;
    bool m_watchdogWasTripped = false;
    bool m_tapLatch = false;
    bool m_outputA = false;
    bool m_outputB = false;
    int64_t m_raiseUntil = -1;
    int64_t m_lowerUntil = -1;
    uint8_t m_cooler = 0;
    double m_ambient;
    double m_heatSink;
    double m_lossSum = 0.0;
    int64_t m_lossSamples = 0;
    std::array<std::optional<double>, 6> m_probes{};
};

}  // namespace sim
