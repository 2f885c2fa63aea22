#pragma once

// The control ids of the export and print selection (dialog 23000).
namespace output_sltn_ids {

inline constexpr int kDialog = 23000;
inline constexpr int kOk = 23001;
inline constexpr int kCancel = 23002;
// The parts besides the applications: the definition and the settings.
inline constexpr int kDefinitionPart = 23003;
inline constexpr int kSettingsPart = 23004;
inline constexpr int kSettingsGroup = 23010;
inline constexpr int kMeasurementsGroup = 23011;
inline constexpr int kAllFiles = 23017;
inline constexpr int kActualFile = 23018;
inline constexpr int kAllMeas = 23019;
inline constexpr int kLastMeas = 23020;
inline constexpr int kUsb = 23021;
inline constexpr int kInternal = 23022;

}  // namespace output_sltn_ids
