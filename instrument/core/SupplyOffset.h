#pragma once

#include <cstdint>

// The alternating supply's direct offset as its voltage input reads it, taken before a run
// corrects the supply for it. The voltage record's 10 ms mean is that offset only once it holds
// samples taken after the supply started: until then it still holds what the step before fed
// (a run after a resistance or heat run reads several volts there). So the offset is taken once
// kFreshSamples have been taken since the start, or after kWaitCycles passes with what there is
// (converters that deliver nothing leave the last value, which the range then judges).
class CSupplyOffset {
public:
    // The largest offset a run corrects, either way, in volts; a larger one ends the run.
    static constexpr float kMaxVolts = 0.8f;
    static constexpr uint64_t kFreshSamples = 1000;
    static constexpr int kWaitCycles = 27;

    // The supply has started: the engine's sample count and the step's cycle at that moment.
    void Start(uint64_t samplesTaken, int cycle) {
        m_nStartSamples = samplesTaken;
        m_nStartCycle = cycle;
    }
    [[nodiscard]] bool IsReady(uint64_t samplesTaken, int cycle) const {
        return samplesTaken - m_nStartSamples >= kFreshSamples ||
               cycle - m_nStartCycle >= kWaitCycles;
    }
    [[nodiscard]] static bool IsCorrectable(float volts) {
        return volts >= -kMaxVolts && volts <= kMaxVolts;
    }

private:
    uint64_t m_nStartSamples = 0;
    int m_nStartCycle = 0;
};
