/*
 * Computes the board's table one byte at a time from the supply and board models, storing nothing
 * here. Positions 1 to 48 carry 16-bit module readings, 49 to 60 and 65 to 76 the low 24 bits of
 * Pt100 values, both low byte first; the other positions read 0. RegisterAt and ValueAt split the
 * positions alike and must change together.
 */
#include "sim/src/board/ModuleTable.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sim {
namespace {

constexpr double kCelsiusPerCount = 0.0076296274;
// Rails -12 V, +12 V, -2.0 V, +3.15 V as the modules report them (readings 4..7).
constexpr std::array<int16_t, 4> kRails{-15396, 15396, -2566, 4041};

}  // namespace

uint8_t ModuleTable::RegisterAt(std::size_t position) {
    if (position == 0 || position == 77)
        return 128;
    if (position <= 48)
        return position % 2 == 1 ? 131 : 132;
    if (position >= 61 && position <= 64)
        return 132;
    const std::size_t first = position < 61 ? 49 : 65;
    return static_cast<uint8_t>(130 + (position - first) % 3);
}

int16_t ModuleTable::Reading(std::size_t group, std::size_t index) const {
    if (index < 3)
        return m_supply.ModuleReading(group, index);
    // Clamped before the cast, because converting an out-of-range double to int16_t is undefined.
    if (index == 3)
        return static_cast<int16_t>(std::clamp(
            std::round(m_board.HeatSinkCelsius() / kCelsiusPerCount), -32768.0, 32767.0));
    return kRails[index - 4];
}

uint8_t ModuleTable::ValueAt(std::size_t position) const {
    if (position >= 1 && position <= 48) {
        // Position 18 gives reading 8, so group 1, index 0, and its even position selects the high
        // byte.
        const std::size_t reading = (position - 1) / 2;
        const auto value = static_cast<uint16_t>(Reading(reading / 8, reading % 8));
        return static_cast<uint8_t>(position % 2 == 1 ? value & 0xFF : value >> 8);
    }
    const bool firstProbes = position >= 49 && position <= 60;
    const bool secondProbes = position >= 65 && position <= 76;
    if (!firstProbes && !secondProbes)
        return 0;
    // Position 68 is offset 3 of the second block: channel 5, lowest byte.
    const std::size_t offset = position - (firstProbes ? 49 : 65);
    const std::size_t channel = offset / 3 + (firstProbes ? 0 : 4);
    return static_cast<uint8_t>((m_board.InternalPt100Raw(channel) >> (8 * (offset % 3))) & 0xFF);
}

}  // namespace sim
