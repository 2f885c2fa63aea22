// The wait while the instrument moves a tap changer one position: the blinking signal picture,
// the taps from and to, the time-out running down as a bar, the cleaning cycle of a cleaning
// run, and Done (or Continue) and Abort.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::StaticStyle;

constexpr uint32_t kD22100Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kD22100OwnerDrawButton = kD22100Shown | ui::ButtonStyle::kOwnerDraw;
constexpr uint32_t kCentredLine =
    kD22100Shown | StaticStyle::kCenter | StaticStyle::kCenterImage | StaticStyle::kNoPrefix;

constexpr ui::ControlTemplate kD22100Controls[] = {
    {22107, "Button", kD22100OwnerDrawButton, 0, L"Done¤Continue", {277, 288, 417, 338}},
    {22102, "Button", kD22100OwnerDrawButton, 0, L"Abort", {437, 288, 577, 338}},
    {22106, "Static", kD22100Shown | StaticStyle::kBitmap, 0, L"2271", {60, 64, 156, 160}},
    {22103, "Static", kCentredLine, 0, L"", {186, 64, 286, 132}},
    {22104, "Static", kCentredLine, 0, L">>", {286, 81, 386, 115}},
    {22105, "Static", kCentredLine, 0, L"", {386, 64, 486, 132}},
    {22101, "msctls_progress32", kD22100Shown, 0, L"", {186, 182, 486, 212}},
    {22108, "Static", kCentredLine, 0, L"Cleaning Cycle %d/%d", {256, 232, 456, 266}},
};

}  // namespace

extern const ui::DialogTemplate kDialog22100;
constinit const ui::DialogTemplate kDialog22100{
    22100,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {40, 90, 639, 440},
    L"Changing Tap Position (%s)",
    kD22100Controls};

}  // namespace resources
