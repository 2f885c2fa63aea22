#pragma once

// The control ids of the list of stored tests (dialog 22000).
namespace file_sltn_ids {

inline constexpr int kDialog = 22000;
inline constexpr int kOk = 22001;
inline constexpr int kCancel = 22002;
inline constexpr int kList = 22003;
// The radio buttons of the two folders: the Test folder and the History folder.
inline constexpr int kTestFolder = 22004;
inline constexpr int kHistoryFolder = 22005;
inline constexpr int kColumnTitles = 22006;

}  // namespace file_sltn_ids
