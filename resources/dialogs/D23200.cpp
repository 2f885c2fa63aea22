// The winding resistance calculation: the list of phase resistances beside Print and Close. The
// hidden text holds the column titles, "@" standing for the reference temperature; the dialog
// places everything again as it opens.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ListViewStyle;

constexpr uint32_t kD23200Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kD23200OwnerDrawButton = kD23200Shown | ui::ButtonStyle::kOwnerDraw;
constexpr uint32_t kResultList = kD23200Shown | ui::style::kThinBorder | ListViewStyle::kReport |
                                 ListViewStyle::kSingleSel | ListViewStyle::kShowSelAlways;

constexpr ui::ControlTemplate kD23200Controls[] = {
    {23201, "SysListView32", kResultList, 0, L"", {0, 24, 460, 388}},
    {23202, "Button", kD23200OwnerDrawButton, 0, L"Print", {478, 248, 618, 298}},
    {23203, "Button", kD23200OwnerDrawButton, 0, L"Close", {478, 318, 618, 368}},
    {23204, "Static", ui::style::kChild, 0, L"Description¤R [Ω]¤R@ [Ω]", {478, 30, 618, 54}},
};

}  // namespace

extern const ui::DialogTemplate kDialog23200;
constinit const ui::DialogTemplate kDialog23200{
    23200,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {19, 70, 659, 460},
    L"Winding Resistance Calculation",
    kD23200Controls};

}  // namespace resources
