#pragma once

// The control ids of the settings' Rise page (dialog 24000).
namespace setup_p6_ids {

inline constexpr int kDialog = 24000;
inline constexpr int kInterval = 24001;
inline constexpr int kDeltaT = 24002;
inline constexpr int kTestForLabel = 24003;
inline constexpr int kIntervalTitle = 24004;
inline constexpr int kStep1 = 24005;
inline constexpr int kStep2 = 24006;
inline constexpr int kStandard = 24008;
inline constexpr int kDeltaTTitle = 24009;
inline constexpr int kStep1Title = 24010;
inline constexpr int kStep2Title = 24011;
inline constexpr int kMaxTime = 24013;

}  // namespace setup_p6_ids
