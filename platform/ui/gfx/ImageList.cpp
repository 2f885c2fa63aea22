/*
 * Keeps equal-sized images side by side in one bitmap, which Add rebuilds wider and Draw cuts from
 * by index.
 */
#include "platform/ui/gfx/ImageList.h"

#include "platform/ui/gfx/Dc.h"

namespace ui {

int ImageList::Add(const Bitmap& strip) {
    if (m_size.cx <= 0 || m_size.cy <= 0) {
        return -1;
    }
    const int added = strip.Width() / m_size.cx;
    if (added <= 0) {
        return -1;
    }
    // With 16-pixel images, two held and a 50-pixel strip, added is 3: the new bitmap is 80 wide,
    // the strip lands at x = 32 and 2 is returned.
    auto images = std::make_unique<Bitmap>(Size{(m_count + added) * m_size.cx, m_size.cy});
    ui::Dc dc = images->Dc();
    if (m_images != nullptr) {
        dc.Blit(Point{0, 0}, *m_images, Rect{0, 0, m_images->Width(), m_images->Height()});
    }
    dc.Blit(Point{m_count * m_size.cx, 0}, strip, Rect{0, 0, added * m_size.cx, m_size.cy});
    m_images = std::move(images);
    const int first = m_count;
    m_count += added;
    return first;
}

void ImageList::Draw(Dc& dc, int index, Point at) const {
    // This also covers the empty list, where m_images is null.
    if (index < 0 || index >= m_count) {
        return;
    }
    const int left = index * m_size.cx;
    dc.DrawTransparent(*m_images, Rect{left, 0, left + m_size.cx, m_size.cy}, at, m_mask);
}

}  // namespace ui
