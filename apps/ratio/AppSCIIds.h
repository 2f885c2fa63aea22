#pragma once

#include <array>

// The ids of the short-circuit impedance screen's controls (dialog 19000; its frame's ids are
// resources::kSCIFrame), for the dialog and for whatever drives it.
namespace sci_ids {

// A column of the result table: its heading and one label per phase.
struct ResultColumnIds {
    int nHeading;
    std::array<int, 3> rows;
};
inline constexpr ResultColumnIds kConnectionColumn{19022, {19023, 19024, 19025}};
inline constexpr ResultColumnIds kShortColumn{19026, {19027, 19028, 19029}};
inline constexpr ResultColumnIds kVoltageColumn{19030, {19031, 19032, 19033}};
inline constexpr ResultColumnIds kCurrentColumn{19034, {19035, 19036, 19037}};
inline constexpr ResultColumnIds kFrequencyColumn{19039, {19038, 19040, 19041}};
inline constexpr ResultColumnIds kImpedanceColumn{19042, {19043, 19044, 19045}};
inline constexpr ResultColumnIds kEpsilonColumn{19046, {19047, 19048, 19049}};

inline constexpr int kPickerPicture = 19006;
// The test voltage and the frequency, and where the voltage's picker opens.
inline constexpr int kVoltage = 19007;
inline constexpr int kFrequency = 19008;
inline constexpr int kVoltageAnchor = 19012;
inline constexpr int kRecording = 19010;
// The taps: a picture and a label per winding.
inline constexpr std::array<int, 3> kTapPictures{19013, 19014, 19015};
inline constexpr std::array<int, 3> kTapLabels{19017, 19018, 19019};
inline constexpr int kSecondSideToggle = 19016;
// The rated voltages and currents of winding 0 and of the second side.
inline constexpr std::array<int, 2> kRatedVoltages{19020, 19021};
inline constexpr std::array<int, 2> kRatedCurrents{19050, 19051};
// The test current and where its picker opens.
inline constexpr int kCurrent = 19052;
inline constexpr int kCurrentAnchor = 19053;
inline constexpr int kCover = 19054;

// The result list and the hidden label that holds its column titles.
inline constexpr int kList = 19011;
inline constexpr int kColumnTitles = 19055;

}  // namespace sci_ids
