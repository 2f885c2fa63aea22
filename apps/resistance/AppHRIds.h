#pragma once

#include "apps/resistance/family/ResWindingTable.h"

// The ids of the heat run screen's controls (dialog 15000; its frame's ids are
// resources::kHRFrame), for the dialog and for whatever drives it.
namespace hr_ids {

inline constexpr ResWindingTableIds kTable{
    .tapPicture = 15001,
    .tapName = 15004,
    .secondSide = 15009,
    .cell = 15013,
    .resistorValue = 15026,
    .resistorLabel = 15029,
    .liveCurrent = 15037,
    .currentSymbols = {15025, 15033, 15034},
    .currentSetting = 15052,
    .classicCurrent = 15040,
    .currentCaption = 15055,
    .sourceCurrent = 15041,
    .legend = 15059,
    .mark = 15058,
    .legendPicture = 15060,
};

// The settings shown beside the table: the points of the curve and the temperature.
inline constexpr int kPoints = 15023;
inline constexpr int kTemperature = 15024;
// The data set panel: its counter and description, the buttons to the previous and next set,
// the start date and time and the interval.
inline constexpr int kPanel = 15042;
inline constexpr int kSeparator = 15046;
inline constexpr int kCounter = 15043;
inline constexpr int kDescription = 15032;
inline constexpr int kPreviousSet = 15044;
inline constexpr int kNextSet = 15045;
inline constexpr int kStartCaption = 15049;
inline constexpr int kStartDate = 15050;
inline constexpr int kStartTime = 15051;
inline constexpr int kIntervalCaption = 15047;
inline constexpr int kInterval = 15048;

// The result list, the hidden label that holds its column titles, and the cooling curve.
inline constexpr int kList = 15022;
inline constexpr int kColumnTitles = 15056;
inline constexpr int kGraph = 15057;

}  // namespace hr_ids
