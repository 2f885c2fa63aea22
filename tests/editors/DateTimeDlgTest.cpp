// The date and time dialog on the virtual clock: the month arrows, OK setting the program's own
// clock and telling every window, Cancel changing nothing, and a moment the clock refuses.
#include "editors/setup/DateTimeDlg.h"

#include <gtest/gtest.h>

#include "editors/setup/DateTimeIds.h"
#include "foundation/ui/MsgDlgIds.h"
#include "platform/ui/controls/DateTimePicker.h"
#include "platform/ui/controls/MonthCalendar.h"
#include "tests/editors/SetupTestSupport.h"

namespace editors_test {
namespace {

constexpr int kDialog = CDateTimeDlg::kDialogId;

plat::DateTime Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return {
        .year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second};
}

class DateTimeDlgTest : public SetupTest {
protected:
    void OpenAt(const plat::DateTime& now) {
        ASSERT_TRUE(clock.SetLocalTime(now));
        driver.Do([this] {
            result.reset();
            setupRecorder.seen.clear();
            CDateTimeDlg dialog(ui.System());
            result = dialog.Run();
        });
        ASSERT_TRUE(driver.FindTop(kDialog));
    }
    ui::WindowId DlgCtl(int id) { return driver.Ctl(driver.Top(kDialog), id); }
    plat::DateTime Selected() {
        const ui::WindowId calendar = DlgCtl(date_time_ids::kCalendar);
        return driver.Read<plat::DateTime>([&] {
            return static_cast<const ui::MonthCalendar*>(ui.System().Find(calendar))->GetCurSel();
        });
    }
    void SetTime(int hour, int minute, int second) {
        const ui::WindowId picker = DlgCtl(date_time_ids::kTime);
        driver.Do([&] {
            auto* time = static_cast<ui::DateTimePicker*>(ui.System().Find(picker));
            plat::DateTime t = time->GetTime();
            t.hour = hour;
            t.minute = minute;
            t.second = second;
            EXPECT_TRUE(time->SetTime(t));
        });
    }
    void SelectDate(const plat::DateTime& date) {
        const ui::WindowId calendar = DlgCtl(date_time_ids::kCalendar);
        driver.Do([&] {
            EXPECT_TRUE(
                static_cast<ui::MonthCalendar*>(ui.System().Find(calendar))->SetCurSel(date));
        });
    }
    plat::DateTime Now() {
        plat::DateTime now = clock.LocalTime();
        now.millisecond = 0;
        now.dayOfWeek = 0;
        return now;
    }
};

// The arrows move the calendar by a month and keep the day; a day the target month lacks leaves
// the calendar where it was.
TEST_F(DateTimeDlgTest, MonthArrowsKeepTheDay) {
    struct Case {
        plat::DateTime start;
        int arrow;
        plat::DateTime selected;
    };
    const Case cases[] = {
        {Date(2025, 4, 30), date_time_ids::kPrevious, Date(2025, 3, 30)},
        {Date(2025, 3, 31), date_time_ids::kPrevious, Date(2025, 3, 31)},
        {Date(2025, 12, 15), date_time_ids::kNext, Date(2026, 1, 15)},
        {Date(2025, 1, 10), date_time_ids::kPrevious, Date(2024, 12, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.start.year << "-" << c.start.month << "-" << c.start.day);
        OpenAt(c.start);
        driver.Click(DlgCtl(c.arrow));
        const plat::DateTime selected = Selected();
        EXPECT_EQ(selected.year, c.selected.year);
        EXPECT_EQ(selected.month, c.selected.month);
        EXPECT_EQ(selected.day, c.selected.day);
        driver.Click(DlgCtl(date_time_ids::kCancel));
        EXPECT_EQ(Result(), false);
    }
}

// OK sets the program's clock to the chosen date at the picker's time and tells every window;
// Cancel after moving the calendar changes nothing and tells nobody.
TEST_F(DateTimeDlgTest, OkSetsTheProgramsClockAndCancelLeavesIt) {
    OpenAt(Date(2025, 6, 1, 8, 0, 0));
    Shoot("setup/date_time");
    driver.Click(DlgCtl(date_time_ids::kNext));
    SetTime(13, 45, 30);
    driver.Click(DlgCtl(date_time_ids::kOk));
    EXPECT_EQ(Result(), true);
    const plat::DateTime set = Now();
    EXPECT_EQ(set.year, 2025);
    EXPECT_EQ(set.month, 7);
    EXPECT_EQ(set.day, 1);
    EXPECT_EQ(set.hour, 13);
    EXPECT_EQ(set.minute, 45);
    EXPECT_EQ(set.second, 30);
    EXPECT_EQ(Broadcasts(WM_DATE_TIME_CHANGED).size(), 1u);

    OpenAt(Date(2025, 6, 1, 8, 0, 0));
    driver.Click(DlgCtl(date_time_ids::kNext));
    driver.Click(DlgCtl(date_time_ids::kCancel));
    EXPECT_EQ(Result(), false);
    EXPECT_EQ(Now().month, 6);
    EXPECT_TRUE(Broadcasts(WM_DATE_TIME_CHANGED).empty());
}

// A moment the clock cannot take is reported; the dialog stays, nobody is told.
TEST_F(DateTimeDlgTest, AMomentTheClockRefusesIsReported) {
    OpenAt(Date(2025, 6, 1, 8, 0, 0));
    SelectDate(Date(2250, 1, 1));
    driver.Click(DlgCtl(date_time_ids::kOk));
    ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
    EXPECT_EQ(driver.Text(driver.Ctl(driver.Top(msg_dlg_ids::kDialog), msg_dlg_ids::kText)),
              L"The date and time could not be set !");
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_TRUE(driver.FindTop(kDialog));
    EXPECT_TRUE(Broadcasts(WM_DATE_TIME_CHANGED).empty());
    EXPECT_EQ(Now().year, 2025);
    driver.Click(DlgCtl(date_time_ids::kCancel));
    EXPECT_EQ(Result(), false);
}

}  // namespace
}  // namespace editors_test
