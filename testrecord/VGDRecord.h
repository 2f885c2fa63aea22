#pragma once

#include <array>
#include <cstdint>
#include <string>

// The 5 x 5 matrix of vector groups: rows the primary connections Y, YN, D, Z, ZN, columns the
// secondary connections y, yn, d, z, zn.
inline constexpr int VGD_CONNECTIONS = 5;
// A cell of the matrix: the group is excluded, an uncommon candidate or a common candidate.
inline constexpr int VGD_EXCLUDED = 0;
inline constexpr int VGD_UNCOMMON = 1;
inline constexpr int VGD_COMMON = 2;
// The clock when no clock number fits the measured shifts.
inline constexpr int VGD_CLOCK_ARBITRARY = 12;
// Steps 1..3 measure one phase shift each, step 4 the primary and step 5 the secondary neutral.
inline constexpr int VGD_STEPS = 5;

using VgdCells = std::array<std::array<int32_t, VGD_CONNECTIONS>, VGD_CONNECTIONS>;

// One detection result of a winding pair.
struct CVGDRecord {
    // Set when the record is used.
    int64_t time = 0;
    std::wstring text;
    std::array<int64_t, VGD_STEPS> stepTime{};
    // Hz; 55.0 stands for 50/60 Hz operation, any other value for 16.7 Hz.
    float frequency = 0.0f;
    // Degrees in [0, 360).
    std::array<float, 3> shift{};
    float voltage = 0.0f;
    // 0..11, VGD_CLOCK_ARBITRARY, -1 none.
    int32_t clock = -1;
    int32_t primaryNeutral = 0;
    int32_t secondaryNeutral = 0;
    VgdCells cells{};
    // The winding pair: 0 windings 0 and 1, 1 windings 0 and 2.
    int32_t id = 0;

    [[nodiscard]] bool IsUsed() const { return time != 0; }
    // The empty values; the text stays as it was.
    void Clear() {
        std::wstring keep = std::move(text);
        *this = CVGDRecord{};
        text = std::move(keep);
    }
};
