#pragma once

#include <cstdint>

// The acquisition engine's range rules, on the peak estimate P of a record in counts
// (CAdcRecord::PeakEstimate). Range 0 is the least sensitive.

// Thresholds in counts of the 24-bit converters' 8388608.
inline constexpr int64_t ADC_PEAK_90 = 7549746;
inline constexpr int64_t ADC_PEAK_8 = 671089;
inline constexpr int64_t ADC_PEAK_4 = 335544;
inline constexpr int64_t ADC_PEAK_DOWN_2 = 319566;
inline constexpr int64_t ADC_PEAK_08 = 67109;
inline constexpr int64_t ADC_PEAK_04 = 33554;
inline constexpr int64_t ADC_PEAK_004 = 3355;

// The alternating mode's proposal for a record at range r: it may jump several ranges. A
// record outside the measuring ranges is proposed range 0, the safe one.
[[nodiscard]] inline int AdcProposeRange(int r, int64_t p) {
    switch (r) {
        case 0:
            return p >= ADC_PEAK_8 ? 0 : p >= ADC_PEAK_08 ? 1 : p < ADC_PEAK_004 ? 3 : 2;
        case 1:
            return p >= ADC_PEAK_90 ? 0 : p >= ADC_PEAK_8 ? 1 : p < ADC_PEAK_04 ? 3 : 2;
        case 2:
            return p >= ADC_PEAK_90 ? 1 : p < ADC_PEAK_4 ? 3 : 2;
        case 3:
            return p >= ADC_PEAK_90 ? 2 : 3;
        default:
            return 0;
    }
}

// The continuous mode's decision for one voltage channel at range r: one step at a time. A
// channel at range 4 stays there.
[[nodiscard]] inline int AdcStepRange(int r, int64_t p) {
    if (p > ADC_PEAK_90 && r >= 1 && r <= 3) {
        return r - 1;
    }
    if ((p < ADC_PEAK_8 && (r == 0 || r == 1)) || (p < ADC_PEAK_DOWN_2 && r == 2)) {
        return r + 1;
    }
    return r;
}

// The multiplexer nibble of a terminal bit of the first winding (8, 4, 2, 1) or of the second
// (128, 64, 32, 16); 4 (open) for anything else.
[[nodiscard]] inline int AdcTerminalCode(int bit) {
    switch (bit) {
        case 8:
            return 0;
        case 4:
            return 1;
        case 2:
            return 2;
        case 1:
            return 3;
        default:
            return 4;
    }
}

[[nodiscard]] inline int AdcTerminalCodeSecond(int bit) {
    return bit % 16 == 0 ? AdcTerminalCode(bit / 16) : 4;
}

// One multiplexer configuration as terminal bits: voltage pair A across two terminals of the
// first winding (8, 4, 2, 1), pair B across two of the second (128, 64, 32, 16). Any other bit
// leaves its input open.
struct AdcTerminalPairs {
    int pairA1 = 0;
    int pairA2 = 0;
    int pairB1 = 0;
    int pairB2 = 0;
};

// The acquisition settings of a request: configuration A, which every mode reads, configuration
// B, which the alternating mode reads in turn with A, and the four-wire option (three resistors,
// the second pair of voltage inputs).
struct AdcRangeConfig {
    AdcTerminalPairs configA;
    AdcTerminalPairs configB;
    bool fourWire = false;
};
