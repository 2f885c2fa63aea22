#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int MB_INJECTIONS = 3;
inline constexpr int MB_POSITIONS = 3;

template <class T>
using MbGrid = std::array<std::array<T, MB_POSITIONS>, MB_INJECTIONS>;

// One magnetic-balance measurement: three injections into winding 0, each measuring the three
// terminal pairs (position 0 the energised one). Indexed [injection][position].
struct CMBRecord {
    // 0: the slot is not used.
    int64_t Time = 0;
    std::wstring TapText;
    std::array<std::wstring, 3> ColumnText;
    // 0: the step was not measured; a stored record carries its time in all nine.
    MbGrid<int64_t> StepTime{};
    std::wstring WindingName;
    std::wstring TapName;
    // 55.0 stands for 50/60 Hz, any other value for 16.7 Hz.
    float Frequency = 0.0f;
    // Voltage of the position over the applied one; no value when the applied one was not
    // positive.
    MbGrid<float> Ratio{};
    // The pair's voltage (V) and a second reading that is kept but not shown.
    MbGrid<std::array<float, 2>> Reading{};
    // The injection's current (A), the same at its three positions.
    MbGrid<float> Current{};
    float AppliedVoltage = 0.0f;
    int32_t MiddlePhase = 0;
    // The key: the tap of winding 0, -1 none.
    int32_t TapIndex = -1;

    [[nodiscard]] bool IsUsed() const { return Time != 0; }
    // A cleared slot only loses its time and tap text: the rest of an unused slot is never read.
    void Clear() {
        Time = 0;
        TapText.clear();
    }

    friend bool operator==(const CMBRecord&, const CMBRecord&) = default;
};
