/*
 * Runs the month calendar and the date and time picker against a clock set to a known time, and
 * checks selection, notifications, stepping and the refusal of dates that do not exist. The
 * fixture sets the clock, registers both control classes and only then opens the dialog, since the
 * controls start from the clock and the templates name the classes. Pen positions are worked out
 * from the controls' own rectangles. A date notification reaches the parent's handler, which logs
 * it with control id, code and date, so the log shows the order as well as the content.
 */
#include <string>
#include <vector>

#include "ControlTestDialog.h"
#include "platform/ui/base/VirtualKeys.h"
#include "platform/ui/controls/DateTimePicker.h"
#include "platform/ui/controls/MonthCalendar.h"

namespace ui::testing {
namespace {

// The background of a selected day and of a selected picker field, compared exactly.
constexpr Colorref kHighlight = Rgb(0, 0, 128);

// The date and time dialog's layout: the calendar and the time picker.
constexpr ControlTemplate kDateTime[] = {
    {801, "SysMonthCal32", style::kVisible, 0, L"", {20, 54, 460, 438}},
    {802,
     "SysDateTimePick32",
     style::kVisible | DateTimeStyle::kTimeFormat,
     0,
     L"",
     {480, 54, 760, 134}},
    {803, "SysDateTimePick32", style::kVisible, 0, L"", {480, 200, 760, 240}},
};

// Checks nothing, so the tests can build dates such as 31 February. The day of the week is not
// filled in; where a test reads one, the control has worked it out.
plat::DateTime Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return {
        .year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second};
}

// Gives test names, log entries and comparisons the same form. An ordinary date takes 19
// characters and the closing null, well within the buffer, and snprintf would cut longer text
// rather than write past the end.
std::string Text(const plat::DateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

// Opens the controls with the clock at 2026-03-31 13:45:30 local time; the parent logs every
// date notification with its date ("notify 801/-749 2026-03-30 00:00:00").
class ControlDateTime : public ControlTest {
protected:
    void SetUp() override {
        // Set before the controls exist, as they take their first value from the clock. If it
        // fails, the assertion ends SetUp here and the test body is not run.
        ASSERT_TRUE(clock.SetLocalTime(Date(2026, 3, 31, 13, 45, 30)));
        // The templates ask for the classes by name, so both must be registered before Open.
        ui.Run([&] {
            RegisterDateTimePicker(ui.System().Controls());
            RegisterMonthCalendar(ui.System().Controls());
        });
        Open(kDateTime, [this](ParentDialog& d) {
            d.OnMessage(msg::kNotify, [this](const Message& m) {
                // The message carries the address of the notification as a number. Its content is
                // turned into text at once and the pointer is not kept. Each kNotify is read as a
                // DateNotify, so a control added to this dialog has to send the same structure.
                const auto& change = *reinterpret_cast<const DateNotify*>(m.l);
                log.push_back("notify " + std::to_string(change.header.controlId) + "/" +
                              std::to_string(change.header.code) + " " + Text(change.date));
                return intptr_t{0};
            });
        });
    }

    // Like Picker, returns the control itself, for use inside driver.Do or driver.Read.
    MonthCalendar& Calendar() { return Control<MonthCalendar>(801); }
    DateTimePicker& Picker(int id = 802) { return Control<DateTimePicker>(id); }
    // The calendar keeps days only, so the time part reads 00:00:00.
    std::string Selection() {
        return driver.Read<std::string>([&] { return Text(Calendar().GetCurSel()); });
    }
    std::wstring Value(int id = 802) { return driver.Describe(Ctl(id)).at("value"); }
    // The centre of a rectangle of a control, on the screen.
    Point OnScreen(int id, const std::function<Rect(Window&)>& rect) {
        // The rectangle is asked for and converted within one read, so both belong to the same
        // state of the control. The id must be that of a control in the open dialog.
        return driver.Read<Point>([&] {
            Window& w = *dialog->FindDescendant(id);
            const Rect r = w.ClientToScreen(rect(w));
            return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
    }
    // Week and column count from 0 at the top left of the grid, whichever day the week starts on.
    Point Cell(int week, int column) {
        return OnScreen(
            801, [&](Window& w) { return static_cast<MonthCalendar&>(w).CellRect(week, column); });
    }
    // The index counts the fields that can be stepped, from the left: in "13:45:30" the minute is
    // 1.
    Point Field(int id, int index) {
        return OnScreen(
            id, [&](Window& w) { return static_cast<DateTimePicker&>(w).FieldRect(index); });
    }
    Point Up(int id = 802) {
        return OnScreen(id,
                        [](Window& w) { return static_cast<DateTimePicker&>(w).UpArrowRect(); });
    }
    Point Down(int id = 802) {
        return OnScreen(id,
                        [](Window& w) { return static_cast<DateTimePicker&>(w).DownArrowRect(); });
    }
};

TEST_F(ControlDateTime, BothStartAtTheClocksTimeAndTheCalendarRefusesDaysThatDoNotExist) {
    EXPECT_EQ(Selection(), "2026-03-31 00:00:00");
    EXPECT_EQ(Value(), L"13:45:30") << "the time format style";
    EXPECT_EQ(Value(803), L"2026-03-31") << "the date without it";

    struct Case {
        plat::DateTime date;
        bool accepted;
        const char* selection;
    };
    const Case cases[] = {
        {Date(2026, 2, 31), false, "2026-03-31 00:00:00"},
        {Date(2025, 2, 29), false, "2026-03-31 00:00:00"},
        {Date(2026, 4, 31), false, "2026-03-31 00:00:00"},
        {Date(2026, 13, 1), false, "2026-03-31 00:00:00"},
        {Date(2026, 0, 1), false, "2026-03-31 00:00:00"},
        {Date(2026, 1, 0), false, "2026-03-31 00:00:00"},
        {Date(1600, 1, 1), false, "2026-03-31 00:00:00"},
        {Date(2024, 2, 29, 23, 59, 59), true, "2024-02-29 00:00:00"},
        {Date(2000, 2, 29), true, "2000-02-29 00:00:00"},
        {Date(1900, 2, 29), false, "2000-02-29 00:00:00"},
        {Date(2025, 12, 15), true, "2025-12-15 00:00:00"},
    };
    // The order of the cases matters: a refused date must leave the last accepted one selected, so
    // 29 February 1900 still shows 29 February 2000. Of those two years only 2000 can be divided
    // by 400 and has a leap day. A time given with an accepted date is dropped: 23:59:59 becomes
    // 00:00:00.
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.date));
        EXPECT_EQ(driver.Read<bool>([&] { return Calendar().SetCurSel(c.date); }), c.accepted);
        EXPECT_EQ(Selection(), c.selection);
    }
    EXPECT_EQ(driver.Read<int>([&] { return Calendar().GetCurSel().dayOfWeek; }), 1)
        << "15 December 2025 is a Monday";
    EXPECT_EQ(Read(), Log{}) << "selecting from code notifies nobody";
}

// Each cell is week * 7 + column days after the first. From Sunday 1 March, cell (4, 2) is 30 days
// on, 31 March, and (5, 6) is 41 days on, 11 April. With Monday first, the grid starts on 23
// February, so that 1 March falls in the last column of the first row.
TEST_F(ControlDateTime, TheGridStartsOnTheFirstDayOfTheWeek) {
    // 1 March 2026 is a Sunday.
    struct Case {
        FirstDay first;
        int week, column;
        const char* date;
    };
    const Case cases[] = {
        {FirstDay::Sunday, 0, 0, "2026-03-01 00:00:00"},
        {FirstDay::Sunday, 4, 2, "2026-03-31 00:00:00"},
        {FirstDay::Sunday, 5, 6, "2026-04-11 00:00:00"},
        {FirstDay::Monday, 0, 0, "2026-02-23 00:00:00"},
        {FirstDay::Monday, 0, 6, "2026-03-01 00:00:00"},
        {FirstDay::Monday, 5, 1, "2026-03-31 00:00:00"},
        {FirstDay::Wednesday, 0, 0, "2026-02-25 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const std::string date = driver.Read<std::string>([&] {
            Calendar().SetFirstDayOfWeek(c.first);
            return Text(Calendar().DateAt(c.week, c.column));
        });
        EXPECT_EQ(date, c.date);
    }
    // The last case set Wednesday, so this value counts the days from Monday as 0.
    EXPECT_EQ(driver.Describe(Ctl(801)).at("firstDay"), L"2");
}

