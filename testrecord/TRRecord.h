#pragma once

#include <cstdint>
#include <string>

// One stored turns-ratio result: one phase of one winding pair at one pair of taps. A record
// whose time is 0 is free; a free record has empty texts, zero values and -1 keys (the winding
// pair 0), so that a copy of it is free as well.
struct CTRRecord {
    uint8_t ArbitraryPhase = 0;
    // Not stored in files; 0 after loading.
    uint8_t SinglePhase = 0;
    std::wstring ConnectionText;
    std::wstring ConnectionSummary;
    std::wstring Description;
    std::wstring WindingName1;
    std::wstring TapName1;
    std::wstring WindingName2;
    std::wstring TapName2;
    int64_t Time = 0;
    float Current = 0.0f;
    float TurnsRatioDeviation = 0.0f;
    float VoltsRatioDeviation = 0.0f;
    float Frequency = 0.0f;
    float PhaseAngle = 0.0f;
    float RatioRaw = 0.0f;
    float RatioTurns = 0.0f;
    float RatioVolts = 0.0f;
    float Voltage = 0.0f;
    int32_t PhaseIndex = -1;
    int32_t Tap1 = -1;
    int32_t Connection1 = -1;
    int32_t Tap2 = -1;
    int32_t Connection2 = -1;
    int32_t WindingPair = 0;

    [[nodiscard]] bool IsUsed() const { return Time != 0; }
    void Clear() { *this = CTRRecord{}; }

    friend bool operator==(const CTRRecord&, const CTRRecord&) = default;
};
