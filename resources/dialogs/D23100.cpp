// The confirmation of the tap before a step of a tap sequence: the winding, the tap to set or
// the tap the instrument has recorded, a picture of the tap changer, and Minimize, Continue and
// Cancel.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::StaticStyle;

constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kOwnerDrawButton = kShown | ui::ButtonStyle::kOwnerDraw;
constexpr uint32_t kLine = kShown | StaticStyle::kCenterImage | StaticStyle::kNoPrefix;
constexpr uint32_t kCentredLine = kLine | StaticStyle::kCenter;

constexpr ui::ControlTemplate kControls[] = {
    {23109, "Button", kOwnerDrawButton, 0, L"Minimize", {20, 308, 160, 358}},
    {23101, "Button", kOwnerDrawButton, 0, L"Continue", {317, 308, 457, 358}},
    {23102, "Button", kOwnerDrawButton, 0, L"Cancel", {477, 308, 617, 358}},
    {23103, "Static", kLine, 0, L"on Winding", {168, 64, 398, 98}},
    {23104, "Static", kCentredLine, 0, L"", {398, 59, 558, 103}},
    {23105, "Static", kLine, 0, L"", {168, 154, 398, 188}},
    // The tap takes touches: the operator corrects the recorded one there.
    {23106,
     "Static",
     kCentredLine | StaticStyle::kNotify,
     ui::exstyle::kClientEdge,
     L"",
     {398, 137, 558, 205}},
    {23107, "Static", kShown | StaticStyle::kBitmap, 0, L"2268", {60, 137, 156, 233}},
    {23108, "Static", kLine, 0, L"If not, click on it to change", {168, 228, 558, 254}},
};

}  // namespace

extern const ui::DialogTemplate kDialog23100;
constinit const ui::DialogTemplate kDialog23100{
    23100,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {20, 80, 659, 450},
    L"Tap Position Confirmation¤Tap Position Synchronisation",
    kControls};

}  // namespace resources
