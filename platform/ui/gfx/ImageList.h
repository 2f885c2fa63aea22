#pragma once

#include <memory>

#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/gfx/Bitmap.h"

namespace ui {

class Dc;

// Images of one size for the rows of a list view, cut from bitmap strips. Pixels of the mask
// colour (white, as the list helpers use it) are transparent. An empty list still has its
// image size, which sets the list view's row height.
class ImageList {
public:
    explicit ImageList(Size imageSize, Colorref mask = Rgb(255, 255, 255))
        : m_size(imageSize), m_mask(mask) {}

    Size ImageSize() const { return m_size; }
    int Count() const { return m_count; }

    // Appends every whole image of `strip` (width / image width of them, left to right) and
    // returns the index of the first; -1 when the strip holds none.
    int Add(const Bitmap& strip);

    // Draws image `index` with its top-left at `at`; nothing for an index out of range.
    void Draw(Dc& dc, int index, Point at) const;

private:
    Size m_size;
    Colorref m_mask;
    int m_count = 0;
    std::unique_ptr<Bitmap> m_images;  // all images side by side
};

}  // namespace ui
