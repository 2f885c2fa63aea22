#pragma once

// The control ids of the definition's Material page (dialog 20500).
namespace dut_p3_ids {

inline constexpr int kDialog = 20500;
// + winding
inline constexpr int kWindingLabel = 20501;
// + winding
inline constexpr int kMaterialList = 20504;
inline constexpr int kHeader = 20507;
// + winding
inline constexpr int kConstantLabel = 20508;

}  // namespace dut_p3_ids
