#pragma once

// The control ids of the picker of preset values (dialog 22300).
namespace item_sltn1_ids {

inline constexpr int kDialog = 22300;
inline constexpr int kFirstButton = 22301;
inline constexpr int kUserDefinedLabel = 22317;
inline constexpr int kUserDefinedField = 22318;

}  // namespace item_sltn1_ids
