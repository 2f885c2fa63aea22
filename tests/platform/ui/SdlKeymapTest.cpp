/*
 * Checks the translation of SDL scancodes, which name key positions, into virtual-key numbers, one
 * table row per test. Rows without a number state that the key must give no result at all.
 */
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include <optional>

#include "platform/ui/sdl/SdlKeymap.h"

namespace ui {
namespace {

// One row: a key position and the number expected for it. An empty vk means the key is not mapped,
// which differs from being mapped to 0.
struct SdlKeymapKeyCase {
    SDL_Scancode scancode;
    std::optional<uint16_t> vk;
};

class SdlKeymapTest : public ::testing::TestWithParam<SdlKeymapKeyCase> {};

TEST_P(SdlKeymapTest, MapsUsPositionsToVirtualKeys) {
    // The scancode's name is added to a failure, since the numbers alone would not tell which key
    // went wrong.
    EXPECT_EQ(VirtualKeyFromScancode(GetParam().scancode), GetParam().vk)
        << SDL_GetScancodeName(GetParam().scancode);
}

// Letters keep one distance: A is scancode 4 and gives 65, Z is 29 and gives 90, both 61 apart.
// Digits do not: 1 to 9 are scancodes 30 to 38 and give 49 to 57, but 0 is 39 and gives 48, where
// the same distance of 19 would give 58. That is why 0 has its own row beside 1 and 9.
INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeymapTest,
    ::testing::Values(
        // Letters and the number row (1..9 come before 0 among the scancodes).
        SdlKeymapKeyCase{SDL_SCANCODE_A, 65}, SdlKeymapKeyCase{SDL_SCANCODE_M, 77},
        SdlKeymapKeyCase{SDL_SCANCODE_Z, 90}, SdlKeymapKeyCase{SDL_SCANCODE_1, 49},
        SdlKeymapKeyCase{SDL_SCANCODE_9, 57}, SdlKeymapKeyCase{SDL_SCANCODE_0, 48},
        // Symbol keys, by their US positions.
        SdlKeymapKeyCase{SDL_SCANCODE_SEMICOLON, 186}, SdlKeymapKeyCase{SDL_SCANCODE_EQUALS, 187},
        SdlKeymapKeyCase{SDL_SCANCODE_COMMA, 188}, SdlKeymapKeyCase{SDL_SCANCODE_MINUS, 189},
        SdlKeymapKeyCase{SDL_SCANCODE_PERIOD, 190}, SdlKeymapKeyCase{SDL_SCANCODE_SLASH, 191},
        SdlKeymapKeyCase{SDL_SCANCODE_GRAVE, 192}, SdlKeymapKeyCase{SDL_SCANCODE_LEFTBRACKET, 219},
        SdlKeymapKeyCase{SDL_SCANCODE_BACKSLASH, 220},
        SdlKeymapKeyCase{SDL_SCANCODE_RIGHTBRACKET, 221},
        SdlKeymapKeyCase{SDL_SCANCODE_APOSTROPHE, 222},
        // Editing and control keys; both Shift and both Ctrl keys count.
        SdlKeymapKeyCase{SDL_SCANCODE_BACKSPACE, 8}, SdlKeymapKeyCase{SDL_SCANCODE_TAB, 9},
        SdlKeymapKeyCase{SDL_SCANCODE_RETURN, 13}, SdlKeymapKeyCase{SDL_SCANCODE_KP_ENTER, 13},
        SdlKeymapKeyCase{SDL_SCANCODE_LSHIFT, 16}, SdlKeymapKeyCase{SDL_SCANCODE_RSHIFT, 16},
        SdlKeymapKeyCase{SDL_SCANCODE_LCTRL, 17}, SdlKeymapKeyCase{SDL_SCANCODE_RCTRL, 17},
        SdlKeymapKeyCase{SDL_SCANCODE_CAPSLOCK, 20}, SdlKeymapKeyCase{SDL_SCANCODE_ESCAPE, 27},
        SdlKeymapKeyCase{SDL_SCANCODE_SPACE, 32}, SdlKeymapKeyCase{SDL_SCANCODE_END, 35},
        SdlKeymapKeyCase{SDL_SCANCODE_HOME, 36}, SdlKeymapKeyCase{SDL_SCANCODE_LEFT, 37},
        SdlKeymapKeyCase{SDL_SCANCODE_UP, 38}, SdlKeymapKeyCase{SDL_SCANCODE_RIGHT, 39},
        SdlKeymapKeyCase{SDL_SCANCODE_DOWN, 40}, SdlKeymapKeyCase{SDL_SCANCODE_DELETE, 46},
        // Keys the program has no use for.
        SdlKeymapKeyCase{SDL_SCANCODE_F1, std::nullopt},
        SdlKeymapKeyCase{SDL_SCANCODE_KP_1, std::nullopt},
        SdlKeymapKeyCase{SDL_SCANCODE_LALT, std::nullopt},
        SdlKeymapKeyCase{SDL_SCANCODE_INSERT, std::nullopt},
        SdlKeymapKeyCase{SDL_SCANCODE_NONUSBACKSLASH, std::nullopt},
        SdlKeymapKeyCase{SDL_SCANCODE_UNKNOWN, std::nullopt}));

}  // namespace
}  // namespace ui
