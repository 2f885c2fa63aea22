#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "sim/CircuitPort.h"
#include "sim/src/circuit/Elements.h"
#include "sim/src/circuit/MnaSolver.h"
#include "sim/src/circuit/Netlist.h"
#include "sim/src/circuit/PwlState.h"
#include "sim/src/dut/DeviceModel.h"
#include "sim/src/fixture/Fixture.h"

namespace sim {

// The analogue side of the instrument with its fixture and device under test, solved once per
// sample: relays joining the buses B0..B3 to the terminals, the shunt chains of lines A and B,
// the three supply channels in DC mode or the two bridge sides in AC mode, the voltage inputs
// and the 150 V clamps.
class Circuit final : public CircuitPort {
public:
    static constexpr double kRelayOhms = 0.020;
    static constexpr std::array<double, kShuntSegmentCount> kShuntOhms = {5e-3, 0.2, 33.333};
    static constexpr double kEarthingOhms = 100e3;
    // A voltage input behind the DC attenuator draws 1 uA/V, which the program takes off the
    // measured current.
    static constexpr double kInputOhms = 1e6;
    // In the AC bridge the inputs are the detector's high-impedance differential stage
    // (100 MOhm; its few tens of pF are above 100 MOhm at the test frequencies and are left
    // out). An unexcited winding is read through its own magnetising reactance, which on a
    // large transformer is of the order of a megaohm at the bridge's voltages: a 1 MOhm load
    // there would pull a magnetic balance reading down by many points.
    static constexpr double kAcInputOhms = 100e6;
    static constexpr double kClampVolts = 150.0;

    Circuit();
    ~Circuit() override;
    Circuit(const Circuit&) = delete;
    Circuit& operator=(const Circuit&) = delete;

    // Puts a device under test in place (nullptr: none), connected through the present fixture.
    void SetDevice(std::unique_ptr<DeviceModel> device);
    void SetFixture(Fixture::Kind kind, bool lvShortNeutral = false);
    DeviceModel* Device() const { return m_device.get(); }
    Fixture& GetFixture() { return m_fixture; }

    void Step(const CircuitInputs& inputs, CircuitOutputs& outputs) override;

    TapAnswer CommandTap(int step) override;
    TapAnswer CommandTapTo(int position) override;
    bool SetLvShort(bool on) override;
    bool SetFixture(std::string_view name) override;
    bool SetOpenConductor(std::size_t terminal, bool sense, bool open) override;
    bool SetSwappedCables(std::span<const std::pair<std::size_t, std::size_t>> pairs) override;
    void SetHeating(double watts) override;
    void SetAmbient(double celsius) override;

    const MnaSolver& Solver() const { return m_solver; }
    const Netlist& Nodes() const { return m_netlist; }
    // Steps that found a singular matrix and kept the previous solution.
    uint64_t FailedSteps() const { return m_failedSteps; }

private:
    struct Line {
        NodeId bus;
        NodeId tap1;
        NodeId tap2;
        NodeId end;
    };

    void Wire();
    void Connect();
    void Disconnect();
    void ApplyMode(SupplyMode mode, bool rangeBit);
    void ApplyRelays(uint64_t image);
    void ApplyInputs(const CircuitInputs& inputs);
    void Drive(const CircuitInputs& inputs);
    void Collect(CircuitOutputs& outputs) const;

    Netlist m_netlist;
    MnaSolver m_solver;
    std::array<NodeId, kBusCount> m_bus{};
    std::array<Line, kShuntLineCount> m_line{};
    NodeId m_channel1Plus = kEarth;
    TerminalNodes m_terminals;
    std::array<Resistor*, kRelayCount> m_relays{};
    std::array<Resistor*, 2> m_earthing{};
    Resistor* m_rangeJoin = nullptr;
    Resistor* m_bridgeCentre = nullptr;
    std::array<SupplyChannel*, kSupplyChannelCount> m_channels{};
    VoltageSource* m_bridgeMinus = nullptr;
    FoldbackSource* m_bridgePlus = nullptr;
    std::array<Resistor*, 2> m_inputs{};
    std::array<Clamp*, 2> m_inputClamps{};
    std::unique_ptr<DeviceModel> m_device;
    Fixture m_fixture{Fixture::Kind::Standard};
    std::optional<SupplyMode> m_mode;
    bool m_rangeBit = false;
    uint64_t m_relayImage = 0;
    uint64_t m_failedSteps = 0;
};

}  // namespace sim
