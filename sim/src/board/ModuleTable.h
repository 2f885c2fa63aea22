#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/src/board/SafetyBoardModel.h"
#include "sim/src/supply/SupplyModel.h"

namespace sim {

// The 78-word table of module readings and internal Pt100 values the board answers by
// position: 128; 24 x (131, 132); 4 x (130, 131, 132); 4 x 132; 4 x (130, 131, 132); 128.
class ModuleTable {
public:
    static constexpr std::size_t kWords = 78;

    ModuleTable(const SupplyModel& supply, const SafetyBoardModel& board)
        : m_supply(supply), m_board(board) {}

    // The register a well-formed read carries at this position.
    static uint8_t RegisterAt(std::size_t position);
    // The answer at this position (0 beyond the table).
    uint8_t ValueAt(std::size_t position) const;

private:
    int16_t Reading(std::size_t group, std::size_t index) const;

    const SupplyModel& m_supply;
    const SafetyBoardModel& m_board;
};

}  // namespace sim
