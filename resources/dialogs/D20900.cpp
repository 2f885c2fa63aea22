// The tap definition's General page: number of positions and bottom tap with their step
// buttons, one or three nominal taps, naming and approachability of the intermediate taps.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ButtonStyle;
using ui::StaticStyle;

constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kCaption = kShown | StaticStyle::kCenterImage | StaticStyle::kNotify;
constexpr uint32_t kField = kShown | ui::EditStyle::kCenter;
constexpr uint32_t kOwnerDrawButton = kShown | ButtonStyle::kOwnerDraw;
constexpr uint32_t kRadio = kShown | ButtonStyle::kAutoRadioButton;
constexpr uint32_t kBox = kShown | ButtonStyle::kAutoCheckBox;
constexpr uint32_t kGroup = kShown | ButtonStyle::kGroupBox;

constexpr ui::ControlTemplate kControls[] = {
    {20901, "Static", kCaption, 0, L"No. of Tap Positions", {6, 25, 196, 55}},
    {20902, "Edit", kField, ui::exstyle::kClientEdge, L"", {196, 21, 266, 59}},
    {20904, "Button", kOwnerDrawButton, 0, L"", {266, 15, 336, 65}},
    {20903, "Button", kOwnerDrawButton, 0, L"", {335, 15, 405, 65}},
    {20905, "Static", kCaption, 0, L"Bottom Tap", {6, 83, 196, 113}},
    {20906, "Edit", kField, ui::exstyle::kClientEdge, L"", {196, 79, 266, 117}},
    {20908, "Button", kOwnerDrawButton, 0, L"", {266, 73, 336, 123}},
    {20907, "Button", kOwnerDrawButton, 0, L"", {335, 73, 405, 123}},
    {20910, "Button", kRadio | ButtonStyle::kGroup, 0, L"1", {21, 181, 171, 231}},
    {20911, "Button", kRadio, 0, L"3", {21, 231, 171, 281}},
    {20913, "Button", kBox | ButtonStyle::kGroup, 0, L"Cont. Naming", {206, 181, 391, 231}},
    {20914, "Button", kBox, 0, L"Approachable", {206, 231, 391, 281}},
    {20909, "Button", kGroup, 0, L"No. of Nom. Taps", {6, 151, 181, 291}},
    {20912, "Button", kGroup, 0, L"Intermediate Taps", {191, 151, 401, 291}},
};

}  // namespace

extern const ui::DialogTemplate kDialog20900;
constinit const ui::DialogTemplate kDialog20900{20900,      ui::style::kChild, 0, {0, 0, 412, 302},
                                                L"General", kControls};

}  // namespace resources
