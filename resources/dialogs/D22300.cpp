// The value picker: up to sixteen preset values as buttons in a grid, and beside them "User
// Defined" above the field of a value typed on the keypad. Laid out here for sixteen values; the
// picker places as many as its setting has and moves the pair beside them.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::StaticStyle;

constexpr uint32_t kD22300Shown = ui::style::kChild | ui::style::kVisible;
// Hidden until the picker knows how many values its setting has.
constexpr uint32_t kValueButton = ui::style::kChild | ui::ButtonStyle::kOwnerDraw;

constexpr ui::ControlTemplate kD22300Controls[] = {
    {22301, "Button", kValueButton, 0, L"", {2, 2, 122, 52}},
    {22302, "Button", kValueButton, 0, L"", {2, 53, 122, 103}},
    {22303, "Button", kValueButton, 0, L"", {2, 104, 122, 154}},
    {22304, "Button", kValueButton, 0, L"", {2, 155, 122, 205}},
    {22305, "Button", kValueButton, 0, L"", {123, 2, 243, 52}},
    {22306, "Button", kValueButton, 0, L"", {123, 53, 243, 103}},
    {22307, "Button", kValueButton, 0, L"", {123, 104, 243, 154}},
    {22308, "Button", kValueButton, 0, L"", {123, 155, 243, 205}},
    {22309, "Button", kValueButton, 0, L"", {244, 2, 364, 52}},
    {22310, "Button", kValueButton, 0, L"", {244, 53, 364, 103}},
    {22311, "Button", kValueButton, 0, L"", {244, 104, 364, 154}},
    {22312, "Button", kValueButton, 0, L"", {244, 155, 364, 205}},
    {22313, "Button", kValueButton, 0, L"", {365, 2, 485, 52}},
    {22314, "Button", kValueButton, 0, L"", {365, 53, 485, 103}},
    {22315, "Button", kValueButton, 0, L"", {365, 104, 485, 154}},
    {22316, "Button", kValueButton, 0, L"", {365, 155, 485, 205}},
    {22317,
     "Static",
     kD22300Shown | StaticStyle::kLeft | StaticStyle::kNoPrefix,
     0,
     L"User Defined",
     {496, 35, 626, 65}},
    {22318,
     "Edit",
     kD22300Shown | ui::EditStyle::kCenter,
     ui::exstyle::kClientEdge,
     L"",
     {496, 65, 626, 103}},
};

}  // namespace

extern const ui::DialogTemplate kDialog22300;
constinit const ui::DialogTemplate kDialog22300{22300, ui::style::kPopup, 0, {0, 0, 630, 209},
                                                L"",   kD22300Controls};

}  // namespace resources
