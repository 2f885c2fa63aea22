// The settings page Tap Control: the tap-control winding, the tap sequence with the all-taps
// range, who changes the tap and with what time-out, the tap changer's type and the shorted
// unused winding; for the tap-changer test the dynamic part (range, directions, phases, trigger
// level, cleaning cycles). The page moves the groups where the tap-changer test has them.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"
#include "resources/dialogs/SetupPageStyles.h"

namespace resources {

namespace {

using namespace setup_page;
using ui::ButtonStyle;
using ui::StaticStyle;

constexpr uint32_t kTapLabel =
    kLabel | StaticStyle::kCenter | StaticStyle::kCenterImage | StaticStyle::kSunken;

constexpr ui::ControlTemplate kControls[] = {
    {21401, "Button", kFrame, 0, L"Winding", At(11, 11, 97, 275)},
    {21402, "Button", kFirstOption, 0, L"", At(26, 46, 80, 50)},
    {21403, "Button", kOption, 0, L"", At(26, 96, 80, 50)},
    {21404, "Button", kOption, 0, L"", At(26, 146, 80, 50)},
    {21405, "Button", kFrame, 0, L"Sequence", At(123, 11, 247, 275)},
    {21406, "Button", kFirstOption, 0, L"Single Tap", At(138, 48, 230, 46)},
    {21407, "Button", kOption, 0, L"Nominal, Top && Bottom", At(138, 94, 230, 54)},
    {21408, "Button", kOption, 0, L"All Taps", At(138, 148, 230, 46)},
    {21409, "Static", kTapLabel, 0, L".", At(158, 194, 80, 38)},
    {21410, "Static", kShown | ButtonStyle::kGroup | StaticStyle::kCenter, 0, L"...",
     At(238, 194, 30, 34)},
    {21411, "Static", kTapLabel, 0, L".", At(268, 194, 80, 38)},
    {21412, "Button", kFrame, 0, L"Operation", At(385, 11, 167, 275)},
    {21413, "Button", kFirstOption, 0, L"Manual", At(400, 46, 150, 50)},
    {21414, "Button", kOption, 0, L"Remote", At(400, 96, 150, 50)},
    {21415, "Static", kLabel, 0, L"Time Out", At(420, 146, 130, 30)},
    {21416, "Edit", kField, kEdge, L"", At(420, 176, 115, 38)},
    {21417, "Button", kFrame, 0, L"Type", At(567, 11, 192, 275)},
    {21418, "Button", kFirstOption, 0, L"Off Load", At(582, 46, 175, 50)},
    {21419, "Button", kOption, 0, L"On Load", At(582, 96, 175, 50)},
    {21421, "Button", kCheck, 0, L"Short unused winding", At(582, 146, 175, 80)},
    {21420, "Button", kShown | ButtonStyle::kGroup | ButtonStyle::kOwnerDraw, 0, L"",
     At(582, 230, 60, 44)},
    {21423, "Button", kFrame, 0, L"Taps", At(295, 11, 247, 165)},
    {21428, "Button", kCheck, 0, L"Up", At(315, 106, 110, 50)},
    {21429, "Button", kCheck, 0, L"Down", At(425, 106, 110, 50)},
    {21424, "Button", kFrame, 0, L"Phase", At(143, 11, 137, 165)},
    {21425, "Button", kCheck, 0, L"", At(158, 38, 120, 43)},
    {21426, "Button", kCheck, 0, L"", At(158, 81, 120, 43)},
    {21427, "Button", kCheck, 0, L"", At(158, 124, 120, 43)},
    {21432, "Button", kFrame, 0, L"Trigger Level", At(11, 187, 269, 99)},
    {21433, "Edit", kField, kEdge, L"", At(31, 229, 110, 38)},
    {21430, "Button", kFrame, 0, L"Cleaning Cycles", At(295, 187, 247, 99)},
    {21431, "Edit", kField, kEdge, L"", At(315, 229, 110, 38)},
};

}  // namespace

extern const ui::DialogTemplate kDialog21400;
constinit const ui::DialogTemplate kDialog21400{
    21400, ui::style::kChild, 0, {0, 0, 770, 400}, L"Tap Control", kControls};

}  // namespace resources
