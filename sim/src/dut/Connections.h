#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/DutParams.h"

namespace sim {

// One winding section: `turnsFactor` (signed) times the side's string turns on `limb`, wound
// from `from` to `to`. Node names are local to the side: "0" to "3" are terminals 0..3 (neutral
// and phases), "n" an internal neutral, "j<k>" the middle of zig-zag string k.
struct HalfWinding {
    int string = 0;
    int limb = 0;
    double turnsFactor = 1.0;
    std::string from;
    std::string to;
};

struct ConnectionLayout {
    std::vector<HalfWinding> hv;
    std::vector<HalfWinding> lv;
};

// Voltage across one winding string as a fraction of the rated line voltage.
double StringVoltageFactor(Connection connection);
bool IsThreePhase(Connection connection);

// The windings of both sides for a vector group: the HV side in its fixed arrangement (phase k
// on limb k; a delta winds phase k from terminal k+1 to terminal k+2), the LV side cyclically
// relabelled and reversed so that its voltages lag by clock x 30 degrees. The arrangement is
// the one the program's connection sets assume, so a measured pair is always a winding pair of
// one limb. Nothing, with the reason in `error`, for an impossible pair (Yy with an odd clock,
// Yd with an even one, single phase on one side only, clock outside 0..11).
std::optional<ConnectionLayout> LayoutConnections(Connection hv, Connection lv, int clock,
                                                  std::string& error);

}  // namespace sim
