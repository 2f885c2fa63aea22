#pragma once

#include <cstddef>

#include "testrecord/SlotArray.h"

// What the heat-run and temperature-rise stores share: series of samples, each with the
// readings of the sensors and their means per position, recorded with a copy of the settings'
// sensor table.

// The samples of a series before the first unused one (elapsed time below 0).
template <class Sample, std::size_t N>
[[nodiscard]] int CountSamples(const CSlotArray<Sample, N>& samples) {
    // A sample never written is unused.
    const std::size_t held = samples.Held();
    std::size_t n = 0;
    while (n < held && samples[n].nElapsed >= 0) {
        ++n;
    }
    return static_cast<int>(n);
}
