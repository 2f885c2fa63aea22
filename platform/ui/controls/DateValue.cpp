/*
 * Tests whether a date and time exists, fills in its weekday, and paints triangular arrows row by
 * row. WithDayOfWeek does no range check of its own, so IsValidDateTime comes first for a value of
 * unknown origin.
 */
#include "platform/ui/controls/DateValue.h"

#include <algorithm>

#include "platform/ui/gfx/Dc.h"

namespace ui {

namespace {

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

}  // namespace

bool IsValidDateTime(const plat::DateTime& t) {
    // The month is tested before the day, and && stops at the first failure, so DaysInMonth gets
    // only a month from 1 to 12.
    return InRange(t.year, kFirstDateYear, kLastDateYear) && InRange(t.month, 1, 12) &&
           InRange(t.day, 1, plat::DaysInMonth(t.year, t.month)) && InRange(t.hour, 0, 23) &&
           InRange(t.minute, 0, 59) && InRange(t.second, 0, 59);
}

plat::DateTime WithDayOfWeek(plat::DateTime t) {
    t.dayOfWeek = plat::DayOfWeek(t.year, t.month, t.day);
    return t;
}

void DrawArrow(Dc& dc, const Rect& r, ArrowDirection direction, Colorref color) {
    // A 30 by 18 rectangle gives 18 / 3 = 6 rows, 1 to 11 pixels wide; a tiny or empty one still
    // gives 2.
    const int size = std::max(2, std::min(r.Width(), r.Height()) / 3);
    const int cx = r.left + r.Width() / 2;
    const int cy = r.top + r.Height() / 2;
    for (int i = 0; i < size; ++i) {
        // Row i from the tip is 2i + 1 pixels wide.
        switch (direction) {
            case ArrowDirection::Up:
                dc.FillRect({cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}, color);
                break;
            case ArrowDirection::Down:
                dc.FillRect({cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1}, color);
                break;
            case ArrowDirection::Left:
                dc.FillRect({cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}, color);
                break;
            case ArrowDirection::Right:
                dc.FillRect({cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1}, color);
                break;
        }
    }
}

}  // namespace ui
