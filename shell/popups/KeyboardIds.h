#pragma once

// The control ids of the on-screen text keyboard (dialog 20000): its buttons, its entry field and
// its keys, and the texts it shows, for the keyboard itself and for whatever drives it by id.
namespace keyboard_ids {

inline constexpr unsigned kTextInvalidFileName = 3008;
inline constexpr int kDialog = 20000;
inline constexpr int kOk = 20001;
inline constexpr int kCancel = 20002;
inline constexpr int kEntry = 20003;
inline constexpr int kLetterA = 20005;
inline constexpr int kLetterZ = 20030;
inline constexpr int kDigit0 = 20031;
inline constexpr int kDigit9 = 20040;
inline constexpr int kSpace = 20041;
inline constexpr int kFirstSymbol = 20042;
inline constexpr int kCapsLock = 20053;
inline constexpr int kDelete = 20054;
inline constexpr int kHome = 20055;
inline constexpr int kEnd = 20056;
inline constexpr int kCopy = 20057;
inline constexpr int kPaste = 20058;
inline constexpr int kCursorLeft = 20059;
inline constexpr int kCursorRight = 20060;
inline constexpr int kCursorUp = 20061;
inline constexpr int kCursorDown = 20062;
inline constexpr int kBackspace = 20063;
inline constexpr int kTab = 20064;
inline constexpr int kEnter = 20065;
inline constexpr int kShiftLeft = 20066;
inline constexpr int kShiftRight = 20067;
inline constexpr int kClear = 20068;

}  // namespace keyboard_ids
