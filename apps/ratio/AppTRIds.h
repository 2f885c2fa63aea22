#pragma once

#include <array>

// The ids of the turns ratio screen's controls (dialog 13000; its frame's ids are
// resources::kTRFrame), for the dialog and for whatever drives it.
namespace tr_ids {

inline constexpr int kHeading = 13005;
// The test voltage with its caption and picture, and the frequency.
inline constexpr int kVoltageCaption = 13011;
inline constexpr int kVoltage = 13014;
inline constexpr int kVoltagePicture = 13051;
inline constexpr int kFrequency = 13013;
inline constexpr int kRecording = 13069;
// The taps: a picture per winding and the label of the shown tap.
inline constexpr std::array<int, 3> kTapPictures{13050, 13061, 13062};
inline constexpr int kTapLabel = 13058;
inline constexpr int kSecondSideToggle = 13065;
// The phase markers: phases 1 to 3 in the first-side diagram, then in the second-side one.
inline constexpr int kFirstMarker = 13071;
// The rated voltages of winding 0 and of the second side.
inline constexpr int kFirstRatedVoltage = 13077;
inline constexpr int kArbitraryPicture = 13079;
inline constexpr int kCover = 13066;
// The value rows below the diagram: the first of one label per phase each.
inline constexpr int kConnectionLabels = 13022;
inline constexpr int kRawRatioLabels = 13025;
inline constexpr int kVoltsRatioLabels = 13028;
inline constexpr int kDeviationLabels = 13031;
inline constexpr int kPhaseLabels = 13019;
inline constexpr int kCurrentLabels = 13016;

// The result list and the hidden label that holds its column titles.
inline constexpr int kList = 13063;
inline constexpr int kColumnTitles = 13064;

// What the measurement error box says of a current too high.
inline constexpr unsigned kTextCurrentHigh = 3063;

}  // namespace tr_ids
