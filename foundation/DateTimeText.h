#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Clock.h"

// Times are 64-bit time values: seconds since 1970-01-01 00:00:00 UTC, 0 meaning "not set"
// (IsTimeSet). They are shown in the local time of the program's clock (plat::TheClock()).
// Durations are whole seconds.
//
// Local time follows the host's time zone, daylight saving included. Values whose local date
// lies outside the years 1 to 9999 do not convert and show as the empty text.

enum class DateOrTime { Date, Time };

// The clock's present time as a time value.
[[nodiscard]] int64_t CurrentTimeValue();
// The local date and time of a time value; none outside the years 1 to 9999.
[[nodiscard]] std::optional<plat::DateTime> LocalTimeOf(int64_t timeValue);
// The time value of a local date and time (dayOfWeek and millisecond ignored). A day beyond the
// end of its month rolls over into the next month (31 April is 1 May); none for a year outside
// 1 to 9999, a month outside 1 to 12, a day outside 1 to 31, a time of day out of range, or a
// local time that a daylight-saving change skips.
[[nodiscard]] std::optional<int64_t> TimeValueOfLocal(const plat::DateTime& local);

// A duration as hours, minutes and seconds ("%02d", so at least two digits) joined by ":":
// mode 0 "01:02:05", mode 1 hours and minutes "01:02", mode 2 total minutes and seconds
// "62:05"; any other mode gives the empty text. Each field is printed modulo 65536.
// FormatSignedSecondsAsTime puts "-" in front of a negative duration; FormatSecondsAsTime is
// meant for durations of 0 or more and shows a negative one the same way.
[[nodiscard]] std::wstring FormatSecondsAsTime(int mode, int64_t seconds);
[[nodiscard]] std::wstring FormatSignedSecondsAsTime(int mode, int64_t seconds);

// The local time through a strftime pattern of the conversions %Y %y %m %d %j %H %M %S and %%;
// empty when the time does not convert, the pattern holds another conversion, or the text would
// be longer than 127 characters. Time value 0 is formatted like any other (the epoch).
[[nodiscard]] std::wstring FormatTimeByPattern(int64_t timeValue, std::wstring_view pattern);
// Local time of day: mode 0 "%H:%M:%S", 1 "%H:%M", 2 "%M:%S"; any other mode gives the empty
// text. Time value 0 is not treated specially.
[[nodiscard]] std::wstring FormatTimeOfDay(int mode, int64_t timeValue);
// "%Y-%m-%d %H:%M:%S"; empty for time value 0.
[[nodiscard]] std::wstring FormatDateTime(int64_t timeValue);
// "%Y-%m-%d" or "%H:%M:%S"; empty for time value 0.
[[nodiscard]] std::wstring FormatDateOrTime(int64_t timeValue, DateOrTime part);

// The reverse of FormatDateTime: "YYYY-MM-DD hh:mm:ss" or "YYYY-MM-DD" (midnight) as a local
// time. 0 for an empty text and for any field out of range: year 1970..3000, month 1..12,
// day 1..31 (beyond the month's end it rolls over), hour 0..23, minute and second 0..59.
[[nodiscard]] int64_t ParseDateTime(std::wstring_view text);
