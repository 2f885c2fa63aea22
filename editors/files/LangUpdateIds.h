#pragma once

// The control ids of the language update (dialog 23800).
namespace lang_update_ids {

inline constexpr int kDialog = 23800;
inline constexpr int kUpdate = 23801;
inline constexpr int kCancel = 23802;
inline constexpr int kInfo = 23803;
inline constexpr int kList = 23804;
inline constexpr int kColumnTitles = 23805;

}  // namespace lang_update_ids
