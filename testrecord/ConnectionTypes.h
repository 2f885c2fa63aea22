#pragma once

#include <array>
#include <cstdint>
#include <string>

// The winding connection kinds by code, with their display names. The names are fixed texts of
// the program, not language texts.
struct CConnectionType {
    uint16_t Code = 0;
    // Form 0 the short name, forms 1 and 2 the long one.
    std::array<const wchar_t*, 3> Name{};
};

inline constexpr int CONNECTION_TYPE_COUNT = 9;

// The connection codes of a winding.
inline constexpr int CONNECTION_NONE = 0;
inline constexpr int CONNECTION_D = 1;
inline constexpr int CONNECTION_Y = 2;
inline constexpr int CONNECTION_YN = 3;
inline constexpr int CONNECTION_Z = 4;
inline constexpr int CONNECTION_ZN = 5;
inline constexpr int CONNECTION_SINGLE = 6;
inline constexpr int CONNECTION_CT_PT = 7;
inline constexpr int CONNECTION_ARBITRARY = 8;

// In code order; readers search it for a code, since a code from a file may be any number.
extern const std::array<CConnectionType, CONNECTION_TYPE_COUNT> g_aConnectionTypes;

// The name of a connection code in a form; empty for a code not in the table or a form other
// than 0..2.
[[nodiscard]] std::wstring FindConnectionName(int code, int form);
