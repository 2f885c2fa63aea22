// The tap definition's Voltage page: the way the tap voltages are computed, its two fields with
// their captions, the step unit and direction, and Apply.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ButtonStyle;
using ui::StaticStyle;

// Describes a child page with three independent pairs of radio buttons, two captioned number
// fields and an Apply button. The first pair decides what the two fields mean, which is why each
// field's caption carries two wordings. The table only stores both; picking one to match the
// chosen pair member is left to the code that runs the page.
constexpr uint32_t kD21000Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kD21000Caption = kD21000Shown | StaticStyle::kCenterImage | StaticStyle::kNotify;
constexpr uint32_t kD21000Field = kD21000Shown | ui::EditStyle::kCenter;
constexpr uint32_t kD21000Radio = kD21000Shown | ButtonStyle::kAutoRadioButton;
// Begins a new radio set. Without the group mark on 21007 and 21009, the unit, the direction and
// the computing method would form one set, and choosing % would clear the direction.
constexpr uint32_t kFirstRadio = kD21000Radio | ButtonStyle::kGroup;

constexpr ui::ControlTemplate kD21000Controls[] = {
    {21001, "Button", kFirstRadio, 0, L"Nominal && Step", {16, 1, 266, 47}},
    {21002, "Button", kD21000Radio, 0, L"Bottom && Top", {16, 47, 266, 93}},
    {21003, "Static", kD21000Caption, 0, L"Nominal\u00A4Bottom", {16, 107, 116, 137}},
    {21004, "Edit", kD21000Field, ui::exstyle::kClientEdge, L"", {116, 103, 246, 141}},
    {21005, "Static", kD21000Caption, 0, L"Step\u00A4Top", {16, 155, 116, 185}},
    {21006, "Edit", kD21000Field, ui::exstyle::kClientEdge, L"", {116, 151, 246, 189}},
    {21007, "Button", kFirstRadio, 0, L"V", {256, 131, 406, 171}},
    {21008, "Button", kD21000Radio, 0, L"%", {256, 171, 406, 211}},
    {21009, "Button", kFirstRadio, 0, L"Step Down", {256, 211, 406, 251}},
    {21010, "Button", kD21000Radio, 0, L"Step Up", {256, 251, 406, 291}},
    {21011,
     "Button",
     kD21000Shown | ButtonStyle::kOwnerDraw | ButtonStyle::kGroup,
     0,
     L"Apply",
     {16, 234, 136, 284}},
};

}  // namespace

extern const ui::DialogTemplate kDialog21000;
constinit const ui::DialogTemplate kDialog21000{21000,      ui::style::kChild, 0, {0, 0, 412, 302},
                                                L"Voltage", kD21000Controls};

}  // namespace resources
