#pragma once

// The control ids of the definition's Type page (dialog 20300).
namespace dut_p1_ids {

inline constexpr int kDialog = 20300;
inline constexpr int kSerialCaption = 20302;
inline constexpr int kSerialNumber = 20303;
inline constexpr int kTypeCaption = 20304;
inline constexpr int kType = 20305;
inline constexpr int kOltcSerialCaption = 20307;
inline constexpr int kOltcSerialNumber = 20308;
inline constexpr int kOltcDriverCaption = 20309;
inline constexpr int kOltcDriverNumber = 20310;

}  // namespace dut_p1_ids
