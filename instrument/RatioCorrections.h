#pragma once

#include <array>
#include <mutex>

#include "foundation/ConfigIni.h"

// The ratio calibration: per voltage range 20 amplitude and 20 phase corrections at fixed
// breakpoints (volts, descending). The ratio measurements look them up on the hardware thread;
// the ratio calibration page replaces and saves them on the user-interface thread, so every
// access takes the lock.
class CRatioCorrections {
public:
    struct Correction {
        float m_fAmplitude = 0.0f;
        float m_fPhase = 0.0f;
    };

    // The breakpoint of a range (0..3) and point (0..19).
    [[nodiscard]] static float Breakpoint(int range, int point);

    void Set(const CRatioTable& amp, const CRatioTable& phase);
    void Get(CRatioTable& amp, CRatioTable& phase) const;
    // Adds a calibration's corrections point by point, in one step under the lock, so that an
    // interpolation sees the tables before or after, never half changed.
    void Add(const CRatioTable& amp, const CRatioTable& phase);

    // Interpolates the corrections at a peak voltage v on a range, between the first
    // breakpoint below v and the one before it; above the first breakpoint the first segment
    // is extended. A value at or below every breakpoint (no reading), or a range outside 0..3,
    // gets no correction: both values 0.
    [[nodiscard]] Correction Interpolate(int range, float v) const;
    // Both channels of one ratio, each at its range and voltage, from one state of the tables:
    // a calibration between two lookups would pair one channel's old correction with the
    // other's new one.
    [[nodiscard]] std::array<Correction, 2> InterpolatePair(const std::array<int, 2>& ranges,
                                                            const std::array<float, 2>& v) const;

private:
    // As Interpolate, with the lock held.
    [[nodiscard]] Correction Lookup(int range, float v) const;

    mutable std::mutex m_lock;
    CRatioTable m_afAmp{};
    CRatioTable m_afPhase{};
};
