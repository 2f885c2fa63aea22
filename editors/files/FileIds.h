#pragma once

// The control ids of the File menu (dialog 21900).
namespace file_ids {

inline constexpr int kDialog = 21900;

}  // namespace file_ids
