/*
 * Checks month lengths, leap years and weekdays against a table of dates, then weekdays alone
 * against the local-time conversion over 366 consecutive days.
 */
#include <gtest/gtest.h>

#include "platform/base/Clock.h"

namespace plat {
namespace {

TEST(Calendar, MonthLengthsLeapYearsAndWeekdays) {
    struct Case {
        int year, month, day;
        int daysInMonth;
        int dayOfWeek;  // 0 = Sunday
    };
    // 1900 divides by 100 but not by 400, so its February has 28 days; that of 2000 has 29. Months
    // 0 and 13 must give length 0, and their -1 skips the weekday check.
    const Case cases[] = {
        {2026, 3, 1, 31, 0},  {2026, 2, 28, 28, 6},  {2024, 2, 29, 29, 4},  {2000, 2, 29, 29, 2},
        {1900, 2, 28, 28, 3}, {1970, 1, 1, 31, 4},   {2025, 12, 31, 31, 3}, {2026, 1, 1, 31, 4},
        {1601, 1, 1, 31, 1},  {9999, 12, 31, 31, 5}, {2026, 4, 30, 30, 4},  {2026, 13, 1, 0, -1},
        {2026, 0, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.daysInMonth);
        if (c.dayOfWeek >= 0) {
            EXPECT_EQ(DayOfWeek(c.year, c.month, c.day), c.dayOfWeek);
        }
    }
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(2026));
}

TEST(Calendar, WeekdaysAgreeWithTheLocalTimeConversion) {
    // Every day of a leap year, against the library's own broken-down time at noon.
    for (int day = 0; day < 366; ++day) {
        // Date and weekday both come from the same t, so the comparison holds in whatever zone the
        // host is set to.
        const auto t = LocalTimeOfUtcSeconds(int64_t{1'704'067'200} + day * 86'400 + 43'200);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(DayOfWeek(t->year, t->month, t->day), t->dayOfWeek) << day;
    }
}

}  // namespace
}  // namespace plat
