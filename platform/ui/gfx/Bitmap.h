#pragma once

#include <cairo.h>

#include <cstdint>
#include <span>

#include "platform/base/Result.h"
#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"

namespace ui {

class Dc;

// An off-screen picture: a cairo ARGB32 image surface. Pictures of the resources are
// horizontal strips of equally wide frames (Dc::DrawFrame). Move-only.
class Bitmap {
public:
    // A bitmap of `size`, opaque black like a fresh memory bitmap of the original.
    explicit Bitmap(Size size);
    ~Bitmap();
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // Decodes PNG bytes held in memory.
    [[nodiscard]] static plat::Result<Bitmap> FromPng(std::span<const uint8_t> png);

    Size GetSize() const { return m_size; }
    int Width() const { return m_size.cx; }
    int Height() const { return m_size.cy; }
    // The width of one frame of a strip of `frames` frames (0 = the whole strip).
    int FrameWidth(int frames) const { return frames > 0 ? m_size.cx / frames : m_size.cx; }

    // A Dc drawing into the bitmap, unclipped within it. It keeps the surface alive.
    ui::Dc Dc();

    // The pixel at (x, y); kNoColor outside the bitmap.
    Colorref Pixel(int x, int y) const;

    cairo_surface_t* Surface() const { return m_surface; }

private:
    explicit Bitmap(cairo_surface_t* surface);

    cairo_surface_t* m_surface = nullptr;
    Size m_size;
};

}  // namespace ui
