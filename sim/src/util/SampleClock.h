#pragma once

#include <cstdint>

namespace sim {

// Model time as an integer sample index: sample n lies at n * 32 / 240625 s. Integer arithmetic
// keeps the converters, the generator and the program's synchronous detector in exact step
// however the calls are chunked.
class SampleClock {
public:
    static constexpr int64_t kRateNumerator = 240625;  // samples per kRateDenominator seconds
    static constexpr int64_t kRateDenominator = 32;
    static constexpr double kSampleRate = 240625.0 / 32.0;
    static constexpr double kSamplePeriod = 32.0 / 240625.0;
    // Thermal, motor, heat-sink and node parts move on this coarser grid (100.006 ms).
    static constexpr int64_t kSlowStepSamples = 752;

    // The last sample at or before the monotonic time ns.
    static int64_t SampleAtNs(int64_t ns);
    // The first monotonic time at which sample n exists.
    static int64_t NsOfSample(int64_t n);
    // Whole samples in a duration, rounded up.
    static int64_t SamplesInNs(int64_t ns);
};

}  // namespace sim
