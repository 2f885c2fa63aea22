#pragma once

#include <cstdint>
#include <string>

class CDutData;

// The turns-ratio and short-circuit stores measure a pair of windings: pair 0 windings 0 and 1,
// 1 windings 0 and 2, 2 windings 1 and 2. Any other pair (a damaged file) names no winding.
struct CWindingPair {
    int First = -1;
    int Second = -1;
};
[[nodiscard]] CWindingPair GetPairWindings(int pair);

// The terminal label of a terminal code of the pair: 0x02, 0x04, 0x08 terminals A, B, C and 0x01
// the neutral of the first winding, 0x20, 0x40, 0x80, 0x10 those of the second; empty for any
// other code and for a pair that names no winding.
[[nodiscard]] std::wstring BuildTerminalName(const CDutData& dut, int pair, uint8_t code);

// The voltage a result is rated at: the voltage of the winding's current tap when it has a tap
// changer, else its nominal voltage; no value for a tap outside the winding's defined taps.
[[nodiscard]] float GetRatedWindingVoltage(const CDutData& dut, int winding, int tap);
