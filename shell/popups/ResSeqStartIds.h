#pragma once

// The control ids of the question before each step of a sequence (dialog 23100).
namespace res_seq_start_ids {

inline constexpr int kDialog = 23100;
inline constexpr int kContinue = 23101;
inline constexpr int kCancel = 23102;
inline constexpr int kOnWinding = 23103;
inline constexpr int kWinding = 23104;
inline constexpr int kPrompt = 23105;
inline constexpr int kTapPosition = 23106;
inline constexpr int kPicture = 23107;
inline constexpr int kHint = 23108;
inline constexpr int kMinimize = 23109;

}  // namespace res_seq_start_ids
