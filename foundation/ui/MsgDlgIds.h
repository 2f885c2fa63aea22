#pragma once

// The control ids of the message box (dialog 22800): its two buttons, its text and its icon.
namespace msg_dlg_ids {

inline constexpr int kDialog = 22800;
inline constexpr int kButton1 = 22801;
inline constexpr int kButton2 = 22802;
inline constexpr int kText = 22803;
inline constexpr int kIcon = 22804;

}  // namespace msg_dlg_ids
