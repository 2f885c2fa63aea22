/*
 * Gives drawing tests an in-memory cairo surface and ways to compare what was drawn with exact
 * pixels. A test creates a canvas, which fills itself with its background, draws through a Dc made
 * on the same surface, then reads back a pixel, a set of coordinates or a bounding box. All
 * reading goes through one pixel accessor, so the ink queries and the comparison of two canvases
 * see the same colours.
 */
#pragma once

#include <cairo.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/gfx/Dc.h"

namespace ui::test {

using PixelSet = std::set<std::pair<int, int>>;

// An ARGB32 surface filled with one background colour, read back pixel by pixel.
class Canvas {
public:
    explicit Canvas(int width, int height, Colorref background = Rgb(255, 255, 255))
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          m_background(background) {
        Dc dc = MakeDc();
        dc.FillRect(Rect{0, 0, width, height}, background);
    }
    ~Canvas() { cairo_surface_destroy(m_surface); }
    // A copy would hold the same surface pointer, and both destructors would then release it.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int Width() const { return cairo_image_surface_get_width(m_surface); }
    int Height() const { return cairo_image_surface_get_height(m_surface); }
    cairo_surface_t* Surface() const { return m_surface; }
    Colorref Background() const { return m_background; }

    Dc MakeDc(Point origin = {}) const {
        return Dc(m_surface, origin, {Rect{0, 0, Width(), Height()}});
    }
    Dc MakeDc(Point origin, std::vector<Rect> clip) const {
        return Dc(m_surface, origin, std::move(clip));
    }

    // Coordinates are not checked, so x and y must lie on the surface.
    Colorref At(int x, int y) const {
        // Cairo may hold back drawing until a flush, so the memory is current only after this.
        cairo_surface_flush(m_surface);
        // The stride counts bytes and may include padding, so the row is found on a byte pointer
        // before the cast to 32-bit pixels.
        const uint8_t* row =
            cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        const uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
        return Rgb((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
    }

    PixelSet PixelsOf(Colorref color) const {
        PixelSet set;
        ForEach([&](int x, int y, Colorref c) {
            if (c == color) {
                set.insert({x, y});
            }
        });
        return set;
    }

    // Every pixel that is not the background.
    PixelSet Ink() const {
        PixelSet set;
        ForEach([&](int x, int y, Colorref c) {
            if (c != m_background) {
                set.insert({x, y});
            }
        });
        return set;
    }

    // The bounding box of the ink; empty when there is none.
    Rect InkBox() const {
        Rect box;
        for (const auto& [x, y] : Ink()) {
            // Right and bottom are exclusive, so ink at (2, 3) and (5, 3) gives {2, 3, 6, 4}.
            box = box.Union(Rect{x, y, x + 1, y + 1});
        }
        return box;
    }

    bool SamePixels(const Canvas& other) const {
        // Equal sizes also keep the reads from the other canvas in bounds.
        if (other.Width() != Width() || other.Height() != Height()) {
            return false;
        }
        for (int y = 0; y < Height(); ++y) {
            for (int x = 0; x < Width(); ++x) {
                if (At(x, y) != other.At(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    template <class F>
    void ForEach(F f) const {
        for (int y = 0; y < Height(); ++y) {
            for (int x = 0; x < Width(); ++x) {
                f(x, y, At(x, y));
            }
        }
    }

    cairo_surface_t* m_surface;
    Colorref m_background;
};

}  // namespace ui::test
