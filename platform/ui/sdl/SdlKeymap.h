#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

namespace ui {

// The virtual key of the key at this position of a US keyboard, whatever layout the host has
// set: the program translates keys with the US layout only. Keys it has no use for (function
// keys, the keypad's digits, media keys) give nothing.
std::optional<uint16_t> VirtualKeyFromScancode(SDL_Scancode code);

}  // namespace ui
