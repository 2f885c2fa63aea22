/*
 * Lets a thread paint an overlay while other threads compose the screen. Repaint draws on a
 * private canvas, copies it to the shown surface under a short lock and then tells the screen, so
 * ComposeOnto never meets a half-finished paint and never waits for the paint callback.
 */
#include "platform/ui/screen/Overlay.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/ui/gfx/Dc.h"

namespace ui {

namespace {

// Transparent until painted.
cairo_surface_t* NewSurface(const Rect& rect) {
    // A rectangle of negative size gives an empty surface instead of a cairo error.
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(rect.Width(), 0),
                                      std::max(rect.Height(), 0));
}

}  // namespace

Overlay::Overlay(Key, std::shared_ptr<Screen::Link> link, const Rect& rect,
                 std::function<void(Dc&)> paint)
    : m_rect(rect),
      m_paint(std::move(paint)),
      m_canvas(NewSurface(rect)),
      m_shown(NewSurface(rect)),
      m_link(std::move(link)) {}

Overlay::~Overlay() {
    Close();
    cairo_surface_destroy(m_shown);
    cairo_surface_destroy(m_canvas);
}

void Overlay::Repaint() {
    std::lock_guard paintLock(m_paintMutex);
    if (m_closed.load()) {
        return;
    }
    const Rect local{0, 0, m_rect.Width(), m_rect.Height()};
    {
        // The scope ends the Dc before the canvas is flushed and copied.
        Dc dc(m_canvas, Point{}, {local});
        if (m_paint) {
            m_paint(dc);
        }
    }
    cairo_surface_flush(m_canvas);
    {
        std::lock_guard shownLock(m_shownMutex);
        cairo_surface_flush(m_shown);
        const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(m_canvas)) *
                             static_cast<size_t>(std::max(local.Height(), 0));
        if (bytes > 0) {
            // Both surfaces come from the same rectangle and format, so their strides match and
            // one copy does.
            std::memcpy(cairo_image_surface_get_data(m_shown),
                        cairo_image_surface_get_data(m_canvas), bytes);
        }
        cairo_surface_mark_dirty(m_shown);
        m_painted = true;
    }
    // Taken after the shown lock is gone. Holding it keeps the screen from detaching during the
    // call, and m_closed is read again because Close may have come during the paint.
    std::lock_guard linkLock(m_link->mutex);
    if (m_link->screen != nullptr && !m_closed.load()) {
        m_link->screen->OverlayChanged();
    }
}

void Overlay::Close() {
    // The exchange lets one caller through, so the entry is removed once.
    if (m_closed.exchange(true)) {
        return;
    }
    std::lock_guard linkLock(m_link->mutex);
    if (m_link->screen != nullptr) {
        m_link->screen->RemoveOverlay(this);
    }
}

void Overlay::ComposeOnto(cairo_t* cr) const {
    std::lock_guard lock(m_shownMutex);
    if (!m_painted) {
        return;
    }
    cairo_save(cr);
    cairo_set_source_surface(cr, m_shown, m_rect.left, m_rect.top);
    cairo_rectangle(cr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace ui
