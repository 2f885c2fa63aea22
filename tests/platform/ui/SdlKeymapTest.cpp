#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include <optional>

#include "platform/ui/sdl/SdlKeymap.h"

namespace ui {
namespace {

struct KeyCase {
    SDL_Scancode scancode;
    std::optional<uint16_t> vk;
};

class SdlKeymapTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeymapTest, MapsUsPositionsToVirtualKeys) {
    EXPECT_EQ(VirtualKeyFromScancode(GetParam().scancode), GetParam().vk)
        << SDL_GetScancodeName(GetParam().scancode);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeymapTest,
    ::testing::Values(
        // Letters and the number row (1..9 come before 0 among the scancodes).
        KeyCase{SDL_SCANCODE_A, 65}, KeyCase{SDL_SCANCODE_M, 77}, KeyCase{SDL_SCANCODE_Z, 90},
        KeyCase{SDL_SCANCODE_1, 49}, KeyCase{SDL_SCANCODE_9, 57}, KeyCase{SDL_SCANCODE_0, 48},
        // Symbol keys, by their US positions.
        KeyCase{SDL_SCANCODE_SEMICOLON, 186}, KeyCase{SDL_SCANCODE_EQUALS, 187},
        KeyCase{SDL_SCANCODE_COMMA, 188}, KeyCase{SDL_SCANCODE_MINUS, 189},
        KeyCase{SDL_SCANCODE_PERIOD, 190}, KeyCase{SDL_SCANCODE_SLASH, 191},
        KeyCase{SDL_SCANCODE_GRAVE, 192}, KeyCase{SDL_SCANCODE_LEFTBRACKET, 219},
        KeyCase{SDL_SCANCODE_BACKSLASH, 220}, KeyCase{SDL_SCANCODE_RIGHTBRACKET, 221},
        KeyCase{SDL_SCANCODE_APOSTROPHE, 222},
        // Editing and control keys; both Shift and both Ctrl keys count.
        KeyCase{SDL_SCANCODE_BACKSPACE, 8}, KeyCase{SDL_SCANCODE_TAB, 9},
        KeyCase{SDL_SCANCODE_RETURN, 13}, KeyCase{SDL_SCANCODE_KP_ENTER, 13},
        KeyCase{SDL_SCANCODE_LSHIFT, 16}, KeyCase{SDL_SCANCODE_RSHIFT, 16},
        KeyCase{SDL_SCANCODE_LCTRL, 17}, KeyCase{SDL_SCANCODE_RCTRL, 17},
        KeyCase{SDL_SCANCODE_CAPSLOCK, 20}, KeyCase{SDL_SCANCODE_ESCAPE, 27},
        KeyCase{SDL_SCANCODE_SPACE, 32}, KeyCase{SDL_SCANCODE_END, 35},
        KeyCase{SDL_SCANCODE_HOME, 36}, KeyCase{SDL_SCANCODE_LEFT, 37},
        KeyCase{SDL_SCANCODE_UP, 38}, KeyCase{SDL_SCANCODE_RIGHT, 39},
        KeyCase{SDL_SCANCODE_DOWN, 40}, KeyCase{SDL_SCANCODE_DELETE, 46},
        // Keys the program has no use for.
        KeyCase{SDL_SCANCODE_F1, std::nullopt}, KeyCase{SDL_SCANCODE_KP_1, std::nullopt},
        KeyCase{SDL_SCANCODE_LALT, std::nullopt}, KeyCase{SDL_SCANCODE_INSERT, std::nullopt},
        KeyCase{SDL_SCANCODE_NONUSBACKSLASH, std::nullopt},
        KeyCase{SDL_SCANCODE_UNKNOWN, std::nullopt}));

}  // namespace
}  // namespace ui
