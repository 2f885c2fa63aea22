/*
 * Converts between 64-bit time values and local date and time text, and prints durations as
 * clock-like text. On the way out, a pattern is chosen, LocalTimeOf turns the value into local
 * fields, and FormatTimeByPattern expands the pattern one conversion at a time. On the way in,
 * ParseDateTime splits the text into numbers and TimeValueOfLocal checks them, rolls the day over
 * and applies the time zone. Input that cannot be converted gives an empty text, no value or 0,
 * according to the return type.
 */
#include "foundation/DateTimeText.h"

#include <array>
#include <chrono>

#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "platform/base/Format.h"

namespace {

namespace chr = std::chrono;

constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kNsPerSecond = 1'000'000'000;

constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;
// Time values beyond these cannot lie within the years above in any zone; refusing them first
// keeps the arithmetic far from overflow.
constexpr int64_t kFirstConvertible = -62'135'596'800 - 2 * kSecondsPerDay;
// 253'402'300'799 is 9999-12-31 23:59:59 UTC. The two days added are more than any zone's offset
// from UTC, so no value with a valid local date is refused here.
constexpr int64_t kLastConvertible = 253'402'300'799 + 2 * kSecondsPerDay;

// Narrower than the years TimeValueOfLocal takes: a text dated 1969 gives 0, though the same
// fields passed there directly may convert.
constexpr int kParsedFirstYear = 1970;
constexpr int kParsedLastYear = 3000;

// The framework formatted times into a buffer of 128 characters, terminator included.
constexpr size_t kMaxPatternText = 127;

constexpr std::wstring_view kDateTimePattern = L"%Y-%m-%d %H:%M:%S";
constexpr std::wstring_view kDatePattern = L"%Y-%m-%d";
constexpr std::wstring_view kTimePattern = L"%H:%M:%S";
constexpr std::array<std::wstring_view, 3> kTimeOfDayPatterns{L"%H:%M:%S", L"%H:%M", L"%M:%S"};

constexpr std::wstring_view kTimeSeparator = L":";
// The duration fields were 16-bit words.
constexpr uint64_t kFieldModulus = 65536;

// Rounds towards minus infinity, where "/" rounds towards zero. One second before 1970 is -1 /
// 86400 = 0 with remainder -1, which is corrected to day -1. The divisor must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// Seconds from 1970 to the date and time read as if it were UTC; the day may run past the end
// of its month. The fields must be in range.
int64_t CivilSeconds(const plat::DateTime& t) {
    const chr::sys_days firstOfMonth =
        chr::year{t.year} / chr::month{static_cast<unsigned>(t.month)} / chr::day{1};
    // Counting the day as an offset from the first of the month does the rollover: 31 April is 1
    // April plus 30 days, which is 1 May.
    const int64_t days = (firstOfMonth + chr::days{t.day - 1}).time_since_epoch().count();
    return days * kSecondsPerDay + t.hour * kSecondsPerHour + t.minute * kSecondsPerMinute +
           t.second;
}

std::wstring TwoDigits(int value) {
    return plat::Sprintf(L"%02d", value);
}

// One strftime conversion; none for a conversion the program does not use.
std::optional<std::wstring> Conversion(wchar_t code, const plat::DateTime& t) {
    constexpr int kCentury = 100;
    switch (code) {
        case L'Y':
            return plat::Sprintf(L"%04d", t.year);
        case L'y':
            return TwoDigits(t.year % kCentury);
        case L'm':
            return TwoDigits(t.month);
        case L'd':
            return TwoDigits(t.day);
        case L'j': {
            const chr::sys_days date{chr::year{t.year} /
                                     chr::month{static_cast<unsigned>(t.month)} /
                                     chr::day{static_cast<unsigned>(t.day)}};
            const chr::sys_days newYear{chr::year{t.year} / chr::January / chr::day{1}};
            // The difference counts from 0 on 1 January, hence the 1 added: 1 March 2024 is 31 +
            // 29 + 1 = "061".
            return plat::Sprintf(L"%03d", static_cast<int>((date - newYear).count()) + 1);
        }
        case L'H':
            return TwoDigits(t.hour);
        case L'M':
            return TwoDigits(t.minute);
        case L'S':
            return TwoDigits(t.second);
        case L'%':
            return std::wstring(L"%");
        default:
            // No value here makes FormatTimeByPattern give up the whole text, not just this
            // conversion.
            return std::nullopt;
    }
}

}  // namespace

int64_t CurrentTimeValue() {
    // The floor keeps clock times before 1970 in the right second: -1 ns belongs to second -1, not
    // 0.
    return FloorDiv(plat::TheClock().WallNs(), kNsPerSecond);
}

std::optional<plat::DateTime> LocalTimeOf(int64_t timeValue) {
    if (timeValue < kFirstConvertible || timeValue > kLastConvertible) {
        return std::nullopt;
    }
    return plat::LocalTimeOfUtcSeconds(timeValue);
}

