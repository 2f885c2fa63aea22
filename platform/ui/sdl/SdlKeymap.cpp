/*
 * Turns SDL scancodes, which name a key's place and not its symbol, into virtual keys. Letters and
 * the digits 1 to 9 are computed from their offset, and the remaining keys are looked up in a
 * table. Left and right Shift or Ctrl give the same key, as do Return and keypad Enter.
 */
#include "platform/ui/sdl/SdlKeymap.h"

#include <array>
#include <utility>

#include "platform/ui/base/VirtualKeys.h"

namespace ui {

namespace {

// The size must match the entries: too small does not compile, while too large leaves zero pairs
// that would map SDL_SCANCODE_UNKNOWN to key 0.
constexpr std::array<std::pair<SDL_Scancode, uint16_t>, 30> kKeys{{
    {SDL_SCANCODE_0, vk::kDigit0},
    {SDL_SCANCODE_SEMICOLON, vk::kSemicolon},
    {SDL_SCANCODE_EQUALS, vk::kEquals},
    {SDL_SCANCODE_COMMA, vk::kComma},
    {SDL_SCANCODE_MINUS, vk::kMinus},
    {SDL_SCANCODE_PERIOD, vk::kPeriod},
    {SDL_SCANCODE_SLASH, vk::kSlash},
    {SDL_SCANCODE_GRAVE, vk::kBackquote},
    {SDL_SCANCODE_LEFTBRACKET, vk::kLeftBracket},
    {SDL_SCANCODE_BACKSLASH, vk::kBackslash},
    {SDL_SCANCODE_RIGHTBRACKET, vk::kRightBracket},
    {SDL_SCANCODE_APOSTROPHE, vk::kQuote},
    {SDL_SCANCODE_BACKSPACE, vk::kBack},
    {SDL_SCANCODE_TAB, vk::kTab},
    {SDL_SCANCODE_RETURN, vk::kReturn},
    {SDL_SCANCODE_KP_ENTER, vk::kReturn},
    {SDL_SCANCODE_LSHIFT, vk::kShift},
    {SDL_SCANCODE_RSHIFT, vk::kShift},
    {SDL_SCANCODE_LCTRL, vk::kControl},
    {SDL_SCANCODE_RCTRL, vk::kControl},
    {SDL_SCANCODE_CAPSLOCK, vk::kCapsLock},
    {SDL_SCANCODE_ESCAPE, vk::kEscape},
    {SDL_SCANCODE_SPACE, vk::kSpace},
    {SDL_SCANCODE_END, vk::kEnd},
    {SDL_SCANCODE_HOME, vk::kHome},
    {SDL_SCANCODE_LEFT, vk::kLeft},
    {SDL_SCANCODE_UP, vk::kUp},
    {SDL_SCANCODE_RIGHT, vk::kRight},
    {SDL_SCANCODE_DOWN, vk::kDown},
    {SDL_SCANCODE_DELETE, vk::kDelete},
}};

}  // namespace

std::optional<uint16_t> VirtualKeyFromScancode(SDL_Scancode code) {
    // Relies on both sets of letters being consecutive: D is kLetterA + 3.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        return static_cast<uint16_t>(vk::kLetterA + (code - SDL_SCANCODE_A));
    }
    // The number row runs 1..9 then 0, as on the keyboard.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
        // SDL_SCANCODE_3 gives kDigit0 + 1 + 2. Zero follows 9 in SDL's order, so it is in the
        // table.
        return static_cast<uint16_t>(vk::kDigit0 + 1 + (code - SDL_SCANCODE_1));
    }
    for (const auto& [scancode, key] : kKeys) {
        if (scancode == code) {
            return key;
        }
    }
    // Keys without an entry, such as the function keys, give nothing.
    return std::nullopt;
}

}  // namespace ui
