/*
 * Checks the conversions between second counts, time values and text. Durations are plain
 * arithmetic and need no set-up, while the tests of calendar dates first fix the process's time
 * zone and install a virtual clock, so that the expected texts are the same on every machine.
 * Parsing reports failure as 0, whereas the conversion from local fields returns an empty
 * optional. Most tests run a table of cases and print the failing input.
 */
#include "foundation/DateTimeText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/VirtualClock.h"

namespace {

constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
// Held in 64 bits, so that its magnitude, 2^31, fits the same type.
constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();

// 2018-11-16 10:12:44 UTC, a Friday.
constexpr int64_t kSample = 1'542'363'164;
// 2026-01-01 00:00:00 UTC, the virtual clock's start.
constexpr int64_t kClockStart = 1'767'225'600;

// Cuts each wide character to one char, which is enough for the ASCII texts here; it only labels
// failures.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// Runs a test in a fixed time zone on a virtual clock, so that local times do not depend on
// the machine. The zone is restored afterwards. The environment is the whole process's: the
// tests set it while no other thread of theirs runs.
// NOLINTBEGIN(concurrency-mt-unsafe)
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            // The text is copied because the setenv call below may invalidate the pointer that
            // getenv returned.
            m_old = old;
        }
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; changing the variable alone need not affect later
        // local-time calls.
        tzset();
    }
    ~ZoneScope() {
        if (m_old) {
            setenv("TZ", m_old->c_str(), 1);
        } else {
            // A TZ that was absent is removed again, since an empty value is a different setting
            // from none.
            unsetenv("TZ");
        }
        tzset();
    }
    // A copy would restore the old zone a second time, possibly in the middle of another test.
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    std::optional<std::string> m_old;
};
// NOLINTEND(concurrency-mt-unsafe)

class DateTimeTextTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the zone is set before the clock
    // exists, and the clock scope ends before the clock it refers to.
    ZoneScope m_zone{"UTC0"};
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
};

