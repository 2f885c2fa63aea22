#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Synchronous detector for the two voltage channels at one known frequency: each sample is
// multiplied by a sine and a cosine of the signal's frequency and summed over a window of whole
// periods, which gives amplitude and phase of each channel per window. Runs on the hardware
// thread; the results are published.
class CSineDetector {
public:
    static constexpr int kTableSize = 1000;

    // Builds the sine table; the detector starts disabled.
    CSineDetector();

    // Sets up a window of the whole periods of f that fit into `duration` seconds and enables
    // the detector. False, and the detector left disabled, when f, fs or the duration is not a
    // positive number or not even one period fits.
    [[nodiscard]] bool SetSignalFrequency(float f, float fs, float duration);
    void Disable() { m_bEnabled = false; }
    [[nodiscard]] bool IsEnabled() const { return m_bEnabled; }

    // One sample of each channel in counts. True when it closed a window; the caller then
    // calls ComputeMagnitudePhase with the channels' present scales.
    [[nodiscard]] bool Step(float x0, float x1);
    void ComputeMagnitudePhase(float scale0, float scale1);

    // The table's sine at a position of 0..999 (999 is one period), linearly interpolated.
    [[nodiscard]] float Interpolate(float position) const;

    [[nodiscard]] float GetA0() const { return m_fA0; }
    [[nodiscard]] float GetP0() const { return m_fP0; }
    [[nodiscard]] float GetA1() const { return m_fA1; }
    [[nodiscard]] float GetP1() const { return m_fP1; }
    [[nodiscard]] int GetWindowCount() const { return m_nWindowCount; }
    [[nodiscard]] int GetWindowSamples() const { return m_nWindowSamples; }
    [[nodiscard]] float GetWindowSeconds() const { return m_fWindow; }
    [[nodiscard]] float GetNormalisation() const { return m_fK0; }

private:
    std::array<float, kTableSize> m_afTable{};
    std::atomic<bool> m_bEnabled{false};
    float m_fFrequency = 0.0f;
    float m_fSampleRate = 0.0f;
    float m_fWindow = 0.0f;
    int m_nWindowSamples = 0;
    float m_fStep = 0.0f;
    float m_fK0 = 0.0f;
    float m_fK1 = 0.0f;
    float m_fI0 = 0.0f;
    float m_fQ0 = 0.0f;
    float m_fI1 = 0.0f;
    float m_fQ1 = 0.0f;
    int m_nSample = 0;
    std::atomic<int> m_nWindowCount{0};
    std::atomic<float> m_fA0{0.0f};
    std::atomic<float> m_fP0{0.0f};
    std::atomic<float> m_fA1{0.0f};
    std::atomic<float> m_fP1{0.0f};
};
