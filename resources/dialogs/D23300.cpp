// The start-up warning about the current-flow indicators: the whole screen, a red title strip,
// three warning signs each with its paragraph, and OK.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::StaticStyle;

// Builds at compile time a dialog template of 800 by 480 without a caption style, so the title
// strip is an ordinary Static along the top edge. The signs and paragraphs take their styles from
// this visible-child base, and the template at the end ties the control table to the dialog's
// number.
constexpr uint32_t kD23300Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kPicture = kD23300Shown | StaticStyle::kBitmap;
// Without kNoPrefix a Static reads an ampersand in its text as a mnemonic mark; with it the
// paragraph is shown as written.
constexpr uint32_t kParagraph = kD23300Shown | StaticStyle::kLeft | StaticStyle::kNoPrefix;

// Each sign and its paragraph share a top, and a paragraph ends where the next row begins: 60,
// 153, 277. OK is centred on the width: (320 + 480) / 2 = 400.
constexpr ui::ControlTemplate kD23300Controls[] = {
    {23301, "Button", kD23300Shown | ui::ButtonStyle::kOwnerDraw, 0, L"OK", {320, 395, 480, 445}},
    {23308,
     "Static",
     kD23300Shown | StaticStyle::kCenter | StaticStyle::kCenterImage,
     0,
     L"WARNING",
     {0, 0, 800, 34}},
    {23302, "Static", kPicture, 0, L"2250", {60, 60, 109, 109}},
    {23303,
     "Static",
     kParagraph,
     0,
     L"The red Caution LEDs on the front panel indicate current flow. These LEDs are the Master "
     L"indicator.",
     {129, 60, 749, 153}},
    {23304, "Static", kPicture, 0, L"2250", {60, 153, 109, 202}},
    {23305,
     "Static",
     kParagraph,
     0,
     L"These LEDs can be red, even when the Emergency button has been pressed. This indicates "
     L"that the energy stored in the transformer is still being discharged!",
     {129, 153, 749, 277}},
    {23306, "Static", kPicture, 0, L"2250", {60, 277, 109, 326}},
    {23307,
     "Static",
     kParagraph,
     0,
     L"Never disconnect the cables or touch the clamps while these LEDs are lit! They work even "
     L"when the instrument's mains supply is interrupted.",
     {129, 277, 749, 401}},
};

}  // namespace

// A const at namespace scope is local to its file unless declared extern first.
extern const ui::DialogTemplate kDialog23300;
constinit const ui::DialogTemplate kDialog23300{23300,      ui::style::kPopup | ui::style::kVisible,
                                                0,          {0, 0, 800, 480},
                                                L"WARNING", kD23300Controls};

}  // namespace resources
