#pragma once

// The control ids of the tap definition's Voltage page (dialog 21000).
namespace tap_def_p2_ids {

inline constexpr int kDialog = 21000;
inline constexpr int kNominalStep = 21001;
inline constexpr int kBottomTop = 21002;
inline constexpr int kFirstCaption = 21003;
inline constexpr int kFirstField = 21004;
inline constexpr int kSecondCaption = 21005;
inline constexpr int kSecondField = 21006;
inline constexpr int kStepVolts = 21007;
inline constexpr int kStepPercent = 21008;
inline constexpr int kStepDown = 21009;
inline constexpr int kStepUp = 21010;
inline constexpr int kApply = 21011;

}  // namespace tap_def_p2_ids
