#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
// Build it before the instrument core and destroy it after.
class Hardware {
public:
    // Without a circuit the instrument's terminals stay open.
    Hardware(const plat::Clock& clock, const HardwareConfig& config,
             std::unique_ptr<CircuitPort> circuit = nullptr);
    ~Hardware();
    Hardware(const Hardware&) = delete;
    Hardware& operator=(const Hardware&) = delete;

    plat::IPifDriver& Pif();
    plat::IAinDriver& Ain();
    plat::ICalibratorLink& CalibratorLink();

    // Runtime switches.
    void SetInterlockOpen(bool open);
    void SetEmergency(bool pressed);
    // False when the fixture has no LV short bars.
    [[nodiscard]] bool SetLvShort(bool on);
    void SetOvpFault(OvpFault fault);
    void SetSupplyFail(bool on);
    void SetSupplyFault(bool on);
    void SetOvertemp(bool on);
    void SetWatchdogFault(bool on);
    // Converter links that fail, bit c for channel c.
    void SetAdcLinkFault(uint8_t channelMask);
    // Every "PIF1:" transfer fails.
    void SetPortFail(bool on);
    // nullopt frees the relay again.
    void SetStuckRelay(int relay, std::optional<bool> closed);
    void SetAcOffset(double volts);
    void SetAmbient(double celsius);
    // Internal probe sockets 0..5; nullopt unplugs.
    void SetInternalProbe(std::size_t socket, std::optional<double> celsius);
    void SetNodePlugged(std::size_t node, bool plugged);
    void SetNodeProbe(std::size_t node, std::size_t probe, std::optional<double> celsius);

    // The last sample computed.
    int64_t SampleIndex();
    // What the board refused in the program's traffic, oldest first.
    std::size_t ProtocolErrorCount();
    std::vector<std::string> ProtocolErrors();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace sim
