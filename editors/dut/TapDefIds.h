#pragma once

// The control ids of the tap changer definition (dialog 20800) and its tabs.
namespace tap_def_ids {

inline constexpr int kDialog = 20800;
inline constexpr int kOk = 20801;
inline constexpr int kCancel = 20802;
inline constexpr int kTab = 20803;
inline constexpr int kTable = 20804;
inline constexpr int kColumnTitles = 20805;

}  // namespace tap_def_ids
