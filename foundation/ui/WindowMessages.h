#pragma once

#include <cstdint>

#include "platform/ui/base/MessageIds.h"

// The program's private window messages that the foundation's dialogs and the measurement
// status take part in, at their
// numbers from WM_USER + 10000 on.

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
