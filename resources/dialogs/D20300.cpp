// The definition's Type page: serial number and type of the device under test, serial and
// driver number of its tap changer, each field under its touchable caption.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::StaticStyle;

constexpr uint32_t kD20300Shown = ui::style::kChild | ui::style::kVisible;
// A static control reports no presses without kNotify, so the caption would not be touchable.
constexpr uint32_t kCaption = kD20300Shown | StaticStyle::kCenterImage | StaticStyle::kNotify;
constexpr uint32_t kGroup = kD20300Shown | ui::ButtonStyle::kGroupBox;

// Each field's number is its caption's plus one, as 20302 and 20303, and it begins where the
// caption ends, at 76. "Serial No." appears twice, so tell the two apart by number. The group
// boxes come last because they enclose the other controls, and earlier controls lie on top.
constexpr ui::ControlTemplate kD20300Controls[] = {
    {20302, "Static", kCaption, 0, L"Serial No.", {36, 46, 356, 76}},
    {20303, "Edit", kD20300Shown, ui::exstyle::kClientEdge, L"", {36, 76, 356, 114}},
    {20304, "Static", kCaption, 0, L"Type", {36, 124, 356, 154}},
    {20305, "Edit", kD20300Shown, ui::exstyle::kClientEdge, L"", {36, 154, 356, 192}},
    {20307, "Static", kCaption, 0, L"Serial No.", {416, 46, 736, 76}},
    {20308, "Edit", kD20300Shown, ui::exstyle::kClientEdge, L"", {416, 76, 736, 114}},
    {20309, "Static", kCaption, 0, L"Driver No.", {416, 124, 736, 154}},
    {20310, "Edit", kD20300Shown, ui::exstyle::kClientEdge, L"", {416, 154, 736, 192}},
    {20301, "Button", kGroup, 0, L"DUT", {16, 11, 376, 286}},
    {20306, "Button", kGroup, 0, L"Tap Changer", {396, 11, 756, 286}},
};

}  // namespace

extern const ui::DialogTemplate kDialog20300;
// A plain child without the visible bit, so it has no frame of its own and must be shown by its
// parent. Its 774 by 302 fits the 778 by 354 tab control.
constinit const ui::DialogTemplate kDialog20300{20300,   ui::style::kChild, 0, {0, 0, 774, 302},
                                                L"Type", kD20300Controls};

}  // namespace resources