TEST_F(ControlDateTime, ATapOnADaySelectsItAndNotifiesChangeThenSelect) {
    // The grid now starts on 23 February, which makes cell (1, 0) 2 March and cell (5, 3) 2 April.
    driver.Do([&] { Calendar().SetFirstDayOfWeek(FirstDay::Monday); });
    driver.ClickAt(Cell(1, 0));
    // Code -749 reports a changed selection and -746 a tap on a day. Tapping the selected day
    // again therefore gives -746 alone.
    EXPECT_EQ(Read(),
              (Log{"notify 801/-749 2026-03-02 00:00:00", "notify 801/-746 2026-03-02 00:00:00"}));
    ClearLog();
    driver.ClickAt(Cell(1, 0));
    EXPECT_EQ(Read(), Log{"notify 801/-746 2026-03-02 00:00:00"}) << "the same day again";
    ClearLog();
    // A day of the next month in the last row takes the calendar there.
    driver.ClickAt(Cell(5, 3));
    EXPECT_EQ(Selection(), "2026-04-02 00:00:00");
    // 1 April 2026 is a Wednesday, so April's grid starts on Monday 30 March. 2 April moves from
    // the last row to cell (0, 3), where the highlight is looked for.
    EXPECT_EQ(driver.Read<std::string>([&] { return Text(Calendar().DateAt(0, 0)); }),
              "2026-03-30 00:00:00");
    EXPECT_EQ(driver.Pixel({Cell(0, 3).x, Cell(0, 3).y - 12}), kHighlight) << "drawn selected";
}

