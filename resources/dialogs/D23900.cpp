// Where a temperature sensor sits: the transformer picture with its seven touch spots and the
// names of the positions (one shown at a time), the sensor's enabled box, live reading and
// description inside the sensor's frame, the previous and next sensor buttons, OK and Cancel.
// Each touch spot is drawn as a ring where it lies on the picture.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ButtonStyle;
using ui::StaticStyle;

constexpr uint32_t kD23900Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kD23900OwnerDrawButton = kD23900Shown | ButtonStyle::kOwnerDraw;
constexpr uint32_t kLabel =
    kD23900Shown | StaticStyle::kLeft | StaticStyle::kCenterImage | StaticStyle::kNoPrefix;
constexpr uint32_t kCaption = kLabel | StaticStyle::kNotify;
constexpr uint32_t kD23900Picture = kD23900Shown | StaticStyle::kBitmap;
constexpr uint32_t kPositionName =
    ui::style::kChild | StaticStyle::kCenter | StaticStyle::kCenterImage | StaticStyle::kNoPrefix;
constexpr uint32_t kSpot = kD23900Shown;

constexpr ui::ControlTemplate kD23900Controls[] = {
    // The names, each beside its ring and over none.
    {23914, "Static", kPositionName, 0, L"Rad. Top", {368, 149, 488, 171}},
    {23915, "Static", kPositionName, 0, L"Rad. Bottom", {368, 209, 488, 231}},
    {23916, "Static", kPositionName, 0, L"Ambient", {420, 78, 500, 100}},
    {23917, "Static", kPositionName, 0, L"Oil", {150, 137, 230, 159}},
    {23923, "Static", kPositionName, 0, L"Others", {48, 179, 128, 201}},
    {23925, "Static", kPositionName, 0, L"Winding", {146, 222, 226, 244}},
    {23927, "Static", kPositionName, 0, L"Core", {260, 189, 330, 209}},
    // The spots, each a ring on its part of the transformer picture 23908 at (200, 70): the
    // radiator's top and bottom, the air beside, the oil under the cover, the arrow of other
    // places, the winding of the left limb, the core's upper yoke.
    {23918, "Static", kSpot, 0, L"", {325, 140, 365, 180}},
    {23919, "Static", kSpot, 0, L"", {325, 200, 365, 240}},
    {23920, "Static", kSpot, 0, L"", {440, 100, 480, 140}},
    {23921, "Static", kSpot, 0, L"", {234, 128, 274, 168}},
    {23924, "Static", kSpot, 0, L"", {130, 170, 170, 210}},
    {23926, "Static", kSpot, 0, L"", {224, 182, 264, 222}},
    {23928, "Static", kSpot, 0, L"", {280, 151, 320, 191}},
    {23902, "Button", kD23900Shown | ButtonStyle::kAutoCheckBox, 0, L"Enabled", {40, 80, 160, 100}},
    {23903, "Static", kLabel, 0, L"Position", {40, 120, 140, 150}},
    {23904, "Static", kLabel, 0, L"Actual Temp.", {40, 280, 200, 310}},
    {23907, "Static", kLabel, 0, L"", {200, 280, 350, 310}},
    {23905, "Static", kCaption, 0, L"Description", {40, 330, 200, 360}},
    {23906, "Edit", kD23900Shown, ui::exstyle::kClientEdge, L"", {200, 320, 500, 358}},
    {23908, "Static", kD23900Picture, 0, L"2316", {200, 70, 360, 250}},
    {23911, "Static", kD23900Picture, 0, L"2239", {35, 30, 51, 78}},
    {23922, "Static", kD23900Picture, 0, L"2320", {120, 170, 200, 210}},
    {23912, "Button", kD23900OwnerDrawButton, 0, L"", {20, 390, 105, 440}},
    {23913, "Button", kD23900OwnerDrawButton, 0, L"", {105, 390, 190, 440}},
    {23901, "Button", kD23900OwnerDrawButton, 0, L"OK", {240, 390, 380, 440}},
    {23909, "Button", kD23900OwnerDrawButton, 0, L"Cancel", {400, 390, 540, 440}},
    {23910,
     "Button",
     kD23900Shown | ButtonStyle::kGroupBox,
     0,
     L"     Sensor #%s",
     {20, 40, 540, 370}},
};

}  // namespace

extern const ui::DialogTemplate kDialog23900;
constinit const ui::DialogTemplate kDialog23900{
    23900,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {120, 15, 680, 465},
    L"Temperature Probe Definition",
    kD23900Controls};

}  // namespace resources
