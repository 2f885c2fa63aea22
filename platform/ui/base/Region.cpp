/*
 * Keeps an area as a list of rectangles that never overlap, and adds, cuts and queries it piece by
 * piece. AppendDifference does the splitting: Add uses it to keep only what is new, Subtract to
 * keep only what is left. Because the pieces are disjoint, Area can simply sum them.
 */
#include "platform/ui/base/Region.h"

namespace ui {

namespace {

// Appends the parts of `r` outside `cut` (at most four bands).
void AppendDifference(const Rect& r, const Rect& cut, std::vector<Rect>& out) {
    const Rect inner = r.Intersect(cut);
    if (inner.IsEmpty()) {
        out.push_back(r);
        return;
    }
    // Top and bottom bands take the full width, left and right only the height of the overlap, so
    // no pixel lands in two bands. Cutting {3, 3, 6, 6} from {0, 0, 10, 10} gives {0, 0, 10, 3},
    // {0, 6, 10, 10}, {0, 3, 3, 6} and {6, 3, 10, 6}.
    if (r.top < inner.top) {
        out.push_back({r.left, r.top, r.right, inner.top});
    }
    if (inner.bottom < r.bottom) {
        out.push_back({r.left, inner.bottom, r.right, r.bottom});
    }
    if (r.left < inner.left) {
        out.push_back({r.left, inner.top, inner.left, inner.bottom});
    }
    if (inner.right < r.right) {
        out.push_back({inner.right, inner.top, r.right, inner.bottom});
    }
}

}  // namespace

Region::Region(const Rect& rect) {
    Add(rect);
}

Rect Region::Bounds() const {
    Rect bounds;
    for (const Rect& r : m_rects) {
        bounds = bounds.Union(r);
    }
    return bounds;
}

bool Region::Contains(Point p) const {
    for (const Rect& r : m_rects) {
        if (r.Contains(p)) {
            return true;
        }
    }
    return false;
}

bool Region::Intersects(const Rect& rect) const {
    for (const Rect& r : m_rects) {
        if (!r.Intersect(rect).IsEmpty()) {
            return true;
        }
    }
    return false;
}

void Region::Add(const Rect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    // Only the parts not yet covered join, so the pieces stay disjoint.
    std::vector<Rect> pieces{rect};
    for (const Rect& existing : m_rects) {
        std::vector<Rect> next;
        for (const Rect& piece : pieces) {
            AppendDifference(piece, existing, next);
        }
        pieces.swap(next);
        if (pieces.empty()) {
            return;
        }
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
    // Only Add enforces this limit; Subtract may split pieces past it until a later Add brings in
    // something new.
    if (m_rects.size() > kMaxPieces) {
        const Rect bounds = Bounds();
        m_rects.assign(1, bounds);
    }
}

void Region::Add(const Region& other) {
    for (const Rect& r : other.m_rects) {
        Add(r);
    }
}

void Region::Subtract(const Rect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    std::vector<Rect> next;
    for (const Rect& r : m_rects) {
        AppendDifference(r, rect, next);
    }
    m_rects.swap(next);
}

void Region::IntersectWith(const Rect& rect) {
    std::vector<Rect> next;
    for (const Rect& r : m_rects) {
        const Rect inner = r.Intersect(rect);
        if (!inner.IsEmpty()) {
            next.push_back(inner);
        }
    }
    m_rects.swap(next);
}

Region Region::Intersected(const Rect& rect) const {
    Region result = *this;
    result.IntersectWith(rect);
    return result;
}

void Region::Offset(int dx, int dy) {
    for (Rect& r : m_rects) {
        r = r.Offset(dx, dy);
    }
}

long long Region::Area() const {
    long long area = 0;
    for (const Rect& r : m_rects) {
        // Widened before multiplying, so a large rectangle does not overflow int.
        area += static_cast<long long>(r.Width()) * r.Height();
    }
    return area;
}

}  // namespace ui
