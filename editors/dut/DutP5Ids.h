#pragma once

// The control ids of the definition's Notes page (dialog 20700).
namespace dut_p5_ids {

inline constexpr int kDialog = 20700;
inline constexpr int kNotes = 20701;

}  // namespace dut_p5_ids
