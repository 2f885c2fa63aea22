#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// One measured quantity of the acquisition engine: records 0 and 1 are the voltage channels (2
// and 3 the same channels in the second configuration of the alternating mode), record 4 and 5
// the current channels. Samples are counts x 65536 in signed 64 bits; the filters run on them
// with shifts only. The engine's hardware thread owns the filter states and sums; the values
// it publishes are atomics, read through the getters on other threads.
class CAdcRecord {
public:
    // The converter channel the record takes its samples from.
    explicit CAdcRecord(int channel) : m_nChannel(static_cast<uint8_t>(channel)) {}

    [[nodiscard]] int GetChannelIndex() const { return m_nChannel; }
    [[nodiscard]] int GetRange() const { return m_nRange; }
    // Back to range 0 as the alternating mode starts; the filter states stay as they are.
    void ResetRange() { m_nRange = 0; }
    // To another range, the filter states carried over by the ratio of the two ranges' scales;
    // where either has none (range 4), the states stay as they are.
    void ChangeRange(int range, double oldScale, double newScale);

    // The per-sample steps, here so that the engine's sample loop has them without a call.
    // The three smoothing stages and the slow stage, each x += (in - x) >> k.
    void Smooth(int64_t sample, int k1) {
        Stage(m_nS1, sample, k1);
        Stage(m_nS2, m_nS1, k1);
        Stage(m_nS3, m_nS2, k1);
        Stage(m_nSlow, m_nS3, 13);
    }
    // The three mean-square stages of a deviation from s3.
    void AddSquare(int64_t deviation, int k2) {
        const int64_t reduced = ReducedDeviation(deviation);
        Stage(m_nM1, reduced * reduced, k2);
        Stage(m_nM2, m_nM1, k2);
        Stage(m_nM3, m_nM2, k2);
    }
    // A voltage sample in counts into the period's sums: its value and its distance from the
    // last period's mean.
    void AddToDeviationAverage(int64_t value) {
        m_nAvgSum += value;
        m_nAbsSum += std::llabs(value - m_nMean);
    }
    // A current sample in counts into the period's sums: its value and its magnitude.
    void AddToMagnitudeAverage(int64_t value) {
        m_nAvgSum += value;
        m_nAbsSum += std::llabs(value);
    }
    // A sample in counts into the extremes since they were last cleared.
    void TrackExtremes(int64_t value) {
        m_nRawMax = std::max(m_nRawMax, value);
        m_nRawMin = std::min(m_nRawMin, value);
    }
    // Ends an averaging period: publishes the sums' means in units and starts the next.
    void TakeAverage(double scale, double inverseCount) {
        const double mean = static_cast<double>(m_nAvgSum) * inverseCount;
        m_nMean = static_cast<int64_t>(mean);
        m_fAvgMean = static_cast<float>(scale * mean);
        m_fAvgAbs = static_cast<float>(static_cast<double>(m_nAbsSum) * inverseCount * scale);
        m_nAvgSum = 0;
        m_nAbsSum = 0;
    }
    void ClearAverage() {
        m_fAvgMean = 0.0f;
        m_fAvgAbs = 0.0f;
    }
    void PublishExtremes(float scale) {
        m_fMax = static_cast<float>(m_nRawMax) * scale;
        m_fMin = static_cast<float>(m_nRawMin) * scale;
    }
    void ClearExtremes() {
        m_nRawMax = 0;
        m_nRawMin = 0;
        m_fMax = 0.0f;
        m_fMin = 0.0f;
    }
    // The sum of a nulling block: it starts from a value and takes the block's samples.
    void StartBlock(int64_t sum) { m_nBlockSum = sum; }
    void AddToBlock(int64_t sample) { m_nBlockSum += sample; }
    [[nodiscard]] int64_t GetBlockSum() const { return m_nBlockSum; }

