#pragma once

#include "platform/base/Clock.h"
#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/base/Message.h"

namespace ui {

namespace notify {
// Notify codes of the date-time picker and the month calendar, with the original's values.
constexpr int kDateTimeChange = -759;
constexpr int kMonthSelectionChange = -749;
constexpr int kMonthSelect = -746;
}  // namespace notify

// What l of the notify message points at when a date-time picker or a month calendar reports
// its value; it lives for the call.
struct DateNotify {
    NotifyHeader header;
    plat::DateTime date;
};

// The years a date control takes.
constexpr int kFirstDateYear = 1601;
constexpr int kLastDateYear = 9999;

// Whether `t` is a moment that exists: a day of the calendar within the years above and a time
// of day. Milliseconds and the day of the week are not looked at.
bool IsValidDateTime(const plat::DateTime& t);
// `t` with its day of the week filled in from the date.
plat::DateTime WithDayOfWeek(plat::DateTime t);

class Dc;

// A filled triangle in the middle of `r`: the step arrows of the picker and the month arrows of
// the calendar.
enum class ArrowDirection { Left, Right, Up, Down };
void DrawArrow(Dc& dc, const Rect& r, ArrowDirection direction, Colorref color);

}  // namespace ui
