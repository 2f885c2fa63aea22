/*
 * Supplies the calendar arithmetic, the conversions between UTC seconds and local time, and the
 * choice of the clock in force. LocalTime and SetLocalTime build on the conversions and on the
 * virtual WallNs, so they work for any clock; setting the time changes only the stored offset.
 * Impossible dates come back as nullopt or false.
 */
#include "platform/base/Clock.h"

#include <ctime>

#include "platform/base/RealClock.h"

namespace plat {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
constexpr int64_t kNsPerMs = 1'000'000;
// The wall clock counts int64 nanoseconds from 1970, which end in 2262; stay well clear.
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2199;
constexpr int kFirstConvertibleYear = 1;
constexpr int kLastConvertibleYear = 9999;

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

bool SameFields(const std::tm& a, const std::tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// Built on first use, so no real clock is made while an installed one serves every call.
Clock& DefaultClock() {
    static RealClock clock;
    return clock;
}

}  // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!InRange(month, 1, 12)) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int DayOfWeek(int year, int month, int day) {
    // Days counted from a Sunday with January and February as months 13 and 14 of the year
    // before, so that the leap day falls at the end of the counting year.
    if (month < 3) {
        month += 12;
        --year;
    }
    const int64_t y = year;
    // For 1 January 1970 the month is 13 and the year 1969: 1 + 36 + 1969 + 492 - 19 + 4 + 6 =
    // 2489, which leaves 4 on division by 7, a Thursday.
    const int64_t days = day + (13 * (month + 1)) / 5 + y + y / 4 - y / 100 + y / 400 + 6;
    // The remainder of a negative count is negative in C++; adding 7 brings it back into 0..6.
    return static_cast<int>(((days % 7) + 7) % 7);
}

DateTime Clock::LocalTime() const {
    const int64_t ns = WallNs();
    int64_t seconds = ns / kNsPerSecond;
    int64_t rest = ns % kNsPerSecond;
    // Division rounds toward zero, so times before 1970 need a borrow: -1 ns becomes second -1
    // with 999,999,999 ns left, hence millisecond 999.
    if (rest < 0) {
        --seconds;
        rest += kNsPerSecond;
    }
    // A time that cannot be converted reads as the default date of 1970, still with its own
    // milliseconds.
    DateTime t = LocalTimeOfUtcSeconds(seconds).value_or(DateTime{});
    t.millisecond = static_cast<int>(rest / kNsPerMs);
    return t;
}

bool Clock::SetLocalTime(const DateTime& t) {
    // The year is limited before the multiplication below, which keeps it within int64;
    // UtcSecondsOfLocal checks the other fields.
    if (!InRange(t.year, kFirstYear, kLastYear) || !InRange(t.millisecond, 0, 999)) {
        return false;
    }
    const std::optional<int64_t> seconds = UtcSecondsOfLocal(t);
    if (!seconds) {
        return false;
    }
    const int64_t targetNs = *seconds * kNsPerSecond + int64_t{t.millisecond} * kNsPerMs;
    // The old offset is taken out first, so the new one replaces it instead of adding to it. With
    // the wall at 70 s, of which 20 s are offset, a target of 100 s gives a new offset of 50 s.
    const int64_t unshiftedNs = WallNs() - WallOffsetNs();
    SetWallOffsetNs(targetNs - unshiftedNs);
    return true;
}

std::optional<DateTime> LocalTimeOfUtcSeconds(int64_t seconds) {
    const auto stamp = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (localtime_r(&stamp, &parts) == nullptr ||
        !InRange(parts.tm_year + 1900, kFirstConvertibleYear, kLastConvertibleYear)) {
        return std::nullopt;
    }
    return DateTime{.year = parts.tm_year + 1900,
                    .month = parts.tm_mon + 1,
                    .day = parts.tm_mday,
                    .hour = parts.tm_hour,
                    .minute = parts.tm_min,
                    .second = parts.tm_sec,
                    .millisecond = 0,
                    .dayOfWeek = parts.tm_wday};
}

std::optional<int64_t> UtcSecondsOfLocal(const DateTime& t) {
    // The month is checked ahead of the day, whose upper limit depends on it.
    if (!InRange(t.year, kFirstConvertibleYear, kLastConvertibleYear) || !InRange(t.month, 1, 12) ||
        !InRange(t.day, 1, DaysInMonth(t.year, t.month)) || !InRange(t.hour, 0, 23) ||
        !InRange(t.minute, 0, 59) || !InRange(t.second, 0, 59)) {
        return std::nullopt;
    }
    std::tm wanted{};
    wanted.tm_year = t.year - 1900;
    wanted.tm_mon = t.month - 1;
    wanted.tm_mday = t.day;
    wanted.tm_hour = t.hour;
    wanted.tm_min = t.minute;
    wanted.tm_sec = t.second;
    // A negative value leaves it to mktime to find out whether daylight saving applies on that
    // date.
    wanted.tm_isdst = -1;
    // mktime rewrites its argument, so the request is kept apart for comparison: 02:30 in a gap
    // from 02:00 to 03:00 comes back with a different hour.
    std::tm normalised = wanted;
    const std::time_t seconds = std::mktime(&normalised);
    // mktime moves a time that falls into a daylight-saving gap; such a time never shows on
    // the clock, so it is refused rather than taken as something else.
    if (!SameFields(wanted, normalised)) {
        return std::nullopt;
    }
    return int64_t{seconds};
}

Clock& TheClock() {
    // Looked up on each call, so a reference kept from before a scope began still means the
    // earlier clock.
    Clock* installed = ClockScope::Current();
    return installed != nullptr ? *installed : DefaultClock();
}

ClockThread::ClockThread(const std::string& name) {
    m_clock->BeginClockThread(name);
}

ClockThread::~ClockThread() {
    // Uses the pointer taken at construction, so the leave reaches the same clock as the
    // declaration did.
    m_clock->EndClockThread();
}

}  // namespace plat
