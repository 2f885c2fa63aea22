#include "sim/src/dut/TransformerModel.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "sim/src/util/SampleClock.h"

namespace sim {
namespace {

// The linear model needs only turns ratios; a fixed HV turn count keeps fluxes and
// reluctances in a comfortable numeric range for the core models.
constexpr double kHvStringTurns = 1000.0;
constexpr double kOpenOhms = 1e6;
// Below this no terminal counts as carrying current, so an off-circuit changer may turn.
constexpr double kNoCurrentAmps = 1e-3;
constexpr double kCelsiusStep = 0.01;

// The terminal index a winding end is brought out to ("1" of the HV is H1), or nothing for an
// end inside the transformer.
std::optional<std::size_t> TerminalOf(Side side, const std::string& end) {
    if (end.size() != 1 || !std::isdigit(static_cast<unsigned char>(end[0]))) {
        return std::nullopt;
    }
    return static_cast<std::size_t>((side == Side::Hv ? 0 : 4) + end[0] - '0');
}

double MaterialConstant(Material material) {
    return material == Material::Copper ? 235.0 : 225.0;
}

double StringVolts(const WindingParams& winding) {
    return winding.ratedVolts * StringVoltageFactor(winding.connection);
}

const WindingParams& Regulated(const TransformerParams& params) {
    return params.tap.winding == RegulatedWinding::Lv ? params.lv : params.hv;
}

// The share of its nominal turns a position leaves the regulated winding's string.
double PositionFactor(const TransformerParams& params, int position) {
    const double rated = Regulated(params).ratedVolts;
    return PositionVolts(params.tap, rated, position) / rated;
}

std::string CheckParams(const TransformerParams& params) {
    if (!(params.ratedVa > 0.0) || !(params.ratedHz > 0.0)) {
        return "rated power and frequency must be positive";
    }
    if (!(params.ukPercent > 0.0 && params.ukPercent < 100.0)) {
        return "uk must lie between 0 and 100 %";
    }
    for (const WindingParams* winding : {&params.hv, &params.lv}) {
        if (!(winding->ratedVolts > 0.0) || !(winding->phaseOhms >= 0.0)) {
            return "winding voltages must be positive and resistances not negative";
        }
    }
    const TapParams& tap = params.tap;
    if (tap.positions < 1 || tap.nominal < 1 || tap.nominal > tap.positions) {
        return "the nominal tap must lie within the positions";
    }
    if (!tap.positionVolts.empty() &&
        tap.positionVolts.size() != static_cast<size_t>(tap.positions)) {
        return "the tap voltages must name each of the " + std::to_string(tap.positions) +
               " positions";
    }
    for (int p = 1; p <= tap.positions; ++p) {
        if (!(PositionFactor(params, p) > 0.0) ||
            !(Regulated(params).phaseOhms + (tap.nominal - p) * tap.ohmsPerStep >= 0.0)) {
            return "a tap position gives no turns or a negative resistance";
        }
    }
    const CoreParams& core = params.core;
    if (!(core.i0Percent > 0.0) || !(core.outerLimbFactor > 0.0) || !(core.zeroSeqFactor > 0.0) ||
        !(core.kneePu > 0.0)) {
        return "core parameters must be positive";
    }
    if (!std::isfinite(core.remanencePu) || std::abs(core.remanencePu) > 1.0) {
        return "the remanence must lie between -1 and 1";
    }
    return {};
}

// I^2 R of a winding's strings at rated power.
double RatedCopperLoss(const TransformerParams& params, const WindingParams& winding) {
    const double phases = IsThreePhase(winding.connection) ? 3.0 : 1.0;
    const double amps = params.ratedVa / phases / StringVolts(winding);
    return phases * amps * amps * winding.phaseOhms;
}

ThermalParams ThermalOf(const TransformerParams& params) {
    ThermalParams thermal = params.thermal;
    if (!(thermal.copperLossWatts > 0.0)) {
        // The windings' own losses: a small transformer's thin HV wire heats far more under a
        // test current than a flat share of the rated power would say.
        const double hv = RatedCopperLoss(params, params.hv);
        const double lv = RatedCopperLoss(params, params.lv);
        if (hv + lv > 0.0) {
            thermal.copperLossWatts = hv + lv;
            thermal.hvCopperShare = hv / (hv + lv);
        } else {
            thermal.copperLossWatts = 0.005 * params.ratedVa;
        }
    }
    if (!(thermal.ironLossWatts > 0.0)) {
        thermal.ironLossWatts = 0.001 * params.ratedVa;
    }
    // The size of a transformer of this power, as a 100 VA one of 2 kg and 0.05 m^2 scaled:
    // the mass grows with the power to the 3/4, the surface with its square root.
    constexpr double kSmallVa = 100.0;
    constexpr double kSmallKilograms = 2.0;
    constexpr double kSmallSquareMetres = 0.05;
    thermal.massKilograms = kSmallKilograms * std::pow(params.ratedVa / kSmallVa, 0.75);
    thermal.surfaceSquareMetres = kSmallSquareMetres * std::sqrt(params.ratedVa / kSmallVa);
    return thermal;
}

}  // namespace

std::unique_ptr<TransformerModel> TransformerModel::Create(const TransformerParams& params,
                                                           std::string& error) {
    error = CheckParams(params);
    if (!error.empty()) {
        return nullptr;
    }
    auto layout =
        LayoutConnections(params.hv.connection, params.lv.connection, params.clock, error);
    if (!layout) {
        return nullptr;
    }
    return std::unique_ptr<TransformerModel>(new TransformerModel(params, *layout));
}

TransformerModel::TransformerModel(const TransformerParams& params, const ConnectionLayout& layout)
    : m_params(params),
      m_changer(params.tap),
      m_thermal(ThermalOf(params)),
      m_goal(params.tap.nominal) {
    m_celsius = {m_thermal.Winding(ThermalModel::kHv), m_thermal.Winding(ThermalModel::kLv)};
    UpdateProbeCelsius();
    for (Side side : {Side::Hv, Side::Lv}) {
        const std::vector<HalfWinding>& halves = side == Side::Hv ? layout.hv : layout.lv;
        for (const HalfWinding& half : halves) {
            double sum = 0.0;
            for (const HalfWinding& other : halves) {
                if (other.string == half.string) {
                    sum += other.turnsFactor * other.turnsFactor;
                }
            }
            m_sections.push_back({side, half, half.turnsFactor * half.turnsFactor / sum});
            if (side == Side::Hv) {
                ++m_hvSections;
            }
            for (const std::string* end : {&half.from, &half.to}) {
                if (const auto terminal = TerminalOf(side, *end)) {
                    m_terminals[*terminal] = true;
                }
            }
        }
    }
    const double hvVolts = StringVolts(params.hv);
    m_voltsPerTurn = hvVolts / kHvStringTurns;
    // Rated peak flux of a limb and the MMF of the peak magnetising current of a string.
    const double phases = IsThreePhase(params.hv.connection) ? 3.0 : 1.0;
    const double omega = 2.0 * std::numbers::pi * params.ratedHz;
    const double fluxBase = std::numbers::sqrt2 * hvVolts / (omega * kHvStringTurns);
    const double magnetisingAmps =
        params.core.i0Percent / 100.0 * params.ratedVa / phases / hvVolts;
    const double mmfBase = kHvStringTurns * std::numbers::sqrt2 * magnetisingAmps;
    m_core = std::make_unique<CoreModel>(params.core, phases == 1.0 ? 1 : 3, fluxBase, mmfBase);
}

Side TransformerModel::RegulatedSide() const {
    return m_params.tap.winding == RegulatedWinding::Lv ? Side::Lv : Side::Hv;
}

double TransformerModel::TapFactor(Side side) const {
    if (side != RegulatedSide()) {
        return 1.0;
    }
    return PositionFactor(m_params, m_changer.ConnectedTap());
}

double TransformerModel::StringTurns(Side side) const {
    const double nominal =
        side == Side::Hv ? kHvStringTurns : StringVolts(m_params.lv) / m_voltsPerTurn;
    return nominal * TapFactor(side);
}

double TransformerModel::StringOhms(Side side) const {
    const WindingParams& winding = side == Side::Hv ? m_params.hv : m_params.lv;
    const bool regulated = side == RegulatedSide();
    double ohms = winding.phaseOhms;
    if (regulated) {
        ohms += (m_params.tap.nominal - m_changer.ConnectedTap()) * m_params.tap.ohmsPerStep;
    }
    const double k = MaterialConstant(winding.material);
    ohms *= (k + Celsius(side)) / (k + m_params.refCelsius);
    if (!regulated) {
        return ohms;
    }
    switch (m_changer.Phase()) {
        case DiverterPhase::Main:
            return ohms;
        case DiverterPhase::OldResistor:
        case DiverterPhase::NewResistor:
            return ohms + m_params.tap.transitionOhms;
        case DiverterPhase::Bridging:
            return ohms + m_params.tap.transitionOhms / 2.0;
        case DiverterPhase::Open:
            break;
    }
    // An interrupted winding: the inductive current ends in the instrument's clamps.
    return kOpenOhms;
}

double TransformerModel::StringLeakage(Side side) const {
    // Half of the short-circuit reactance on each side, from the side's own base impedance.
    const WindingParams& winding = side == Side::Hv ? m_params.hv : m_params.lv;
    const double phases = IsThreePhase(winding.connection) ? 3.0 : 1.0;
    const double volts = StringVolts(winding);
    const double base = volts * volts / (m_params.ratedVa / phases);
    const double leakage =
        0.5 * m_params.ukPercent / 100.0 * base / (2.0 * std::numbers::pi * m_params.ratedHz);
    return leakage * TapFactor(side) * TapFactor(side);
}

WindingBranch TransformerModel::BranchOf(const Section& section) const {
    WindingBranch branch;
    branch.ohms = section.share * StringOhms(section.side);
    branch.leakageHenry = section.share * StringLeakage(section.side);
    branch.limb = section.half.limb;
    branch.turns = section.half.turnsFactor * StringTurns(section.side);
    return branch;
}

void TransformerModel::Attach(Netlist& netlist, double dt) {
    std::vector<WindingBranch> branches;
    for (const Section& section : m_sections) {
        const std::string letter = section.side == Side::Hv ? "H" : "X";
        auto node = [&](const std::string& local) {
            if (local.size() == 1 && std::isdigit(static_cast<unsigned char>(local[0]))) {
                return netlist.Node("dut." + letter + local);
            }
            return netlist.Node("dut." + letter + "." + local);
        };
        WindingBranch branch = BranchOf(section);
        branch.from = node(section.half.from);
        branch.to = node(section.half.to);
        branches.push_back(branch);
    }
    m_windings = &netlist.Add<CoupledInductors>(std::move(branches), m_core.get(), dt);
}

void TransformerModel::Detach(Netlist& netlist) {
    if (m_windings != nullptr) {
        netlist.Remove(*m_windings);
    }
    m_windings = nullptr;
}

bool TransformerModel::HasTerminal(Terminal terminal) const {
    return m_terminals[static_cast<size_t>(terminal)];
}

bool TransformerModel::SetTap(int position) {
    if (!m_changer.Place(position)) {
        return false;
    }
    m_goal = position;
    UpdateBranches();
    return true;
}

bool TransformerModel::TerminalCurrentFlows() const {
    if (m_windings == nullptr) {
        return false;
    }
    // What enters each terminal node from outside: the currents of the sections that start
    // there, less those of the sections that end there.
    std::array<double, kTerminalCount> entering{};
    for (std::size_t k = 0; k < m_sections.size(); ++k) {
        const Section& section = m_sections[k];
        const double amps = m_windings->Current(static_cast<int>(k));
        for (const auto& [end, sign] :
             {std::pair{&section.half.from, 1.0}, std::pair{&section.half.to, -1.0}}) {
            if (const auto terminal = TerminalOf(section.side, *end)) {
                entering[*terminal] += sign * amps;
            }
        }
    }
    for (double amps : entering) {
        if (std::abs(amps) > kNoCurrentAmps) {
            return true;
        }
    }
    return false;
}

TapAnswer TransformerModel::CommandTap(int step) {
    return CommandTapTo(m_goal + (step > 0 ? 1 : -1));
}

TapAnswer TransformerModel::CommandTapTo(int position) {
    if (m_params.tap.positions < 2) {
        return TapAnswer::NoChanger;
    }
    if (position < 1 || position > m_params.tap.positions) {
        return TapAnswer::NoSuchPosition;
    }
    if (!m_params.tap.onLoad) {
        if (TerminalCurrentFlows()) {
            return TapAnswer::CurrentFlows;
        }
        // An off-circuit changer never moves, so only its range could refuse the place.
        return SetTap(position) ? TapAnswer::Taken : TapAnswer::NoSuchPosition;
    }
    m_goal = position;
    return TapAnswer::Taken;
}

bool TransformerModel::Tick(int64_t sample, bool raiseContact, bool lowerContact) {
    if (m_windings != nullptr) {
        // The HV sections come first; each side's heat adds up in section order.
        double hv = m_heatJoules[0];
        double lv = m_heatJoules[1];
        const std::size_t sections = m_sections.size();
        for (std::size_t k = 0; k < sections; ++k) {
            const double amps = m_windings->Current(static_cast<int>(k));
            const double joules = m_windings->Branch(static_cast<int>(k)).ohms * amps * amps *
                                  SampleClock::kSamplePeriod;
            if (k < m_hvSections) {
                hv += joules;
            } else {
                lv += joules;
            }
        }
        m_heatJoules = {hv, lv};
    }
    if (sample % SampleClock::kSlowStepSamples == 0) {
        StepThermal();
    }
    // A changer at rest on its goal with both contacts open, as before: nothing moves.
    if (!raiseContact && !lowerContact && !m_raise && !m_lower && !m_changer.Moving() &&
        m_goal == m_changer.Position()) {
        return false;
    }
    // The contacts start the motor on closing; a pulse the changer ignores leaves the goal.
    for (auto [closed, last, direction] :
         {std::tuple{raiseContact, &m_raise, 1}, std::tuple{lowerContact, &m_lower, -1}}) {
        if (closed && !*last && m_changer.Start(direction, sample)) {
            m_goal = m_changer.Position() + direction;
        }
        *last = closed;
    }
    if (!m_changer.Moving() && m_goal != m_changer.Position()) {
        (void)m_changer.Start(m_goal > m_changer.Position() ? 1 : -1, sample);
    }
    const TapChangerModel::Tick tick = m_changer.Advance(sample);
    if (tick.connectionChanged) {
        UpdateBranches();
    }
    return tick.stepEnded;
}

void TransformerModel::SetCelsius(double celsius) {
    m_celsius.fill(celsius);
    UpdateBranches();
}

void TransformerModel::StepThermal() {
    constexpr double kSeconds = SampleClock::kSlowStepSamples * SampleClock::kSamplePeriod;
    m_thermal.Step(kSeconds, {m_heatJoules[0] / kSeconds, m_heatJoules[1] / kSeconds});
    m_heatJoules = {};
    UpdateProbeCelsius();
    const std::array<double, 2> celsius = {m_thermal.Winding(ThermalModel::kHv),
                                           m_thermal.Winding(ThermalModel::kLv)};
    // Resistance follows the temperature in steps of kCelsiusStep (4e-5 of R for copper); a
    // winding that keeps its temperature keeps its factorisation, and the AC bridge its steady
    // state.
    if (std::abs(celsius[0] - m_celsius[0]) >= kCelsiusStep ||
        std::abs(celsius[1] - m_celsius[1]) >= kCelsiusStep) {
        m_celsius = celsius;
        UpdateBranches();
    }
}

bool TransformerModel::Temperatures(std::array<double, kProbePositionCount>& celsius) const {
    celsius = m_probeCelsius;
    return true;
}

void TransformerModel::UpdateProbeCelsius() {
    for (size_t p = 0; p < kProbePositionCount; ++p) {
        m_probeCelsius[p] = m_thermal.At(static_cast<ProbePosition>(p));
    }
}

void TransformerModel::UpdateBranches() {
    if (m_windings == nullptr) {
        return;
    }
    for (size_t k = 0; k < m_sections.size(); ++k) {
        const WindingBranch branch = BranchOf(m_sections[k]);
        m_windings->SetBranch(static_cast<int>(k), branch.ohms, branch.leakageHenry, branch.turns);
    }
}

}  // namespace sim
