#pragma once

#include <cstdint>

namespace ui::vk {

// Virtual keys of the US layout. Letters are their capitals ('A' 65 .. 'Z' 90) and digits their
// characters ('0' 48 .. '9' 57); the symbol keys are named after their unshifted character.
constexpr uint16_t kBack = 8;
constexpr uint16_t kTab = 9;
constexpr uint16_t kReturn = 13;
constexpr uint16_t kShift = 16;
constexpr uint16_t kControl = 17;
constexpr uint16_t kCapsLock = 20;
constexpr uint16_t kEscape = 27;
constexpr uint16_t kSpace = 32;
constexpr uint16_t kEnd = 35;
constexpr uint16_t kHome = 36;
constexpr uint16_t kLeft = 37;
constexpr uint16_t kUp = 38;
constexpr uint16_t kRight = 39;
constexpr uint16_t kDown = 40;
constexpr uint16_t kDelete = 46;
constexpr uint16_t kDigit0 = '0';
constexpr uint16_t kLetterA = 'A';
constexpr uint16_t kSemicolon = 186;     // ; :
constexpr uint16_t kEquals = 187;        // = +
constexpr uint16_t kComma = 188;         // , <
constexpr uint16_t kMinus = 189;         // - _
constexpr uint16_t kPeriod = 190;        // . >
constexpr uint16_t kSlash = 191;         // / ?
constexpr uint16_t kBackquote = 192;     // ` ~
constexpr uint16_t kLeftBracket = 219;   // [ {
constexpr uint16_t kBackslash = 220;     // \ |
constexpr uint16_t kRightBracket = 221;  // ] }
constexpr uint16_t kQuote = 222;         // ' "

constexpr bool IsLetter(uint16_t key) {
    return key >= 'A' && key <= 'Z';
}
constexpr bool IsDigit(uint16_t key) {
    return key >= '0' && key <= '9';
}

}  // namespace ui::vk
