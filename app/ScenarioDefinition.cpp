/*
 * Builds a device definition from the transformer plate of a simulated scenario, and gives the tap
 * each winding starts on. Both public functions test the same scenario kind, tap changer kind and
 * regulated winding, so the winding that gets a tap table is also the one that gets an actual tap.
 * Positions count from 1 in the scenario and taps from 0 in the definition, and both functions
 * must shift them alike.
 */
#include "app/ScenarioDefinition.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/ConnectionCodes.h"
#include "sim/Scenario.h"

namespace app {
namespace {

constexpr int kHv = 0;
constexpr int kLv = 1;
constexpr int kTv = 2;
constexpr int kNoClock = -1;
constexpr int kTapOrdinary = 0;
constexpr int kTapNominal = 1;

int ConnectionCode(sim::Connection connection) {
    switch (connection) {
        case sim::Connection::Y:
            return CONNECTION_Y;
        case sim::Connection::Yn:
            return CONNECTION_YN;
        case sim::Connection::D:
            return CONNECTION_D;
        case sim::Connection::Z:
            return CONNECTION_Z;
        case sim::Connection::Zn:
            return CONNECTION_ZN;
        case sim::Connection::Single:
            return CONNECTION_SINGLE;
    }
    // Reached only by a value outside the listed ones: without a default case, a compiler can warn
    // when a new enumerator lacks its case.
    return CONNECTION_NONE;
}

// The rows of g_aWireMaterials: copper by its IEC temperature constant, and aluminium.
uint16_t WireMaterialCode(sim::Material material) {
    // Rows are picked by index, so reordering g_aWireMaterials changes the result; any material
    // but aluminium takes row 0.
    return material == sim::Material::Aluminium ? g_aWireMaterials[2].Code
                                                : g_aWireMaterials[0].Code;
}

// Position 1 is the top of the range: each position below the nominal one adds a step.
void DefineTaps(CDutData& dut, int winding, const sim::TapParams& tap, double ratedVolts) {
    dut.SetTapChanger(winding, true);
    for (int position = 1; position <= tap.positions; ++position) {
        // With 5 positions and nominal 3, position 3 becomes tap 2, named "3" and marked
        // kTapNominal.
        dut.SetTap(winding, position - 1,
                   {std::to_wstring(position), position == tap.nominal ? kTapNominal : kTapOrdinary,
                    static_cast<float>(sim::PositionVolts(tap, ratedVolts, position))});
    }
}

}  // namespace

std::optional<CDutData> ScenarioDefinition(const sim::Scenario& scenario) {
    if (scenario.dut != sim::DutKind::Transformer) {
        return std::nullopt;
    }
    const sim::TransformerParams& plate = scenario.transformer;
    CDutData dut;
    dut.SetVoltagesAvailable(true);
    const std::array<const sim::WindingParams*, 2> windings{&plate.hv, &plate.lv};
    // kHv and kLv index the array above, so its order must match them; both windings get the same
    // rated power.
    for (int w = kHv; w <= kLv; ++w) {
        const sim::WindingParams& winding = *windings[static_cast<size_t>(w)];
        dut.SetConnection(w, ConnectionCode(winding.connection));
        dut.SetNominalVoltage(w, static_cast<float>(winding.ratedVolts));
        dut.SetRatedPower(w, static_cast<float>(plate.ratedVa));
        dut.SetWireMaterial(w, WireMaterialCode(winding.material));
    }
    dut.SetVectorGroup(kHv, kNoClock);
    dut.SetVectorGroup(kLv, plate.clock);
    dut.SetConnection(kTv, CONNECTION_NONE);
    dut.SetVectorGroup(kTv, kNoClock);
    if (scenario.tapChanger.kind != sim::TapChangerKind::None) {
        const bool onHv = plate.tap.winding == sim::RegulatedWinding::Hv;
        DefineTaps(dut, onHv ? kHv : kLv, plate.tap,
                   onHv ? plate.hv.ratedVolts : plate.lv.ratedVolts);
    }
    // Cleared after the last setter, so the caller gets an unmodified definition whatever the
    // setters did to the flag.
    dut.m_bModified = 0;
    return dut;
}

std::array<int, 3> ScenarioActualTaps(const sim::Scenario& scenario) {
    std::array<int, 3> taps{-1, -1, -1};
    // A changer at position 4 on the HV gives {3, -1, -1}.
    if (scenario.dut == sim::DutKind::Transformer &&
        scenario.tapChanger.kind != sim::TapChangerKind::None) {
        const int winding =
            scenario.transformer.tap.winding == sim::RegulatedWinding::Hv ? kHv : kLv;
        // Position p is the definition's tap p - 1, named p.
        taps[static_cast<size_t>(winding)] = scenario.tapChanger.position - 1;
    }
    return taps;
}

}  // namespace app
