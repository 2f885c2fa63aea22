#pragma once

#include "platform/ui/base/Colorref.h"
#include "platform/ui/controls/Static.h"

// A picture on a background of its own: the static's bitmap at its top-left corner, its
// colour-key pixels showing the background colour. Owners move it about (the winding
// diagrams), each place with its background.
class CMyPicture : public ui::Static {
public:
    CMyPicture() = default;

    // Moves the picture to (x, y) in its parent's client coordinates, at its size, on
    // `background`.
    void Place(int x, int y, ui::Colorref background);
    ui::Colorref Background() const { return m_crBackground; }

protected:
    void OnPaint(ui::Dc& dc) override;
    // The background covers the whole control.
    bool OnEraseBackground(ui::Dc& dc) override { return true; }

private:
    ui::Colorref m_crBackground = 0;
};
