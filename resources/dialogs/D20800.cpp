// The tap definition of a winding: the tap table on the left, the tab strip of its General and
// Voltage pages on the right, OK and Cancel; the hidden text of the table's column titles.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ListViewStyle;

constexpr uint32_t kD20800Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kOwnerDrawButton = kD20800Shown | ui::ButtonStyle::kOwnerDraw;
constexpr uint32_t kTabs = kD20800Shown | ui::TabStyle::kFixedWidth | ui::TabStyle::kFocusNever;
constexpr uint32_t kD20800Table = kD20800Shown | ListViewStyle::kReport |
                                  ListViewStyle::kSingleSel | ListViewStyle::kNoSortHeader;

constexpr ui::ControlTemplate kD20800Controls[] = {
    {20801, "Button", kOwnerDrawButton, 0, L"OK", {458, 398, 598, 448}},
    {20802, "Button", kOwnerDrawButton, 0, L"Cancel", {618, 398, 758, 448}},
    {20804, "SysListView32", kD20800Table, 0, L"", {10, 34, 342, 448}},
    {20803, "SysTabControl32", kTabs, 0, L"", {352, 34, 768, 388}},
    {20805, "Static", ui::style::kChild, 0, L"Name\u00A4Nominal\u00A4Voltage", {0, 0, 10, 10}},
};

}  // namespace

extern const ui::DialogTemplate kDialog20800;
constinit const ui::DialogTemplate kDialog20800{
    20800,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {10, 10, 790, 470},
    L"Tap Definition (%s)",
    kD20800Controls};

}  // namespace resources
