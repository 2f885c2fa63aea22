#pragma once

#include <cstdint>

namespace ui::msg {

// Standard messages, at the numbers the program's code and its remote scripts know them by.
constexpr uint32_t kCreate = 0x0001;
constexpr uint32_t kDestroy = 0x0002;
constexpr uint32_t kSetFocus = 0x0007;   // w: WindowId value of the window that lost it
constexpr uint32_t kKillFocus = 0x0008;  // w: WindowId value of the window that takes it
constexpr uint32_t kEnable = 0x000A;     // w: 1 enabled, 0 disabled
constexpr uint32_t kSetRedraw = 0x000B;  // w: 1 on, 0 off
constexpr uint32_t kSetText = 0x000C;    // l: const std::wstring*
constexpr uint32_t kGetText = 0x000D;    // l: std::wstring* to fill
constexpr uint32_t kPaint = 0x000F;      // w: Dc* of the paint pass
constexpr uint32_t kClose = 0x0010;
constexpr uint32_t kQuit = 0x0012;
constexpr uint32_t kEraseBackground = 0x0014;  // w: Dc*; non-zero when erased
constexpr uint32_t kCtlColor = 0x0019;         // l: CtlColorQuery*
constexpr uint32_t kCancelMode = 0x001F;
constexpr uint32_t kDrawItem = 0x002B;
constexpr uint32_t kSetFont = 0x0030;  // w: const Font*, l: 1 redraw
constexpr uint32_t kGetFont = 0x0031;
constexpr uint32_t kNotify = 0x004E;   // w: control id, l: NotifyHeader*
constexpr uint32_t kKeyDown = 0x0100;  // w: virtual key
constexpr uint32_t kKeyUp = 0x0101;    // w: virtual key
constexpr uint32_t kChar = 0x0102;     // w: character
constexpr uint32_t kInitDialog = 0x0110;
constexpr uint32_t kCommand = 0x0111;  // w: MakeCommandW(id, code), l: sender's WindowId value
constexpr uint32_t kTimer = 0x0113;    // w: timer id
constexpr uint32_t kHScroll = 0x0114;  // w: scroll code low, thumb position high; l: bar's WindowId
constexpr uint32_t kVScroll = 0x0115;  // the same for a vertical bar
constexpr uint32_t kPenMove = 0x0200;  // l: PackPoint, client coordinates
constexpr uint32_t kLButtonDown = 0x0201;
constexpr uint32_t kLButtonUp = 0x0202;
constexpr uint32_t kRButtonDown = 0x0204;
constexpr uint32_t kRButtonUp = 0x0205;
constexpr uint32_t kCaptureChanged = 0x0215;  // l: WindowId value of the new holder

// Button and edit control messages.
constexpr uint32_t kButtonGetCheck = 0x00F0;
constexpr uint32_t kButtonSetCheck = 0x00F1;
constexpr uint32_t kButtonGetState = 0x00F2;
constexpr uint32_t kButtonSetState = 0x00F3;
constexpr uint32_t kButtonClick = 0x00F5;
constexpr uint32_t kEditSetSelection = 0x00B1;
constexpr uint32_t kEditScrollCaret = 0x00B7;

// The window layer's own messages.
constexpr uint32_t kFirstLayerMessage = 0x0380;
constexpr uint32_t kTask = 0x0380;         // a PostTask function (never reaches a window)
constexpr uint32_t kQueuedClick = 0x0381;  // a button's queued click (PostClick)
constexpr uint32_t kLastLayerMessage = 0x03FF;

// The first number of the program's private messages (they belong to the shell).
constexpr uint32_t kUser = 0x0400;
constexpr uint32_t kPrivateBase = kUser + 10000;

// The client area changed size (Move, SetSize); l: PackPoint of the new width and height.
constexpr uint32_t kSize = 0x0005;
// ModifyStyle changed style bits other than visibility and enabling; w: the style before.
constexpr uint32_t kStyleChanged = 0x007D;

}  // namespace ui::msg

namespace ui::notify {

// Notification codes: command codes in the high word of the command message's w, notify codes in
// NotifyHeader::code.
constexpr int kClicked = 0;
constexpr int kComboSelectionChange = 1;
constexpr int kEditSetFocus = 0x100;
constexpr int kEditKillFocus = 0x200;
constexpr int kEditChange = 0x300;
constexpr int kCustomDraw = -12;
constexpr int kColumnClick = -108;
constexpr int kTabSelectionChange = -551;
constexpr int kListItemChanged = -101;

}  // namespace ui::notify
