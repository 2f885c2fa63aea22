#pragma once

#include <cstdint>

// Style bits keep the values the program's templates and code use.
namespace ui::style {

constexpr uint32_t kPopup = 0x80000000;
constexpr uint32_t kChild = 0x40000000;
constexpr uint32_t kVisible = 0x10000000;
constexpr uint32_t kDisabled = 0x08000000;
constexpr uint32_t kCaption = 0x00C00000;
constexpr uint32_t kThinBorder = 0x00800000;
constexpr uint32_t kVScroll = 0x00200000;
constexpr uint32_t kModalFrame = 0x00000080;
// Removed from dialogs that draw their own caption (pop-up style).
constexpr uint32_t kPopupRemoved = kCaption | kModalFrame;

// Static controls.
constexpr uint32_t kStaticNotify = 0x0100;
// Buttons: the kind is the low four bits.
constexpr uint32_t kButtonKindMask = 0x000F;
constexpr uint32_t kButtonGroupBox = 0x0007;
// Edit controls.
constexpr uint32_t kEditMultiLine = 0x0004;
constexpr uint32_t kEditWantReturn = 0x1000;
constexpr uint32_t kEditMultiLineBits = kEditMultiLine | kEditWantReturn | kVScroll;

}  // namespace ui::style

namespace ui::exstyle {

constexpr uint32_t kDialogModalFrame = 0x0001;
constexpr uint32_t kWindowEdge = 0x0100;
constexpr uint32_t kClientEdge = 0x0200;
// Removed from dialogs that draw their own caption (pop-up style).
constexpr uint32_t kPopupRemoved = kDialogModalFrame | kWindowEdge;

// List view extended styles.
constexpr uint32_t kListGridLines = 0x0001;
constexpr uint32_t kListFullRowSelect = 0x0020;

}  // namespace ui::exstyle
