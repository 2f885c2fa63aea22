// The number keypad: the entry field, the range line, four unit buttons, the cursor and Clear
// keys, the digit block with point, minus and Backspace, OK and Cancel. The keypad places
// everything again as it opens, beside the unit buttons when it has some.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ButtonStyle;
using ui::StaticStyle;

constexpr uint32_t kD20100Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kD20100OwnerDrawButton = kD20100Shown | ButtonStyle::kOwnerDraw;
// Touch keys tell the dialog of a press.
constexpr uint32_t kD20100Key = kD20100Shown | StaticStyle::kCenter | StaticStyle::kNotify;
constexpr uint32_t kD20100PictureKey = kD20100Shown | StaticStyle::kBitmap | StaticStyle::kNotify;
constexpr uint32_t kUnit = kD20100Shown | ButtonStyle::kAutoRadioButton;

constexpr ui::ControlTemplate kD20100Controls[] = {
    {20101, "Button", kD20100OwnerDrawButton, 0, L"OK", {201, 297, 341, 349}},
    {20102, "Button", kD20100OwnerDrawButton, 0, L"Cancel", {349, 297, 489, 349}},
    {20103, "Edit", kD20100Shown, ui::exstyle::kClientEdge, L"", {10, 44, 308, 88}},
    {20104,
     "Static",
     kD20100Shown | StaticStyle::kLeft | StaticStyle::kCenterImage | StaticStyle::kNoPrefix,
     0,
     L"Range: %s \u2026 %s",
     {10, 99, 318, 129}},
    {20120, "Button", kUnit | ButtonStyle::kGroup, 0, L"", {318, 34, 398, 68}},
    {20121, "Button", kUnit, 0, L"", {318, 68, 398, 102}},
    {20122, "Button", kUnit, 0, L"", {318, 102, 398, 136}},
    {20123, "Button", kUnit, 0, L"", {318, 136, 398, 170}},
    {20118, "Static", kD20100PictureKey, 0, L"2210", {355, 34, 422, 86}},
    {20119, "Static", kD20100PictureKey, 0, L"2211", {421, 34, 488, 86}},
    {20124, "Static", kD20100Key, 0, L"Clear", {355, 85, 488, 137}},
    {20112, "Static", kD20100Key, 0, L"7", {10, 144, 63, 196}},
    {20113, "Static", kD20100Key, 0, L"8", {62, 144, 115, 196}},
    {20114, "Static", kD20100Key, 0, L"9", {114, 144, 167, 196}},
    {20117, "Static", kD20100Key, 0, L"Backspace", {166, 144, 258, 196}},
    {20109, "Static", kD20100Key, 0, L"4", {10, 195, 63, 247}},
    {20110, "Static", kD20100Key, 0, L"5", {62, 195, 115, 247}},
    {20111, "Static", kD20100Key, 0, L"6", {114, 195, 167, 247}},
    {20106, "Static", kD20100Key, 0, L"1", {10, 246, 63, 298}},
    {20107, "Static", kD20100Key, 0, L"2", {62, 246, 115, 298}},
    {20108, "Static", kD20100Key, 0, L"3", {114, 246, 167, 298}},
    {20105, "Static", kD20100Key, 0, L"0", {10, 297, 63, 349}},
    {20115, "Static", kD20100Key, 0, L".", {62, 297, 115, 349}},
    {20116, "Static", kD20100Key, 0, L"-", {114, 297, 167, 349}},
};

}  // namespace

extern const ui::DialogTemplate kDialog20100;
constinit const ui::DialogTemplate kDialog20100{
    20100,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {150, 60, 650, 420},
    L"",
    kD20100Controls};

}  // namespace resources
