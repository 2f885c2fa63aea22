#pragma once

#include <cstdint>

#include "foundation/ui/MyButton.h"

// The 140 x 50 button of the pop-ups: gradient face of scheme 0 in the language font, the bitmap
// (normal and disabled frame) left of the text with 10 pixels before each.
inline void SetupPopupButton(CMyButton& button, int x, int y, uint16_t bitmap) {
    button.Setup(x, y, 140, 50, 1, 0, 0, 0, 0, 0, bitmap, 2, 10, 10, 0);
}
