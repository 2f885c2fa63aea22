#pragma once

// What the measuring source can deliver. A start whose values lie outside is refused where it
// enters the instrument (CMeasSystem); the source's set-ups fit a value that passed to the
// source they drive with the same bounds. Only a current above the 16 A source's top in a run
// that source alone serves (the joint and the tap-changer runs) is changed on its way: reduced
// to that top.

// A range of a source value: [min, max], or (min, max] for a value that must be above its
// minimum. NaN lies in no range.
struct SourceRange {
    enum class Lower { Closed, Open };

    float min = 0.0f;
    float max = 0.0f;
    Lower lower = Lower::Closed;

    [[nodiscard]] constexpr bool IsBelow(float v) const {
        return lower == Lower::Closed ? !(v >= min) : !(v > min);
    }
    [[nodiscard]] constexpr bool IsAbove(float v) const { return v > max; }
};

// The supply's whole voltage. As the outputs' voltage of a set-up it asks for the most that
// set-up's source gives: each set-up takes it down to its own top.
inline constexpr float SOURCE_WHOLE_VOLTAGE_V = 100.0f;

// The direct test current of the resistance, tap-changer and demagnetisation runs, in amperes.
inline constexpr SourceRange TEST_CURRENT{0.015f, 32.0f};
// The largest current of the 16 A source (the 16 A / 100 V, dual, Ydn, zero-flux and tap-changer
// set-ups); a larger test current needs the 32 A / 50 V source.
inline constexpr float SOURCE_16A_CURRENT_MAX = 16.0f;

// The alternating source of the ratio runs: rms voltage in volts, the current it may drive in
// amperes, frequency in hertz. Without a voltage or a current the run would measure noise.
inline constexpr SourceRange RATIO_VOLTAGE{0.0f, 67.0f, SourceRange::Lower::Open};
inline constexpr SourceRange RATIO_CURRENT{0.0f, 0.8f, SourceRange::Lower::Open};
inline constexpr SourceRange RATIO_FREQUENCY{5.0f, 200.0f};
