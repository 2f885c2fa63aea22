/*
 * Keeps the back buffer the UI thread paints, the front buffer that is shown, and the list of
 * overlays. Present copies changed rectangles from back to front, and readers compose the front
 * and the overlays into a surface of their own under the same mutex. OnFrontChanged is called
 * after that mutex is released, so a backend may compose from it. Overlays come back through the
 * shared link, whose mutex is taken before the screen's.
 */
#include "platform/ui/screen/Screen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/base/Files.h"
#include "platform/ui/screen/Overlay.h"

namespace ui {

namespace {

cairo_surface_t* NewOpaqueBlack() {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kScreenWidth, kScreenHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// Cairo hands over the PNG in pieces, which are gathered in the string behind `closure`.
cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Screen::Screen() : m_back(NewOpaqueBlack()), m_front(NewOpaqueBlack()) {
    m_link->screen = this;
}

Screen::~Screen() {
    // Waits for an overlay's call in progress; later ones find a null screen and leave the buffers
    // alone.
    DetachOverlays();
    cairo_surface_destroy(m_front);
    cairo_surface_destroy(m_back);
}

void Screen::Present(std::span<const Rect> changed) {
    cairo_surface_flush(m_back);
    const unsigned char* from = cairo_image_surface_get_data(m_back);
    const int stride = cairo_image_surface_get_stride(m_back);
    bool copied = false;
    {
        std::lock_guard lock(m_mutex);
        cairo_surface_flush(m_front);
        unsigned char* to = cairo_image_surface_get_data(m_front);
        for (const Rect& r : changed) {
            const Rect part = r.Intersect(kScreenRect);
            if (part.IsEmpty()) {
                continue;
            }
            // Pixels take 4 bytes: a part with left 10 and width 5 copies 20 bytes from byte 40 of
            // each row.
            const size_t offset = static_cast<size_t>(part.left) * 4;
            const size_t bytes = static_cast<size_t>(part.Width()) * 4;
            for (int y = part.top; y < part.bottom; ++y) {
                const size_t row = static_cast<size_t>(y) * stride;
                std::memcpy(to + row + offset, from + row + offset, bytes);
            }
            cairo_surface_mark_dirty_rectangle(m_front, part.left, part.top, part.Width(),
                                               part.Height());
            copied = true;
        }
    }
    // Rectangles that are empty or wholly off the screen wake nobody.
    if (copied) {
        OnFrontChanged();
    }
}

plat::Status Screen::WritePng(const std::filesystem::path& file) const {
    // RGB24 leaves alpha out of the PNG. The image is encoded in memory first, so a failed
    // encoding does not touch the file.
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
    ComposeInto(image);
    std::string png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(image, &AppendPng, &png);
    cairo_surface_destroy(image);
    if (status != CAIRO_STATUS_SUCCESS) {
        return plat::Error{0,
                           "screenshot " + file.string() + ": " + cairo_status_to_string(status)};
    }
    return plat::WriteFileAtomic(file, png);
}

std::optional<Colorref> Screen::ShownPixel(Point p) const {
    if (!kScreenRect.Contains(p)) {
        return std::nullopt;
    }
    cairo_surface_t* pixel = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(pixel);
    // Moves p to the only pixel of the surface, so the rest of the screen is clipped away.
    cairo_translate(cr, -p.x, -p.y);
    std::vector<std::shared_ptr<Overlay>> keep;
    {
        std::lock_guard lock(m_mutex);
        ComposeLocked(cr, keep);
    }
    cairo_destroy(cr);
    cairo_surface_flush(pixel);
    uint32_t xrgb = 0;
    std::memcpy(&xrgb, cairo_image_surface_get_data(pixel), sizeof xrgb);
    cairo_surface_destroy(pixel);
    // An RGB24 pixel is a native 32-bit value with red in bits 16 to 23: 0x336699 gives Rgb(0x33,
    // 0x66, 0x99).
    return Rgb((xrgb >> 16) & 0xFF, (xrgb >> 8) & 0xFF, xrgb & 0xFF);
}

std::shared_ptr<Overlay> Screen::OpenOverlay(const Rect& rect, std::function<void(Dc&)> paint) {
    auto overlay = std::make_shared<Overlay>(Overlay::Key{}, m_link, rect, std::move(paint));
    std::lock_guard lock(m_mutex);
    // The list holds a weak reference, so dropping the caller's last one still closes the overlay.
    m_overlays.push_back({overlay.get(), rect, overlay});
    return overlay;
}

bool Screen::IsInOverlay(Point p) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_overlays.begin(), m_overlays.end(),
                       [&](const OverlayEntry& e) { return e.rect.Contains(p); });
}

void Screen::SetInputSink(std::function<void(const InputEvent&)> sink) {
    std::lock_guard lock(m_sinkMutex);
    m_sink = std::move(sink);
}

void Screen::DeliverInput(const InputEvent& event) {
    // Held while the sink runs, so events go through one at a time and SetInputSink waits for a
    // running call. The mutex is not recursive: a sink that delivers input itself would deadlock.
    std::lock_guard lock(m_sinkMutex);
    if (m_sink) {
        m_sink(event);
    }
}

void Screen::ComposeInto(cairo_surface_t* target) const {
    cairo_t* cr = cairo_create(target);
    std::vector<std::shared_ptr<Overlay>> keep;
    {
        std::lock_guard lock(m_mutex);
        ComposeLocked(cr, keep);
    }
    cairo_destroy(cr);
    cairo_surface_flush(target);
}

void Screen::DetachOverlays() {
    std::lock_guard lock(m_link->mutex);
    m_link->screen = nullptr;
}

void Screen::ComposeLocked(cairo_t* cr, std::vector<std::shared_ptr<Overlay>>& keep) const {
    cairo_save(cr);
    // SOURCE overwrites whatever the target held; the restore brings back the default operator, so
    // the front shows through an overlay's transparent parts. Overlays opened later lie on top.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_front, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    for (const OverlayEntry& entry : m_overlays) {
        // Fails for an overlay whose last reference is gone but whose destructor has not yet
        // removed the entry.
        if (std::shared_ptr<Overlay> overlay = entry.ref.lock()) {
            overlay->ComposeOnto(cr);
            keep.push_back(std::move(overlay));
        }
    }
}

void Screen::RemoveOverlay(const Overlay* overlay) {
    {
        std::lock_guard lock(m_mutex);
        // Found by address, not through `ref`, because the weak reference no longer locks when the
        // destructor is what closes the overlay.
        auto it = std::find_if(m_overlays.begin(), m_overlays.end(),
                               [&](const OverlayEntry& e) { return e.overlay == overlay; });
        if (it == m_overlays.end()) {
            return;
        }
        m_overlays.erase(it);
    }
    OnFrontChanged();
}

void Screen::OverlayChanged() {
    OnFrontChanged();
}

}  // namespace ui