    // The filter states, counts x 65536: the smoothed value (s3), the slow stage and the mean
    // square of the deviation from s3 (m3).
    [[nodiscard]] int64_t GetSmoothed() const { return m_nS3; }
    [[nodiscard]] int64_t GetSlow() const { return m_nSlow; }
    [[nodiscard]] int64_t GetMeanSquare() const { return m_nM3; }
    // Counts: |s3| plus the RMS deviation times sqrt 2, the autorange's estimate of the peak.
    [[nodiscard]] int64_t PeakEstimate() const;
    // Deviation >> 8 as the square and cross terms use it. A swing of more than full scale is
    // held at full scale, so that squares and their differences stay inside 64 bits.
    [[nodiscard]] static int64_t ReducedDeviation(int64_t deviation) {
        constexpr int64_t kLimit = (int64_t{1} << 31) - 1;
        return std::clamp<int64_t>(deviation >> 8, -kLimit, kLimit);
    }
    // One stage of a running average: x += (in - x) >> k.
    static void Stage(int64_t& state, int64_t input, int shift) {
        state += (input - state) >> shift;
    }

    // The published values, in volts or amperes.
    void PublishLast(float value) { m_fLast = value; }
    void Publish10ms(float value) { m_f10ms = value; }
    void Publish1s(float value) { m_f1s = value; }
    void PublishRms(float value) { m_fRms = value; }
    // Notes how far the 10 ms and 1 s values moved since the last call: true when either moved
    // by less than 1 % of itself.
    [[nodiscard]] bool UpdateSteadiness() {
        const float v1s = m_f1s;
        const float v10ms = m_f10ms;
        m_fChange1s = std::fabs(v1s - m_fPrev1s);
        m_fPrev1s = v1s;
        m_fChange10ms = std::fabs(v10ms - m_fPrev10ms);
        m_fPrev10ms = v10ms;
        const bool steady10ms = m_fChange10ms < 0.01f * std::fabs(v10ms);
        const bool steady1s = m_fChange1s < 0.01f * std::fabs(v1s);
        return steady10ms || steady1s;
    }
    // The over-current limit of the channel's range.
    void SetLimit(float limit) { m_fLimit = limit; }
    void SetPeakThreshold(float threshold) { m_fPeakThreshold = threshold; }
    // Half the span of the published extremes exceeds the peak threshold.
    [[nodiscard]] bool IsPeakOverThreshold() const {
        return 0.5f * (m_fMax - m_fMin) > m_fPeakThreshold;
    }

    [[nodiscard]] float GetLast() const { return m_fLast; }
    [[nodiscard]] float Get10ms() const { return m_f10ms; }
    [[nodiscard]] float Get1s() const { return m_f1s; }
    [[nodiscard]] float GetRms() const { return m_fRms; }
    [[nodiscard]] float GetAvgMean() const { return m_fAvgMean; }
    // Mean absolute deviation (records 0 and 1) or mean absolute value (record 5).
    [[nodiscard]] float GetAvgAbs() const { return m_fAvgAbs; }
    [[nodiscard]] float GetMax() const { return m_fMax; }
    [[nodiscard]] float GetMin() const { return m_fMin; }
    [[nodiscard]] float GetLimit() const { return m_fLimit; }

private:
    // Lets the tests see the smoothing stages before the last.
    friend struct AdcEngineProbe;

    uint8_t m_nChannel = 0;
    uint8_t m_nRange = 0;
    int64_t m_nS1 = 0;
    int64_t m_nS2 = 0;
    int64_t m_nS3 = 0;
    int64_t m_nSlow = 0;
    int64_t m_nM1 = 0;
    int64_t m_nM2 = 0;
    int64_t m_nM3 = 0;
    int64_t m_nBlockSum = 0;
    int64_t m_nAvgSum = 0;
    int64_t m_nAbsSum = 0;
    int64_t m_nMean = 0;
    int64_t m_nRawMax = 0;
    int64_t m_nRawMin = 0;

    std::atomic<float> m_fLast{0.0f};
    std::atomic<float> m_f10ms{0.0f};
    std::atomic<float> m_f1s{0.0f};
    std::atomic<float> m_fPrev1s{0.0f};
    std::atomic<float> m_fChange1s{0.0f};
    std::atomic<float> m_fPrev10ms{0.0f};
    std::atomic<float> m_fChange10ms{0.0f};
    std::atomic<float> m_fAvgMean{0.0f};
    std::atomic<float> m_fAvgAbs{0.0f};
    std::atomic<float> m_fRms{0.0f};
    std::atomic<float> m_fMax{0.0f};
    std::atomic<float> m_fMin{0.0f};
    std::atomic<float> m_fLimit{0.0f};
    std::atomic<float> m_fPeakThreshold{0.0f};
};
