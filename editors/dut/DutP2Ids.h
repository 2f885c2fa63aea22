#pragma once

// The control ids of the definition's Specification page (dialog 20400).
namespace dut_p2_ids {

inline constexpr int kDialog = 20400;
inline constexpr int kTapGroup = 20401;
// + winding
inline constexpr int kTapBox = 20402;
// + winding
inline constexpr int kTapDefine = 20405;
// + winding
inline constexpr int kTapRange = 20408;
// + winding
inline constexpr int kRatingLabel = 20412;
// + winding
inline constexpr int kVoltage = 20415;
inline constexpr int kUseRated = 20423;
inline constexpr int kRatingGroup = 20424;
// + winding
inline constexpr int kPower = 20427;

}  // namespace dut_p2_ids
