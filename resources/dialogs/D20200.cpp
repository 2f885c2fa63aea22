// The device-under-test definition: a tab strip over the five pages, OK and Cancel.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

constexpr uint32_t kD20200Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kD20200OwnerDrawButton = kD20200Shown | ui::ButtonStyle::kOwnerDraw;
// Fixed width gives the tabs one common width, and kFocusNever keeps a touch on a tab from moving
// the input focus to the strip.
constexpr uint32_t kTabs = kD20200Shown | ui::TabStyle::kFixedWidth | ui::TabStyle::kFocusNever;

// The strip ends at 388, ten pixels above the buttons. The pages are not listed here: each is a
// dialog template of its own, as kDialog20300 is for the Type page.
constexpr ui::ControlTemplate kD20200Controls[] = {
    {20201, "Button", kD20200OwnerDrawButton, 0, L"OK", {458, 398, 598, 448}},
    {20202, "Button", kD20200OwnerDrawButton, 0, L"Cancel", {618, 398, 758, 448}},
    {20203, "SysTabControl32", kTabs, 0, L"", {0, 34, 778, 388}},
};

}  // namespace

extern const ui::DialogTemplate kDialog20200;
constinit const ui::DialogTemplate kDialog20200{
    20200,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {10, 10, 790, 470},
    L"Device Under Test (DUT)",
    kD20200Controls};

}  // namespace resources
