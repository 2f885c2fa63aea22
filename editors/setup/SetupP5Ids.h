/*
 * Names one dialog's control numbers as compile-time constants, with the dialog's own number as
 * the first of them.
 */
#pragma once

// The control ids of the settings' Miscellaneous page (dialog 21600).
namespace setup_p5_ids {

inline constexpr int kDialog = 21600;
inline constexpr int kSound = 21601;
inline constexpr int kIpLabel = 21603;
inline constexpr int kIp = 21604;
inline constexpr int kMaskLabel = 21605;
inline constexpr int kMask = 21606;
inline constexpr int kProduct = 21608;
// The numbers jump here from 21608 to 21614, so neighbours in this list are not always neighbours
// in number.
inline constexpr int kFactoryDefaults = 21614;
inline constexpr int kDateTime = 21615;
inline constexpr int kUpdate = 21616;
inline constexpr int kServiceLogin = 21618;
inline constexpr int kSelfCheck = 21619;
inline constexpr int kLanguage = 21620;
inline constexpr int kDhcp = 21621;
inline constexpr int kGatewayLabel = 21622;
inline constexpr int kGateway = 21623;
inline constexpr int kNetworkButton = 21624;

}  // namespace setup_p5_ids
