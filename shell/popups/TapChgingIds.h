#pragma once

// The control ids of the tap changing progress (dialog 22100).
namespace tap_chging_ids {

inline constexpr int kDialog = 22100;
inline constexpr int kProgress = 22101;
inline constexpr int kAbort = 22102;
inline constexpr int kFromTap = 22103;
inline constexpr int kArrow = 22104;
inline constexpr int kToTap = 22105;
inline constexpr int kPicture = 22106;
inline constexpr int kDone = 22107;
inline constexpr int kCleaning = 22108;

}  // namespace tap_chging_ids
