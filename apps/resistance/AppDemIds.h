#pragma once

#include <array>

// The ids of the demagnetisation screen's controls (dialog 14000; its frame's ids are
// resources::kDemFrame), for the dialog and for whatever drives it.
namespace dem_ids {

// The steps of the run and the cycle under the title.
inline constexpr int kStatus = 14004;
inline constexpr int kCycle = 14005;
// The injection and the current setting, each with its caption.
inline constexpr int kInjectionCaption = 14009;
inline constexpr int kInjection = 14010;
inline constexpr int kCurrentCaption = 14023;
inline constexpr int kCurrent = 14022;
// The live values with their symbols (R, I, flux), the picture of the run's end, the flux bar
// with its scale (-flux, 0, +flux).
inline constexpr int kResistanceValue = 14012;
inline constexpr int kCurrentValue = 14011;
inline constexpr int kFluxValue = 14013;
inline constexpr std::array<int, 3> kValueSymbols{14015, 14014, 14016};
inline constexpr int kPicture = 14017;
inline constexpr int kNegativeBar = 14008;
inline constexpr int kPositiveBar = 14007;
inline constexpr std::array<int, 3> kBarScale{14019, 14020, 14018};
// The result list and the hidden label that holds its column titles.
inline constexpr int kList = 14021;
inline constexpr int kColumnTitles = 14026;

}  // namespace dem_ids
