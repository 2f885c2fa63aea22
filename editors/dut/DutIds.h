#pragma once

// The control ids of the definition of the device under test (dialog 20200) and its tabs.
namespace dut_ids {

inline constexpr int kDialog = 20200;
inline constexpr int kOk = 20201;
inline constexpr int kCancel = 20202;
inline constexpr int kTab = 20203;

}  // namespace dut_ids
