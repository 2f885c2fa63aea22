#pragma once

#include <vector>

#include "platform/ui/base/Geometry.h"

namespace ui {

// An area of the screen as disjoint rectangles: damage, clip lists and the visible part of a
// window. When adding makes more than a few dozen pieces, they give way to their bounding box,
// which paints a little more than needed but never less, and keeps every operation cheap.
class Region {
public:
    Region() = default;
    explicit Region(const Rect& rect);

    bool IsEmpty() const { return m_rects.empty(); }
    const std::vector<Rect>& Rects() const { return m_rects; }
    Rect Bounds() const;
    bool Contains(Point p) const;
    bool Intersects(const Rect& rect) const;

    void Clear() { m_rects.clear(); }
    void Add(const Rect& rect);
    void Add(const Region& other);
    void Subtract(const Rect& rect);
    void IntersectWith(const Rect& rect);
    // The part of this region inside `rect`.
    Region Intersected(const Rect& rect) const;
    void Offset(int dx, int dy);
    // Total area in pixels.
    long long Area() const;

private:
    static constexpr size_t kMaxPieces = 64;

    std::vector<Rect> m_rects;
};

}  // namespace ui