std::optional<int64_t> TimeValueOfLocal(const plat::DateTime& local) {
    constexpr int kLastHour = 23;
    constexpr int kLastMinute = 59;
    constexpr int kLastSecond = 59;
    constexpr int kMonths = 12;
    constexpr int kLongestMonth = 31;
    // Must come before CivilSeconds, which builds a calendar date from the fields and relies on
    // their ranges.
    if (!InRange(local.year, kFirstYear, kLastYear) || !InRange(local.month, 1, kMonths) ||
        !InRange(local.day, 1, kLongestMonth) || !InRange(local.hour, 0, kLastHour) ||
        !InRange(local.minute, 0, kLastMinute) || !InRange(local.second, 0, kLastSecond)) {
        return std::nullopt;
    }
    // A day past the month's end rolls into the next month, as the board's conversion did.
    const chr::year_month_day rolled{
        chr::sys_days{chr::days{FloorDiv(CivilSeconds(local), kSecondsPerDay)}}};
    // The rollover moves whole days, so the time of day is kept as given. December has 31 days, so
    // a rolled date never leaves its year.
    plat::DateTime normal = local;
    normal.year = static_cast<int>(rolled.year());
    normal.month = static_cast<int>(static_cast<unsigned>(rolled.month()));
    normal.day = static_cast<int>(static_cast<unsigned>(rolled.day()));
    return plat::UtcSecondsOfLocal(normal);
}

std::wstring FormatSignedSecondsAsTime(int mode, int64_t seconds) {
    if (!InRange(mode, 0, 2)) {
        return {};
    }
    const bool negative = seconds < 0;
    // Negating as unsigned also holds for the lowest int64_t, whose magnitude 2^63 has no signed
    // counterpart.
    const uint64_t total =
        negative ? uint64_t{0} - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
    const uint64_t minutes = total / kSecondsPerMinute;
    const uint64_t hours = minutes / 60;
    // The modulo also makes the value fit an int for "%02d". A duration of 65536 hours shows its
    // hours as "00".
    const auto field = [](uint64_t value) { return static_cast<int>(value % kFieldModulus); };
    const int hourField = field(hours);
    const int minuteOfHour = field(minutes - 60 * hours);
    const int secondOfMinute = field(total - kSecondsPerMinute * minutes);
    // The sign comes from the whole duration, not from the printed fields: -30 seconds in mode 1
    // gives "-00:00", as seconds are dropped without rounding.
    const std::wstring_view sign = negative ? L"-" : L"";
    switch (mode) {
        case 0:
            return plat::Sprintf(L"%s%02d%s%02d%s%02d", sign, hourField, kTimeSeparator,
                                 minuteOfHour, kTimeSeparator, secondOfMinute);
        case 1:
            return plat::Sprintf(L"%s%02d%s%02d", sign, hourField, kTimeSeparator, minuteOfHour);
        default:
            // Uses the total minutes, not the minutes of the hour, so 7384 seconds give "123:04".
            return plat::Sprintf(L"%s%02d%s%02d", sign, field(minutes), kTimeSeparator,
                                 secondOfMinute);
    }
}

std::wstring FormatSecondsAsTime(int mode, int64_t seconds) {
    return FormatSignedSecondsAsTime(mode, seconds);
}

std::wstring FormatTimeByPattern(int64_t timeValue, std::wstring_view pattern) {
    const std::optional<plat::DateTime> local = LocalTimeOf(timeValue);
    if (!local) {
        return {};
    }
    std::wstring text;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != L'%') {
            text += pattern[i];
            continue;
        }
        // Steps from the percent sign to its conversion letter. A pattern ending in a single "%"
        // has no letter and gives the empty text.
        ++i;
        const std::optional<std::wstring> converted =
            i < pattern.size() ? Conversion(pattern[i], *local) : std::nullopt;
        if (!converted) {
            return {};
        }
        text += *converted;
    }
    // A text that is too long is dropped whole, never cut: 127 characters pass, 128 give the empty
    // text.
    return text.size() <= kMaxPatternText ? text : std::wstring();
}

std::wstring FormatTimeOfDay(int mode, int64_t timeValue) {
    // Also guards the array index below.
    if (!InRange(mode, 0, static_cast<int>(kTimeOfDayPatterns.size()) - 1)) {
        return {};
    }
    return FormatTimeByPattern(timeValue, kTimeOfDayPatterns[static_cast<size_t>(mode)]);
}

std::wstring FormatDateTime(int64_t timeValue) {
    // Value 0 has to be caught here, because FormatTimeByPattern would print it as the epoch.
    return IsTimeSet(timeValue) ? FormatTimeByPattern(timeValue, kDateTimePattern) : std::wstring();
}

std::wstring FormatDateOrTime(int64_t timeValue, DateOrTime part) {
    if (!IsTimeSet(timeValue)) {
        return {};
    }
    return FormatTimeByPattern(timeValue, part == DateOrTime::Date ? kDatePattern : kTimePattern);
}

int64_t ParseDateTime(std::wstring_view text) {
    std::array<std::wstring, 2> halves;
    SplitText(text, halves, L' ');
    std::array<std::wstring, 3> date;
    std::array<std::wstring, 3> time;
    SplitText(halves[0], date, L'-');
    // A text with a date only leaves no time fields to split; it counts as midnight because these
    // then read as 0.
    SplitText(halves[1], time, L':');
    const plat::DateTime local{.year = TextToInt(date[0]),
                               .month = TextToInt(date[1]),
                               .day = TextToInt(date[2]),
                               .hour = TextToInt(time[0]),
                               .minute = TextToInt(time[1]),
                               .second = TextToInt(time[2])};
    if (!InRange(local.year, kParsedFirstYear, kParsedLastYear)) {
        return 0;
    }
    // A failed conversion becomes 0, the value for "not set". The epoch itself also gives 0, so a
    // caller cannot tell the two apart.
    return TimeValueOfLocal(local).value_or(0);
}
