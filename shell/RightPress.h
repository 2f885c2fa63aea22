#pragma once

#include <cstdint>

namespace ui {
class Window;
}

// Tells the control's parent of a right press on the control: `message` with the control id as
// w and 0 as l, sent, so that the parent's pop-up opens inside the press.
void SendRightPress(ui::Window& control, uint32_t message);
