/*
 * Solves the instrument's analogue circuit one sample at a time. The constructor builds the
 * instrument's own netlist once and keeps pointers to the elements that change later. Step carries
 * the inputs into those elements (mode, relays, voltage inputs, source drives), ticks the device
 * under test, solves, and reads the outputs from the solution. Replacing the device, the fixture
 * or the cable map detaches the fixture first and attaches it again last, because it joins the
 * device to the terminal nodes.
 */
#include "sim/src/circuit/Circuit.h"

#include <algorithm>
#include <string>

namespace sim {
namespace {

// Indexed by terminal: where its group of four relays starts, counted from relay 8. Each multiple
// of four from 0 to 28 occurs once, so the search in TerminalOfRelay finds a terminal for relays 8
// to 39.
constexpr std::array<int, 8> kGroupOffset = {12, 8, 4, 0, 24, 28, 20, 16};
constexpr size_t kLineA = 0;
constexpr size_t kLineB = 1;

// Terminal joined by relay r of the four terminal groups, or -1 (relays 0..7 are the board's).
int TerminalOfRelay(size_t relay) {
    if (relay < 8) {
        return -1;
    }
    const int offset = static_cast<int>(relay - 8) - static_cast<int>((relay - 8) % 4);
    const auto it = std::find(kGroupOffset.begin(), kGroupOffset.end(), offset);
    return static_cast<int>(it - kGroupOffset.begin());
}

// The limit must not be negative, since std::clamp needs its lower bound no higher than its upper
// one.
double Clip(double volts, double limit) {
    return std::clamp(volts, -limit, limit);
}

}  // namespace

// The solver is built on the netlist, so m_netlist has to stay declared before m_solver. The
// fixture is not attached here; the first SetDevice, SetFixture or SetSwappedCables does that.
Circuit::Circuit() : m_solver(m_netlist) {
    Wire();
}

Circuit::~Circuit() = default;

void Circuit::Wire() {
    for (size_t b = 0; b < kBusCount; ++b) {
        m_bus[b] = m_netlist.Node("B" + std::to_string(b));
    }
    m_line[kLineA] = {m_bus[0], m_netlist.Node("a1"), m_netlist.Node("a2"), m_netlist.Node("M1")};
    m_line[kLineB] = {m_bus[1], m_netlist.Node("b1"), m_netlist.Node("b2"), m_netlist.Node("M2")};
    for (const Line& line : m_line) {
        m_netlist.Add<Resistor>(line.bus, line.tap1, kShuntOhms[0]);
        m_netlist.Add<Resistor>(line.tap1, line.tap2, kShuntOhms[1]);
        m_netlist.Add<Resistor>(line.tap2, line.end, kShuntOhms[2]);
    }
    for (size_t t = 0; t < kTerminalCount; ++t) {
        const std::string name(TerminalName(static_cast<Terminal>(t)));
        m_terminals.current[t] = m_netlist.Node(name + ".i");
        m_terminals.sense[t] = m_netlist.Node(name + ".v");
    }
    m_channel1Plus = m_netlist.Node("C1");
    // Relays start open, which matches the initial m_relayImage of 0; ApplyRelays acts only on
    // differences from that image, so the two must agree from the start.
    auto relay = [&](NodeId a, NodeId b) {
        return &m_netlist.Add<Resistor>(a, b, kRelayOhms, Resistor::State::Open);
    };
    const NodeId m1 = m_line[kLineA].end;
    const NodeId m2 = m_line[kLineB].end;
    // Relays 0 to 3 bypass the higher shunts of a line. The full chain is 33.538 ohms; closing
    // relay 1 puts 20 milliohms across the upper two segments and leaves about 25 milliohms from
    // B1 to M2.
    m_relays[0] = relay(m_line[kLineB].tap2, m2);
    m_relays[1] = relay(m_line[kLineB].tap1, m2);
    m_relays[2] = relay(m_line[kLineA].tap2, m1);
    m_relays[3] = relay(m_line[kLineA].tap1, m1);
    m_relays[6] = relay(m_channel1Plus, m_bus[2]);
    m_relays[7] = relay(m_channel1Plus, m_bus[3]);
    for (size_t r = 8; r < kRelayCount; ++r) {
        // The place within a group of four selects the bus, the group selects the terminal. Relay
        // 13 has offset 5: bus 1, and group start 4, which is terminal 2.
        const size_t group = (r - 8) % 4;
        m_relays[r] =
            relay(m_bus[group], m_terminals.current[static_cast<size_t>(TerminalOfRelay(r))]);
    }
    m_earthing[0] = &m_netlist.Add<Resistor>(m1, kEarth, kEarthingOhms, Resistor::State::Open);
    m_earthing[1] = &m_netlist.Add<Resistor>(m2, kEarth, kEarthingOhms, Resistor::State::Open);
    m_rangeJoin = relay(m2, m1);
    m_bridgeCentre = relay(m_bus[0], m_bus[1]);

    m_channels[0] = &m_netlist.Add<SupplyChannel>(m_bus[2], m1);
    m_channels[1] = &m_netlist.Add<SupplyChannel>(m_channel1Plus, m1);
    m_channels[2] = &m_netlist.Add<SupplyChannel>(m_bus[3], m2);
    m_bridgeMinus = &m_netlist.Add<VoltageSource>(m_bus[2], m1);
    m_bridgePlus = &m_netlist.Add<FoldbackSource>(m_bus[3], m2);

    for (size_t b = 0; b < kBusCount; ++b) {
        m_netlist.Add<Clamp>(m_bus[b], m1, kClampVolts);
    }
    for (size_t k = 0; k < 2; ++k) {
        // The inputs have no terminals yet, so both ends sit at earth until ApplyInputs rewires
        // them.
        m_inputs[k] = &m_netlist.Add<Resistor>(kEarth, kEarth, kInputOhms, Resistor::State::Open);
        m_inputClamps[k] = &m_netlist.Add<Clamp>(kEarth, kEarth, kClampVolts);
    }
    // m_mode is still empty and equals no mode, so this first call does not return early and puts
    // the sources and joins into their DC state.
    ApplyMode(SupplyMode::Dc, false);
}

void Circuit::Connect() {
    m_fixture.Attach(m_netlist, m_device.get(), m_terminals);
}

void Circuit::Disconnect() {
    m_fixture.Detach(m_netlist);
}

// The old device leaves the netlist while it still exists, and the new one is attached before the
// fixture connects to it. With nullptr the fixture is attached without a device.
void Circuit::SetDevice(std::unique_ptr<DeviceModel> device) {
    Disconnect();
    if (m_device) {
        m_device->Detach(m_netlist);
    }
    m_device = std::move(device);
    if (m_device) {
        m_device->Attach(m_netlist, m_solver.Dt());
    }
    Connect();
}

void Circuit::SetFixture(Fixture::Kind kind, bool lvShortNeutral) {
    Disconnect();
    // The new object starts without the open conductors and cable map set on the old one. The old
    // fixture has to be detached before it is overwritten.
    m_fixture = Fixture(kind, lvShortNeutral);
    Connect();
}

TapAnswer Circuit::CommandTap(int step) {
    return m_device != nullptr ? m_device->CommandTap(step) : TapAnswer::NoChanger;
}

TapAnswer Circuit::CommandTapTo(int position) {
    return m_device != nullptr ? m_device->CommandTapTo(position) : TapAnswer::NoChanger;
}

bool Circuit::SetLvShort(bool on) {
    const Fixture::Kind kind = m_fixture.GetKind();
    // The short can be switched only on these two kinds; on others the call returns false and
    // changes nothing.
    if (kind != Fixture::Kind::Standard && kind != Fixture::Kind::LvShort) {
        return false;
    }
    m_fixture.SetLvShort(on);
    return true;
}

bool Circuit::SetFixture(std::string_view name) {
    const auto kind = Fixture::KindFromName(name);
    if (!kind) {
        return false;
    }
    SetFixture(*kind);
    return true;
}

bool Circuit::SetOpenConductor(std::size_t terminal, bool sense, bool open) {
    if (terminal >= kTerminalCount) {
        return false;
    }
    m_fixture.SetOpen(static_cast<Terminal>(terminal),
                      sense ? Conductor::Sense : Conductor::Current, open);
    return true;
}

bool Circuit::SetSwappedCables(std::span<const std::pair<std::size_t, std::size_t>> pairs) {
    // The map starts as straight cabling and is built apart from the fixture, so a rejected list
    // changes nothing. A terminal may occur once: (0,3),(1,2) is accepted, (0,3),(3,5) is not. An
    // empty list restores straight cabling.
    std::array<Terminal, kTerminalCount> map{};
    for (std::size_t t = 0; t < kTerminalCount; ++t) {
        map[t] = static_cast<Terminal>(t);
    }
    std::array<bool, kTerminalCount> used{};
    for (const auto& [a, b] : pairs) {
        if (a >= kTerminalCount || b >= kTerminalCount || a == b || used[a] || used[b]) {
            return false;
        }
        used[a] = used[b] = true;
        std::swap(map[a], map[b]);
    }
    Disconnect();
    m_fixture.SetCableMap(map);
    Connect();
    return true;
}

void Circuit::SetHeating(double watts) {
    if (m_device != nullptr) {
        m_device->SetHeating(watts);
    }
}

void Circuit::SetAmbient(double celsius) {
    if (m_device != nullptr) {
        m_device->SetAmbient(celsius);
    }
}

void Circuit::ApplyMode(SupplyMode mode, bool rangeBit) {
    // Step calls this for each sample; elements are touched only when the mode or the range bit
    // differs.
    if (m_mode == mode && m_rangeBit == rangeBit) {
        return;
    }
    m_mode = mode;
    m_rangeBit = rangeBit;
    const bool ac = mode == SupplyMode::AcBridge;
    for (SupplyChannel* channel : m_channels) {
        channel->SetActive(!ac);
    }
    m_bridgeMinus->SetEnabled(ac);
    m_bridgePlus->SetActive(ac);
    // Drive does not touch the bridge sources in DC mode, so this zero drive stands until AC mode
    // sets another.
    m_bridgePlus->SetDrive(0.0, 0.0, 0.0);
    m_bridgeCentre->SetClosed(ac);
    for (Resistor* input : m_inputs) {
        input->SetOhms(ac ? kAcInputOhms : kInputOhms);
    }
    // The range bit returns channel 2 through line A; in the bridge the lines stay apart so that
    // each converter sees its own side.
    m_rangeJoin->SetClosed(!ac && rangeBit);
}

void Circuit::ApplyRelays(uint64_t image) {
    // Only relays whose bit differs are switched: from image 0b101 to 0b110 the difference is
    // 0b011, so relay 0 opens, relay 1 closes and relay 2 is left alone.
    const uint64_t changed = image ^ m_relayImage;
    if (changed == 0) {
        return;
    }
    m_relayImage = image;
    for (size_t r = 0; r < kRelayCount; ++r) {
        if ((changed >> r & 1u) == 0) {
            continue;
        }
        const bool closed = (image >> r & 1u) != 0;
        // Bit 5 works both earthing resistors together. Bit 4 has no element, which is why the
        // pointer is tested below.
        if (r == 5) {
            m_earthing[0]->SetClosed(closed);
            m_earthing[1]->SetClosed(closed);
        } else if (m_relays[r] != nullptr) {
            m_relays[r]->SetClosed(closed);
        }
    }
}

void Circuit::ApplyInputs(const CircuitInputs& inputs) {
    for (size_t k = 0; k < 2; ++k) {
        const VoltageInputSelection& selection = inputs.voltageInputs[k];
        // A selection with a negative or too large terminal number leaves the input open with both
        // ends at earth.
        const bool valid = selection.plusTerminal >= 0 && selection.minusTerminal >= 0 &&
                           static_cast<size_t>(selection.plusTerminal) < kTerminalCount &&
                           static_cast<size_t>(selection.minusTerminal) < kTerminalCount;
        NodeId plus = kEarth;
        NodeId minus = kEarth;
        if (valid) {
            plus = m_terminals.sense[static_cast<size_t>(selection.plusTerminal)];
            minus = m_terminals.sense[static_cast<size_t>(selection.minusTerminal)];
        }
        m_inputs[k]->Rewire(plus, minus);
        // An input with both ends on one terminal stays open too. The clamp follows the same pair
        // of nodes.
        m_inputs[k]->SetClosed(valid && plus != minus);
        m_inputClamps[k]->Rewire(plus, minus);
    }
}

void Circuit::Drive(const CircuitInputs& inputs) {
    // Null when the present fixture has no calibrator in it.
    if (VoltageSource* calibrator = m_fixture.Calibrator()) {
        calibrator->SetEnabled(inputs.calibratorOn);
        calibrator->SetVolts(inputs.calibratorVolts);
    }
    if (inputs.mode == SupplyMode::Dc) {
        for (size_t k = 0; k < kSupplyChannelCount; ++k) {
            const SupplyChannelState& state = inputs.channels[k];
            m_channels[k]->SetDrive(
                {state.voltageMax, state.currentC, std::max(state.voltageB, 0.0)});
        }
        return;
    }
    // Each side carries half of the bridge voltage about the centre.
    const AcBridgeState& ac = inputs.ac;
    // The difference and offset are shared between the sides, while the generator voltage counts
    // fully on each. With 10 V and 4 V, offset 2 V and generator 5 V, half is (10 - 4 + 2) / 2 + 5
    // = 9 V: one side is set to -9 V, the other to +9 V. Each side clips at its own limit, so one
    // may flatten before the other.
    const double half =
        (inputs.channels[2].voltageA - inputs.channels[0].voltageA + ac.offsetVolts) / 2.0 +
        ac.generatorVolts;
    m_bridgeMinus->SetVolts(-Clip(half, ac.sideLimitVolts[0]));
    // Its output stage swings as far as its rail while it may source; switched off, its
    // regulator still absorbs at channel 2's b, as a DC channel does.
    m_bridgePlus->SetDrive(Clip(half, ac.sideLimitVolts[1]), ac.currentLimitAmps,
                           std::max(ac.sideLimitVolts[1], inputs.channels[2].voltageB));
}

void Circuit::Step(const CircuitInputs& inputs, CircuitOutputs& outputs) {
    ApplyMode(inputs.mode, inputs.rangeBit);
    ApplyRelays(inputs.relayImage);
    ApplyInputs(inputs);
    Drive(inputs);
    // The device moves on before the solve, so a tap change made in this tick is already in this
    // sample's solution.
    const bool tapStepEnded =
        m_device != nullptr &&
        m_device->Tick(inputs.sampleIndex, inputs.raiseContact, inputs.lowerContact);
    if (!m_solver.Step()) {
        ++m_failedSteps;
    }
    Collect(outputs);
    outputs.tapStepEnded = tapStepEnded;
    // This must follow Collect, which zeroes the temperatures.
    outputs.hasTemperatures =
        m_device != nullptr && m_device->Temperatures(outputs.positionCelsius);
}

void Circuit::Collect(CircuitOutputs& outputs) const {
    // The instrument's converters integrate over a sample; they do not pick its last instant.
    // After a switching event the end of a sample is not what went on during it, and a winding
    // switched every few samples would show them volt-seconds that its flux never took.
    const std::span<const double> x = m_solver.StepMean();
    auto volts = [&](NodeId node) { return MnaSystem::Voltage(x, node); };
    // Every field is written below but the temperatures and the two flags, which Step sets; the
    // whole record is not cleared first.
    outputs.positionCelsius.fill(0.0);
    for (size_t t = 0; t < kTerminalCount; ++t) {
        outputs.terminalVolts[t] = volts(m_terminals.sense[t]);
    }
    for (size_t l = 0; l < kShuntLineCount; ++l) {
        const Line& line = m_line[l];
        const std::array<NodeId, 4> chain = {line.bus, line.tap1, line.tap2, line.end};
        for (size_t s = 0; s < kShuntSegmentCount; ++s) {
            // Current counts as positive from the bus towards the end of the line: 5 mV across the
            // 5 milliohm segment is 1 A.
            outputs.shuntAmps[l][s] = (volts(chain[s]) - volts(chain[s + 1])) / kShuntOhms[s];
        }
    }
    for (size_t k = 0; k < kSupplyChannelCount; ++k) {
        outputs.channelAmps[k] = m_channels[k]->Current(x);
        outputs.channelVolts[k] = m_channels[k]->Voltage(x);
    }
    if (m_mode == SupplyMode::AcBridge) {
        outputs.stageVolts[0] = m_bridgeMinus->Volts();
        outputs.stageAmps[0] = m_bridgeMinus->Current(x);
        outputs.stageVolts[1] = m_bridgePlus->Voltage(x);
        outputs.stageAmps[1] = m_bridgePlus->Current(x);
    } else {
        // Channels 0 and 1 both return to M1, so they count as one stage: their currents add, and
        // the higher of their voltages stands for it.
        outputs.stageVolts[0] = std::max(outputs.channelVolts[0], outputs.channelVolts[1]);
        outputs.stageAmps[0] = outputs.channelAmps[0] + outputs.channelAmps[1];
        outputs.stageVolts[1] = outputs.channelVolts[2];
        outputs.stageAmps[1] = outputs.channelAmps[2];
    }
    // Bus voltages are given relative to M1, whereas the terminal voltages above are relative to
    // earth.
    const double common = volts(m_line[kLineA].end);
    for (size_t b = 0; b < kBusCount; ++b) {
        outputs.busVolts[b] = volts(m_bus[b]) - common;
    }
}

}  // namespace sim
