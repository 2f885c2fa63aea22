#pragma once

#include "platform/ui/base/Colorref.h"

namespace ui {

// The original's pen styles, with their numbers. Dashes apply to 1-pixel pens only; a wider
// pen with a dash style draws solid, as on the original board.
enum class PenStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };

// A pen is a plain value: selecting one copies it into the Dc, so no handle has to outlive a
// paint pass. Width 0 draws like width 1.
struct Pen {
    Colorref color = Rgb(0, 0, 0);
    int width = 1;
    PenStyle style = PenStyle::Solid;

    static constexpr Pen Null() { return Pen{Rgb(0, 0, 0), 1, PenStyle::Null}; }
    bool IsNull() const { return style == PenStyle::Null; }
    friend bool operator==(const Pen&, const Pen&) = default;
};

}  // namespace ui
