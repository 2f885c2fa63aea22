#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sim/CircuitPort.h"
#include "sim/src/circuit/Netlist.h"
#include "sim/src/circuit/Terminal.h"

namespace sim {

// A device under test as the fixture sees it: elements in the netlist and terminals that the
// test cables clamp onto.
class DeviceModel {
public:
    virtual ~DeviceModel() = default;

    // Adds the device's elements; terminal t is the node DeviceNodeName(t).
    virtual void Attach(Netlist& netlist, double dt) = 0;
    virtual void Detach(Netlist& netlist) = 0;
    virtual bool HasTerminal(Terminal terminal) const = 0;
    // The device's own mechanics for sample `sample`, with the instrument's tap-changer
    // contacts; true when a tap step ended at this sample.
    virtual bool Tick(int64_t sample, bool raiseContact, bool lowerContact) { return false; }
    // Its thermal inputs and the temperatures at the probe positions; a device without a
    // thermal model ignores the first and answers false.
    virtual TapAnswer CommandTap(int step) { return TapAnswer::NoChanger; }
    virtual TapAnswer CommandTapTo(int position) { return TapAnswer::NoChanger; }
    virtual void SetAmbient(double celsius) {}
    virtual void SetHeating(double watts) {}
    virtual bool Temperatures(std::array<double, kProbePositionCount>& celsius) const {
        return false;
    }
};

inline std::string DeviceNodeName(Terminal terminal) {
    return "dut." + std::string(TerminalName(terminal));
}

}  // namespace sim
