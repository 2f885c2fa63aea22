#pragma once

// The control ids of the picker of list items (dialog 23600).
namespace item_sltn2_ids {

inline constexpr int kDialog = 23600;
inline constexpr int kFirstButton = 23601;

}  // namespace item_sltn2_ids
