#pragma once

// The connection codes of a winding, as the device-under-test definition and its files hold
// them and the measurement layer takes them.
inline constexpr int CONNECTION_NONE = 0;
inline constexpr int CONNECTION_D = 1;
inline constexpr int CONNECTION_Y = 2;
inline constexpr int CONNECTION_YN = 3;
inline constexpr int CONNECTION_Z = 4;
inline constexpr int CONNECTION_ZN = 5;
inline constexpr int CONNECTION_SINGLE = 6;
inline constexpr int CONNECTION_CT_PT = 7;
inline constexpr int CONNECTION_ARBITRARY = 8;

// How many codes there are, none included.
inline constexpr int CONNECTION_TYPE_COUNT = CONNECTION_ARBITRARY + 1;
