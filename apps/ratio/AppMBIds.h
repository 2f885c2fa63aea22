#pragma once

// The ids of the magnetic balance screen's controls (dialog 18000; its frame's ids are
// resources::kMBFrame), for the dialog and for whatever drives it.
namespace mb_ids {

// The test voltage with its caption and picture, and the frequency.
inline constexpr int kVoltagePicture = 18046;
inline constexpr int kVoltage = 18008;
inline constexpr int kFrequency = 18047;
inline constexpr int kVoltageCaption = 18007;
// The threshold with its caption.
inline constexpr int kThresholdCaption = 18009;
inline constexpr int kThreshold = 18010;
inline constexpr int kTapPicture = 18013;
inline constexpr int kTapLabel = 18014;
// The first of the rows of the table: names, voltages, percentages, pictures, markers and
// currents.
inline constexpr int kFirstName = 18015;
inline constexpr int kFirstVoltage = 18024;
inline constexpr int kFirstPercent = 18033;
inline constexpr int kFirstPicture = 18039;
inline constexpr int kFirstMarker = 18042;
inline constexpr int kFirstCurrent = 18048;
inline constexpr int kNotice = 18045;

// The result list and the hidden label that holds its column titles.
inline constexpr int kList = 18011;
inline constexpr int kColumnTitles = 18012;

}  // namespace mb_ids
