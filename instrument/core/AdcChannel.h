#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "instrument/AdcRanges.h"

// The converters' sample rate: 240625 / 32 samples per second, the same on all four channels.
inline constexpr double ADC_SAMPLE_RATE = 240625.0 / 32.0;

// Ranges 0..4 exist on the converters; 0..3 are the measuring ranges (0 the least sensitive),
// and only they have scale factors, offsets and limits.
inline constexpr int ADC_RANGES = 5;
inline constexpr int ADC_MEAS_RANGES = 4;
inline constexpr int ADC_CHANNELS = 4;
// One read delivers at most 12 blocks of 10 samples per channel.
inline constexpr int ADC_MAX_SAMPLES = 120;

// One of the four converter channels: 0 and 1 measure voltages, 2 and 3 currents. Its range
// tables are fixed by the hardware; scale factors come from the calibration and offsets from
// the nulling sequences.
class CAdcChannel {
public:
    using Samples = std::array<int64_t, ADC_MAX_SAMPLES>;

    explicit CAdcChannel(int index);

    // Physical units per count at a range; 0 at range 4, which has no calibration, so that a
    // channel left there shows nothing rather than a value of another range.
    [[nodiscard]] float ScaleAt(int range) const;
    [[nodiscard]] float Scale() const { return ScaleAt(GetRange()); }
    // Counts x 65536 subtracted from every raw sample at a range; 0 at range 4.
    [[nodiscard]] int64_t OffsetAt(int range) const;
    [[nodiscard]] float LimitAt(int range) const;
    // The least peak value the channel tells from nothing: what the range rules take as a
    // signal at all (ADC_PEAK_004, 0.04 % of full scale) on its most sensitive range. Below it
    // no range resolves a reading, whichever range the channel is on.
    [[nodiscard]] float ResolutionFloor() const {
        return static_cast<float>(ADC_PEAK_004) * ScaleAt(ADC_MEAS_RANGES - 1);
    }
    // The value a measuring range shows at full scale, and its unit.
    [[nodiscard]] float FullScaleAt(int range) const;
    [[nodiscard]] const wchar_t* UnitAt(int range) const;
    // The calibrated scale factors of the measuring ranges.
    void Calibrate(const std::array<float, ADC_MEAS_RANGES>& scales) { m_afScale = scales; }
    // A nulling block's mean, counts x 65536, into the offset of the present range; range 4 has
    // none.
    void AddToOffset(int64_t mean);

    [[nodiscard]] int GetRange() const { return m_nRange; }
    void SetRange(int range) { m_nRange = static_cast<uint8_t>(range); }
    // The range a selection stages for the command that switches it.
    void StageRange(int range) { m_nStagedRange = static_cast<uint8_t>(range); }
    [[nodiscard]] int GetStagedRange() const { return m_nStagedRange; }
    // The present range kept while a nulling ladder walks the ranges.
    void SaveRange() { m_nSavedRange = m_nRange; }
    [[nodiscard]] int GetSavedRange() const { return m_nSavedRange; }
    // The register values of the present range, and the multiplexer gain code of a range.
    [[nodiscard]] uint8_t GetGain() const { return m_abGain[m_nRange]; }
    [[nodiscard]] uint8_t GetInput() const { return m_abInput[m_nRange]; }
    [[nodiscard]] uint8_t GainCodeAt(int range) const { return m_abGainCode.at(range); }

    // The sample count of the converter's FIFO at a read, or none when the read failed.
    void NoteFifo(std::optional<int> count) {
        m_bDataPresent = count.value_or(0) != 0;
        m_nWordCount = static_cast<uint16_t>(count ? 2 * *count : 1024);
    }
    [[nodiscard]] bool HasData() const { return m_bDataPresent != 0; }
    [[nodiscard]] int GetWordCount() const { return m_nWordCount; }
    // Sample n of the present read, counts x 65536, offset already subtracted.
    void PutSample(int n, int64_t sample) { m_anSamples[n] = sample; }
    [[nodiscard]] const Samples& GetSamples() const { return m_anSamples; }

private:
    uint8_t m_bDataPresent = 0;
    uint16_t m_nWordCount = 1024;
    // Written on the hardware thread, shown by the service pages.
    std::atomic<uint8_t> m_nRange{0};
    uint8_t m_nSavedRange = 0;
    uint8_t m_nStagedRange = 0;
    std::array<uint8_t, ADC_RANGES> m_abGain{};
    std::array<uint8_t, ADC_RANGES> m_abInput{};
    std::array<uint8_t, ADC_RANGES> m_abGainCode{};
    std::array<float, ADC_MEAS_RANGES> m_afLimit{};
    std::array<float, ADC_MEAS_RANGES> m_afScale{};
    std::array<int64_t, ADC_MEAS_RANGES> m_anOffset{};
    Samples m_anSamples{};
    std::array<const wchar_t*, ADC_MEAS_RANGES> m_aszUnit{};
    std::array<float, ADC_MEAS_RANGES> m_afFullScale{};
};
