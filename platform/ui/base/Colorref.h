/*
 * Packs 8-bit red, green and blue into one word, red lowest, and takes them apart again by shift
 * and mask.
 */
#pragma once

#include <cstdint>

namespace ui {

// 0x00BBGGRR, the original's colour word; kNoColor marks "not set".
using Colorref = uint32_t;
constexpr Colorref kNoColor = 0xFF000000u;

// Leaves the top byte zero, so no result equals kNoColor; Rgb(0, 0, 128) gives 0x00800000.
constexpr Colorref Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return Colorref{r} | (Colorref{g} << 8) | (Colorref{b} << 16);
}
constexpr Colorref kBlack = Rgb(0, 0, 0);
constexpr Colorref kWhite = Rgb(255, 255, 255);
constexpr Colorref kRed = Rgb(255, 0, 0);

constexpr uint8_t RedOf(Colorref c) {
    return c & 0xFF;
}
constexpr uint8_t GreenOf(Colorref c) {
    return (c >> 8) & 0xFF;
}
constexpr uint8_t BlueOf(Colorref c) {
    return (c >> 16) & 0xFF;
}

}  // namespace ui
