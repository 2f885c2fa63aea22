#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "sim/CircuitPort.h"

namespace sim {

// The instrument's eight terminals, in the order of their codes 1, 2, 4, ... 128
// (kTerminalCount of them).
enum class Terminal : uint8_t { H0, H1, H2, H3, X0, X1, X2, X3 };

inline constexpr std::array<std::string_view, kTerminalCount> kTerminalNames = {
    "H0", "H1", "H2", "H3", "X0", "X1", "X2", "X3"};

inline std::string_view TerminalName(Terminal terminal) {
    return kTerminalNames[static_cast<size_t>(terminal)];
}

}  // namespace sim
