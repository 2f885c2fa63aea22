// The settings dialog: the tab control over the pages of the active application, Define DUT on
// the left and OK and Cancel on the right. The dialog places everything again as it opens.
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

constexpr uint32_t kD21100Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kD21100OwnerDrawButton = kD21100Shown | ui::ButtonStyle::kOwnerDraw;

constexpr ui::ControlTemplate kD21100Controls[] = {
    {21103, "SysTabControl32", kD21100Shown, 0, L"", {0, 34, 778, 390}},
    {21104, "Button", kD21100OwnerDrawButton, 0, L"Define DUT", {20, 398, 160, 448}},
    {21101, "Button", kD21100OwnerDrawButton, 0, L"OK", {458, 398, 598, 448}},
    {21102, "Button", kD21100OwnerDrawButton, 0, L"Cancel", {618, 398, 758, 448}},
};

}  // namespace

extern const ui::DialogTemplate kDialog21100;
constinit const ui::DialogTemplate kDialog21100{
    21100,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {10, 10, 790, 470},
    L"Setup (%s)",
    kD21100Controls};

}  // namespace resources
