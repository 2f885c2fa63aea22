#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/ConnectionCodes.h"

// The winding connection kinds by code, with their display names. The names are fixed texts of
// the program, not language texts.
struct CConnectionType {
    uint16_t Code = 0;
    // Form 0 the short name, forms 1 and 2 the long one.
    std::array<const wchar_t*, 3> Name{};
};

// In code order; readers search it for a code, since a code from a file may be any number.
extern const std::array<CConnectionType, CONNECTION_TYPE_COUNT> g_aConnectionTypes;

// The name of a connection code in a form; empty for a code not in the table or a form other
// than 0..2.
[[nodiscard]] std::wstring FindConnectionName(int code, int form);

// The side of the transformer a winding stands on in a vector group, which writes the letters of
// the high-voltage side in capitals and those of the others in small letters.
enum class VectorGroupSide { HighVoltage, LowVoltage };

// The letters of a three-phase connection in a vector group: YN and d of YNd11. Any other code
// gives its long name as it stands.
[[nodiscard]] std::wstring VectorGroupLetters(int code, VectorGroupSide side);
