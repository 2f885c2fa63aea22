#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/NoValue.h"
#include "instrument/ScopeCapture.h"
#include "instrument/meas/ProbeTable.h"
#include "testrecord/SlotArray.h"

inline constexpr int TC_PHASES = 3;
// Samples per captured trace, as the recorder takes them: 0.5 s at 6500 samples per second.
inline constexpr int TC_POINTS = CScopeCapture::kPoints;
inline constexpr float TC_SAMPLE_RATE = CScopeCapture::kPointRate;

// One point of a recorded curve; both values have no value in a cleared record.
struct CTCPoint {
    float voltage = NO_VALUE_FLOAT;
    float current = NO_VALUE_FLOAT;
};

// Only a recorded curve takes memory.
using TcCurve = CSlotArray<CTCPoint, TC_POINTS>;

// One tap transition (winding, from tap, to tap) with the static values of every phase before
// and after the change, its switching times and the recorded curve of each phase.
struct CTCRecord {
    std::array<uint8_t, TC_PHASES> curveValid{};
    std::array<uint8_t, TC_PHASES> beforeValid{};
    std::array<uint8_t, TC_PHASES> afterValid{};
    std::array<std::wstring, TC_PHASES> description;
    // Set when the record is used.
    int64_t time = 0;
    int32_t fromTap = -1;
    int32_t toTap = -1;
    int32_t winding = -1;
    std::array<float, TC_PHASES> rBefore{};
    std::array<float, TC_PHASES> rAfter{};
    std::array<float, TC_PHASES> uBefore{};
    std::array<float, TC_PHASES> uAfter{};
    std::array<float, TC_PHASES> iBefore{};
    std::array<float, TC_PHASES> iAfter{};
    float testCurrent = 0.0f;
    // Seconds.
    std::array<float, TC_PHASES> tFall{};
    std::array<float, TC_PHASES> tRise{};
    // A: maximum minus minimum of the current trace.
    std::array<float, TC_PHASES> delta{};
    std::array<int64_t, TC_PHASES> phaseTime{};
    std::array<TcCurve, TC_PHASES> curve{};
    // Mean temperature at the static values before the change; 0.0 or no value: none.
    std::array<float, TC_PHASES> temperature{};
    std::array<float, TC_PHASES> manualTemperature{NO_VALUE_FLOAT, NO_VALUE_FLOAT, NO_VALUE_FLOAT};
    std::array<ProbeValues, TC_PHASES> sensor{};

    CTCRecord() {
        for (ProbeValues& table : sensor) {
            table.fill(NO_VALUE_FLOAT);
        }
    }
    [[nodiscard]] bool IsUsed() const { return time != 0; }
    void Clear() { *this = CTCRecord{}; }
};