TEST_F(ControlDateTime, TheArrowsMoveByAMonthAndCutTheDayToTheMonthsLength) {
    const Point previous =
        OnScreen(801, [](Window& w) { return static_cast<MonthCalendar&>(w).PreviousArrowRect(); });
    const Point next =
        OnScreen(801, [](Window& w) { return static_cast<MonthCalendar&>(w).NextArrowRect(); });
    // From 31 March the calendar goes to 28 February, the last day that month has in 2026. The
    // arrows send only the change, as no day was tapped.
    driver.ClickAt(previous);
    EXPECT_EQ(Read(), Log{"notify 801/-749 2026-02-28 00:00:00"}) << "no select notification";
    driver.Do([&] { ASSERT_TRUE(Calendar().SetCurSel(Date(2025, 12, 15))); });
    ClearLog();
    // December to January carries into the next year, and the 15th needs no cutting.
    driver.ClickAt(next);
    EXPECT_EQ(Read(), Log{"notify 801/-749 2026-01-15 00:00:00"});

    // The today line brings the selection back to the clock's day.
    ClearLog();
    driver.ClickAt(
        OnScreen(801, [](Window& w) { return static_cast<MonthCalendar&>(w).TodayRect(); }));
    // Counts as a tap on a day, so unlike the arrows it sends both notifications.
    EXPECT_EQ(Read(),
              (Log{"notify 801/-749 2026-03-31 00:00:00", "notify 801/-746 2026-03-31 00:00:00"}));
}

