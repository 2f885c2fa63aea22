#pragma once

// The control ids of the temperature sensors' definition (dialog 23900).
namespace temp_probe_ids {

inline constexpr int kDialog = 23900;
inline constexpr int kOk = 23901;
inline constexpr int kEnabled = 23902;
inline constexpr int kPositionLabel = 23903;
inline constexpr int kTemperatureLabel = 23904;
inline constexpr int kDescriptionCaption = 23905;
inline constexpr int kDescription = 23906;
inline constexpr int kTemperature = 23907;
inline constexpr int kCancel = 23909;
inline constexpr int kSensorGroup = 23910;
inline constexpr int kPrevious = 23912;
inline constexpr int kNext = 23913;
// The touch spots of the sensor positions on the picture, those the tests touch.
inline constexpr int kAmbientSpot = 23920;
inline constexpr int kOilSpot = 23921;
inline constexpr int kWindingSpot = 23926;

}  // namespace temp_probe_ids
