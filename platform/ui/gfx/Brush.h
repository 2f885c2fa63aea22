#pragma once

#include "platform/ui/base/Colorref.h"

namespace ui {

enum class BrushStyle { Solid, Null };

// A solid brush or the null brush (shapes without a fill). A plain value, like Pen.
struct Brush {
    Colorref color = Rgb(255, 255, 255);
    BrushStyle style = BrushStyle::Solid;

    static constexpr Brush Null() { return Brush{Rgb(255, 255, 255), BrushStyle::Null}; }
    bool IsNull() const { return style == BrushStyle::Null; }
    friend bool operator==(const Brush&, const Brush&) = default;
};

}  // namespace ui
