#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/ui/gfx/Bitmap.h"

namespace ui::test {

// The PNG bytes of a surface: what a test registers as a picture of its own.
inline std::vector<uint8_t> PngBytes(cairo_surface_t* surface) {
    std::vector<uint8_t> png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    return status == CAIRO_STATUS_SUCCESS ? png : std::vector<uint8_t>();
}

inline std::vector<uint8_t> PngBytes(const Bitmap& bitmap) {
    return PngBytes(bitmap.Surface());
}

}  // namespace ui::test
