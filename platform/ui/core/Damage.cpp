/*
 * Repaints the damaged parts of the screen into the back buffer by walking the window tree from
 * bottom to top, so that upper windows cover lower ones. PaintPass takes the pending damage,
 * blackens it and sends each affected window its erase and paint messages through PaintTree. What
 * was covered then collects as present areas until TakePresent hands them over.
 */
#include "platform/ui/core/Damage.h"

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/gfx/Dc.h"

namespace ui {

namespace {

void PaintTree(cairo_surface_t* back, Window& window, const Region& damage,
               const Rect& ancestorsClip, Colorref borderColor) {
    const Rect screenRect = window.ScreenRect();
    const Rect area = screenRect.Intersect(ancestorsClip);
    if (area.IsEmpty() || !damage.Intersects(area)) {
        return;
    }
    if ((window.Style() & style::kThinBorder) != 0) {
        // The border lies outside the client area, so it gets its own Dc, with its origin at the
        // window's corner.
        Dc border(back, screenRect.TopLeft(), damage.Intersected(area).Rects());
        const int w = screenRect.Width();
        const int h = screenRect.Height();
        border.FillRect({0, 0, w, 1}, borderColor);
        border.FillRect({0, h - 1, w, h}, borderColor);
        border.FillRect({0, 1, 1, h - 1}, borderColor);
        border.FillRect({w - 1, 1, w, h - 1}, borderColor);
    }
    const Rect client = window.ClientScreenRect().Intersect(ancestorsClip);
    const Region clip = damage.Intersected(client);
    // Children are clipped to this client area too, so none of them can need painting either.
    if (clip.IsEmpty()) {
        return;
    }
    {
        // Both messages share one Dc, which carries colours set while erasing into the painting.
        Dc dc(back, window.ClientToScreen(Point{0, 0}), clip.Rects());
        window.Send(msg::kEraseBackground, reinterpret_cast<uintptr_t>(&dc));
        window.Send(msg::kPaint, reinterpret_cast<uintptr_t>(&dc));
    }
    // A handler may reorder the family while it paints; walk a copy.
    const std::vector<Window*> children = window.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->IsShown() && (*it)->IsCreated()) {
            PaintTree(back, **it, damage, client, borderColor);
        }
    }
}

}  // namespace

void Damage::PaintPass(cairo_surface_t* backBuffer, std::span<Window* const> topLevelTopFirst,
                       Colorref borderColor) {
    Region damage;
    damage.Add(m_pending.Intersected(kScreenRect));
    // Emptied before any handler runs, so damage added during painting stays pending for the next
    // pass.
    m_pending.Clear();
    if (damage.IsEmpty()) {
        return;
    }
    {
        Dc black(backBuffer, {0, 0}, damage.Rects());
        black.FillRect(kScreenRect, Rgb(0, 0, 0));
    }
    const std::vector<Window*> windows(topLevelTopFirst.begin(), topLevelTopFirst.end());
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->IsShown() && (*it)->IsCreated()) {
            PaintTree(backBuffer, **it, damage, kScreenRect, borderColor);
        }
    }
    m_present.Add(damage);
}

std::vector<Rect> Damage::TakePresent() {
    std::vector<Rect> rects = m_present.Rects();
    m_present.Clear();
    return rects;
}

}  // namespace ui