TEST_F(ControlDateTime, ThePickerStepsTheTappedFieldWithWrapAndNotifies) {
    EXPECT_EQ(driver.Describe(Ctl(802)).at("field"), L"0") << "the first field to start with";
    // A tap only picks the field that the arrows will act on. It notifies nobody, which is why the
    // log below has a single entry.
    driver.ClickAt(Field(802, 1));
    EXPECT_EQ(driver.Describe(Ctl(802)).at("field"), L"1");
    const Rect minute =
        driver.Read<Rect>([&] { return Picker().ClientToScreen(Picker().FieldRect(1)); });
    EXPECT_EQ(driver.Pixel({minute.left, minute.top}), kHighlight) << "drawn selected";
    driver.ClickAt(Up());
    EXPECT_EQ(Value(), L"13:46:30");
    EXPECT_EQ(Read(), Log{"notify 802/-759 2026-03-31 13:46:30"});

    // The minute field stays selected when the time is set. Stepping down from 23:00:59 gives
    // minute 59, while the hour stays 23.
    driver.Do([&] { ASSERT_TRUE(Picker().SetTime(Date(2026, 3, 31, 23, 0, 59))); });
    driver.ClickAt(Down());
    EXPECT_EQ(Value(), L"23:59:59") << "minutes wrap without carrying into the hour";
    driver.Key(vk::kRight);
    // On the seconds now: 59 goes to 0 and the minute stays 59.
    driver.Key(vk::kUp);
    EXPECT_EQ(Value(), L"23:59:00");
    driver.Key(vk::kRight);
    EXPECT_EQ(driver.Describe(Ctl(802)).at("field"), L"2") << "stays on the last field";
    // Two steps left lead from the seconds to the hour, where 23 goes to 0 without moving the date
    // on.
    driver.Key(vk::kLeft);
    driver.Key(vk::kLeft);
    driver.Key(vk::kUp);
    EXPECT_EQ(Value(), L"00:59:00");
    EXPECT_EQ(driver.Read<std::string>([&] { return Text(Picker().GetTime()); }),
              "2026-03-31 00:59:00")
        << "the date stays";
}

TEST_F(ControlDateTime, ThePickerNeverHoldsADayThatDoesNotExist) {
    EXPECT_TRUE(driver.Read<bool>([&] { return Picker(803).SetFormat(L"dd.MM.yyyy"); }));
    // A format without any field is refused and the one set before stays, as the value below
    // shows.
    EXPECT_FALSE(driver.Read<bool>([&] { return Picker(803).SetFormat(L"--:--"); })) << "no field";
    EXPECT_EQ(Value(803), L"31.03.2026");
    struct Case {
        const char* what;
        plat::DateTime start;
        // In dd.MM.yyyy the day is field 0, the month 1 and the year 2.
        int field;
        // Only the sign counts: it chooses the arrow, which is tapped once.
        int delta;
        const wchar_t* value;
    };
    const Case cases[] = {
        {"month down from 31 March", Date(2026, 3, 31), 1, -1, L"28.02.2026"},
        {"month up from 31 January", Date(2024, 1, 31), 1, 1, L"29.02.2024"},
        {"year up from a leap day", Date(2024, 2, 29), 2, 1, L"28.02.2025"},
        {"day wraps at the month's end", Date(2026, 2, 28), 0, 1, L"01.02.2026"},
        {"day wraps back to the end", Date(2026, 4, 1), 0, -1, L"30.04.2026"},
        {"month wraps without the year", Date(2026, 12, 5), 1, 1, L"05.01.2026"},
    };
    // A field wraps within itself and never carries: 5 December plus a month is 5 January of the
    // same year. When the day no longer fits the new month or year, it is cut to the last one that
    // does, so 31 March less a month is 28 February, and 29 February 2024 plus a year is 28
    // February 2025.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.Do([&] { ASSERT_TRUE(Picker(803).SetTime(c.start)); });
        driver.ClickAt(Field(803, c.field));
        driver.ClickAt(c.delta > 0 ? Up(803) : Down(803));
        EXPECT_EQ(Value(803), c.value);
    }
    // A day that 2026 lacks, then hour, minute and second each one past the highest value. All are
    // refused, and the picker still shows the result of the last case above.
    for (const plat::DateTime& bad : {Date(2026, 2, 29), Date(2026, 3, 31, 24),
                                      Date(2026, 3, 31, 1, 60), Date(2026, 3, 31, 1, 1, 60)}) {
        SCOPED_TRACE(Text(bad));
        EXPECT_FALSE(driver.Read<bool>([&] { return Picker(803).SetTime(bad); }));
    }
    EXPECT_EQ(Value(803), L"05.01.2026");
}

}  // namespace
}  // namespace ui::testing
