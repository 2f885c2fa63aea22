#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "sim/DutParams.h"
#include "sim/src/circuit/Elements.h"
#include "sim/src/dut/Connections.h"
#include "sim/src/dut/CoreModel.h"
#include "sim/src/dut/DeviceModel.h"
#include "sim/src/dut/TapChangerModel.h"
#include "sim/src/dut/ThermalModel.h"

namespace sim {

enum class Side : uint8_t { Hv, Lv };

// A transformer: windings with resistance and leakage on one or three limbs of a saturating,
// hysteretic core, connected as the vector group says, and a tap position.
class TransformerModel final : public DeviceModel {
public:
    // Nothing, with the reason in `error`, for impossible values or an impossible vector group.
    static std::unique_ptr<TransformerModel> Create(const TransformerParams& params,
                                                    std::string& error);

    void Attach(Netlist& netlist, double dt) override;
    void Detach(Netlist& netlist) override;
    bool HasTerminal(Terminal terminal) const override;

    const TransformerParams& Params() const { return m_params; }
    bool Tick(int64_t sample, bool raiseContact, bool lowerContact) override;

    // Puts the changer on a position at once (the starting position). False (and no change)
    // outside 1..positions or while it moves.
    [[nodiscard]] bool SetTap(int position);
    int Tap() const { return m_changer.Position(); }
    // The operator's command: one step up (+1) or down (-1), or to a position. An on-load
    // changer runs its motor, step by step; an off-circuit one turns at once, and only while no
    // current enters the windings at their terminals (a loop current left circulating in a
    // delta after a run does not hold it). A changer of a single position is none.
    [[nodiscard]] TapAnswer CommandTap(int step) override;
    [[nodiscard]] TapAnswer CommandTapTo(int position) override;
    // Winding temperatures for the resistances, until the thermal model's next step.
    void SetCelsius(double celsius);
    double Celsius(Side side) const { return m_celsius[side == Side::Hv ? 0 : 1]; }
    const ThermalModel& Thermal() const { return m_thermal; }
    void SetAmbient(double celsius) override {
        m_thermal.SetAmbient(celsius);
        UpdateProbeCelsius();
    }
    void SetHeating(double watts) override { m_thermal.SetHeating(watts); }
    bool Temperatures(std::array<double, kProbePositionCount>& celsius) const override;
    // Turns of one winding string of a side at the present tap.
    double StringTurns(Side side) const;
    const CoreModel& Core() const { return *m_core; }
    // The winding block while attached, else nullptr.
    const CoupledInductors* Windings() const { return m_windings; }

private:
    struct Section {
        Side side;
        HalfWinding half;
        double share;  // of the string's resistance and leakage
    };

    TransformerModel(const TransformerParams& params, const ConnectionLayout& layout);
    WindingBranch BranchOf(const Section& section) const;
    void UpdateBranches();
    double StringOhms(Side side) const;
    double StringLeakage(Side side) const;
    // The side whose turns and resistance the tap changer sets.
    Side RegulatedSide() const;
    // The share of its nominal turns the tap leaves a side's string: 1 off the regulated side.
    double TapFactor(Side side) const;

    TransformerParams m_params;
    // HV sections first, then LV.
    std::vector<Section> m_sections;
    std::size_t m_hvSections = 0;
    std::array<bool, kTerminalCount> m_terminals{};
    std::unique_ptr<CoreModel> m_core;
    double m_voltsPerTurn = 1.0;
    // Whether current enters or leaves the windings at a terminal.
    bool TerminalCurrentFlows() const;

    void StepThermal();
    // The temperature at each probe position, as the thermal model has it since its last
    // step or change of ambient.
    void UpdateProbeCelsius();

    TapChangerModel m_changer;
    ThermalModel m_thermal;
    std::array<double, 2> m_heatJoules{};
    int m_goal;
    bool m_raise = false;
    bool m_lower = false;
    std::array<double, 2> m_celsius{};
    std::array<double, kProbePositionCount> m_probeCelsius{};
    CoupledInductors* m_windings = nullptr;
};

}  // namespace sim
