#include "instrument/core/SineDetector.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;
// Table positions per radian: 999 / 2 pi.
constexpr float kPositionsPerRadian = 158.99579f;
constexpr float kQuarter = 249.75f;
constexpr float kPeriod = 999.0f;
constexpr float kDegreesPerRadian = 57.29578f;

}  // namespace

CSineDetector::CSineDetector() {
    for (int i = 0; i < kTableSize; ++i) {
        m_afTable[i] = std::sin(static_cast<float>(i) * 0.0062894747f);
    }
}

bool CSineDetector::SetSignalFrequency(float f, float fs, float duration) {
    m_bEnabled = false;
    if (!(f > 0.0f) || !(fs > 0.0f) || !(duration > 0.0f) || !std::isfinite(f) ||
        !std::isfinite(fs) || !std::isfinite(duration)) {
        return false;
    }
    const float periods = std::floor(f * duration);
    const float window = periods / f;
    const float x = window * fs;
    // A window that is mathematically a whole number of samples may come out a rounding error
    // short of it; it still counts whole.
    const float samples = std::floor(x * (1.0f + 1e-6f));
    if (!(samples >= 1.0f) || samples > 1e9f) {
        return false;
    }
    m_fFrequency = f;
    m_fSampleRate = fs;
    m_fWindow = window;
    m_nWindowSamples = static_cast<int>(samples);
    m_fStep = f / fs * kTwoPi;
    m_fK0 = m_fK1 = 1.0f / (x * 0.5f);
    m_fA0 = m_fP0 = m_fA1 = m_fP1 = 0.0f;
    m_fI0 = m_fQ0 = m_fI1 = m_fQ1 = 0.0f;
    m_nSample = 0;
    m_nWindowCount = 0;
    m_bEnabled = true;
    return true;
}

float CSineDetector::Interpolate(float position) const {
    // fmod keeps the position inside one period, but rounding may still land on 999.0; the
    // index stays at most 998 so that its right-hand neighbour exists.
    const float floorPos = std::floor(position);
    const int i = std::clamp(static_cast<int>(floorPos), 0, kTableSize - 2);
    return m_afTable[i] + (position - static_cast<float>(i)) * (m_afTable[i + 1] - m_afTable[i]);
}

bool CSineDetector::Step(float x0, float x1) {
    const float pos =
        std::fmod(static_cast<float>(m_nSample) * m_fStep, kTwoPi) * kPositionsPerRadian;
    float pos2 = pos + kQuarter;
    if (pos2 >= kPeriod) {
        pos2 -= kPeriod;
    }
    const float s = Interpolate(pos);
    const float c = Interpolate(pos2);
    m_fI0 += c * x0;
    m_fQ0 += s * x0;
    m_fI1 += c * x1;
    m_fQ1 += s * x1;
    if (m_nSample + 1 == m_nWindowSamples) {
        m_nSample = m_nWindowSamples;
        return true;
    }
    ++m_nSample;
    return false;
}

void CSineDetector::ComputeMagnitudePhase(float scale0, float scale1) {
    m_fA0 = std::sqrt(m_fI0 * m_fI0 + m_fQ0 * m_fQ0) * scale0 * m_fK0;
    m_fP0 = std::atan2(m_fQ0, m_fI0) * kDegreesPerRadian;
    m_fA1 = std::sqrt(m_fI1 * m_fI1 + m_fQ1 * m_fQ1) * scale1 * m_fK1;
    m_fP1 = std::atan2(m_fQ1, m_fI1) * kDegreesPerRadian;
    ++m_nWindowCount;
    m_fI0 = m_fQ0 = m_fI1 = m_fQ1 = 0.0f;
    m_nSample = 0;
}
