// The list picker: up to sixteen texts as buttons, one column or a grid of them. Laid out here
// as four columns of four; the picker places as many as it is given.
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

// Hidden until the picker knows how many texts it shows.
constexpr uint32_t kItemButton = ui::style::kChild | ui::ButtonStyle::kOwnerDraw;

constexpr ui::ControlTemplate kD23600Controls[] = {
    {23601, "Button", kItemButton, 0, L"", {1, 1, 121, 41}},
    {23602, "Button", kItemButton, 0, L"", {1, 42, 121, 82}},
    {23603, "Button", kItemButton, 0, L"", {1, 83, 121, 123}},
    {23604, "Button", kItemButton, 0, L"", {1, 124, 121, 164}},
    {23605, "Button", kItemButton, 0, L"", {122, 1, 242, 41}},
    {23606, "Button", kItemButton, 0, L"", {122, 42, 242, 82}},
    {23607, "Button", kItemButton, 0, L"", {122, 83, 242, 123}},
    {23608, "Button", kItemButton, 0, L"", {122, 124, 242, 164}},
    {23609, "Button", kItemButton, 0, L"", {243, 1, 363, 41}},
    {23610, "Button", kItemButton, 0, L"", {243, 42, 363, 82}},
    {23611, "Button", kItemButton, 0, L"", {243, 83, 363, 123}},
    {23612, "Button", kItemButton, 0, L"", {243, 124, 363, 164}},
    {23613, "Button", kItemButton, 0, L"", {364, 1, 484, 41}},
    {23614, "Button", kItemButton, 0, L"", {364, 42, 484, 82}},
    {23615, "Button", kItemButton, 0, L"", {364, 83, 484, 123}},
    {23616, "Button", kItemButton, 0, L"", {364, 124, 484, 164}},
};

}  // namespace

extern const ui::DialogTemplate kDialog23600;
constinit const ui::DialogTemplate kDialog23600{23600, ui::style::kPopup, 0, {0, 0, 487, 167},
                                                L"",   kD23600Controls};

}  // namespace resources
