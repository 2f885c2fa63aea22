#pragma once

#include <cstdint>
#include <optional>

namespace ui {

// The virtual key of a viewer's key symbol, by the key's place on a US keyboard, as the SDL
// window maps its keys: a viewer sends Shift as a key of its own, so a shifted symbol ('!')
// gives the key it is on ('1'). Symbols the program has no use for give nothing.
std::optional<uint16_t> VirtualKeyFromKeysym(uint32_t keysym);

}  // namespace ui
