#pragma once

// The control ids of the date and time setting (dialog 22700).
namespace date_time_ids {

inline constexpr int kDialog = 22700;
inline constexpr int kOk = 22701;
inline constexpr int kCancel = 22702;
inline constexpr int kCalendar = 22703;
inline constexpr int kTime = 22704;
inline constexpr int kPrevious = 22705;
inline constexpr int kNext = 22706;

}  // namespace date_time_ids
