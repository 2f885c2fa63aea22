#pragma once

// The instrument assembly on simulated hardware, stepped on the virtual clock: its owner is the
// hardware thread (a pass every 2 ms) and the application's 200 ms timer (the run-state poll) at
// once.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "instrument/RatioMeas.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/core/InstrCore.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/DataRoot.h"
#include "platform/base/VirtualClock.h"
#include "sim/Hardware.h"
#include "testkit/RatioRuns.h"
#include "testkit/TempFolder.h"

namespace e2e {

class MeasStack {
public:
    using Poll = CInstrument::Poll;
    using Build = std::function<std::unique_ptr<sim::Hardware>(plat::Clock&)>;

    // `build` makes the hardware on the stack's clock; it must not give null.
    explicit MeasStack(const Build& build) : m_hw(build(m_clock)) {}
    MeasStack(const MeasStack&) = delete;
    MeasStack& operator=(const MeasStack&) = delete;

    // Passes every 2 ms; every 200 ms the run state is polled and `done` asked. False when the
    // time limit passes first.
    bool RunUntil(const std::function<bool()>& done, int64_t limitMs) {
        return m_instrument.StepUntil(m_clock, m_poll, done, limitMs);
    }

    bool RunState(int state, int64_t limitMs) {
        return RunUntil([&] { return m_system.GetRunState() == state; }, limitMs);
    }

    [[nodiscard]] bool InStandby() const {
        return m_core.GetStatus() == CInstrCore::STATUS_STANDBY;
    }

    // A started run leaves standby, does its work and comes back.
    bool RunThroughToStandby(int64_t limitMs) {
        return RunUntil([&] { return !InStandby(); }, 10'000) &&
               RunUntil([&] { return InStandby(); }, limitMs);
    }

    bool StartYNd11Ratio() { return testkit::StartYNd11Ratio(m_system); }

    [[nodiscard]] double SimSeconds() const {
        return static_cast<double>(m_clock.MonotonicNs()) * 1e-9;
    }

    // Members in construction order: data root and clock before the hardware, the hardware
    // before the instrument.
    testkit::TempFolder m_folder{"meas-stack"};
    plat::DataRoot m_root{m_folder.Path()};
    bool m_bRootReady = static_cast<bool>(m_root.Prepare());
    plat::DataRootScope m_rootScope{m_root};
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    std::unique_ptr<sim::Hardware> m_hw;
    CInstrument m_instrument{{m_hw->Pif(), &m_hw->Ain(), &m_hw->CalibratorLink()},
                             CInstrument::Drive::Stepped};
    CInstrCore& m_core = m_instrument.Core();
    CMeasSystem& m_system = m_instrument.System();
    Poll m_poll = &CMeasSystem::UpdateRunState;
};

}  // namespace e2e
