#pragma once

#include "platform/devices/AinDriver.h"
#include "platform/devices/CalibratorLink.h"
#include "sim/src/bus/SimBoard.h"

namespace sim {

// "AIN0:" on the simulated board.
class SimAinDriver final : public plat::IAinDriver {
public:
    explicit SimAinDriver(SimBoard& board) : m_board(board) {}

    bool Open() override { return m_board.AinOpen(); }
    std::optional<uint16_t> Read(int input) override { return m_board.AinRead(input); }
    void Close() override { m_board.AinClose(); }

private:
    SimBoard& m_board;
};

// The calibrator line, ending at the simulated reference source.
class SimCalibratorLink final : public plat::ICalibratorLink {
public:
    explicit SimCalibratorLink(SimBoard& board) : m_board(board) {}

    bool WriteAscii(std::string_view text) override { return m_board.CalibratorWrite(text); }

private:
    SimBoard& m_board;
};

}  // namespace sim
