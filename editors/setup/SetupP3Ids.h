/*
 * Names the numbers of one dialog's controls as compile-time constants, kept apart by the
 * namespace from ids of the same name on other pages.
 */
#pragma once

// The control ids of the settings' Tap Control page (dialog 21400).
namespace setup_p3_ids {

inline constexpr int kDialog = 21400;
inline constexpr int kWindingFrame = 21401;
inline constexpr int kSequenceFrame = 21405;
inline constexpr int kSingleTap = 21406;
inline constexpr int kNominalTopBottom = 21407;
inline constexpr int kAllTaps = 21408;
inline constexpr int kFromTap = 21409;
inline constexpr int kDots = 21410;
inline constexpr int kToTap = 21411;
inline constexpr int kOperationFrame = 21412;
// The same name is 21303 on the Data page and 21512 on the Temperature page, so code that uses two
// pages' ids must qualify it.
inline constexpr int kManual = 21413;
inline constexpr int kRemote = 21414;
inline constexpr int kTimeOutLabel = 21415;
inline constexpr int kTimeOut = 21416;
inline constexpr int kTypeFrame = 21417;
inline constexpr int kOffLoad = 21418;
inline constexpr int kOnLoad = 21419;
inline constexpr int kExplain = 21420;
inline constexpr int kShortUnused = 21421;
inline constexpr int kTapsUp = 21428;
inline constexpr int kTapsDown = 21429;
inline constexpr int kCyclesLabel = 21430;
inline constexpr int kCycles = 21431;
inline constexpr int kTriggerLabel = 21432;
inline constexpr int kTrigger = 21433;

}  // namespace setup_p3_ids
