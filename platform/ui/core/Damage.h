#pragma once

#include <cairo.h>

#include <span>
#include <vector>

#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Region.h"

namespace ui {

class Window;

// Screen areas waiting to be painted, and areas painted but not yet shown, with the paint pass
// that turns the one into the other. The back buffer keeps what was painted, so only damage is
// ever repainted.
class Damage {
public:
    void Add(const Region& area) { m_pending.Add(area); }
    bool IsPending() const { return !m_pending.IsEmpty(); }

    // Paints the pending damage back to front: the damage is filled black, then every visible
    // top-level window meeting it, bottom to top, is erased and painted, then its children,
    // bottom to top, each clipped to damage, its client area and its ancestors' client areas.
    // The painted area joins the areas to present.
    void PaintPass(cairo_surface_t* backBuffer, std::span<Window* const> topLevelTopFirst,
                   Colorref borderColor);

    void AddPresent(const Region& area) { m_present.Add(area); }
    // The areas to present, emptied.
    std::vector<Rect> TakePresent();

private:
    Region m_pending;
    Region m_present;
};

}  // namespace ui
