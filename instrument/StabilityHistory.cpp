#include "instrument/StabilityHistory.h"

#include <cmath>

#include "foundation/NoValue.h"

namespace {

// A value without a result (a zero current) is never within tolerance of anything, nor is
// anything within tolerance of it.
bool Within(float value, float earlier, float tolerance) {
    if (!IsDefinedFloat(value) || !IsDefinedFloat(earlier)) {
        return false;
    }
    return std::fabs(value - earlier) < earlier * tolerance;
}

}  // namespace

CStabilityHistory::CStabilityHistory() = default;

void CStabilityHistory::SetTolerance(float tolerance, bool enable) {
    // Written as a negated comparison so that a NaN takes the minimum too.
    if (!(tolerance >= 0.0001f)) {
        tolerance = 0.0001f;
    }
    const float t = tolerance * 0.01f;
    m_afTolerance = {t, 10.0f * t, 60.0f * t};
    m_bEnabled = enable;
    Clear();
}

void CStabilityHistory::Clear() {
    for (auto& history : m_aafHistory) {
        history.fill(0.0f);
    }
    for (auto& stable : m_abStable) {
        stable = false;
    }
}

void CStabilityHistory::Add(const std::array<float, kHistories>& values, int count) {
    for (int k = 0; k < count && k < kHistories; ++k) {
        m_aafHistory[k][m_nWrite] = values[k];
    }
    for (int k = 0; k < kHistories; ++k) {
        const auto& history = m_aafHistory[k];
        const float h = history[m_nWrite];
        bool any = false;
        for (int lag = 0; lag < 3; ++lag) {
            any = Within(h, history[m_anLag[lag]], m_afTolerance[lag]) || any;
        }
        m_abStable[k] = m_bEnabled && any;
    }
    auto advance = [](int& index) { index = index == kLength - 1 ? 0 : index + 1; };
    advance(m_nWrite);
    for (int& lag : m_anLag) {
        advance(lag);
    }
}

bool CStabilityHistory::IsStable(int history) const {
    return history >= 0 && history < kHistories && m_abStable[history];
}
