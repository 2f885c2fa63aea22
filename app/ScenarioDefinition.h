#pragma once

#include <array>
#include <optional>

#include "testrecord/DutData.h"

namespace sim {
struct Scenario;
}  // namespace sim

namespace app {

// The definition of the transformer a scenario simulates, as an engineer types it in from the
// rating plate: HV and LV with their connections, the clock on the LV, rated voltages and power,
// wire materials, and the tap changer on its winding with one position per tap, named 1 to n,
// the nominal one marked, each tap's voltage as the simulator's turns give it. The factory's
// winding names and terminal labels; no identity texts. Nothing for a scenario without a
// transformer (nothing connected, the resistor box, the calibration fixtures).
[[nodiscard]] std::optional<CDutData> ScenarioDefinition(const sim::Scenario& scenario);

// The actual tap of each winding of that definition (0 HV, 1 LV, 2 TV) as the scenario starts:
// the tap named after the changer's position on the winding that carries it, -1 elsewhere and
// for a scenario without a tap changer.
[[nodiscard]] std::array<int, 3> ScenarioActualTaps(const sim::Scenario& scenario);

}  // namespace app
