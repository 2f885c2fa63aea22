/*
 * Turns a line into horizontal runs of pixels, stepping along its longer axis and rounding the
 * other coordinate. RasterizeLine first limits the steps to the bounds, then asks DashState for
 * ink or gap at each remaining step and lets Append merge neighbours into runs. Steps cut off by
 * that limit go to Skip, which keeps the caller's dash pattern in phase for the next segment.
 */
#include "platform/ui/gfx/LineRaster.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace ui {

namespace {

// Ink and gap lengths in pixels, as the original's 1-pixel dashed pens show them.
constexpr std::array<uint8_t, 2> kDash{18, 6};
constexpr std::array<uint8_t, 2> kDot{3, 3};
constexpr std::array<uint8_t, 4> kDashDot{9, 6, 3, 6};
constexpr std::array<uint8_t, 6> kDashDotDot{9, 3, 3, 3, 3, 3};

std::span<const uint8_t> PatternOf(PenStyle style) {
    switch (style) {
        case PenStyle::Dash:
            return kDash;
        case PenStyle::Dot:
            return kDot;
        case PenStyle::DashDot:
            return kDashDot;
        case PenStyle::DashDotDot:
            return kDashDotDot;
        case PenStyle::Solid:
        case PenStyle::Null:
            break;
    }
    return {};
}

// Only the newest run is tried: it grows through x1 on a line going right and through x0 on one
// going left. A change of row or of ink starts a new run.
void Append(std::vector<LineSpan>& out, int y, int x, bool ink) {
    if (!out.empty()) {
        LineSpan& last = out.back();
        if (last.y == y && last.ink == ink) {
            if (last.x1 == x) {
                last.x1 = x + 1;
                return;
            }
            if (last.x0 == x + 1) {
                last.x0 = x;
                return;
            }
        }
    }
    out.push_back(LineSpan{y, x, x + 1, ink});
}

// The minor-axis offset of step i, rounded to the nearest pixel with ties toward the start.
int64_t MinorOffset(int64_t i, int64_t minor, int64_t major) {
    // Adding major - 1 rather than major sends ties down: minor 1 and major 2 give (2 + 1) / 4 = 0
    // at step 1, while minor 2 and major 3 give (4 + 2) / 6 = 1.
    return (2 * i * minor + major - 1) / (2 * major);
}

}  // namespace

DashState::DashState(PenStyle style) : m_pattern(PatternOf(style)) {
    for (uint8_t len : m_pattern) {
        m_period += len;
    }
}

bool DashState::Next() {
    if (m_pattern.empty()) {
        return true;
    }
    int pos = m_pos;
    m_pos = (m_pos + 1) % m_period;
    // Even entries are ink. In DashDot, position 16 loses 9 and then 6; the remaining 1 is below
    // the 3 of entry 2, so the pixel is ink.
    for (size_t k = 0; k < m_pattern.size(); ++k) {
        if (pos < m_pattern[k]) {
            return k % 2 == 0;
        }
        pos -= m_pattern[k];
    }
    return true;
}

void DashState::Skip(int64_t pixels) {
    // A solid pattern has period 0, which must not reach the modulo.
    if (m_period > 0 && pixels > 0) {
        m_pos = static_cast<int>((m_pos + pixels % m_period) % m_period);
    }
}

void RasterizeLine(Point from, Point to, const Rect& bounds, DashState& dash,
                   std::vector<LineSpan>& out) {
    const int64_t dx = int64_t{to.x} - from.x;
    const int64_t dy = int64_t{to.y} - from.y;
    const int64_t adx = std::llabs(dx);
    const int64_t ady = std::llabs(dy);
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    const bool xMajor = adx >= ady;
    const int64_t steps = xMajor ? adx : ady;
    if (steps == 0 || bounds.IsEmpty()) {
        return;
    }
    // The steps whose major coordinate falls inside the bounds.
    const int64_t start = xMajor ? from.x : from.y;
    const int64_t lo = xMajor ? bounds.left : bounds.top;
    const int64_t hi = (xMajor ? bounds.right : bounds.bottom) - 1;
    const int s = xMajor ? sx : sy;
    // From x = 20 to 0 with bounds [5, 10), hi is 9, so first = 11 and last = 15 cover x = 9 down
    // to 5. Skip takes 11 steps before them and 4 after, which makes all 20.
    int64_t first = s > 0 ? lo - start : start - hi;
    int64_t last = s > 0 ? hi - start : start - lo;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, steps - 1);
    if (first > last) {
        dash.Skip(steps);
        return;
    }
    dash.Skip(first);
    for (int64_t i = first; i <= last; ++i) {
        int64_t x = 0;
        int64_t y = 0;
        if (xMajor) {
            x = from.x + sx * i;
            y = from.y + sy * MinorOffset(i, ady, adx);
        } else {
            y = from.y + sy * i;
            x = from.x + sx * MinorOffset(i, adx, ady);
        }
        // Next comes before the bounds test, so a pixel outside on the minor axis still uses up
        // its place in the pattern.
        const bool ink = dash.Next();
        if (y >= bounds.top && y < bounds.bottom && x >= bounds.left && x < bounds.right) {
            Append(out, static_cast<int>(y), static_cast<int>(x), ink);
        }
    }
    dash.Skip(steps - 1 - last);
}

}  // namespace ui
