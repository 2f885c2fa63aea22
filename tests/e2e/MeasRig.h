#pragma once

// The measurement system over the instrument core on the simulated hardware of a scenario,
// driven pass by pass on the virtual clock: the test is the hardware thread (a pass every 2 ms)
// and the application's 200 ms timer (the run-state poll) at once.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "instrument/InstrCore.h"
#include "instrument/InstrCoreLink.h"
#include "instrument/MeasSystem.h"
#include "platform/base/DataRoot.h"
#include "platform/base/VirtualClock.h"
#include "sim/ControlPanel.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace e2e {

// The simulated hardware of scenario text (usually a preset name on its own line, or
// "preset=NAME" followed by keys); a scenario that does not load fails the test and gives the
// open terminals of "no_dut".
inline std::unique_ptr<sim::Hardware> BuildScenario(const plat::Clock& clock,
                                                    std::string_view scenario) {
    sim::ScenarioResult loaded = sim::LoadScenario(scenario);
    if (!loaded.spec) {
        loaded = sim::ParseScenario(scenario, "test scenario");
    }
    EXPECT_TRUE(loaded.spec) << loaded.error;
    return sim::BuildHardware(clock,
                              loaded.spec ? *loaded.spec : *sim::LoadScenario("no_dut").spec);
}

class MeasRig {
public:
    // How the application's timer reads the run state: the ratio-type applications, winding
    // resistance, the tap changer and demagnetisation each have their own.
    using Poll = bool (CMeasSystem::*)();
    using Build = std::function<std::unique_ptr<sim::Hardware>(const plat::Clock&)>;

    explicit MeasRig(std::string_view scenario)
        : MeasRig([&](const plat::Clock& clock) { return BuildScenario(clock, scenario); }) {}

    explicit MeasRig(const Build& build) : m_hw(build(m_clock)) {
        EXPECT_TRUE(m_bRootReady);
        // The default calibration holds a real instrument's ratio corrections; the simulated
        // converters have no range-dependent gain or phase error, and those corrections would
        // turn the measured phase by a tenth of a degree and more.
        m_core.GetAdc().GetRatioCorrections().Set(CRatioTable{}, CRatioTable{});
    }

    // Passes every 2 ms; every 200 ms the run state is polled and `done` asked. False when the
    // time limit passes first.
    bool RunUntil(const std::function<bool()>& done, int64_t limitMs) {
        for (int64_t t = 0; t < limitMs; t += 2) {
            EXPECT_TRUE(m_clock.AdvanceBy(std::chrono::milliseconds(2)));
            m_core.RunPass(m_clock.Tick32());
            if (t % 200 == 0) {
                (m_system.*m_poll)();
                if (done()) {
                    return true;
                }
            }
        }
        return false;
    }

    bool RunState(int state, int64_t limitMs) {
        return RunUntil([&] { return m_system.m_nRunState == state; }, limitMs);
    }

    [[nodiscard]] bool InStandby() const {
        return m_core.GetStatus() == CInstrCore::STATUS_STANDBY;
    }

    // Waits for a started run to leave standby, do its work and come back.
    void RunToStandby(int64_t limitMs = 300'000) {
        ASSERT_TRUE(RunUntil([&] { return !InStandby(); }, 10'000)) << "never started";
        ASSERT_TRUE(RunUntil([&] { return InStandby(); }, limitMs))
            << "step 0x" << std::hex << m_core.GetStep();
    }

    // A runtime switch as the panel socket takes it ("fault.overtemp=on").
    void Switch(std::string_view line) {
        const auto refused = m_panel.Apply(line);
        ASSERT_FALSE(refused) << *refused;
    }

    // The hardware as the end of every run leaves it: outputs off, no current, no regulation.
    void ExpectHardwareReset() {
        CMainSupply& supply = m_core.GetMainSupply();
        EXPECT_FALSE(supply.GetEnable1());
        EXPECT_FALSE(supply.GetEnable2());
        EXPECT_FALSE(m_core.GetSourceCtrl().m_bRegulate);
        EXPECT_LT(std::fabs(m_core.GetAdc().GetCurrentA()), 0.003f);
        EXPECT_FALSE(m_core.IsDischargeOverdue());
    }

    // Members in construction order: data root and clock before the hardware, the hardware
    // before the core, the core before the measurement system.
    plat::test::TempFolder m_folder;
    plat::DataRoot m_root{m_folder.Path()};
    bool m_bRootReady = static_cast<bool>(m_root.Prepare());
    plat::DataRootScope m_rootScope{m_root};
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    std::unique_ptr<sim::Hardware> m_hw;
    sim::ControlPanel m_panel{*m_hw};
    CInstrCore m_core{m_hw->Pif(), &m_hw->Ain(), &m_hw->CalibratorLink()};
    // The test drives the passes itself: the core starts without its thread.
    bool m_bStarted = m_core.Start(CInstrCore::Thread::None);
    CInstrCoreLink m_link{m_core};
    CMeasSystem m_system{m_link};
    Poll m_poll = &CMeasSystem::UpdateRunState;
};

}  // namespace e2e
