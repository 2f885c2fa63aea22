#pragma once

#include <cairo.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/ui/base/Geometry.h"
#include "platform/ui/screen/Screen.h"

namespace ui {

class Dc;

// A rectangle above every window, painted by a thread of its own while the UI thread is busy
// (the progress window). The screen composes what the last Repaint drew; presses on it are
// dropped. Every member may be called from any thread.
class Overlay {
public:
    // Only Screen::OpenOverlay can make one.
    class Key {
        friend class Screen;
        Key() = default;
    };
    Overlay(Key, std::shared_ptr<Screen::Link> link, const Rect& rect,
            std::function<void(Dc&)> paint);
    // Closes it.
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // Screen coordinates.
    const Rect& Bounds() const { return m_rect; }

    // Runs the paint callback on the overlay's own surface (a Dc of the rectangle's size,
    // origin at its top-left corner) and shows the result whole. The surface keeps what
    // earlier paints drew. Does nothing once closed; concurrent calls paint one after the
    // other.
    void Repaint();
    // Takes the overlay off the screen for good. Valid at any time, before the first paint,
    // during a paint on another thread, repeatedly.
    void Close();
    bool IsClosed() const { return m_closed.load(); }

private:
    friend class Screen;

    // Draws the last shown paint at its place; nothing before the first one.
    void ComposeOnto(cairo_t* cr) const;

    const Rect m_rect;
    const std::function<void(Dc&)> m_paint;
    std::atomic<bool> m_closed{false};

    // Held through a whole paint, so that concurrent Repaints take turns.
    std::mutex m_paintMutex;
    cairo_surface_t* m_canvas = nullptr;  // painted under m_paintMutex

    mutable std::mutex m_shownMutex;
    cairo_surface_t* m_shown = nullptr;  // the canvas as of the last paint
    bool m_painted = false;

    const std::shared_ptr<Screen::Link> m_link;
};

}  // namespace ui
