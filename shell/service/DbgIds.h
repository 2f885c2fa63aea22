#pragma once

// The dialog ids of the service window and of its pages.
namespace dbg_ids {

inline constexpr int kDialog = 22400;
inline constexpr int kLogPage = 22450;
inline constexpr int kMonitorPage = 22500;
inline constexpr int kServicePage = 24100;

}  // namespace dbg_ids
