#pragma once

#include <array>
#include <atomic>
#include <cstdint>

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
    explicit CAdcChannel(int index);

    // Physical units per count at a range; 0 at range 4, which has no calibration, so that a
    // channel left there shows nothing rather than a value of another range.
    [[nodiscard]] float ScaleAt(int range) const;
    [[nodiscard]] float Scale() const { return ScaleAt(m_nRange); }
    // Counts x 65536 subtracted from every raw sample at a range; 0 at range 4.
    [[nodiscard]] int64_t OffsetAt(int range) const;
    [[nodiscard]] float LimitAt(int range) const;

    int m_nIndex = 0;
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
    // Counts x 65536 of the last read, offset already subtracted.
    std::array<int64_t, ADC_MAX_SAMPLES> m_anSamples{};
    std::array<const wchar_t*, ADC_MEAS_RANGES> m_aszUnit{};
    std::array<float, ADC_MEAS_RANGES> m_afFullScale{};
};
