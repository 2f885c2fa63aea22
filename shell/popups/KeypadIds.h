#pragma once

// The control ids of the on-screen number keypad (dialog 20100), for the keypad itself and for
// whatever drives it by id.
namespace keypad_ids {

inline constexpr int kDialog = 20100;
inline constexpr int kOk = 20101;
inline constexpr int kCancel = 20102;
inline constexpr int kEntry = 20103;
inline constexpr int kRange = 20104;
inline constexpr int kDigit0 = 20105;
inline constexpr int kDigit9 = 20114;
inline constexpr int kPoint = 20115;
inline constexpr int kMinus = 20116;
inline constexpr int kBackspace = 20117;
inline constexpr int kCursorLeft = 20118;
inline constexpr int kCursorRight = 20119;
inline constexpr int kFirstUnit = 20120;
inline constexpr int kClear = 20124;

}  // namespace keypad_ids
