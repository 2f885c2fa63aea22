#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/devices/AinDriver.h"
#include "platform/devices/CalibratorLink.h"
#include "platform/devices/PifDriver.h"
#include "sim/CircuitPort.h"
#include "sim/HardwareConfig.h"

namespace sim {

// The simulated measuring hardware behind "PIF1:", "AIN0:" and the calibrator line. It has no
// thread of its own: every driver call and every switch takes one mutex, brings the model up to
// the clock's monotonic now (sample by sample, in exact integer sample time) and then acts.
// It never skips time: while it catches up, and while the program drives the board, it holds
// the clock (Clock::HoldAt) a little ahead of what it has computed and of the oldest converter
// row the program has still to read, so when it, or the program's hardware thread, cannot keep
// up, time runs slower for everyone; its log says so once, when the samples fall behind. Build
// it before the instrument core and destroy it after.
class Hardware {
public:
    // Without a circuit the instrument's terminals stay open.
    Hardware(plat::Clock& clock, const HardwareConfig& config,
             std::unique_ptr<CircuitPort> circuit = nullptr);
    ~Hardware();
    Hardware(const Hardware&) = delete;
    Hardware& operator=(const Hardware&) = delete;

    plat::IPifDriver& Pif();
    plat::IAinDriver& Ain();
    plat::ICalibratorLink& CalibratorLink();

    // Runtime switches, one typed setter per switch (the panel's text names in brackets).
    void SetInterlockOpen(bool open);  // interlock=open|closed
    void SetEmergency(bool pressed);   // emergency=pressed|released
    void SetOvpFault(OvpFault fault);  // fault.ovp=pulse|sustained|recurring|off
    void SetSupplyFail(bool on);       // fault.supply_fail
    void SetSupplyFault(bool on);      // fault.supply_fault
    void SetOvertemp(bool on);         // fault.overtemp
    void SetWatchdogFault(bool on);    // fault.watchdog
    // Converter links that fail, bit c for channel c (fault.adc_link=all|chN).
    void SetAdcLinkFault(uint8_t channelMask);
    // Every "PIF1:" transfer fails (port_fail).
    void SetPortFail(bool on);
    // The next call into the simulator holds its caller this long in real time, as a machine
    // too slow for the clock does (fault.stall_ms=N).
    void StallNextCall(std::chrono::milliseconds realTime);
    // Where the simulator's own lines go from now on (HardwareConfig::log). Lines from while
    // there was none, up to a few dozen, go to the first one set; an empty function keeps them
    // again.
    void SetLog(std::function<void(std::string_view)> log);
    // A line of the simulator's own for that log (a scenario's switch it refused).
    void Log(std::string_view line);
    // nullopt frees the relay again (fault.stuck_relay=R:open|closed).
    void SetStuckRelay(int relay, std::optional<bool> closed);
    void SetAcOffset(double volts);  // fault.ac_offset=V
    // The current converters read `amps` more than flows (fault.current_drift=A).
    void SetCurrentDrift(double amps);
    // The room: the instrument's heat sink and the device's thermal model (ambient_c=T).
    void SetAmbient(double celsius);
    // Heating of the device under test, kW (heating_kw=P).
    void SetHeating(double kilowatts);
    // Internal probe sockets 0..5 at a fixed temperature; nullopt unplugs (probe.int.K=T).
    void SetInternalProbe(std::size_t socket, std::optional<double> celsius);
    // An internal probe socket, or a node's probe, placed on the device under test: it reads
    // the temperature there from now on (probe.int.K=POSITION). nullopt takes it off again.
    void SetInternalProbePosition(std::size_t socket, std::optional<ProbePosition> position);
    void SetNodeProbePosition(std::size_t node, std::size_t probe,
                              std::optional<ProbePosition> position);
    void SetNodePlugged(std::size_t node, bool plugged);  // node.N=plugged|unplugged
    void SetNodeProbe(std::size_t node, std::size_t probe, std::optional<double> celsius);

    // The operator's tap command, and the device's answer: taken, or why not.
    [[nodiscard]] TapAnswer CommandTap(int step);        // tap=up (+1) | down (-1)
    [[nodiscard]] TapAnswer CommandTapTo(int position);  // tap=N
    // Operator actions and faults on the fixture and the device under test. False when
    // refused or when the circuit has no such part.
    [[nodiscard]] bool SetLvShort(bool on);  // lv_short=on|off
    // fixture=NAME: "standard", "classic", "classic.fast", "lv_short", "open", "cal_voltage",
    // "cal_current".
    [[nodiscard]] bool SetFixture(std::string_view name);
    // fault.open=T:current|sense, T the terminal index (H0..H3 = 0..3, X0..X3 = 4..7).
    [[nodiscard]] bool SetOpenConductor(std::size_t terminal, bool sense, bool open);
    // fault.swap=T1:T2[,...]: the cables of each pair of terminal indices exchanged; an empty
    // list puts them right. Refused when a terminal appears twice.
    [[nodiscard]] bool SetSwappedCables(std::span<const std::pair<std::size_t, std::size_t>> pairs);

    // The last sample computed.
    int64_t SampleIndex();
    // What the board refused in the program's traffic, oldest first.
    std::size_t ProtocolErrorCount();
    std::vector<std::string> ProtocolErrors();
    // Every text the calibrator line has carried, oldest first.
    std::vector<std::string> CalibratorCommands();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace sim
