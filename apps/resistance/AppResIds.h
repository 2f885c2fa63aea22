#pragma once

#include "apps/resistance/family/ResWindingTable.h"

// The ids of the winding resistance screen's controls (dialog 11000; its frame's ids are
// resources::kResFrame), for the dialog and for whatever drives it.
namespace res_ids {

inline constexpr ResWindingTableIds kTable{
    .tapPicture = 11001,
    .tapName = 11004,
    .secondSide = 11009,
    .cell = 11013,
    .resistorValue = 11026,
    .resistorLabel = 11029,
    .liveCurrent = 11032,
    .currentSymbols = {11037, 11038, 11039},
    .currentSetting = 11040,
    .classicCurrent = 11035,
    .currentCaption = 11044,
    .sourceCurrent = 11036,
    .legend = 11047,
    .mark = 11048,
    .legendPicture = 11049,
};

// The temperatures beside the table: the thermometer, the actual and the reference one.
inline constexpr int kTempPicture = 11023;
inline constexpr int kActTemp = 11024;
inline constexpr int kRefTemp = 11025;
// "Data Recording: " and its mode.
inline constexpr int kRecording = 11045;

// The result list and the hidden label that holds its column titles.
inline constexpr int kList = 11022;
inline constexpr int kColumnTitles = 11046;

}  // namespace res_ids
