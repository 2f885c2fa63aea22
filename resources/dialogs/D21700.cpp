// The connection chooser: the nine connection pictures in one column, hidden until the chooser
// shows those it offers for the winding.
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

constexpr uint32_t kConnectionButton = ui::style::kChild | ui::ButtonStyle::kOwnerDraw;

constexpr ui::ControlTemplate kD21700Controls[] = {
    {21701, "Button", kConnectionButton, 0, L"", {2, 2, 94, 57}},
    {21702, "Button", kConnectionButton, 0, L"", {2, 58, 94, 113}},
    {21703, "Button", kConnectionButton, 0, L"", {2, 114, 94, 169}},
    {21704, "Button", kConnectionButton, 0, L"", {2, 170, 94, 225}},
    {21705, "Button", kConnectionButton, 0, L"", {2, 226, 94, 281}},
    {21706, "Button", kConnectionButton, 0, L"", {2, 282, 94, 337}},
    {21707, "Button", kConnectionButton, 0, L"", {2, 338, 94, 393}},
    {21708, "Button", kConnectionButton, 0, L"", {2, 394, 94, 449}},
    {21709, "Button", kConnectionButton, 0, L"", {2, 450, 94, 505}},
};

}  // namespace

extern const ui::DialogTemplate kDialog21700;
constinit const ui::DialogTemplate kDialog21700{21700, ui::style::kPopup, 0, {0, 0, 98, 510},
                                                L"",   kD21700Controls};

}  // namespace resources
