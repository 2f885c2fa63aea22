/*
 * Adds the box's resistors and jumpers to a netlist as plain resistors, and keeps the added
 * elements so that Detach removes exactly those.
 */
#include "sim/src/dut/ResistorBox.h"

namespace sim {

void ResistorBox::Attach(Netlist& netlist, double) {
    auto node = [&](Terminal terminal) { return netlist.Node(DeviceNodeName(terminal)); };
    const struct {
        Terminal a;
        Terminal b;
        double ohms;
    } parts[] = {
        {Terminal::H2, Terminal::H3, m_values.r1},
        {Terminal::X2, Terminal::X3, m_values.r2},
        {Terminal::X1, Terminal::X0, m_values.r3},
        {Terminal::H3, Terminal::X2, m_values.jumper},
        {Terminal::X3, Terminal::X1, m_values.jumper},
    };
    for (const auto& part : parts) {
        m_elements.push_back(&netlist.Add<Resistor>(node(part.a), node(part.b), part.ohms));
    }
}

void ResistorBox::Detach(Netlist& netlist) {
    for (const Element* element : m_elements) {
        netlist.Remove(*element);
    }
    // Emptied so that a second Detach removes nothing twice and a new Attach starts afresh.
    m_elements.clear();
}

bool ResistorBox::HasTerminal(Terminal terminal) const {
    // No part of the chain touches H0 or H1.
    return terminal != Terminal::H0 && terminal != Terminal::H1;
}

}  // namespace sim
