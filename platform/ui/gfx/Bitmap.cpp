/*
 * Holds pictures in one owned cairo image surface that can be made blank, decoded from PNG, drawn
 * into and read back. FromPng lets cairo pull the bytes through ReadPng and brings the result to
 * ARGB32 before the private constructor takes the surface over. A moved-from bitmap has a null
 * surface and no size, which Pixel and the destructor both accept.
 */
#include "platform/ui/gfx/Bitmap.h"

#include <cstring>
#include <utility>

#include "platform/ui/gfx/Dc.h"
#include "platform/ui/gfx/Pixels.h"

namespace ui {

namespace {

struct PngReader {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // Asks what is left instead of adding pos and length. With 10 bytes, pos 8 and length 4, only
    // 2 are left, so the read fails and nothing is copied.
    if (reader->bytes.size() - reader->pos < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reader->bytes.data() + reader->pos, length);
    reader->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Bitmap::Bitmap(Size size)
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(size.cx, 0),
                                           std::max(size.cy, 0))),
      m_size{std::max(size.cx, 0), std::max(size.cy, 0)} {
    // A new ARGB32 surface starts out transparent; this paint sets the alpha to opaque.
    cairo_t* cr = cairo_create(m_surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// Takes over the caller's reference, which the destructor gives back.
Bitmap::Bitmap(cairo_surface_t* surface)
    : m_surface(surface),
      m_size{cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)} {}

Bitmap::~Bitmap() {
    if (m_surface != nullptr) {
        cairo_surface_destroy(m_surface);
    }
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : m_surface(std::exchange(other.m_surface, nullptr)), m_size(std::exchange(other.m_size, {})) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        if (m_surface != nullptr) {
            cairo_surface_destroy(m_surface);
        }
        m_surface = std::exchange(other.m_surface, nullptr);
        m_size = std::exchange(other.m_size, {});
    }
    return *this;
}

plat::Result<Bitmap> Bitmap::FromPng(std::span<const uint8_t> png) {
    PngReader reader{png};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    // On failure cairo still returns a surface object, never null, so the error path has to
    // destroy it too.
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        const std::string why = cairo_status_to_string(cairo_surface_status(decoded));
        cairo_surface_destroy(decoded);
        return plat::Error{0, "PNG: " + why};
    }
    // Pictures without alpha decode as RGB24; every bitmap is ARGB32 so that Dc reads one format.
    if (cairo_image_surface_get_format(decoded) == CAIRO_FORMAT_ARGB32) {
        return Bitmap(decoded);
    }
    cairo_surface_t* argb =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(decoded),
                                   cairo_image_surface_get_height(decoded));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, decoded, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(decoded);
    return Bitmap(argb);
}

ui::Dc Bitmap::Dc() {
    return ui::Dc(m_surface, Point{0, 0}, {Rect{0, 0, m_size.cx, m_size.cy}});
}

Colorref Bitmap::Pixel(int x, int y) const {
    if (m_surface == nullptr || x < 0 || y < 0 || x >= m_size.cx || y >= m_size.cy) {
        return kNoColor;
    }
    // Finishes cairo's pending drawing so that the memory read next is up to date.
    cairo_surface_flush(m_surface);
    return ColorrefOf(PixelRow(m_surface, y)[x]);
}

}  // namespace ui
