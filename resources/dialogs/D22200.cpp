// The tap selection: the taps of one winding as touchable names on a grid, Define (the tap
// definition) and Cancel.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ListViewStyle;

constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kOwnerDrawButton = kShown | ui::ButtonStyle::kOwnerDraw;
// kNoLabelWrap keeps a tap name on one line in the icon view; kShowSelAlways keeps the selected
// tap marked when the focus moves to a button.
constexpr uint32_t kTapGrid = kShown | ListViewStyle::kIcon | ListViewStyle::kSingleSel |
                              ListViewStyle::kShowSelAlways | ListViewStyle::kNoLabelWrap |
                              ListViewStyle::kNoColumnHeader;

// The grid ends at y 270 and the buttons start at 278, so a taller grid needs the buttons moved
// down too.
constexpr ui::ControlTemplate kControls[] = {
    {22201, "SysListView32", kTapGrid, 0, L"", {0, 24, 568, 270}},
    {22202, "Button", kOwnerDrawButton, 0, L"Define", {248, 278, 388, 328}},
    {22203, "Button", kOwnerDrawButton, 0, L"Cancel", {408, 278, 548, 328}},
};

}  // namespace

extern const ui::DialogTemplate kDialog22200;
// The title carries three wordings parted by the currency sign, each with its own %s; adding or
// reordering one shifts the parts after it.
constinit const ui::DialogTemplate kDialog22200{
    22200,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {54, 70, 624, 410},
    L"Select actual Tap Position (%s)¤Measure All Taps from (%s)¤Measure All Taps to (%s)",
    kControls};

}  // namespace resources
