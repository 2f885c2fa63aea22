#pragma once

#include <array>

#include "testrecord/MeasDataRis.h"

// The ids of the temperature rise screen's controls (dialog 17000; its frame's ids are
// resources::kRisFrame), for the dialog and for whatever drives it.
namespace ris_ids {

// The value rows: their labels and values.
inline constexpr std::array<int, 7> kRowLabels{17007, 17010, 17008, 17009, 17023, 17025, 17011};
inline constexpr std::array<int, 7> kValues{17013, 17016, 17014, 17015, 17024, 17026, 17017};
// The gradients and their marks, by gradient.
inline constexpr std::array<int, RIS_GRADIENTS> kGradients{17031, 17027, 17029,
                                                           17033, 17035, 17018};
inline constexpr std::array<int, RIS_GRADIENTS> kMarks{17032, 17028, 17030, 17034, 17036, 17020};
inline constexpr int kTempHeading = 17037;
inline constexpr int kGradientHeading = 17012;
inline constexpr int kBlankBar = 17038;
// The result list with its headings, and the graph.
inline constexpr int kListHeadings = 17022;
inline constexpr int kList = 17021;
inline constexpr int kGraph = 17019;

}  // namespace ris_ids
