#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

// One measured quantity of the acquisition engine: records 0 and 1 are the voltage channels (2
// and 3 the same channels in the second configuration of the alternating mode), record 4 and 5
// the current channels. Samples are counts x 65536 in signed 64 bits; the filters run on them
// with shifts only. The engine's hardware thread owns the filter states; the m_f values are
// published for readers on other threads.
class CAdcRecord {
public:
    // The three smoothing stages and the slow stage, each x += (in - x) >> k. Here, with the
    // other per-sample steps, so that the engine's sample loop has them without a call.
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
    // Mean absolute deviation (records 0 and 1) or mean absolute value (record 5).
    std::atomic<float> m_fAvgAbs{0.0f};
    std::atomic<float> m_fRms{0.0f};
    std::atomic<float> m_fMax{0.0f};
    std::atomic<float> m_fMin{0.0f};
    std::atomic<float> m_fLimit{0.0f};
    std::atomic<float> m_fPeakThreshold{0.0f};
};
