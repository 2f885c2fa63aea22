#pragma once

// The number keypad's dialog and controls, which the setup and the definition editors both open.

namespace editors_test {

inline constexpr int kKeypad = 20100;
inline constexpr int kKeypadOk = 20101;
inline constexpr int kKeypadCancel = 20102;
inline constexpr int kKeypadEntry = 20103;
inline constexpr int kKeypadRange = 20104;
inline constexpr int kKeypadFirstUnit = 20120;
inline constexpr int kKeypadClear = 20124;

}  // namespace editors_test
