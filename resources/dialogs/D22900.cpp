// The change/delete pop-up of the result lists: a title with the touched row's description over
// two buttons. The pop-up places everything again as it opens, narrow or wide.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

constexpr uint32_t kD22900Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kChoiceButton = kD22900Shown | ui::ButtonStyle::kOwnerDraw;
constexpr uint32_t kTitle = kD22900Shown | ui::StaticStyle::kCenter |
                            ui::StaticStyle::kCenterImage | ui::StaticStyle::kNoPrefix;

constexpr ui::ControlTemplate kD22900Controls[] = {
    {22903, "Static", kTitle, 0, L".", {2, 2, 212, 36}},
    {22901, "Button", kChoiceButton, 0, L"Change Description", {2, 36, 212, 86}},
    {22902, "Button", kChoiceButton, 0, L"Delete Measurement", {2, 87, 212, 137}},
};

}  // namespace

extern const ui::DialogTemplate kDialog22900;
constinit const ui::DialogTemplate kDialog22900{22900, ui::style::kPopup, 0, {0, 0, 216, 142},
                                                L"",   kD22900Controls};

}  // namespace resources
