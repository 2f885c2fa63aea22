#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/ui/base/Geometry.h"

namespace ui {

// One control of a dialog template. Texts and class names point at static tables.
struct ControlTemplate {
    int id = 0;
    std::string_view className;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    std::wstring_view text;
    Rect rect;  // pixels, in the dialog's client coordinates
};

// A dialog as the resources describe it, controls listed from the top of the z-order down. The
// rectangle is in pixels: screen coordinates for a top-level dialog, the parent's client
// coordinates for a child one.
struct DialogTemplate {
    int id = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Rect rect;
    std::wstring_view title;
    std::span<const ControlTemplate> controls;
};

}  // namespace ui
