/*
 * Translates the keysyms of a remote keyboard into virtual key codes. Letters are computed from
 * their place in the alphabet, and the rest are looked up in two tables, first the printing keys
 * and then the control keys. The result names a key and not a character, so the shift state is not
 * part of it.
 */
#include "platform/ui/rfb/RfbKeymap.h"

#include <rfb/keysym.h>

#include <array>
#include <utility>

#include "platform/ui/base/VirtualKeys.h"

namespace ui {

namespace {

// The keys that print: the symbol plain and shifted, and the key they are on.
struct PrintingKey {
    // Both symbols must be ASCII: their keysyms equal their character codes, and a negative char
    // would not survive the cast in the lookup.
    char plain;
    char shifted;
    uint16_t vk;
};

constexpr std::array<PrintingKey, 22> kPrintingKeys{{
    {'0', ')', '0'},
    {'1', '!', '1'},
    {'2', '@', '2'},
    {'3', '#', '3'},
    {'4', '$', '4'},
    {'5', '%', '5'},
    {'6', '^', '6'},
    {'7', '&', '7'},
    {'8', '*', '8'},
    {'9', '(', '9'},
    {';', ':', vk::kSemicolon},
    {'=', '+', vk::kEquals},
    {',', '<', vk::kComma},
    {'-', '_', vk::kMinus},
    {'.', '>', vk::kPeriod},
    {'/', '?', vk::kSlash},
    {'`', '~', vk::kBackquote},
    {'[', '{', vk::kLeftBracket},
    {'\\', '|', vk::kBackslash},
    {']', '}', vk::kRightBracket},
    {'\'', '"', vk::kQuote},
    {' ', ' ', vk::kSpace},
}};

// The sizes of both tables must match their rows, since a larger one would add zero-filled rows
// that match keysym 0. Left and right modifiers share one code, and ISO_Left_Tab is what X
// keyboards commonly send for Shift+Tab.
constexpr std::array<std::pair<uint32_t, uint16_t>, 19> kControlKeys{{
    {XK_BackSpace, vk::kBack},
    {XK_Tab, vk::kTab},
    {XK_Return, vk::kReturn},
    {XK_KP_Enter, vk::kReturn},
    {XK_Shift_L, vk::kShift},
    {XK_Shift_R, vk::kShift},
    {XK_Control_L, vk::kControl},
    {XK_Control_R, vk::kControl},
    {XK_Caps_Lock, vk::kCapsLock},
    {XK_Escape, vk::kEscape},
    {XK_End, vk::kEnd},
    {XK_Home, vk::kHome},
    {XK_Left, vk::kLeft},
    {XK_Up, vk::kUp},
    {XK_Right, vk::kRight},
    {XK_Down, vk::kDown},
    {XK_Delete, vk::kDelete},
    {XK_KP_Delete, vk::kDelete},
    {XK_ISO_Left_Tab, vk::kTab},
}};

}  // namespace

std::optional<uint16_t> VirtualKeyFromKeysym(uint32_t keysym) {
    // Both cases give the same key, so 'c' and 'C' are each kLetterA + 2; this needs the letter
    // codes to be consecutive.
    if (keysym >= XK_a && keysym <= XK_z) {
        return static_cast<uint16_t>(vk::kLetterA + (keysym - XK_a));
    }
    if (keysym >= XK_A && keysym <= XK_Z) {
        return static_cast<uint16_t>(vk::kLetterA + (keysym - XK_A));
    }
    for (const PrintingKey& key : kPrintingKeys) {
        // Either symbol finds the key: '!' and '1' both return '1'.
        if (keysym == static_cast<uint32_t>(key.plain) ||
            keysym == static_cast<uint32_t>(key.shifted)) {
            return key.vk;
        }
    }
    for (const auto& [symbol, key] : kControlKeys) {
        if (symbol == keysym) {
            return key;
        }
    }
    // Keysyms in neither table, such as the function keys and keypad digits, have no key here.
    return std::nullopt;
}

}  // namespace ui
