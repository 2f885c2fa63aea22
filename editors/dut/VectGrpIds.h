#pragma once

// The control ids of the vector group picker (dialog 21800).
namespace vect_grp_ids {

inline constexpr int kDialog = 21800;
inline constexpr int kFirstButton = 21801;

}  // namespace vect_grp_ids
