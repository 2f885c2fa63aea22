#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>

#include "platform/ui/base/Colorref.h"

// Direct access to the 32-bit pixels of cairo image surfaces (premultiplied 0xAARRGGBB in
// native byte order), for the drawing operations whose pixel rules cairo's rasteriser does not
// give exactly: spans of lines, rectangles, colour-keyed frames.
namespace ui {

inline uint32_t* PixelRow(cairo_surface_t* surface, int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                       static_cast<std::ptrdiff_t>(y) *
                                           cairo_image_surface_get_stride(surface));
}

constexpr uint32_t PixelOf(Colorref c) {
    return 0xFF000000u | (uint32_t{RedOf(c)} << 16) | (uint32_t{GreenOf(c)} << 8) | BlueOf(c);
}

constexpr Colorref ColorrefOf(uint32_t pixel) {
    const uint32_t a = pixel >> 24;
    uint32_t r = (pixel >> 16) & 0xFF;
    uint32_t g = (pixel >> 8) & 0xFF;
    uint32_t b = pixel & 0xFF;
    if (a != 0 && a != 0xFF) {
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
    }
    return Rgb(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// Premultiplied source over destination.
constexpr uint32_t Over(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24;
    if (a == 0xFF) {
        return src;
    }
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF;
        const uint32_t d = (dst >> shift) & 0xFF;
        out |= ((s + (d * (255 - a) + 127) / 255) & 0xFF) << shift;
    }
    return out;
}

}  // namespace ui
