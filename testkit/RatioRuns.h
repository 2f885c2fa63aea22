#pragma once

// The ratio runs the end-to-end tests and the benchmarks start on a measurement system.

#include "instrument/RatioMeas.h"
#include "instrument/meas/MeasSystem.h"

namespace testkit {

// A ratio run on the test source: 10 V, at most 0.1 A, 50 Hz, recorded by the family, the test
// object grounded.
inline constexpr RatioRequest kRatioRequest{.source = {.voltageV = 10.0f,
                                                       .currentA = 0.1f,
                                                       .frequencyHz = 50.0f,
                                                       .recording = RatioRecording::Automatic},
                                            .grounding = DutGrounding::Grounded};

// A turns-ratio run of every phase of a YNd11 transformer on that source; true when it started.
inline bool StartYNd11Ratio(CMeasSystem& system) {
    return system.SelectRatioConnections(
               {.kindHV = RATIO_KIND_YN, .kindLV = RATIO_KIND_D, .clock = 11}) &&
           system.StartRatioOfConnections(kRatioRequest) == 1;
}

}  // namespace testkit
