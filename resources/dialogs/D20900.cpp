// The tap definition's General page: number of positions and bottom tap with their step
// buttons, one or three nominal taps, naming and approachability of the intermediate taps.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ButtonStyle;
using ui::StaticStyle;

// Describes a child page where two numbers can each be typed or changed with a pair of owner-drawn
// buttons, above one exclusive choice and two independent check boxes. The style constants feed
// the control table, and the template hands that table on with the page's size and title. The
// order of the table matters as well as the positions, because the radio grouping depends on it.
constexpr uint32_t kD20900Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kCaption = kD20900Shown | StaticStyle::kCenterImage | StaticStyle::kNotify;
constexpr uint32_t kField = kD20900Shown | ui::EditStyle::kCenter;
constexpr uint32_t kD20900OwnerDrawButton = kD20900Shown | ButtonStyle::kOwnerDraw;
constexpr uint32_t kRadio = kD20900Shown | ButtonStyle::kAutoRadioButton;
constexpr uint32_t kBox = kD20900Shown | ButtonStyle::kAutoCheckBox;
// This is the style of a frame with a title. ButtonStyle::kGroup in the table below is something
// else: it marks the control that begins a new group.
constexpr uint32_t kGroup = kD20900Shown | ButtonStyle::kGroupBox;

// The group mark on 20910 opens the radio set and the one on 20913 closes it, so choosing 1 clears
// only 3. Each button pair stands in the reverse order of its ids and shares one pixel column: 266
// to 336, then 335 to 405.
constexpr ui::ControlTemplate kD20900Controls[] = {
    {20901, "Static", kCaption, 0, L"No. of Tap Positions", {6, 25, 196, 55}},
    {20902, "Edit", kField, ui::exstyle::kClientEdge, L"", {196, 21, 266, 59}},
    {20904, "Button", kD20900OwnerDrawButton, 0, L"", {266, 15, 336, 65}},
    {20903, "Button", kD20900OwnerDrawButton, 0, L"", {335, 15, 405, 65}},
    {20905, "Static", kCaption, 0, L"Bottom Tap", {6, 83, 196, 113}},
    {20906, "Edit", kField, ui::exstyle::kClientEdge, L"", {196, 79, 266, 117}},
    {20908, "Button", kD20900OwnerDrawButton, 0, L"", {266, 73, 336, 123}},
    {20907, "Button", kD20900OwnerDrawButton, 0, L"", {335, 73, 405, 123}},
    {20910, "Button", kRadio | ButtonStyle::kGroup, 0, L"1", {21, 181, 171, 231}},
    {20911, "Button", kRadio, 0, L"3", {21, 231, 171, 281}},
    {20913, "Button", kBox | ButtonStyle::kGroup, 0, L"Cont. Naming", {206, 181, 391, 231}},
    {20914, "Button", kBox, 0, L"Approachable", {206, 231, 391, 281}},
    {20909, "Button", kGroup, 0, L"No. of Nom. Taps", {6, 151, 181, 291}},
    {20912, "Button", kGroup, 0, L"Intermediate Taps", {191, 151, 401, 291}},
};

}  // namespace

extern const ui::DialogTemplate kDialog20900;
// The size matches the Voltage page, and its width of 412 fits the 416 of the tab control in
// dialog 20800 (352 to 768).
constinit const ui::DialogTemplate kDialog20900{20900,      ui::style::kChild, 0, {0, 0, 412, 302},
                                                L"General", kD20900Controls};

}  // namespace resources