TEST(DurationTextTest, FieldsByMode) {
    struct Case {
        int mode;
        int64_t seconds;
        std::wstring expected;
    };
    // 3725 s is 1 h 2 min 5 s. Mode 0 prints all three fields and mode 1 drops the seconds without
    // rounding. Mode 2 has no hours field, so its minutes are the total, 62. Other modes give an
    // empty text. Hours do not wrap at 24: 360000 s is 100 h.
    const std::vector<Case> cases = {
        {0, 3725, L"01:02:05"},
        {1, 3725, L"01:02"},
        {2, 3725, L"62:05"},
        {0, 0, L"00:00:00"},
        {2, 0, L"00:00"},
        {0, 360000, L"100:00:00"},
        {0, 59, L"00:00:59"},
        {1, 86399, L"23:59"},
        {3, 3725, L""},
        {-1, 3725, L""},
        // Each field is printed modulo 65536, as the 16-bit fields always did.
        {2, 65536 * 60 + 5, L"00:05"},
        {0, 65536LL * 3600 + 61, L"00:01:01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSecondsAsTime(c.mode, c.seconds), c.expected)
            << "mode " << c.mode << ", " << c.seconds << " s";
    }
}

TEST(DurationTextTest, SignedDurations) {
    struct Case {
        int mode;
        int64_t seconds;
        std::wstring expected;
    };
    // One minus sign stands before the whole text, and the fields come from the magnitude. For the
    // 64-bit minimum that magnitude is 2^63, which int64_t cannot hold, so negating the signed
    // value would overflow.
    const std::vector<Case> cases = {
        {2, -65, L"-01:05"},
        {0, 65, L"00:01:05"},
        {0, -65, L"-00:01:05"},
        {1, -3725, L"-01:02"},
        {3, -65, L""},
        // 2^31 s = 35791394 min 8 s = 596523 h 14 min; 596523 mod 65536 = 6699.
        {0, kIntMin, L"-6699:14:08"},
        // 2^63 s = 2562047788015215 h 30 min 8 s; the hours modulo 65536 are 24175.
        {0, kInt64Min, L"-24175:30:08"},
        {0, kInt64Max, L"24175:30:07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSignedSecondsAsTime(c.mode, c.seconds), c.expected)
            << "mode " << c.mode << ", " << c.seconds << " s";
    }
    // The function without "Signed" in its name gives a negative count the same leading minus.
    EXPECT_EQ(FormatSecondsAsTime(0, -65), L"-00:01:05");
}

TEST_F(DateTimeTextTest, TimeValueZeroIsNotSet) {
    EXPECT_EQ(FormatDateTime(0), L"");
    EXPECT_EQ(FormatDateOrTime(0, DateOrTime::Date), L"");
    EXPECT_EQ(FormatDateOrTime(0, DateOrTime::Time), L"");
    // The clock of the main dialog passes any time; the epoch is an ordinary one there.
    EXPECT_EQ(FormatTimeOfDay(0, 0), L"00:00:00");
}

TEST_F(DateTimeTextTest, LocalTexts) {
    EXPECT_EQ(FormatDateTime(kSample), L"2018-11-16 10:12:44");
    EXPECT_EQ(FormatDateOrTime(kSample, DateOrTime::Date), L"2018-11-16");
    EXPECT_EQ(FormatDateOrTime(kSample, DateOrTime::Time), L"10:12:44");
    EXPECT_EQ(FormatTimeOfDay(0, kSample), L"10:12:44");
    EXPECT_EQ(FormatTimeOfDay(1, kSample), L"10:12");
    EXPECT_EQ(FormatTimeOfDay(2, kSample), L"12:44");
    EXPECT_EQ(FormatTimeOfDay(3, kSample), L"");
    EXPECT_EQ(FormatTimeOfDay(-1, kSample), L"");
}

TEST_F(DateTimeTextTest, NegativeAndHugeTimeValues) {
    struct Case {
        int64_t timeValue;
        std::wstring expected;
    };
    // Times before 1970 are ordinary here; the limits are the years 1 and 9999. 253402300799 is
    // the last second of 9999, and one second more gives an empty text, as does one second before
    // year 1.
    const std::vector<Case> cases = {
        {-1, L"1969-12-31 23:59:59"},
        {-86400, L"1969-12-31 00:00:00"},
        {253'402'300'799, L"9999-12-31 23:59:59"},
        {253'402'300'800, L""},
        {-62'135'596'800, L"0001-01-01 00:00:00"},
        {-62'135'596'801, L""},
        {kInt64Max, L""},
        {kInt64Min, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateTime(c.timeValue), c.expected) << c.timeValue;
    }
}

TEST_F(DateTimeTextTest, Patterns) {
    struct Case {
        std::wstring pattern;
        std::wstring expected;
    };
    // An unknown conversion or a lone percent sign at the end empties the whole result, not just
    // that part. So does excess length: 127 characters pass, but 126 and the two digits of %y make
    // 128, and nothing is returned rather than a shortened text.
    const std::vector<Case> cases = {
        {L"_%Y%m%d-%H%M%S", L"_20181116-101244"},
        // November 16 is day 304 + 16 of a common year.
        {L"%y %j %%", L"18 320 %"},
        {L"no conversion", L"no conversion"},
        {L"", L""},
        {L"%Q", L""},
        {L"%Y%", L""},
        {std::wstring(127, L'x'), std::wstring(127, L'x')},
        {std::wstring(126, L'x') + L"%y", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTimeByPattern(kSample, c.pattern), c.expected) << Narrow(c.pattern);
    }
}

TEST_F(DateTimeTextTest, ParseDateTime) {
    struct Case {
        std::wstring text;
        int64_t expected;
    };
    // Missing time fields count as zero, so "2018-11-16 10" is that midnight plus 36000 s. Text
    // after a full time is ignored, but a leading space is refused. The day is checked against 1
    // to 31 and not against the month, so April 31 becomes May 1. Accepted times run from just
    // after the epoch to the end of the year 3000; 0 means failure, so the epoch itself cannot be
    // told from an error.
    const std::vector<Case> cases = {
        {L"2018-11-16 10:12:44", kSample},
        {L"2018-11-16", 1'542'326'400},
        {L"2018-11-16 10", 1'542'362'400},
        {L"2018-11-16 10:12:44 more", kSample},
        {L"2018-04-31", 1'525'132'800},
        {L"3000-12-31 23:59:59", 32'535'215'999},
        {L"1970-01-01 00:00:01", 1},
        {L"1969-12-31 10:00:00", 0},
        {L"3001-01-01", 0},
        {L"2018-13-01", 0},
        {L"2018-00-01", 0},
        {L"2018-11-00", 0},
        {L"2018-11-32", 0},
        {L"2018-11-16 24:00:00", 0},
        {L"2018-11-16 10:60:00", 0},
        {L"2018-11-16 10:12:60", 0},
        {L"2018-11-16 10:12:-1", 0},
        {L" 2018-11-16", 0},
        {L"", 0},
        {L"abc", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDateTime(c.text), c.expected) << Narrow(c.text);
    }
}

TEST_F(DateTimeTextTest, FormattedTextsReadBack) {
    // The first and last values are the ends of the range that parsing accepts in UTC; 951782400
    // is the leap day 2000-02-29. Outside that range formatting still works but the text does not
    // read back.
    for (const int64_t t : {int64_t{1}, kSample, int64_t{951'782'400}, int64_t{32'535'215'999}}) {
        EXPECT_EQ(ParseDateTime(FormatDateTime(t)), t) << t;
    }
}

TEST_F(DateTimeTextTest, LocalTimeConversions) {
    EXPECT_EQ(CurrentTimeValue(), kClockStart);
    const std::optional<plat::DateTime> local = LocalTimeOf(kSample);
    ASSERT_TRUE(local);
    EXPECT_EQ(*local, (plat::DateTime{.year = 2018,
                                      .month = 11,
                                      .day = 16,
                                      .hour = 10,
                                      .minute = 12,
                                      .second = 44,
                                      .millisecond = 0,
                                      .dayOfWeek = 5}));
    EXPECT_EQ(TimeValueOfLocal(*local), kSample);
    // February 30 of a leap year rolls over to March 1.
    EXPECT_EQ(TimeValueOfLocal({.year = 2000, .month = 2, .day = 30}), 951'868'800);
    // Only the day may roll over: a month of 13, an hour of 24 or a year above 9999 yields no
    // value.
    EXPECT_FALSE(TimeValueOfLocal({.year = 2000, .month = 13, .day = 1}));
    EXPECT_FALSE(TimeValueOfLocal({.year = 10000, .month = 1, .day = 1}));
    EXPECT_FALSE(TimeValueOfLocal({.year = 2000, .month = 1, .day = 1, .hour = 24}));
}

// Zones given as POSIX rules, fixed offsets without daylight saving.
TEST(DateTimeZoneTest, TextsFollowTheLocalZone) {
    struct Case {
        const char* zone;
        std::wstring text;
    };
    // POSIX offsets are what is added to local time to reach UTC, so their sign is the reverse of
    // the usual one. EST5 lies five hours behind, turning 10:12:44 into 05:12:44, while "<+14>-14"
    // lies ahead and moves the text to the next day.
    const std::vector<Case> cases = {
        {"UTC0", L"2018-11-16 10:12:44"},         {"EST5", L"2018-11-16 05:12:44"},
        {"<+0530>-5:30", L"2018-11-16 15:42:44"}, {"<+14>-14", L"2018-11-17 00:12:44"},
        {"<-0930>9:30", L"2018-11-16 00:42:44"},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so the previous zone is back before the next case sets
        // its own.
        const ZoneScope zone(c.zone);
        plat::VirtualClock clock;
        const plat::ClockScope scope(clock);
        EXPECT_EQ(FormatDateTime(kSample), c.text) << c.zone;
        EXPECT_EQ(ParseDateTime(c.text), kSample) << c.zone;
        EXPECT_EQ(CurrentTimeValue(), kClockStart) << c.zone;
    }
}

// A time of the other half of a daylight-saving year keeps its own offset; the clock reads
// winter time while a summer date shows summer time.
TEST(DateTimeZoneTest, EachDateUsesItsOwnDaylightSavingOffset) {
    // Standard time is one hour ahead of UTC. Summer time runs from the last Sunday of March, when
    // clocks jump from 02:00 to 03:00, to the last Sunday of October at 03:00.
    const ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    plat::VirtualClock clock;  // starts on 2026-01-01, winter time
    const plat::ClockScope scope(clock);
    constexpr int64_t kSummer = 1'783'332'000;  // 2026-07-06 10:00:00 UTC
    // Summer adds two hours to 10:00 UTC. Taking the offset in force at the clock's own date would
    // give 11:00 instead.
    EXPECT_EQ(FormatDateTime(kSummer), L"2026-07-06 12:00:00");
    EXPECT_EQ(ParseDateTime(L"2026-07-06 12:00:00"), kSummer);
    EXPECT_EQ(FormatDateTime(kSample), L"2018-11-16 11:12:44");
    // 02:30 on the last Sunday of March does not exist there.
    EXPECT_FALSE(TimeValueOfLocal({.year = 2026, .month = 3, .day = 29, .hour = 2, .minute = 30}));
}

}  // namespace
