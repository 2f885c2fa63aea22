#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int SCI_PHASES = 3;

// The rated values of one winding of the pair, in the order the record and the file keep them.
struct SciRating {
    float Voltage = 0.0f;
    float Power = 0.0f;
    float Current = 0.0f;

    friend bool operator==(const SciRating&, const SciRating&) = default;
};

// One short-circuit impedance result of a winding pair at the taps of both windings: one phase
// (single-phase flag set: phase index 0 only) or three.
struct CSCIRecord {
    uint8_t SinglePhase = 0;
    // Per phase: labels of terminal codes 1 and 2, "-", labels of codes 3 and 4.
    std::array<std::wstring, SCI_PHASES> ConnectionText;
    // Per phase: label of code 1, "-", label of code 3.
    std::array<std::wstring, SCI_PHASES> TerminalPairText;
    std::array<std::wstring, SCI_PHASES> PhaseDescription;
    // Per phase: the name of the short-circuited (second) winding.
    std::array<std::wstring, SCI_PHASES> ShortText;
    std::wstring WindingName1;
    std::wstring TapName1;
    std::wstring WindingName2;
    std::wstring TapName2;
    std::wstring Description;
    // 0: the phase was not measured.
    std::array<int64_t, SCI_PHASES> PhaseTime{};
    // 0: the slot is not used.
    int64_t Time = 0;
    std::array<float, SCI_PHASES> Voltage{};
    std::array<float, SCI_PHASES> Current{};
    std::array<float, SCI_PHASES> Impedance{};
    std::array<float, SCI_PHASES> Epsilon{};
    float Frequency = 0.0f;
    SciRating Rated1;
    SciRating Rated2;
    // Never computed; 0 in a measured result, kept as the file has them.
    std::array<float, 3> Reserved{};
    float ThreePhaseImpedance = 0.0f;
    float ThreePhaseEpsilon = 0.0f;
    float ThreePhaseVoltage = 0.0f;
    int32_t Tap1 = -1;
    int32_t Tap2 = -1;
    int32_t WindingPair = 0;

    [[nodiscard]] bool IsUsed() const { return Time != 0; }
    [[nodiscard]] bool IsPhaseMeasured(int phase) const {
        return phase >= 0 && phase < SCI_PHASES && PhaseTime[static_cast<size_t>(phase)] != 0;
    }
    // A cleared slot loses its times and phase descriptions; it counts as unused by its time.
    void Clear() {
        Time = 0;
        PhaseTime.fill(0);
        for (std::wstring& d : PhaseDescription) {
            d.clear();
        }
    }

    friend bool operator==(const CSCIRecord&, const CSCIRecord&) = default;
};
