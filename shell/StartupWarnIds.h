#pragma once

// The control ids of the start-up warning (dialog 23300).
namespace startup_warn_ids {

inline constexpr int kDialog = 23300;
inline constexpr int kOk = 23301;
inline constexpr int kTitle = 23308;

}  // namespace startup_warn_ids
