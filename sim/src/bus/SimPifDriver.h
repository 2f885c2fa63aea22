/*
 * Passes calls made through plat::IPifDriver straight to the simulated board, which does the
 * locking and keeps the open state; the board must outlive this driver.
 */
#pragma once

#include "platform/devices/PifDriver.h"
#include "sim/src/bus/SimBoard.h"

namespace sim {

// "PIF1:" on the simulated board.
class SimPifDriver final : public plat::IPifDriver {
public:
    explicit SimPifDriver(SimBoard& board) : m_board(board) {}

    bool Open() override { return m_board.PifOpen(); }
    int Transfer(uint32_t code, std::span<uint16_t> words) override {
        return m_board.PifTransfer(code, words);
    }
    void Close() override { m_board.PifClose(); }

private:
    SimBoard& m_board;
};

}  // namespace sim
