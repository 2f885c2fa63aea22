// The date and time dialog: the month calendar with two large month arrows over its own, the
// time picker beside it, OK and Cancel. The dialog places everything again as it opens.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DateTimePicker.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

constexpr uint32_t kD22700Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kD22700OwnerDrawButton = kD22700Shown | ui::ButtonStyle::kOwnerDraw;

constexpr ui::ControlTemplate kD22700Controls[] = {
    {22703, "SysMonthCal32", kD22700Shown, 0, L"", {20, 54, 460, 438}},
    {22705, "Button", kD22700Shown, 0, L"\u2039", {59, 70, 99, 110}},
    {22706, "Button", kD22700Shown, 0, L"\u203A", {380, 70, 420, 110}},
    {22704,
     "SysDateTimePick32",
     kD22700Shown | ui::DateTimeStyle::kTimeFormat,
     0,
     L"",
     {480, 54, 760, 134}},
    {22701, "Button", kD22700OwnerDrawButton, 0, L"OK", {480, 390, 610, 440}},
    {22702, "Button", kD22700OwnerDrawButton, 0, L"Cancel", {630, 390, 760, 440}},
};

}  // namespace

extern const ui::DialogTemplate kDialog22700;
constinit const ui::DialogTemplate kDialog22700{
    22700,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {10, 10, 790, 470},
    L"Date and Time",
    kD22700Controls};

}  // namespace resources
