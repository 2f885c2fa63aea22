// What the heat run's program tests set before its run: one phase of a winding, its interval
// and points.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/ui/WindowMessages.h"
#include "platform/ui/testing/TestDriver.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/PhaseStates.h"
#include "testrecord/SetupData.h"

namespace program_test {

// The shortest temperature rise that hands over to a heat run on the simulator: a sample a
// minute, three minutes (0.05 h) of temperatures stable within 1 K end step 1, the oil and the
// winding checked; the probe sockets 0..2 as the simulator places them on the ambient, the oil
// and the winding, by the positions the settings name.
namespace rise {
inline constexpr uint16_t kInterval = 60;
// The shortest stable time the settings take (from the screen, the remote and a file alike): a
// shorter one would be saved in the template and replaced at the next start.
inline constexpr float kStableHours = 0.1f;
inline constexpr float kThreshold = 1.0f;
inline constexpr int kOilGradient = 0;
inline constexpr int kWindingGradient = 3;
inline constexpr int kAmbientPosition = 1;
inline constexpr int kOilPosition = 2;
inline constexpr int kWindingPosition = 5;
}  // namespace rise

// Only `phase` of winding `winding` is recorded.
inline void SelectHeatRunPhase(ui::TestDriver& d, int winding, int phase) {
    d.Do([winding, phase] {
        CPhaseStates& states = theMeasDataHR->m_phaseStates;
        const PhaseHasData none = [](int, int) { return false; };
        for (int w = 0; w < 3; ++w) {
            for (int p = 0; p < 3; ++p) {
                states.SetPhaseSelected(w, p, w == winding && p == phase, none);
            }
        }
    });
    d.Broadcast(WM_DATA_CHANGED, DATA_HR_RESULTS, -1);
}

// Only `phase` of the HV winding is recorded.
inline void SelectHeatRunHvPhase(ui::TestDriver& d, int phase) {
    SelectHeatRunPhase(d, 0, phase);
}

// Recorded every `interval` seconds for `points` samples; with `cycleMinutes` the three-phase
// cycle runs first, within that time limit.
inline void SetHeatRunRecording(ui::TestDriver& d, uint16_t interval, uint16_t points,
                                std::optional<float> cycleMinutes = std::nullopt) {
    d.Do([interval, points, cycleMinutes] {
        CSetupData& setup = *theSetupData;
        setup.SetHeatRunInterval(interval);
        setup.SetHeatRunPoints(points);
        setup.SetHeatRunMeasMode(cycleMinutes ? 1 : 0);
        if (cycleMinutes) {
            setup.SetHeatRunTimeLimit(*cycleMinutes);
        }
    });
    d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
}

// Phase A of the HV winding alone at 10 A, recorded every `interval` seconds for `points`
// samples.
inline void PrepareHeatRunHvPhase(ui::TestDriver& d, uint16_t interval, uint16_t points) {
    SelectHeatRunHvPhase(d, 0);
    d.Do([] { theSetupData->SetCurrent(0, 10.0f); });
    SetHeatRunRecording(d, interval, points);
}

}  // namespace program_test
