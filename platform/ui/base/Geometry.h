/*
 * Plain integer value types for screen positions, sizes and rectangles, plus the fixed screen
 * size. The rectangle operations return new values and leave their operands alone.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace ui {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Right and bottom are exclusive, as on the original screen: [left, right) x [top, bottom).
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // An inverted rectangle counts as empty too, so callers need not normalise first.
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    Point TopLeft() const { return {left, top}; }
    Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // Negative amounts shrink: 10 wide with dx -4 leaves 2, while dx -6 crosses the edges and
    // IsEmpty() becomes true.
    Rect Inflate(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
    Rect Intersect(const Rect& o) const {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
        // Operands that don't overlap give crossed edges here, e.g. [0, 5) and [8, 12) give left
        // 8, right 5. They become the all-zero rectangle, so empty results compare equal.
        return r.IsEmpty() ? Rect{} : r;
    }
    // The smallest rectangle holding both; an empty operand adds nothing.
    Rect Union(const Rect& o) const {
        if (IsEmpty()) {
            return o;
        }
        if (o.IsEmpty()) {
            return *this;
        }
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 480;
constexpr Rect kScreenRect{0, 0, kScreenWidth, kScreenHeight};

}  // namespace ui
