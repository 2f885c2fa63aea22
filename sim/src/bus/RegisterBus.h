#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/src/board/ModuleTable.h"
#include "sim/src/board/SafetyBoardModel.h"
#include "sim/src/board/SwitchBoardModel.h"
#include "sim/src/frontend/AdcFrontEnd.h"
#include "sim/src/nodebus/NodeBusModel.h"
#include "sim/src/supply/SupplyModel.h"
#include "sim/src/util/ProtocolTrace.h"

namespace sim {

// The board's register interface: words of (register, value), little-endian. Writes apply in
// buffer order to the shadow register file and the models; reads are answered in place, the
// module table and the node replies by their position within the transfer.
class RegisterBus {
public:
    struct Models {
        AdcFrontEnd& frontEnd;
        SupplyModel& supply;
        SwitchBoardModel& switchBoard;
        SafetyBoardModel& safetyBoard;
        NodeBusModel& nodeBus;
    };

    RegisterBus(ProtocolTrace& trace, const Models& models, int revision);

    // One transfer at model sample n, during which model time stands still.
    void Write(int64_t n, std::span<uint16_t> words);
    void Read(int64_t n, std::span<uint16_t> words);

    // The last value written to a register.
    uint8_t Shadow(uint8_t reg) const { return m_shadow[reg]; }

private:
    // Positions within one read transfer of the streams answered by position.
    struct ReadCursor {
        std::size_t moduleTable = 0;
        std::size_t nodeReply = 0;
    };

    uint8_t Answer(int64_t n, uint8_t reg, ReadCursor& cursor);

    ProtocolTrace& m_trace;
    Models m_models;
    ModuleTable m_moduleTable;
    uint8_t m_revision;
    std::array<uint8_t, 256> m_shadow{};
};

}  // namespace sim
