#pragma once

#include <string>

#include "platform/base/Clock.h"
#include "platform/ui/controls/DateValue.h"
#include "platform/ui/core/Window.h"

namespace ui {

class ControlFactory;

// The days of the week as the calendar counts them for its first column (the original's
// numbering, which differs from DateTime::dayOfWeek).
enum class FirstDay { Monday = 0, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday };

// One month as a grid of days, with the selected date always in the shown month. From the top
// down the control has nine rows of equal height (the title row takes what is left over): the
// title with the month, the year and an arrow at each side; the names of the days; six weeks;
// and the line "Today: ..." with today's date from the platform clock. Today's day carries a
// red frame, the selected day is filled.
//
// A tap on a day selects it (a day of the month before or after moves to that month); a tap on
// an arrow moves the selection to the same day of the month before or after, cut to the length
// of that month; a tap on the today line selects today. Every change of the selection by the
// user sends the parent the notify message with the selection-change code, and a tap on a day or
// on the today line then sends the one with the select code, both with the selected date
// (DateNotify). Selecting from code (SetCurSel) notifies nobody.
class MonthCalendar : public Window {
public:
    static constexpr int kWeeks = 6;

    // Starts with today selected.
    MonthCalendar();

    // The selected date, its time of day 0 and its day of the week filled in.
    plat::DateTime GetCurSel() const { return m_selection; }
    // Refuses a date that does not exist (31 February), leaving the selection where it was; the
    // time of day is ignored.
    bool SetCurSel(const plat::DateTime& date);

    FirstDay GetFirstDayOfWeek() const { return m_firstDay; }
    // Gives the setting before.
    FirstDay SetFirstDayOfWeek(FirstDay day);

    // The date in the grid cell (week 0..5, column 0..6).
    plat::DateTime DateAt(int week, int column) const;
    // The rectangles of a grid cell, of the two arrows and of the today line, in client
    // coordinates.
    Rect CellRect(int week, int column) const;
    Rect PreviousArrowRect() const;
    Rect NextArrowRect() const;
    Rect TodayRect() const;

    bool FocusOnPress() const override { return true; }
    Properties Describe() const override;

protected:
    void OnPaint(Dc& dc) override;
    Colorref BackgroundColor() const override;
    void OnLButtonDown(Point p) override;

private:
    int RowHeight() const;
    int TitleHeight() const;
    int ColumnWidth() const;
    int GridLeft() const;
    // The number of days the grid shows before the first of the month.
    int LeadingDays() const;
    static plat::DateTime Today();
    // Selects from a user action: notifies a change, then the selection itself when `select`.
    enum class Notify { ChangeOnly, ChangeAndSelect };
    void SelectByUser(const plat::DateTime& date, Notify notify);
    void NotifyDate(int code);

    plat::DateTime m_selection;
    FirstDay m_firstDay = FirstDay::Sunday;
};

// Makes the factory create a MonthCalendar for the template class "SysMonthCal32".
void RegisterMonthCalendar(ControlFactory& factory);

}  // namespace ui
