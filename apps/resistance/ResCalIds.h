#pragma once

// The control ids of the resistance calculation window (dialog 23200).
namespace res_cal_ids {

inline constexpr int kDialog = 23200;
inline constexpr int kList = 23201;
inline constexpr int kPrint = 23202;
inline constexpr int kClose = 23203;
inline constexpr int kColumnTitles = 23204;

}  // namespace res_cal_ids
