#pragma once

// The control ids of the settings' Temperature page (dialog 21500).
namespace setup_p4_ids {

inline constexpr int kDialog = 21500;
inline constexpr int kCorrectTo = 21502;
inline constexpr int kReferenceLabel = 21503;
inline constexpr int kPreset75 = 21504;
inline constexpr int kPreset85 = 21505;
inline constexpr int kUserDefined = 21506;
inline constexpr int kReference = 21507;
inline constexpr int kMean = 21511;
inline constexpr int kManual = 21512;
inline constexpr int kManualField = 21513;
inline constexpr int kList = 21514;
inline constexpr int kColumnTitles = 21515;

}  // namespace setup_p4_ids
