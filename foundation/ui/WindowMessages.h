#pragma once

#include <cstdint>

#include "platform/ui/base/MessageIds.h"

// The window messages of the program that the foundation's dialogs, the measurement status and
// the instrument take part in: the private ones at their numbers from WM_USER + 10000 on, and
// the instrument core's three below them.

// Broadcast from the instrument's hardware thread every 500 ms (tick) and every 30 s
// (keep-alive), and once per cycle of a point of the reference calibrations (sequence step);
// both parameters 0. No window of the program handles them.
inline constexpr uint32_t WM_CORE_TICK = 4000;
inline constexpr uint32_t WM_CORE_KEEPALIVE = 4001;
inline constexpr uint32_t WM_CORE_SEQ_STEP = 4002;

// Posted to every top-level window when the busy flag of the measurement status changes.
inline constexpr uint32_t WM_BUSY_CHANGED = ui::msg::kPrivateBase + 8;
// Posted to every top-level window when the unsaved-data flag of the measurement status
// changes.
inline constexpr uint32_t WM_UNSAVED_DATA_CHANGED = ui::msg::kPrivateBase + 35;
// Posted to every top-level window whenever the instrument goes into or out of remote control;
// every open modal dialog ends itself with 0.
inline constexpr uint32_t WM_REMOTE_MODE_CHANGED = ui::msg::kPrivateBase + 40;
// Sent by a picture button to its parent on a left press, before the press is handled;
// wParam is the button's control id.
inline constexpr uint32_t WM_BUTTON_PRESSED = ui::msg::kPrivateBase + 103;
