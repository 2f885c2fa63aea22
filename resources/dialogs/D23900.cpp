// Where a temperature sensor sits: the transformer picture with its seven touch spots and the
// names of the positions (one shown at a time), the sensor's enabled box, live reading and
// description inside the sensor's frame, the previous and next sensor buttons, OK and Cancel.
// The touch spots are areas only and never show.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ButtonStyle;
using ui::StaticStyle;

constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kOwnerDrawButton = kShown | ButtonStyle::kOwnerDraw;
constexpr uint32_t kLabel =
    kShown | StaticStyle::kLeft | StaticStyle::kCenterImage | StaticStyle::kNoPrefix;
constexpr uint32_t kCaption = kLabel | StaticStyle::kNotify;
constexpr uint32_t kPicture = kShown | StaticStyle::kBitmap;
constexpr uint32_t kPositionName =
    ui::style::kChild | StaticStyle::kCenter | StaticStyle::kCenterImage | StaticStyle::kNoPrefix;
constexpr uint32_t kSpot = ui::style::kChild;

constexpr ui::ControlTemplate kControls[] = {
    {23914, "Static", kPositionName, 0, L"Rad. Top", {360, 110, 480, 132}},
    {23915, "Static", kPositionName, 0, L"Rad. Bottom", {320, 285, 440, 307}},
    {23916, "Static", kPositionName, 0, L"Ambient", {435, 148, 515, 170}},
    {23917, "Static", kPositionName, 0, L"Oil", {275, 162, 355, 184}},
    {23923, "Static", kPositionName, 0, L"Others", {100, 207, 180, 229}},
    {23925, "Static", kPositionName, 0, L"Winding", {157, 230, 237, 252}},
    {23927, "Static", kPositionName, 0, L"Core", {278, 226, 358, 248}},
    {23918, "Static", kSpot, 0, L"", {349, 123, 409, 183}},
    {23919, "Static", kSpot, 0, L"", {349, 234, 409, 294}},
    {23920, "Static", kSpot, 0, L"", {439, 162, 499, 222}},
    {23921, "Static", kSpot, 0, L"", {229, 114, 289, 174}},
    {23924, "Static", kSpot, 0, L"", {110, 160, 170, 220}},
    {23926, "Static", kSpot, 0, L"", {203, 183, 263, 243}},
    {23928, "Static", kSpot, 0, L"", {258, 178, 318, 238}},
    {23902, "Button", kShown | ButtonStyle::kAutoCheckBox, 0, L"Enabled", {40, 80, 160, 100}},
    {23903, "Static", kLabel, 0, L"Position", {40, 120, 140, 150}},
    {23904, "Static", kLabel, 0, L"Actual Temp.", {40, 280, 200, 310}},
    {23907, "Static", kLabel, 0, L"", {200, 280, 350, 310}},
    {23905, "Static", kCaption, 0, L"Description", {40, 330, 200, 360}},
    {23906, "Edit", kShown, ui::exstyle::kClientEdge, L"", {200, 320, 500, 358}},
    {23908, "Static", kPicture, 0, L"2316", {200, 70, 360, 250}},
    {23911, "Static", kPicture, 0, L"2239", {35, 30, 51, 78}},
    {23922, "Static", kPicture, 0, L"2320", {120, 170, 200, 210}},
    {23912, "Button", kOwnerDrawButton, 0, L"", {20, 390, 105, 440}},
    {23913, "Button", kOwnerDrawButton, 0, L"", {105, 390, 190, 440}},
    {23901, "Button", kOwnerDrawButton, 0, L"OK", {240, 390, 380, 440}},
    {23909, "Button", kOwnerDrawButton, 0, L"Cancel", {400, 390, 540, 440}},
    {23910, "Button", kShown | ButtonStyle::kGroupBox, 0, L"     Sensor #%s", {20, 40, 540, 370}},
};

}  // namespace

extern const ui::DialogTemplate kDialog23900;
constinit const ui::DialogTemplate kDialog23900{
    23900,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {120, 15, 680, 465},
    L"Temperature Probe Definition",
    kControls};

}  // namespace resources
