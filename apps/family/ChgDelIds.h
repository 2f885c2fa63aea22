#pragma once

// The control ids of the question whether to change or delete a result (dialog 22900).
namespace chg_del_ids {

inline constexpr int kDialog = 22900;
// The two answers, in the order of their choices.
inline constexpr int kChange = 22901;
inline constexpr int kDelete = 22902;
inline constexpr int kTitle = 22903;

}  // namespace chg_del_ids
