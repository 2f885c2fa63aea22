/*
 * Checks which key number of a US keyboard each X11 key symbol is turned into. Every KeyCase runs
 * as a test of its own, comparing the result with a number or with no value. Many keys appear with
 * both their plain and their shifted symbol, and both must give the same number.
 */
#include <gtest/gtest.h>

#include <rfb/keysym.h>

#include <optional>

#include "platform/ui/rfb/RfbKeymap.h"

namespace ui {
namespace {

struct KeyCase {
    uint32_t keysym;
    // Empty when the symbol must map to nothing. Comparing optionals makes an unwanted number fail
    // just as a missing one does.
    std::optional<uint16_t> vk;
};

class RfbKeymapTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RfbKeymapTest, MapsKeySymbolsToTheirUsKeys) {
    EXPECT_EQ(VirtualKeyFromKeysym(GetParam().keysym), GetParam().vk)
        << std::hex << GetParam().keysym;
}

// The number belongs to the key, not to the character: XK_exclam gives 49, the key of digit 1, and
// XK_parenright gives 48, like XK_0. The keypad is mapped only in part: its Enter and Delete
// count, its 1 does not.
INSTANTIATE_TEST_SUITE_P(
    Keys, RfbKeymapTest,
    ::testing::Values(
        // Letters in either case, digits and their shifted symbols give the key they are on.
        KeyCase{XK_a, 65}, KeyCase{XK_z, 90}, KeyCase{XK_A, 65}, KeyCase{XK_M, 77},
        KeyCase{XK_0, 48}, KeyCase{XK_9, 57}, KeyCase{XK_exclam, 49}, KeyCase{XK_at, 50},
        KeyCase{XK_parenleft, 57}, KeyCase{XK_parenright, 48},
        // Symbol keys, plain and shifted.
        KeyCase{XK_semicolon, 186}, KeyCase{XK_colon, 186}, KeyCase{XK_equal, 187},
        KeyCase{XK_plus, 187}, KeyCase{XK_comma, 188}, KeyCase{XK_less, 188},
        KeyCase{XK_minus, 189}, KeyCase{XK_underscore, 189}, KeyCase{XK_period, 190},
        KeyCase{XK_greater, 190}, KeyCase{XK_slash, 191}, KeyCase{XK_question, 191},
        KeyCase{XK_grave, 192}, KeyCase{XK_asciitilde, 192}, KeyCase{XK_bracketleft, 219},
        KeyCase{XK_braceleft, 219}, KeyCase{XK_backslash, 220}, KeyCase{XK_bar, 220},
        KeyCase{XK_bracketright, 221}, KeyCase{XK_braceright, 221}, KeyCase{XK_apostrophe, 222},
        KeyCase{XK_quotedbl, 222}, KeyCase{XK_space, 32},
        // Editing and control keys; both Shift and both Ctrl keys count.
        KeyCase{XK_BackSpace, 8}, KeyCase{XK_Tab, 9}, KeyCase{XK_ISO_Left_Tab, 9},
        KeyCase{XK_Return, 13}, KeyCase{XK_KP_Enter, 13}, KeyCase{XK_Shift_L, 16},
        KeyCase{XK_Shift_R, 16}, KeyCase{XK_Control_L, 17}, KeyCase{XK_Control_R, 17},
        KeyCase{XK_Caps_Lock, 20}, KeyCase{XK_Escape, 27}, KeyCase{XK_End, 35},
        KeyCase{XK_Home, 36}, KeyCase{XK_Left, 37}, KeyCase{XK_Up, 38}, KeyCase{XK_Right, 39},
        KeyCase{XK_Down, 40}, KeyCase{XK_Delete, 46}, KeyCase{XK_KP_Delete, 46},
        // Symbols the program has no use for.
        KeyCase{XK_F1, std::nullopt}, KeyCase{XK_KP_1, std::nullopt},
        KeyCase{XK_Alt_L, std::nullopt}, KeyCase{XK_Insert, std::nullopt},
        KeyCase{XK_adiaeresis, std::nullopt}, KeyCase{XK_EuroSign, std::nullopt},
        KeyCase{0, std::nullopt}));

}  // namespace
}  // namespace ui
