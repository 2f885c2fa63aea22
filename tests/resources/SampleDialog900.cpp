// A sample dialog with one control of every standard class, for checking the control set and
// its looks together on one screen; the program has no use for it.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DateTimePicker.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ButtonStyle;
using ui::StaticStyle;

constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
// Combo box drop-down list and list view report mode, with the original's values.
constexpr uint32_t kDropDownList = 0x0003;
constexpr uint32_t kReportView = 0x0001;

constexpr ui::ControlTemplate kControls[] = {
    {901, "Static", kShown | StaticStyle::kLeft, 0, L"Static text", {10, 10, 240, 34}},
    {902, "Static", kShown | StaticStyle::kBitmap, 0, L"2250", {10, 40, 59, 89}},
    {903, "Button", kShown | ButtonStyle::kPushButton, 0, L"Push", {70, 40, 240, 90}},
    {904, "Button", kShown | ButtonStyle::kAutoCheckBox, 0, L"Check", {20, 125, 230, 155}},
    {905,
     "Button",
     kShown | ButtonStyle::kAutoRadioButton | ButtonStyle::kGroup,
     0,
     L"Radio 1",
     {20, 160, 230, 190}},
    {906, "Button", kShown | ButtonStyle::kAutoRadioButton, 0, L"Radio 2", {20, 192, 230, 222}},
    {907, "Edit", kShown, ui::exstyle::kClientEdge, L"Edit", {10, 240, 240, 276}},
    {908,
     "Edit",
     kShown | ui::style::kEditMultiLineBits,
     ui::exstyle::kClientEdge,
     L"Multi-line\r\nedit",
     {10, 284, 240, 380}},
    {909, "msctls_progress32", kShown, 0, L"", {10, 390, 240, 420}},
    {911, "ScrollBar", kShown | ui::ScrollBarStyle::kHorizontal, 0, L"", {10, 430, 240, 470}},
    {912, "ListBox", kShown | ui::style::kThinBorder, 0, L"", {250, 10, 520, 110}},
    {913,
     "SysListView32",
     kShown | kReportView | ui::style::kThinBorder,
     0,
     L"",
     {250, 120, 520, 290}},
    {914, "SysTabControl32", kShown, 0, L"", {250, 300, 520, 470}},
    {915, "SysDateTimePick32", kShown | ui::DateTimeStyle::kTimeFormat, 0, L"", {530, 10, 790, 50}},
    {916, "ComboBox", kShown | kDropDownList, 0, L"", {530, 60, 790, 200}},
    {917, "SysMonthCal32", kShown, 0, L"", {530, 210, 790, 470}},
    // The group box lies at the bottom of the z-order, under the buttons it frames.
    {910, "Button", kShown | ButtonStyle::kGroupBox, 0, L"Group", {10, 100, 240, 230}},
};

}  // namespace

extern const ui::DialogTemplate kSampleDialog;
constinit const ui::DialogTemplate kSampleDialog{
    900,      ui::style::kPopup | ui::style::kVisible, 0, {0, 0, 800, 480}, L"Sample Controls",
    kControls};

}  // namespace resources
