// The definition's Specification page: per winding the tap changer box, the button to its tap
// definition and the tap range; the rating group with nominal voltages and rated powers; the
// rated-values box.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ButtonStyle;
using ui::StaticStyle;

// Lays out a child page as constant data, with three tap-changer rows on the left and a three-row
// rating table on the right. The style constants grow from one visible-child base, the control
// table picks one for each entry, and the dialog template ties the table to its id, size and
// title. Nothing runs here, so the empty texts stay blank until something fills them through the
// control ids.
constexpr uint32_t kD20400Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kBox = kD20400Shown | ButtonStyle::kAutoCheckBox;
constexpr uint32_t kD20400OwnerDrawButton = kD20400Shown | ButtonStyle::kOwnerDraw;
constexpr uint32_t kLine = kD20400Shown | StaticStyle::kCenterImage | StaticStyle::kNoPrefix;
// The notify bit makes a Windows static report clicks to its parent; without it the tap ranges and
// the captions of the rating rows would send none.
constexpr uint32_t kTouchLine = kLine | StaticStyle::kNotify;
constexpr uint32_t kCentredLine = kLine | StaticStyle::kCenter;
constexpr uint32_t kD20400Group = kD20400Shown | ButtonStyle::kGroupBox;
constexpr uint32_t kField = kD20400Shown | ui::EditStyle::kCenter;

// Rectangles hold left, top, right and bottom. Controls of one row differ in height but share a
// centre line: the first box (46 to 96), its button (52 to 90) and its range (54 to 88) all centre
// on 71, and the next rows follow 50 pixels lower.
constexpr ui::ControlTemplate kD20400Controls[] = {
    {20402, "Button", kBox, 0, L"", {28, 46, 118, 96}},
    {20403, "Button", kBox, 0, L"", {28, 96, 118, 146}},
    {20404, "Button", kBox, 0, L"", {28, 146, 118, 196}},
    {20405, "Button", kD20400OwnerDrawButton, 0, L"", {118, 52, 188, 90}},
    {20406, "Button", kD20400OwnerDrawButton, 0, L"", {118, 102, 188, 140}},
    {20407, "Button", kD20400OwnerDrawButton, 0, L"", {118, 152, 188, 190}},
    {20408, "Static", kTouchLine, 0, L"", {192, 54, 396, 88}},
    {20409, "Static", kTouchLine, 0, L"", {192, 104, 396, 138}},
    {20410, "Static", kTouchLine, 0, L"", {192, 154, 396, 188}},
    {20425, "Static", kCentredLine, 0, L"Voltage", {490, 44, 610, 78}},
    {20426, "Static", kCentredLine, 0, L"Power", {626, 44, 746, 78}},
    {20412, "Static", kTouchLine, 0, L"", {430, 94, 490, 128}},
    {20413, "Static", kTouchLine, 0, L"", {430, 144, 490, 178}},
    {20414, "Static", kTouchLine, 0, L"", {430, 194, 490, 228}},
    {20415, "Edit", kField, ui::exstyle::kClientEdge, L"", {490, 92, 610, 130}},
    {20416, "Edit", kField, ui::exstyle::kClientEdge, L"", {490, 142, 610, 180}},
    {20417, "Edit", kField, ui::exstyle::kClientEdge, L"", {490, 192, 610, 230}},
    {20427, "Edit", kField, ui::exstyle::kClientEdge, L"", {626, 92, 746, 130}},
    {20428, "Edit", kField, ui::exstyle::kClientEdge, L"", {626, 142, 746, 180}},
    {20429, "Edit", kField, ui::exstyle::kClientEdge, L"", {626, 192, 746, 230}},
    {20423, "Button", kBox, 0, L"Use DUT rated values", {430, 244, 730, 278}},
    {20401, "Button", kD20400Group, 0, L"Tap Changer", {12, 11, 398, 286}},
    {20424, "Button", kD20400Group, 0, L"DUT Rating", {414, 11, 762, 286}},
};

}  // namespace

// A namespace-scope const has internal linkage by default; this earlier extern declaration makes
// the template reachable from other source files.
extern const ui::DialogTemplate kDialog20400;
constinit const ui::DialogTemplate kDialog20400{
    20400, ui::style::kChild, 0, {0, 0, 774, 302}, L"Specification", kD20400Controls};

}  // namespace resources
