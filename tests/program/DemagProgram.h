#pragma once

// The demagnetisation application in the whole program on the simulator, as an engineer runs it
// after the resistance tests: the application chosen on its button, the injection and its
// current set, the Start key pressed; and the resistance runs before and after it, timed on the
// virtual clock until their reading is stable.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "main/MainDlgIds.h"
#include "resources/dialogs/AppFrames.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"
#include "tests/program/ResistanceProgram.h"

namespace program_test {

inline constexpr int kDemStartKey = 1;
inline constexpr int kDemStopKey = 2;
// Winding 0's actual tap in the scenarios with a tap changer.
inline constexpr int kDemActualTap = 8;
// The injection current, enough to saturate the scenarios' cores.
inline constexpr float kDemCurrent = 10.0f;

class DemagnetisationRun : public ResistanceRun {
protected:
    explicit DemagnetisationRun(std::string_view scenario, bool remote = false)
        : ResistanceRun(scenario, remote) {}

    void ChooseDemagnetisation() {
        d.Click(Ctl(main_ids::kAppButtons[APP_DEM]));
        ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_DEM);
    }
    // HV phase A (its terminal pair to the neutral) at the injection current.
    void SetInjection() {
        d.Do([] {
            CSetupData& setup = *theSetupData;
            setup.SetDemagWinding(0);
            setup.SetDemagPhase(0);
            setup.SetDemagCurrent(kDemCurrent);
        });
        d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    }
    // A demagnetisation of HV phase A from the Start key, to its end.
    void Demagnetise() {
        ASSERT_NO_FATAL_FAILURE(ChooseDemagnetisation());
        SetInjection();
        ASSERT_TRUE(Look(kDemStartKey).enabled);
        d.Click(Key(kDemStartKey));
        ASSERT_TRUE(RunToTheEnd(1'800'000)) << "state " << theMeasSystem->GetRunState();
    }
    // The virtual seconds from the Start key of a resistance run of HV phase A at the injection
    // current until its reading is stable; the run then goes on to its end.
    double SettleSeconds() {
        ChooseResistance();
        SetTap(kDemActualTap);
        SelectOnly(0, 0);
        d.Do([] { theSetupData->SetCurrent(0, kDemCurrent); });
        d.Click(Key(kResStartKey));
        constexpr int64_t kStepMs = 50;
        int64_t elapsed = 0;
        const bool stable = m_program.RunUntil(
            [&elapsed] {
                elapsed += kStepMs;
                const CMeasSystem& system = *theMeasSystem;
                return system.GetRunState() == RUN_MEASURING && system.IsStable();
            },
            300'000, kStepMs);
        EXPECT_TRUE(stable);
        EXPECT_TRUE(RunToTheEnd(120'000));
        return static_cast<double>(elapsed) / 1000.0;
    }
    // Runs until the demagnetisation's display state is `state`.
    bool RunUntilDemState(int state, int64_t limitMs) {
        return m_program.RunUntil(
            [state] { return theMeasSystem->GetRunState() == state && theMeasStatus->IsBusy(); },
            limitMs, 50);
    }
    [[nodiscard]] int DemRecordCount() {
        return d.Read<int>([] { return theMeasDataDem->GetCount(); });
    }
    [[nodiscard]] CDemRecord DemRecord(int i) {
        return d.Read<CDemRecord>([i] { return theMeasDataDem->GetRecord(i); });
    }
};

}  // namespace program_test
