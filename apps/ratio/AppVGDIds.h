#pragma once

#include <array>

// The ids of the vector group detection screen's controls (dialog 16000; its frame's ids are
// resources::kVGDFrame), for the dialog and for whatever drives it.
namespace vgd_ids {

// The matrix of connections: button 5 x c + r is primary r across, secondary c down.
inline constexpr int kFirstCell = 16036;
// The test voltage with its caption and picture, and the frequency.
inline constexpr int kVoltage = 16007;
inline constexpr int kFrequency = 16063;
inline constexpr int kVoltagePicture = 16062;
inline constexpr int kVoltageCaption = 16006;
// The names of the windings of either side, by side, and the headings.
inline constexpr std::array<int, 2> kPrimaryNames{16031, 16014};
inline constexpr std::array<int, 2> kSecondaryNames{16032, 16015};
inline constexpr std::array<int, 2> kHeadings{16009, 16010};
inline constexpr int kPrompt = 16061;
inline constexpr int kArrow = 16035;
inline constexpr int kSecondSideToggle = 16033;
// The phase shifts and their row captions, the clock, the neutrals found.
inline constexpr int kFirstShift = 16011;
inline constexpr int kFirstShiftRow = 16016;
inline constexpr int kClock = 16034;
inline constexpr int kPrimaryNeutral = 16019;
inline constexpr int kSecondaryNeutral = 16020;

}  // namespace vgd_ids
