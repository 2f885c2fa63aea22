#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "sim/CircuitPort.h"
#include "sim/HardwareConfig.h"
#include "sim/src/board/SafetyBoardModel.h"
#include "sim/src/board/SwitchBoardModel.h"
#include "sim/src/bus/RegisterBus.h"
#include "sim/src/calibrator/CalibratorModel.h"
#include "sim/src/frontend/AdcFrontEnd.h"
#include "sim/src/nodebus/AinModel.h"
#include "sim/src/nodebus/NodeBusModel.h"
#include "sim/src/nodebus/TempNode.h"
#include "sim/src/supply/SupplyModel.h"
#include "sim/src/util/ProtocolTrace.h"

namespace sim {

// Everything behind the seams, under one mutex. Every entry point takes the mutex, catches the
// models up to the clock's now, sample by sample, and only then acts; nothing runs between
// calls. No sample is ever skipped: while it catches up, and while the program drives the board
// (from its first transfer on the open port), the board holds the clock at most kLeadNs ahead
// of the samples it has computed and, while the converters run, of the oldest row the program
// has still to read from their FIFO. So a machine too slow for the clock's scale, or a stalled or
// late caller, slows time down for the whole program instead. A program thread that comes late
// on a sped-up clock thus never finds the converters' FIFO overrun or the watchdog tripped: on
// the hardware it would have come in time. Only the program's own sleeps move the clock past
// rows it leaves unread (it would not read them any sooner on the hardware either), and a
// caller that stops for good lets the clock go (RealClock::kLongestHold), and then the watchdog
// trips as it would on the hardware.
class SimBoard {
public:
    // Internal probe sockets that the operator plugs; 6 and 7 are the board's references.
    static constexpr std::size_t kProbeSockets = 6;
    // How far the clock may run ahead of the samples computed, and of the oldest unread row,
    // while the program drives the board: the 150 rows that then wait in the FIFO (510 rows,
    // 68 ms) are more than the 75 of the program's 10 ms read, so it is not held while it keeps
    // up, and fewer than the 120 one read takes, so a program that reads on its grid, however
    // slowly in real time, never falls behind them. The clock moves no further while the
    // program works; its sleeps do.
    static constexpr int64_t kLeadNs = 20'000'000;
    // Lines logged while no log is set that the first log set still gets.
    static constexpr std::size_t kKeptUnlogged = 64;

    SimBoard(plat::Clock& clock, const HardwareConfig& config,
             std::unique_ptr<CircuitPort> circuit);
    ~SimBoard();
    SimBoard(const SimBoard&) = delete;
    SimBoard& operator=(const SimBoard&) = delete;

    // "PIF1:"
    bool PifOpen();
    int PifTransfer(uint32_t code, std::span<uint16_t> words);
    void PifClose();
    // "AIN0:"
    bool AinOpen();
    std::optional<uint16_t> AinRead(int input);
    void AinClose();
    // Calibrator line.
    bool CalibratorWrite(std::string_view text);

    // Catches up to now, then runs f on the models under the mutex.
    template <typename F>
    auto Act(F&& f) {
        std::lock_guard lock(m_mutex);
        m_nowNs = m_clock.MonotonicNs();
        NoteHeld(m_nowNs);
        AdvanceTo(m_nowNs);
        return f(*this);
    }

