/*
 * Joins one simulated board to the driver interfaces a program talks to and to the switches that
 * set faults, temperatures and wiring at run time. The drivers are handed out as references and
 * reach the board by themselves. The other calls wrap their work in a lambda for SimBoard::Act,
 * which passes the lambda's result back, so the models are changed and read only inside Act.
 */
#include "sim/Hardware.h"

#include <string>
#include <utility>

#include "sim/src/bus/SimAinDriver.h"
#include "sim/src/bus/SimBoard.h"
#include "sim/src/bus/SimPifDriver.h"

namespace sim {

struct Hardware::Parts {
    Parts(plat::Clock& clock, const HardwareConfig& config, std::unique_ptr<CircuitPort> circuit)
        : board(clock, config, std::move(circuit)), pif(board), ain(board), calibrator(board) {}

    // Declared first, so it is built before the drivers that are given a reference to it and
    // destroyed after them.
    SimBoard board;
    SimPifDriver pif;
    SimAinDriver ain;
    SimCalibratorLink calibrator;
};

// A null circuit is accepted: SimBoard puts an OpenCircuit in its place. The clock is kept by
// reference and used again in SimBoard's destructor, so it must outlive this object.
Hardware::Hardware(plat::Clock& clock, const HardwareConfig& config,
                   std::unique_ptr<CircuitPort> circuit)
    : m_parts(std::make_unique<Parts>(clock, config, std::move(circuit))) {}

// Defined here because destroying m_parts needs the complete Parts type.
Hardware::~Hardware() = default;

plat::IPifDriver& Hardware::Pif() {
    return m_parts->pif;
}
plat::IAinDriver& Hardware::Ain() {
    return m_parts->ain;
}
plat::ICalibratorLink& Hardware::CalibratorLink() {
    return m_parts->calibrator;
}

void Hardware::SetInterlockOpen(bool open) {
    m_parts->board.Act([&](SimBoard& b) { b.SafetyBoard().SetInterlockOpen(open); });
}

void Hardware::SetEmergency(bool pressed) {
    m_parts->board.Act([&](SimBoard& b) { b.SafetyBoard().SetEmergency(pressed); });
}

bool Hardware::SetLvShort(bool on) {
    return m_parts->board.Act(
        [&](SimBoard& b) { return b.Circuit() != nullptr && b.Circuit()->SetLvShort(on); });
}

void Hardware::SetOvpFault(OvpFault fault) {
    m_parts->board.Act([&](SimBoard& b) { b.SafetyBoard().SetOvpFault(fault); });
}

void Hardware::SetSupplyFail(bool on) {
    m_parts->board.Act([&](SimBoard& b) { b.SafetyBoard().SetSupplyFail(on); });
}

void Hardware::SetSupplyFault(bool on) {
    m_parts->board.Act([&](SimBoard& b) { b.SafetyBoard().SetSupplyFault(on); });
}

void Hardware::SetOvertemp(bool on) {
    m_parts->board.Act([&](SimBoard& b) { b.SafetyBoard().SetOvertemp(on); });
}

// Switching this off ends only the forced trip; one caused by late transfers is kept in a flag of
// its own.
void Hardware::SetWatchdogFault(bool on) {
    m_parts->board.Act([&](SimBoard& b) { b.SafetyBoard().SetWatchdogFault(on); });
}

void Hardware::SetAdcLinkFault(uint8_t channelMask) {
    m_parts->board.Act([&](SimBoard& b) { b.FrontEnd().SetLinkFault(channelMask); });
}

// While the port fails, transfers return 0 before they feed the watchdog or touch a register.
void Hardware::SetPortFail(bool on) {
    m_parts->board.Act([&](SimBoard& b) { b.SetPortFail(on); });
}

// The delay is slept in real time before the models catch up, and is zeroed as it is taken, so it
// is spent once.
void Hardware::StallNextCall(std::chrono::milliseconds realTime) {
    m_parts->board.Act([&](SimBoard& b) { b.StallNextCall(realTime); });
}

// A new log first receives the lines kept while there was none, oldest first. An empty function
// goes back to keeping them, up to a fixed number.
void Hardware::SetLog(std::function<void(std::string_view)> log) {
    m_parts->board.Act([&](SimBoard& b) { b.SetLog(std::move(log)); });
}

void Hardware::Log(std::string_view line) {
    m_parts->board.Act([&](SimBoard& b) { b.Log(line); });
}

// Relays outside 0..39 are ignored.
void Hardware::SetStuckRelay(int relay, std::optional<bool> closed) {
    m_parts->board.Act([&](SimBoard& b) { b.SwitchBoard().SetStuckRelay(relay, closed); });
}

void Hardware::SetAcOffset(double volts) {
    m_parts->board.Act([&](SimBoard& b) { b.Supply().SetAcOffset(volts); });
}

void Hardware::SetCurrentDrift(double amps) {
    m_parts->board.Act([&](SimBoard& b) { b.FrontEnd().SetCurrentDrift(amps); });
}

void Hardware::SetAmbient(double celsius) {
    // Both models need the value: the safety board's ambient also stands in for bound probe
    // positions when the circuit reports no temperatures.
    m_parts->board.Act([&](SimBoard& b) {
        b.SafetyBoard().SetAmbient(celsius);
        b.Circuit()->SetAmbient(celsius);
    });
}

void Hardware::SetHeating(double kilowatts) {
    // 2.5 kilowatts reach the circuit as 2500.0.
    m_parts->board.Act([&](SimBoard& b) { b.Circuit()->SetHeating(kilowatts * 1000.0); });
}

// A bound socket takes its position's temperature at once and again at every slow step. Passing
// nullopt ends the binding but leaves the last temperature in place.
void Hardware::SetInternalProbePosition(std::size_t socket, std::optional<ProbePosition> position) {
    m_parts->board.Act([&](SimBoard& b) { b.BindInternalProbe(socket, position); });
}

void Hardware::SetNodeProbePosition(std::size_t node, std::size_t probe,
                                    std::optional<ProbePosition> position) {
    m_parts->board.Act([&](SimBoard& b) { b.BindNodeProbe(node, probe, position); });
}

TapAnswer Hardware::CommandTap(int step) {
    return m_parts->board.Act([&](SimBoard& b) { return b.Circuit()->CommandTap(step); });
}

TapAnswer Hardware::CommandTapTo(int position) {
    return m_parts->board.Act([&](SimBoard& b) { return b.Circuit()->CommandTapTo(position); });
}

bool Hardware::SetFixture(std::string_view name) {
    return m_parts->board.Act([&](SimBoard& b) { return b.Circuit()->SetFixture(name); });
}

bool Hardware::SetOpenConductor(std::size_t terminal, bool sense, bool open) {
    return m_parts->board.Act(
        [&](SimBoard& b) { return b.Circuit()->SetOpenConductor(terminal, sense, open); });
}

bool Hardware::SetSwappedCables(std::span<const std::pair<std::size_t, std::size_t>> pairs) {
    return m_parts->board.Act([&](SimBoard& b) { return b.Circuit()->SetSwappedCables(pairs); });
}

void Hardware::SetInternalProbe(std::size_t socket, std::optional<double> celsius) {
    m_parts->board.Act([&](SimBoard& b) {
        // The binding goes first, or the next slow step would overwrite the fixed temperature with
        // that of the position.
        b.BindInternalProbe(socket, std::nullopt);
        b.SafetyBoard().SetInternalProbe(socket, celsius);
    });
}

void Hardware::SetNodePlugged(std::size_t node, bool plugged) {
    m_parts->board.Act([&](SimBoard& b) {
        // BindNodeProbe checks its own indices, but Node() is indexed directly here, so an unknown
        // node is dropped beforehand.
        if (node < NodeBusModel::kNodes)
            b.NodeBus().Node(node).SetPlugged(plugged);
    });
}

void Hardware::SetNodeProbe(std::size_t node, std::size_t probe, std::optional<double> celsius) {
    m_parts->board.Act([&](SimBoard& b) {
        // Unbinds before setting, for the same reason as with the internal sockets.
        b.BindNodeProbe(node, probe, std::nullopt);
        if (node < NodeBusModel::kNodes)
            b.NodeBus().Node(node).SetProbe(probe, celsius);
    });
}

int64_t Hardware::SampleIndex() {
    return m_parts->board.Act([](SimBoard& b) { return b.SampleIndex(); });
}

std::size_t Hardware::ProtocolErrorCount() {
    return m_parts->board.Act([](SimBoard& b) { return b.Trace().Count(); });
}

std::vector<std::string> Hardware::ProtocolErrors() {
    return m_parts->board.Act([](SimBoard& b) {
        std::vector<std::string> texts;
        for (ProtocolTrace::Entry& entry : b.Trace().Entries())
            texts.push_back(std::move(entry.text));
        return texts;
    });
}

std::vector<std::string> Hardware::CalibratorCommands() {
    // The lambda returns by value, so the caller's list does not grow with later commands.
    return m_parts->board.Act([](SimBoard& b) { return b.Calibrator().Received(); });
}

}  // namespace sim
