#pragma once

// The control ids of the measured temperatures window (dialog 23500).
namespace meas_temp_ids {

inline constexpr int kDialog = 23500;
inline constexpr int kList = 23501;

}  // namespace meas_temp_ids
