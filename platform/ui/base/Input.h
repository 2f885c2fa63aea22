#pragma once

#include <cstdint>

#include "platform/ui/base/Geometry.h"

namespace ui {

// One event of the input stream, as a display backend or an injection produces it. The window
// system routes it when it takes it from the input queue.
struct InputEvent {
    enum class Kind {
        PenDown,  // touch or left mouse button
        PenMove,  // only while the pen is down
        PenUp,
        RightDown,  // a real right button; a long press is made by the router
        RightUp,
        KeyDown,  // vk holds a virtual key of the US layout
        KeyUp,
        Close,  // the display window was closed: end the program like Quit(0)
    };
    Kind kind = Kind::PenDown;
    Point pos;  // screen coordinates, for pen events
    uint16_t vk = 0;
};

}  // namespace ui
