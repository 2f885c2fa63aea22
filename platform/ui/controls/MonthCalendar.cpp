/*
 * Shows one month as a grid and turns taps into a new selected date. No shown month is stored: the
 * title, the grid and the greyed days are worked out from m_selection, so changing the selection
 * is what turns the page. Painting and tap handling share the same rectangle methods and DateAt,
 * so a tap finds the day drawn under it. Taps go through SelectByUser, which stores the date first
 * and then tells the parent; SetCurSel stores it silently.
 */
#include "platform/ui/controls/MonthCalendar.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/resources/ControlFactory.h"

namespace ui {

namespace {

constexpr int kRows = 3 + MonthCalendar::kWeeks;  // title, day names, weeks, today line
constexpr Colorref kTodayFrame = Rgb(255, 0, 0);
constexpr TextFormat kCentred =
    TextFormat::Center | TextFormat::VCenter | TextFormat::SingleLine | TextFormat::NoPrefix;

constexpr std::array<std::wstring_view, 12> kMonthNames = {
    L"January", L"February", L"March",     L"April",   L"May",      L"June",
    L"July",    L"August",   L"September", L"October", L"November", L"December"};
// From Sunday, as DateTime::dayOfWeek counts.
constexpr std::array<std::wstring_view, 7> kDayNames = {L"Su", L"Mo", L"Tu", L"We",
                                                        L"Th", L"Fr", L"Sa"};

// DateTime::dayOfWeek (0 = Sunday) of the calendar's first column.
int FirstColumnDay(FirstDay day) {
    // FirstDay counts from Monday and dayOfWeek from Sunday, so each value moves up by one and
    // Sunday wraps: Monday 0 gives 1, Sunday 6 gives 7 % 7 = 0.
    return (static_cast<int>(day) + 1) % 7;
}

plat::DateTime DateOnly(int year, int month, int day) {
    return WithDayOfWeek(plat::DateTime{.year = year, .month = month, .day = day});
}

// The date `days` days after the first of the month (before it for negative days).
plat::DateTime AddDaysToFirst(int year, int month, int days) {
    // Each step back adds the length of the month just entered. From March 2024 with days = -1,
    // February adds 29, leaving 28, which becomes 29 February.
    while (days < 0) {
        if (--month < 1) {
            month = 12;
            --year;
        }
        days += plat::DaysInMonth(year, month);
    }
    // `days` counts from zero, so a value equal to the month's length is already the first of the
    // next month: January with 31 gives 1 February.
    while (days >= plat::DaysInMonth(year, month)) {
        days -= plat::DaysInMonth(year, month);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return DateOnly(year, month, days + 1);
}

std::wstring TwoDigits(int value) {
    return (value < 10 ? L"0" : L"") + std::to_wstring(value);
}

std::wstring IsoDate(const plat::DateTime& d) {
    return std::to_wstring(d.year) + L"-" + TwoDigits(d.month) + L"-" + TwoDigits(d.day);
}

// Compares the calendar day alone; time of day and day of the week play no part.
bool SameDay(const plat::DateTime& a, const plat::DateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace

MonthCalendar::MonthCalendar() : Window("SysMonthCal32"), m_selection(Today()) {}

bool MonthCalendar::SetCurSel(const plat::DateTime& date) {
    const plat::DateTime day = DateOnly(date.year, date.month, date.day);
    if (!IsValidDateTime(day)) {
        return false;
    }
    // Selecting the same day again still succeeds, but causes no repaint.
    if (!SameDay(day, m_selection)) {
        m_selection = day;
        Invalidate();
    }
    return true;
}

FirstDay MonthCalendar::SetFirstDayOfWeek(FirstDay day) {
    const FirstDay before = m_firstDay;
    m_firstDay = day;
    Invalidate();
    return before;
}

// The result is 0 to 6. Adding 7 keeps the left side of % from going negative: a month starting on
// Sunday (0) under a Monday column (1) gives (0 - 1 + 7) % 7 = 6. With at most 6 leading days and
// 31 days in the month, 37 cells are the most needed, so six weeks hold any month.
int MonthCalendar::LeadingDays() const {
    const int first = plat::DayOfWeek(m_selection.year, m_selection.month, 1);
    return (first - FirstColumnDay(m_firstDay) + 7) % 7;
}

plat::DateTime MonthCalendar::DateAt(int week, int column) const {
    // The cell's index less the leading days is the offset from the first of the month. With 6
    // leading days, the first cell gives -6 and column 6 of week 0 gives 0, the first itself.
    return AddDaysToFirst(m_selection.year, m_selection.month, week * 7 + column - LeadingDays());
}

int MonthCalendar::RowHeight() const {
    // Rounds down, and TitleHeight takes the remainder: a height of 200 gives rows of 22 and a
    // title of 200 - 8 * 22 = 24.
    return std::max(1, ClientRect().Height() / kRows);
}

int MonthCalendar::TitleHeight() const {
    return ClientRect().Height() - (kRows - 1) * RowHeight();
}

int MonthCalendar::ColumnWidth() const {
    return std::max(1, ClientRect().Width() / 7);
}

int MonthCalendar::GridLeft() const {
    // Shares the pixels left by the rounded column width between both sides: a width of 200 gives
    // columns of 28 and a left edge of (200 - 196) / 2 = 2.
    return (ClientRect().Width() - 7 * ColumnWidth()) / 2;
}

Rect MonthCalendar::CellRect(int week, int column) const {
    // The 1 skips the row of day names. At a height of 200, week 0 starts at 24 + 22 = 46 and week
    // 5 ends at 178, where the today line begins.
    const int top = TitleHeight() + (1 + week) * RowHeight();
    const int left = GridLeft() + column * ColumnWidth();
    return {left, top, left + ColumnWidth(), top + RowHeight()};
}

Rect MonthCalendar::PreviousArrowRect() const {
    // Square arrows set in from the sides by a column's width.
    const int size = TitleHeight();
    // The inset is half a column from the edge of the grid, and NextArrowRect mirrors it. At 200
    // by 200 the arrows span 16 to 40 and 160 to 184.
    const int left = GridLeft() + ColumnWidth() / 2;
    return {left, 0, left + size, size};
}

Rect MonthCalendar::NextArrowRect() const {
    const int size = TitleHeight();
    const int right = ClientRect().Width() - GridLeft() - ColumnWidth() / 2;
    return {right - size, 0, right, size};
}

Rect MonthCalendar::TodayRect() const {
    const Rect client = ClientRect();
    return {client.left, client.bottom - RowHeight(), client.right, client.bottom};
}

plat::DateTime MonthCalendar::Today() {
    const plat::DateTime now = plat::TheClock().LocalTime();
    return DateOnly(now.year, now.month, now.day);
}

void MonthCalendar::NotifyDate(int code) {
    if (Parent() == nullptr) {
        return;
    }
    // The structure lives on this stack frame, so the pointer in the message is good only until
    // this method returns. It carries m_selection as it is now, so the new date must be stored
    // before the call.
    DateNotify change{{Id(), ControlId(), code}, m_selection};
    Parent()->Send(msg::kNotify, static_cast<uintptr_t>(ControlId()),
                   reinterpret_cast<intptr_t>(&change));
}

void MonthCalendar::SelectByUser(const plat::DateTime& date, Notify notify) {
    if (!IsValidDateTime(date)) {
        return;
    }
    const WindowId self = Id();
    // Tapping the day that is already selected sends no change message, but the select message
    // below still goes out.
    if (!SameDay(date, m_selection)) {
        // Stored before the parent is told, so a handler that calls GetCurSel gets the new date.
        m_selection = DateOnly(date.year, date.month, date.day);
        Invalidate();
        NotifyDate(notify::kMonthSelectionChange);
    }
    // The parent may have destroyed the calendar while it handled the change.
    if (notify == Notify::ChangeAndSelect && System() != nullptr && System()->Find(self) == this) {
        NotifyDate(notify::kMonthSelect);
    }
}

// Tries the arrows, then the today line, then the cells; a tap on the rest of the title or on the
// day names changes nothing.
void MonthCalendar::OnLButtonDown(Point p) {
    const bool previous = PreviousArrowRect().Contains(p);
    if (previous || NextArrowRect().Contains(p)) {
        int year = m_selection.year;
        int month = m_selection.month + (previous ? -1 : 1);
        if (month < 1) {
            month = 12;
            --year;
        } else if (month > 12) {
            month = 1;
            ++year;
        }
        // Cuts the day to the new month's length: 31 March moves to 30 April. The old day is not
        // remembered, so going back from there gives 30 March.
        const int day = std::min(m_selection.day, plat::DaysInMonth(year, month));
        // Paging is not a choice of a day, so the parent gets the change message without the
        // select message.
        SelectByUser(DateOnly(year, month, day), Notify::ChangeOnly);
        return;
    }
    if (TodayRect().Contains(p)) {
        SelectByUser(Today(), Notify::ChangeAndSelect);
        return;
    }
    for (int week = 0; week < kWeeks; ++week) {
        for (int column = 0; column < 7; ++column) {
            if (CellRect(week, column).Contains(p)) {
                SelectByUser(DateAt(week, column), Notify::ChangeAndSelect);
                return;
            }
        }
    }
}

Colorref MonthCalendar::BackgroundColor() const {
    return System()->Colors().Get(SysColors::kWindow);
}

void MonthCalendar::OnPaint(Dc& dc) {
    const SysColors& colors = System()->Colors();
    const Rect client = ClientRect();
    const Colorref text = colors.Get(IsEnabled() ? SysColors::kWindowText : SysColors::kGrayText);
    const Colorref caption = colors.Get(SysColors::kActiveCaption);
    const Colorref captionText = colors.Get(SysColors::kCaptionText);
    DcState state(dc);
    dc.SelectFont(GetFont());
    // Keeps the text from painting a background box over the title bar and the selected cell.
    dc.SetBkMode(BkMode::Transparent);

    const Rect title{client.left, client.top, client.right, client.top + TitleHeight()};
    dc.FillRect(title, caption);
    dc.SetTextColor(captionText);
    dc.DrawText(std::wstring(kMonthNames[static_cast<size_t>(m_selection.month - 1)]) + L" " +
                    std::to_wstring(m_selection.year),
                title, kCentred);
    DrawArrow(dc, PreviousArrowRect(), ArrowDirection::Left, captionText);
    DrawArrow(dc, NextArrowRect(), ArrowDirection::Right, captionText);

    dc.SetTextColor(text);
    for (int column = 0; column < 7; ++column) {
        // The day names have no rectangle method of their own; they use the cells of week 0 moved
        // up by one row.
        const Rect cell = CellRect(0, column);
        const int day = (FirstColumnDay(m_firstDay) + column) % 7;
        dc.DrawText(kDayNames[static_cast<size_t>(day)],
                    {cell.left, cell.top - RowHeight(), cell.right, cell.top}, kCentred);
    }
    // The last pixel line of the day-name row, directly above week 0: 24 + 22 - 1 = 45 at a height
    // of 200.
    const int lineY = TitleHeight() + RowHeight() - 1;
    dc.FillRect({GridLeft(), lineY, GridLeft() + 7 * ColumnWidth(), lineY + 1},
                colors.Get(SysColors::kButtonShadow));

    // Read once for the whole paint, so the red frame and the today line agree even if midnight
    // passes meanwhile.
    const plat::DateTime today = Today();
    for (int week = 0; week < kWeeks; ++week) {
        for (int column = 0; column < 7; ++column) {
            const plat::DateTime date = DateAt(week, column);
            const Rect cell = CellRect(week, column);
            const bool selected = SameDay(date, m_selection);
            // The order matters within a cell: fill, then frame, then number, each drawn over the
            // one before.
            if (selected) {
                dc.FillRect(cell.Inflate(-1, -1), colors.Get(SysColors::kHighlight));
            }
            if (SameDay(date, today)) {
                dc.SelectPen(Pen{kTodayFrame});
                // With no brush the rectangle is only an outline, so the highlight stays visible
                // when today is also the selected day.
                dc.SelectBrush(Brush::Null());
                dc.Rectangle(cell.Inflate(-1, -1));
            }
            Colorref color = text;
            if (selected) {
                color = colors.Get(SysColors::kHighlightText);
            } else if (date.month != m_selection.month) {
                color = colors.Get(SysColors::kGrayText);
            }
            dc.SetTextColor(color);
            dc.DrawText(std::to_wstring(date.day), cell, kCentred);
        }
    }
    // The last cell always belongs to the next month and leaves its grey text colour set, so the
    // colour must be put back for the today line.
    dc.SetTextColor(text);
    dc.DrawText(L"Today: " + IsoDate(today), TodayRect(), kCentred);
}

Window::Properties MonthCalendar::Describe() const {
    Properties p = Window::Describe();
    p["selection"] = IsoDate(m_selection);
    // Written in FirstDay's numbering, so the default, Sunday, appears as 6.
    p["firstDay"] = std::to_wstring(static_cast<int>(m_firstDay));
    return p;
}

void RegisterMonthCalendar(ControlFactory& factory) {
    factory.RegisterClass("SysMonthCal32", [] { return std::make_unique<MonthCalendar>(); });
}

}  // namespace ui
