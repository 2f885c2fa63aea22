#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// The graph's number rules, shared by the window and its axes.

// A float truncated toward zero into an int, saturating where it does not fit; 0 for NaN.
[[nodiscard]] inline int GraphTrunc(float v) {
    if (std::isnan(v)) {
        return 0;
    }
    const double t = std::trunc(static_cast<double>(v));
    if (t >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (t <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(t);
}

// A pixel offset from a product of data units and scale. Offsets far beyond the screen are
// held at a distance that keeps the line arithmetic in range; the raster walks only the
// visible part of a line, and lines that far out leave the plot at an angle no eye can tell.
[[nodiscard]] inline int GraphPixelOffset(float v) {
    constexpr float kFar = 1 << 20;
    return GraphTrunc(std::clamp(v, -kFar, kFar));
}

// A range whose ends coincide is widened outward, so that scales never divide by zero: by 2 %
// of the value on each side, or by 1 on each side of 0. A negative value widens outward too
// (its min goes down, its max up), never into an inverted range.
[[nodiscard]] inline std::pair<float, float> WidenZeroSpan(float min, float max) {
    if (min != max) {
        return {min, max};
    }
    const float margin = min == 0 ? 1.0F : 0.02F * std::fabs(min);
    return {min - margin, max + margin};
}

// A data bound multiplied by its draw factor, away from zero: a factor above 1 moves the bound
// away from zero for positive values, and the same distance outward for negative ones, so a
// max factor never pulls a negative max below its min.
[[nodiscard]] inline float ApplyUpperFactor(float value, float factor) {
    return value + (factor - 1.0F) * std::fabs(value);
}
[[nodiscard]] inline float ApplyLowerFactor(float value, float factor) {
    return value - (1.0F - factor) * std::fabs(value);
}
