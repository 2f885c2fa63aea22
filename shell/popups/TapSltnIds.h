#pragma once

// The control ids of the tap selection (dialog 22200).
namespace tap_sltn_ids {

inline constexpr int kDialog = 22200;
inline constexpr int kList = 22201;
inline constexpr int kDefine = 22202;
inline constexpr int kCancel = 22203;

}  // namespace tap_sltn_ids
