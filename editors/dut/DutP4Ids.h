#pragma once

// The control ids of the definition's Labels page (dialog 20600).
namespace dut_p4_ids {

inline constexpr int kDialog = 20600;
inline constexpr int kTable = 20601;
inline constexpr int kColumnTitles = 20602;
inline constexpr int kRowCaptions = 20603;

}  // namespace dut_p4_ids
