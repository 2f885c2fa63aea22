#pragma once

#include <cstdint>

// The pictures of the buttons that answer a pop-up: the check mark that confirms, the cross that
// cancels and the arrow that goes on, each a strip of an enabled and a disabled frame. The
// message box shows them for its other pairs of answers too (Yes and No, Retry and Abort).
inline constexpr uint16_t kBitmapOk = 2205;
inline constexpr uint16_t kBitmapCancel = 2206;
inline constexpr uint16_t kBitmapContinue = 2201;
