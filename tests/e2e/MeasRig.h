#pragma once

// The measurement stack on the simulated hardware of a scenario, with what the end-to-end tests
// check after a run.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Clock.h"
#include "sim/ControlPanel.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"
#include "tests/e2e/MeasStack.h"

namespace e2e {

// The simulated hardware of scenario text (usually a preset name on its own line, or
// "preset=NAME" followed by keys); a scenario that does not load fails the test and gives the
// open terminals of "no_dut".
inline std::unique_ptr<sim::Hardware> BuildScenario(plat::Clock& clock, std::string_view scenario) {
    sim::ScenarioResult loaded = sim::LoadScenario(scenario);
    if (!loaded.scenario) {
        loaded = sim::ParseScenario(scenario, "test scenario");
    }
    EXPECT_TRUE(loaded.scenario) << loaded.error;
    return sim::BuildHardware(
        clock, loaded.scenario ? *loaded.scenario : *sim::LoadScenario("no_dut").scenario);
}

class MeasRig : public MeasStack {
public:
    explicit MeasRig(std::string_view scenario)
        : MeasRig([&](plat::Clock& clock) { return BuildScenario(clock, scenario); }) {}

    explicit MeasRig(const Build& build) : MeasStack(build) {
        EXPECT_TRUE(m_bRootReady);
        // The default calibration holds a real instrument's ratio corrections; the simulated
        // converters have no range-dependent gain or phase error, and those corrections would
        // turn the measured phase by a tenth of a degree and more.
        m_core.GetAdc().GetRatioCorrections().Set(CRatioTable{}, CRatioTable{});
    }

    // Waits for a started run to leave standby, do its work and come back; `eachPoll`, when
    // given, looks on after every run-state poll.
    void RunToStandby(int64_t limitMs = 300'000, const std::function<void()>& eachPoll = {}) {
        const auto until = [&](bool standby) {
            return [&, standby] {
                if (eachPoll) {
                    eachPoll();
                }
                return InStandby() == standby;
            };
        };
        ASSERT_TRUE(RunUntil(until(false), 10'000)) << "never started";
        ASSERT_TRUE(RunUntil(until(true), limitMs)) << "step 0x" << std::hex << m_core.GetStep();
    }

    // Starts the runs of the resistance definition set one after another, passing over empty
    // slots, and has `run(kind, phaseA, phaseB)` carry out each; ends when the definition is used
    // up, a start is refused, or `run` answers false. Gives the number of runs started.
    template <typename Run>
    int EachDefinitionRun(Run run) {
        int runs = 0;
        for (;;) {
            int kind = 0;
            int phaseA = -1;
            int phaseB = -1;
            const int code = m_system.StartNextResistance(kind, phaseA, phaseB);
            if (code == NEXT_USED_UP) {
                return runs;
            }
            if (code == NEXT_SLOT_EMPTY) {
                continue;
            }
            if (code != NEXT_STARTED) {
                ADD_FAILURE() << "run " << runs << " not started: " << code;
                return runs;
            }
            ++runs;
            if (!run(kind, phaseA, phaseB)) {
                return runs;
            }
        }
    }

    // Starts the first run of the resistance definition set, passing over empty slots; gives the
    // code of the start.
    int StartFirstDefinitionRun() {
        int kind = 0;
        int phaseA = -1;
        int phaseB = -1;
        int code = NEXT_SLOT_EMPTY;
        while (code == NEXT_SLOT_EMPTY) {
            code = m_system.StartNextResistance(kind, phaseA, phaseB);
        }
        return code;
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
        EXPECT_FALSE(m_core.GetSourceCtrl().IsRegulating());
        EXPECT_LT(std::fabs(m_core.GetAdc().GetCurrentA()), 0.003f);
        EXPECT_FALSE(m_core.IsDischargeOverdue());
    }

    sim::ControlPanel m_panel{*m_hw};
};

}  // namespace e2e
