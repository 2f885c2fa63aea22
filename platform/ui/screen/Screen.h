#pragma once

#include <cairo.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/Result.h"
#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/base/Input.h"

namespace ui {

class Dc;
class Overlay;

// The 800 x 480 screen. The UI thread paints into the back buffer and presents changed
// rectangles; presenting copies them into the front buffer, which is what the display shows
// and what screenshots read, so a half-painted pass is never seen. Overlays (the progress
// window) are composed above the front buffer by their own threads.
class Screen {
public:
    Screen();
    virtual ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // The back buffer: a cairo ARGB32 image surface of 800 x 480, opaque black at first. UI
    // thread only.
    cairo_surface_t* BackBuffer() const { return m_back; }

    // UI thread, after a paint pass: makes the given rectangles of the back buffer visible.
    // Parts outside the screen are ignored.
    void Present(std::span<const Rect> changed);

    // Any thread: the front buffer with the overlays on top, as an 800 x 480 PNG, written
    // atomically (a reader never sees half a file).
    plat::Status WritePng(const std::filesystem::path& file) const;
    // Any thread: the front buffer with the overlays on top, copied into `target` (an
    // 800 x 480 ARGB32 or RGB24 image surface): what the display shows, for a remote viewer.
    void CopyShown(cairo_surface_t* target) const { ComposeInto(target); }
    // Any thread: the pixel shown at p, overlays included; nothing outside the screen.
    std::optional<Colorref> ShownPixel(Point p) const;

    // Any thread: an overlay over `rect` painted by `paint` whenever its owner calls
    // Overlay::Repaint; it stays until Overlay::Close (which any thread may call, any time) or
    // until the last reference to it goes. It shows nothing before its first paint.
    std::shared_ptr<Overlay> OpenOverlay(const Rect& rect, std::function<void(Dc&)> paint);
    // True when the point lies in an open overlay: presses there are dropped.
    bool IsInOverlay(Point p) const;

    // The window system installs the sink that takes input events into its queue; an empty
    // function removes it. Once this returns, the previous sink is no longer called. Backends
    // call DeliverInput from their own thread; without a sink the event is dropped.
    void SetInputSink(std::function<void(const InputEvent&)> sink);

protected:
    // Hands one event to the sink. The sink must not call SetInputSink.
    void DeliverInput(const InputEvent& event);
    // Called (screen mutex not held) after the front buffer or an overlay changed; the SDL
    // backend wakes its display thread here.
    virtual void OnFrontChanged() {}
    // Copies the front buffer with the overlays composed into `target`, an 800 x 480 image
    // surface (ARGB32 or RGB24).
    void ComposeInto(cairo_surface_t* target) const;
    // Cuts every overlay loose, so that none of their threads reaches this screen any more.
    // A backend that overrides OnFrontChanged calls it first thing in its destructor, before
    // its own part is gone.
    void DetachOverlays();

private:
    friend class Overlay;

    // How overlays reach their screen: shared with them, so that it outlives the screen, and
    // cut (screen = nullptr) by DetachOverlays. Its mutex is taken before the screen's.
    struct Link {
        std::mutex mutex;
        Screen* screen = nullptr;
    };

    struct OverlayEntry {
        const Overlay* overlay = nullptr;
        Rect rect;
        std::weak_ptr<Overlay> ref;
    };

    // Composes into `cr`, whose user space is screen coordinates; screen mutex held. The
    // overlays drawn are put into `keep`, which the caller releases after the mutex: releasing
    // the last reference to one closes it, and closing takes the screen mutex.
    void ComposeLocked(cairo_t* cr, std::vector<std::shared_ptr<Overlay>>& keep) const;
    void RemoveOverlay(const Overlay* overlay);
    void OverlayChanged();

    std::shared_ptr<Link> m_link = std::make_shared<Link>();
    cairo_surface_t* m_back = nullptr;
    cairo_surface_t* m_front = nullptr;
    mutable std::mutex m_mutex;  // front buffer, overlay list
    std::vector<OverlayEntry> m_overlays;
    std::mutex m_sinkMutex;  // held while the sink runs
    std::function<void(const InputEvent&)> m_sink;
};

}  // namespace ui
