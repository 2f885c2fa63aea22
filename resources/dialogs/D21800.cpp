// The vector group picker: eight picture buttons, hidden until the pop-up offers them.
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

constexpr uint32_t kHiddenButton = ui::style::kChild | ui::ButtonStyle::kOwnerDraw;

// Rectangles are left, top, right, bottom: six buttons step down by 56 in the first column, the
// sixth ending at 337, and the last two start a second column at x 95.
constexpr ui::ControlTemplate kD21800Controls[] = {
    {21801, "Button", kHiddenButton, 0, L"", {2, 2, 94, 57}},
    {21802, "Button", kHiddenButton, 0, L"", {2, 58, 94, 113}},
    {21803, "Button", kHiddenButton, 0, L"", {2, 114, 94, 169}},
    {21804, "Button", kHiddenButton, 0, L"", {2, 170, 94, 225}},
    {21805, "Button", kHiddenButton, 0, L"", {2, 226, 94, 281}},
    {21806, "Button", kHiddenButton, 0, L"", {2, 282, 94, 337}},
    {21807, "Button", kHiddenButton, 0, L"", {95, 2, 187, 57}},
    {21808, "Button", kHiddenButton, 0, L"", {95, 58, 187, 113}},
};

}  // namespace

// A const object at namespace scope has internal linkage by default; declaring it extern first
// lets other files link to it.
extern const ui::DialogTemplate kDialog21800;
constinit const ui::DialogTemplate kDialog21800{
    21800, ui::style::kPopup | ui::style::kThinBorder, 0, {0, 0, 191, 342}, L"", kD21800Controls};

}  // namespace resources
