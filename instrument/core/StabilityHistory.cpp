#include "instrument/core/StabilityHistory.h"

#include <algorithm>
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

// An entry of a second that had a value; the zeros of an empty history are none.
bool Written(float entry) {
    return IsDefinedFloat(entry) && entry != 0.0f;
}

// +1 or -1 when the value has moved up or down from a written earlier entry by more than the
// tolerance allows, else 0.
int Moved(float value, float earlier, float tolerance) {
    if (!IsDefinedFloat(value) || !Written(earlier) ||
        std::fabs(value - earlier) < std::fabs(earlier) * tolerance) {
        return 0;
    }
    return value > earlier ? 1 : -1;
}

// Whether every entry of the `reach` seconds before the one at `write` lies within `tolerance`
// of it.
template <typename Ring>
bool Holds(const Ring& history, int write, int reach, float tolerance) {
    const int length = static_cast<int>(history.size());
    const float h = history[write];
    for (int lag = 1; lag <= reach; ++lag) {
        if (!Within(h, history[(write + length - lag) % length], tolerance)) {
            return false;
        }
    }
    return true;
}

// Whether the `reach` seconds before the one at `write` hold a value more than `tolerance` above
// it and another more than `tolerance` below it: the reading has turned within them.
template <typename Ring>
bool Turned(const Ring& history, int write, int reach, float tolerance) {
    const int length = static_cast<int>(history.size());
    const float h = history[write];
    bool above = false;
    bool below = false;
    for (int lag = 1; lag <= reach; ++lag) {
        const int moved = Moved(history[(write + length - lag) % length], h, tolerance);
        above = above || moved > 0;
        below = below || moved < 0;
    }
    return above && below;
}

}  // namespace

CStabilityHistory::CStabilityHistory() = default;

void CStabilityHistory::SetTolerance(float tolerance, StableFlags flags) {
    // Written as a negated comparison so that a NaN takes the minimum too.
    if (!(tolerance >= 0.0001f)) {
        tolerance = 0.0001f;
    }
    const float t = tolerance * 0.01f;
    m_afTolerance = {t, 10.0f * t, 60.0f * t};
    m_bEnabled = flags == StableFlags::On;
    Clear();
}

void CStabilityHistory::Clear() {
    for (auto& history : m_aafHistory) {
        history.fill(0.0f);
    }
    m_nWritten = 0;
    m_bAwaitingClear = false;
    ++m_nJudgement;
    Publish(0, 0);
}

void CStabilityHistory::BeginPhase() {
    m_bAwaitingClear = true;
    ++m_nJudgement;
    Publish(0, 0);
}

void CStabilityHistory::Publish(uint8_t stableBits, uint8_t risingBits) {
    m_published.store(static_cast<uint64_t>(m_nJudgement) << 32 |
                      static_cast<uint64_t>(risingBits) << 8 | stableBits);
}

CStabilityHistory::Judgement CStabilityHistory::GetJudgement() const {
    const uint64_t word = m_published.load();
    return {.number = static_cast<uint32_t>(word >> 32),
            .stableBits = static_cast<uint8_t>(word & 0xFFu),
            .risingBits = static_cast<uint8_t>((word >> 8) & 0xFFu)};
}

void CStabilityHistory::Add(const std::array<float, kHistories>& values, int count) {
    for (int k = 0; k < count && k < kHistories; ++k) {
        m_aafHistory[k][m_nWrite] = values[k];
    }
    m_nWritten = std::min(m_nWritten + 1, kLength);
    // The last ten seconds, or those since the first while fewer have been written, with the
    // tolerance of their number; and the last 59 once a minute has been written.
    const int written = m_nWritten - 1;
    const int reach = std::min(written, 10);
    const float reachTolerance = static_cast<float>(reach) * m_afTolerance[0];
    const bool minute = m_nWritten == kLength;
    const bool judged = m_bEnabled && !m_bAwaitingClear;
    uint8_t stableBits = 0;
    uint8_t risingBits = 0;
    for (int k = 0; k < kHistories; ++k) {
        const auto& history = m_aafHistory[k];
        const float h = history[m_nWrite];
        // Still on its way: beyond the tolerance over ten seconds, over 59 seconds once a minute
        // has been written, and in the second before this one, all in one direction; upward,
        // what a winding warming under its current reads.
        const float secondBack = history[m_anLag[0]];
        const float twoBack = history[(m_nWrite + kLength - 2) % kLength];
        const float minuteBack = history[m_anLag[2]];
        const int tenMoved = Moved(h, history[m_anLag[1]], m_afTolerance[1]);
        const bool drifting =
            tenMoved != 0 && Moved(secondBack, twoBack, m_afTolerance[0]) == tenMoved &&
            (!Written(minuteBack) || Moved(h, minuteBack, m_afTolerance[2]) == tenMoved);
        // A voltage against the current (a winding giving back what it holds) or none at all is
        // no resistance, however steady.
        const bool resistive = h > 0.0f;
        // A reading that has turned within the last minute may be standing at the bottom of a
        // flat dip: it must then hold the minute's band.
        const bool still =
            (reach > 0 && Holds(history, m_nWrite, reach, reachTolerance) &&
             !Turned(history, m_nWrite, std::min(written, kLength - 1), m_afTolerance[0])) ||
            (minute && Holds(history, m_nWrite, kLength - 1, m_afTolerance[2]));
        if (judged && resistive && still) {
            stableBits |= static_cast<uint8_t>(1u << k);
        }
        if (judged && resistive && drifting && tenMoved > 0) {
            risingBits |= static_cast<uint8_t>(1u << k);
        }
    }
    Publish(stableBits, risingBits);
    auto advance = [](int& index) { index = index == kLength - 1 ? 0 : index + 1; };
    advance(m_nWrite);
    for (int& lag : m_anLag) {
        advance(lag);
    }
}
