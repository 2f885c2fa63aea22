#pragma once

// The control ids of the chooser of a winding's connection (dialog 21700): a button by connection.
namespace cntn_ids {

inline constexpr int kDialog = 21700;
inline constexpr int kD = 21701;
inline constexpr int kY = 21702;
inline constexpr int kYn = 21703;
inline constexpr int kZ = 21704;
inline constexpr int kZn = 21705;
inline constexpr int kSingle = 21706;
inline constexpr int kNone = 21707;
inline constexpr int kCtPt = 21708;
inline constexpr int kArbitrary = 21709;

}  // namespace cntn_ids