    // Models, for Act.
    AdcFrontEnd& FrontEnd() { return m_frontEnd; }
    SupplyModel& Supply() { return m_supply; }
    SwitchBoardModel& SwitchBoard() { return m_switchBoard; }
    SafetyBoardModel& SafetyBoard() { return m_safetyBoard; }
    NodeBusModel& NodeBus() { return m_nodeBus; }
    CircuitPort* Circuit() { return m_circuit.get(); }
    CalibratorModel& Calibrator() { return m_calibrator; }
    const ProtocolTrace& Trace() const { return m_trace; }
    const CircuitOutputs& LastOutputs() const { return m_outputs; }
    int64_t SampleIndex() const { return m_sample; }
    void SetPortFail(bool on) { m_portFail = on; }
    // The next call holds its caller this long in real time before it computes, as a machine
    // too slow for the clock would.
    void StallNextCall(std::chrono::nanoseconds realTime) { m_stall = realTime; }
    // Where the board's lines go from now on; an empty function keeps them for the next log.
    void SetLog(std::function<void(std::string_view)> log);
    void Log(std::string_view line);
    // A probe socket (internal 0..5) or node probe that reads the temperature at a position of
    // the device under test; nullopt leaves it to fixed values.
    void BindInternalProbe(std::size_t socket, std::optional<ProbePosition> position);
    void BindNodeProbe(std::size_t node, std::size_t probe, std::optional<ProbePosition> position);

private:
    void AdvanceTo(int64_t ns);
    // Holds the clock at HoldLimit while the program drives the board, and frees it otherwise
    // (also from the hold of a catch-up).
    void Pace();
    void Hold(int64_t limitNs);
    // Logs once that time runs slower than its scale when a call at `ns` finds that the clock
    // has waited for it.
    void NoteHeld(int64_t ns);
    // Where the clock is held with the samples computed up to `sample`: kLeadNs ahead of them,
    // and, while the converters run, kLeadNs ahead of the oldest row still unread, unless the
    // driver's own sleep goes further.
    int64_t HoldLimit(int64_t sample) const;
    // The clock's holder: the driving thread itself waits beyond the hold, until `deadlineNs`,
    // so it comes no sooner, and the hardware goes on without it to then (see
    // Clock::SetHolder).
    void CatchUp(int64_t deadlineNs);
    // The thread whose sleep moves the clock: while the converters run, the one that reads
    // them, else the last one to transfer. The clock knows it too (Clock::SetHoldMover), so
    // that no other thread is woken when the clock reaches the hold.
    std::thread::id Driver() const;
    void Step(int64_t n);
    void ApplyProbePositions();
    double PositionCelsius(ProbePosition position) const;

    std::mutex m_mutex;
    plat::Clock& m_clock;
    HardwareConfig m_config;
    std::function<void(std::string_view)> m_log;
    std::vector<std::string> m_unlogged;
    std::unique_ptr<CircuitPort> m_circuit;
    ProtocolTrace m_trace;
    AdcFrontEnd m_frontEnd;
    SupplyModel m_supply;
    SwitchBoardModel m_switchBoard;
    SafetyBoardModel m_safetyBoard;
    NodeBusModel m_nodeBus;
    AinModel m_ain;
    CalibratorModel m_calibrator;
    RegisterBus m_bus;
    int64_t m_sample = 0;
    int64_t m_nowNs = 0;
    CircuitInputs m_inputs{};
    CircuitOutputs m_outputs{};
    bool m_pifOpen = false;
    bool m_ainOpen = false;
    bool m_portFail = false;
    // A transfer has come since the port opened: the program drives the board.
    bool m_driven = false;
    // The thread of the last transfer, and of the last that read rows of the converters' FIFO:
    // the program's hardware thread, even when another thread has a word with the board.
    std::thread::id m_driver;
    std::thread::id m_reader;
    // The end of the sleep that the driver went to beyond the hold; its next transfer ends it.
    int64_t m_sleepEndNs = 0;
    // The clock is held, at m_limitNs.
    bool m_holding = false;
    int64_t m_limitNs = plat::Clock::kNoDeadlineNs;
    // The converters run: samples that fall behind them are worth a line in the log.
    bool m_sampling = false;
    bool m_saidBehind = false;
    std::chrono::nanoseconds m_stall{0};
    std::array<std::optional<ProbePosition>, kProbeSockets> m_internalPositions{};
    std::array<std::array<std::optional<ProbePosition>, TempNode::kProbes>, NodeBusModel::kNodes>
        m_nodePositions{};
};

}  // namespace sim
