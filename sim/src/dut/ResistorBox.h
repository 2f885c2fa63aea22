#pragma once

#include <vector>

#include "sim/DutParams.h"
#include "sim/src/circuit/Elements.h"
#include "sim/src/dut/DeviceModel.h"

namespace sim {

// Three resistors in a chain for the classic resistance modes: R1 between H2 and H3, R2 between
// X2 and X3, R3 between X1 and X0, joined by copper jumpers H3-X2 and X3-X1.
class ResistorBox final : public DeviceModel {
public:
    using Values = ResistorBoxValues;

    ResistorBox() = default;
    explicit ResistorBox(const Values& values) : m_values(values) {}

    void Attach(Netlist& netlist, double dt) override;
    void Detach(Netlist& netlist) override;
    bool HasTerminal(Terminal terminal) const override;

    const Values& GetValues() const { return m_values; }

private:
    Values m_values;
    std::vector<const Element*> m_elements;
};

}  // namespace sim
