#pragma once

#include <array>

// What a resistance run leaves in the measurement system: the live resistances of the three
// measuring channels and the live currents of the two current channels. The winding resistance
// and the heat run take them alike, each into its own store.
struct ResistanceLiveValues {
    std::array<float, 3> Resistance{};
    std::array<float, 2> Current{};
};
