/*
 * Names control numbers as compile-time constants, in a namespace of their own so that kManual or
 * kUserDefined can stand for a different number on another page.
 */
#pragma once

// The control ids of the settings' Data page (dialog 21300).
namespace setup_p2_ids {

inline constexpr int kDialog = 21300;
inline constexpr int kAutomatic = 21302;
inline constexpr int kManual = 21303;
inline constexpr int kHighAccuracy = 21304;
inline constexpr int kFast = 21305;
inline constexpr int kUserDefined = 21306;
inline constexpr int kThreshold = 21307;
inline constexpr int kIntervalTitle = 21308;
inline constexpr int kInterval = 21309;
inline constexpr int kPointsLabel = 21310;
inline constexpr int kPoints = 21311;
// The numbering has gaps, here 21312 between kPoints and kAppend, so an id cannot be worked out by
// counting on from its neighbour.
inline constexpr int kAppend = 21313;
inline constexpr int kOverwrite = 21314;
inline constexpr int kSinglePhase = 21315;
inline constexpr int kThreePhase = 21316;
inline constexpr int kTimeLimit = 21317;
inline constexpr int kPicture = 21319;
inline constexpr int kTimeLimitTitle = 21321;
inline constexpr int kPhase360 = 21331;
inline constexpr int kPhase180 = 21332;
inline constexpr int kUp = 21338;
inline constexpr int kDown = 21339;
inline constexpr int kUpDown = 21340;
inline constexpr int kRecordStatic = 21341;

}  // namespace setup_p2_ids
