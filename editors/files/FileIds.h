#pragma once

// The control ids of the File menu (dialog 21900).
namespace file_ids {

inline constexpr int kDialog = 21900;
// The eight commands' buttons.
inline constexpr int kNew = 21901;
inline constexpr int kNewFromActual = 21902;
inline constexpr int kLoad = 21903;
inline constexpr int kSave = 21904;
inline constexpr int kSaveAs = 21905;
inline constexpr int kExport = 21906;
inline constexpr int kPrint = 21907;
inline constexpr int kDelete = 21908;

}  // namespace file_ids
