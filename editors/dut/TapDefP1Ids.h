/*
 * Numbers the General page's controls as compile-time constants, running without a gap from 20901
 * to 20914 above the dialog's own 20900.
 */
#pragma once

// The control ids of the tap definition's General page (dialog 20900).
namespace tap_def_p1_ids {

inline constexpr int kDialog = 20900;
inline constexpr int kPositionsCaption = 20901;
inline constexpr int kPositions = 20902;
// 20903 and 20904 follow the field 20902 they belong to, just as 20907 and 20908 follow 20906.
inline constexpr int kPositionsUp = 20903;
inline constexpr int kPositionsDown = 20904;
inline constexpr int kBottomCaption = 20905;
inline constexpr int kBottom = 20906;
inline constexpr int kBottomUp = 20907;
inline constexpr int kBottomDown = 20908;
inline constexpr int kNominalGroup = 20909;
inline constexpr int kOneNominal = 20910;
inline constexpr int kThreeNominal = 20911;
inline constexpr int kIntermediateGroup = 20912;
inline constexpr int kContNaming = 20913;
inline constexpr int kApproachable = 20914;

}  // namespace tap_def_p1_ids
