#pragma once

// The control ids of the settings (dialog 21100) and its tabs.
namespace setup_ids {

inline constexpr int kDialog = 21100;
inline constexpr int kOk = 21101;
inline constexpr int kCancel = 21102;
inline constexpr int kTab = 21103;
inline constexpr int kDefineDut = 21104;

}  // namespace setup_ids
