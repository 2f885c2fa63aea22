#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/base/Geometry.h"
#include "platform/ui/gfx/Pen.h"

namespace ui {

// A run of pixels of a 1-pixel line on one row: [x0, x1) on row y. `ink` runs take the pen
// colour; the others are the gaps of a dash pattern, which only an opaque background fills.
struct LineSpan {
    int y = 0;
    int x0 = 0;
    int x1 = 0;
    bool ink = true;
    friend bool operator==(const LineSpan&, const LineSpan&) = default;
};

// Where a dash pattern stands. It runs on from one LineTo to the next, so a polyline keeps its
// rhythm across corners, and starts again at MoveTo.
class DashState {
public:
    explicit DashState(PenStyle style);

    // Whether the next pixel is ink; moves on by one pixel.
    bool Next();
    // Moves on by `pixels` without drawing them (pixels outside the clip).
    void Skip(int64_t pixels);
    void Restart() { m_pos = 0; }

private:
    std::span<const uint8_t> m_pattern;  // alternating ink and gap lengths; empty = solid
    int m_period = 0;
    int m_pos = 0;
};

// Appends the pixels of the line from `from` to `to` with the end pixel left out, so that
// consecutive segments of a polyline never draw their shared corner twice. The line steps one
// pixel at a time along its major axis; the minor coordinate is the nearest pixel, a tie going
// to the side of the start point. Only pixels whose major coordinate lies inside `bounds` are
// produced (the dash pattern still counts the others), so a line with far-away end points costs
// no more than its visible part.
void RasterizeLine(Point from, Point to, const Rect& bounds, DashState& dash,
                   std::vector<LineSpan>& out);

}  // namespace ui
