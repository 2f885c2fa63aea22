#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The once-a-second resistance histories behind the stability flags: four rings of 60 values
// with one write index and three lag indices (1, 10 and 59 seconds back). A value is stable
// when every value of the last 59 seconds lies within 60 times the tolerance of it, or every
// value of the last ten seconds within ten times it (while fewer have been written, every value
// since the first within the tolerance times their number) and the reading has not turned in
// the last minute (it read both more and less than now, by more than the tolerance). A
// comparison with the single value 1, 10 or 59 seconds back would take the moment a reading
// turns (a core taking up its flux pulls the reading below the resistance, and it climbs back)
// for stable, and so the moment its climb passes what it read a minute before. No resistance
// (not above zero) is never stable. A value still drifting (beyond the tolerances over 10 and
// 59 seconds and in the second before, in one direction) upward is rising. Hardware thread
// only, but the flags are published.
//
// The flags are published whole, with the number of the judgement they belong to: it counts up
// at every clear and at the start of every measuring phase, so that a reader on another thread
// can tell the flags of the phase it waits for from those of the phase before, whenever it looks.
class CStabilityHistory {
public:
    static constexpr int kHistories = 4;
    static constexpr int kLength = 60;

    // The flags of the four histories as one judgement left them.
    struct Judgement {
        uint32_t number = 0;
        uint8_t stableBits = 0;
        uint8_t risingBits = 0;

        [[nodiscard]] bool IsStable(int history) const { return Has(stableBits, history); }
        [[nodiscard]] bool IsRising(int history) const { return Has(risingBits, history); }

    private:
        static bool Has(uint8_t bits, int history) {
            return history >= 0 && history < kHistories && ((bits >> history) & 1u) != 0;
        }
    };

    // Whether the histories raise their stable flags.
    enum class StableFlags : uint8_t { Off, On };

    // Default tolerances 3e-6, 3e-5 and 1.8e-4, stability on, histories empty.
    CStabilityHistory();

    // t = max(tolerance, 0.0001) x 0.01, the criterion in per cent per second as a fraction;
    // the comparisons use t, 10 t and 60 t. Clears.
    void SetTolerance(float tolerance, StableFlags flags);
    void Clear();
    // A measuring phase begins: what the histories hold was read before it, so no flag is raised
    // until the phase clears them for its own readings.
    void BeginPhase();
    // One second's entries: histories 0..count-1 take values[k]; the others keep the entry
    // they had at this position. Then every flag is evaluated and the indices advance.
    void Add(const std::array<float, kHistories>& values, int count);

    [[nodiscard]] bool IsStable(int history) const { return GetJudgement().IsStable(history); }
    // Still drifting, upward: what a winding warming under its current reads. A winding still
    // taking its charge reads high and falls.
    [[nodiscard]] bool IsRising(int history) const { return GetJudgement().IsRising(history); }
    [[nodiscard]] Judgement GetJudgement() const;
    [[nodiscard]] float GetTolerance(int lag) const { return m_afTolerance.at(lag); }
    [[nodiscard]] float GetEntry(int history, int position) const {
        return m_aafHistory.at(history).at(position);
    }
    [[nodiscard]] int GetWriteIndex() const { return m_nWrite; }

private:
    std::array<std::array<float, kLength>, kHistories> m_aafHistory{};
    int m_nWrite = 0;
    // Seconds written since the last clear, up to kLength.
    int m_nWritten = 0;
    std::array<int, 3> m_anLag{59, 50, 1};
    std::array<float, 3> m_afTolerance{3e-6f, 3e-5f, 0.00018f};
    bool m_bEnabled = true;
    // A measuring phase has begun and its clear has not come yet.
    bool m_bAwaitingClear = false;
    uint32_t m_nJudgement = 0;
    // The judgement's number in the high word, the rising flags above the stable ones below.
    std::atomic<uint64_t> m_published{0};

    void Publish(uint8_t stableBits, uint8_t risingBits);
};
