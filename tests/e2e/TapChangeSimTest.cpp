// Tap-change capture through the measurement system on the on-load tap changer of the YNd11
// preset, driven as the tap-changer application drives it, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "instrument/ScopeCapture.h"
#include "instrument/core/InstrCore.h"
#include "instrument/meas/MeasSystem.h"
#include "tests/e2e/MeasRig.h"

namespace {

// The settings' defaults: test current of winding 0 (A), stability criterion (%/s) and the
// dynamic trigger level.
constexpr float kTestCurrent = 4.0f;
constexpr float kTapChangeSimResolution = 0.003f;
constexpr float kTriggerLevel = 0.05f;
// Request values of the next-with-value request: step the tap changer up, go on measuring.
constexpr int kStepUp = 10;
constexpr int kContinue = 0;

// What a capture's current trace shows: the level before the change, the lowest point (the new
// main contact closes there) and how long the current fell towards it.
struct Transition {
    double before = 0.0;
    double lowest = 0.0;
    double milliseconds = 0.0;
};

Transition Analyse(const std::array<float, TC_TRACE_POINTS>& current) {
    Transition t;
    t.before = current[0];
    const auto lowest = std::min_element(current.begin(), current.end());
    t.lowest = *lowest;
    // The dip starts with the first point clearly below the level before it: 0.2 %, ten times
    // the converters' noise.
    const auto start =
        std::find_if(current.begin(), lowest + 1, [&](float i) { return i < 0.998 * t.before; });
    t.milliseconds =
        static_cast<double>(std::distance(start, lowest) + 1) / CScopeCapture::kPointRate * 1000.0;
    return t;
}

class TapChangeYNd11 : public ::testing::Test, protected e2e::MeasRig {
protected:
    TapChangeYNd11() : e2e::MeasRig("preset=ynd11_oltc\noltc.position=1\n") {
        m_poll = &CMeasSystem::UpdateRunStateTap;
    }
};

// The instrument steps the tap changer from 1 to 17 on HV phase A with the LV winding
// shorted. Each change is captured on the test current: the transition resistors carry it for
// the 40 ms between the old main contact parting and the new one closing, the current dips
// under the constant voltage but never stops, and the run goes on measuring after it.
TEST_F(TapChangeYNd11, CapturesEveryChangeFromFirstToLastTap) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    Switch("lv_short=on");
    m_system.SetRequestFlag(0);
    // HV phase A of the Yn winding, with the D winding under clock 11 beside it.
    m_system.SetTapRequest({.current = kTestCurrent,
                            .hvUsed = true,
                            .stability = kTapChangeSimResolution,
                            .triggerLevel = kTriggerLevel,
                            .connectionHV = 3,
                            .connectionLV = 1,
                            .clock = 11});
    ASSERT_EQ(m_system.SetWindingSelection(true, false, false), NEXT_STARTED);
    ASSERT_EQ(m_system.GetDevice().GetMap().GetRequest().MeasMode, RequestMode::HvTapChange);
    // The flux of the core builds up slowly behind the shorted LV winding.
    ASSERT_TRUE(RunState(RUN_MEASURING, 600'000))
        << "state " << m_system.GetRunState() << " step 0x" << std::hex << m_core.GetStep();
    // The source went over to constant voltage at the voltage it delivered: the current stays.
    RunUntil([] { return false; }, 2'000);
    m_system.CopyLiveValuesTc();
    EXPECT_NEAR(m_system.GetLive().current[0], kTestCurrent, 0.01 * kTestCurrent);

    for (int tap = 2; tap <= 17; ++tap) {
        SCOPED_TRACE(tap);
        m_system.RequestNextWithValue(kStepUp);
        bool waited = false;
        ASSERT_TRUE(RunUntil(
            [&] {
                waited = waited || m_system.GetRunState() == RUN_TAP_WAIT;
                return m_system.GetRunState() == RUN_TAP_CAPTURED;
            },
            30'000))
            << "state " << m_system.GetRunState() << " step 0x" << std::hex << m_core.GetStep();
        EXPECT_TRUE(waited);
        EXPECT_EQ(m_core.GetStatus(), CInstrCore::STATUS_TAP_CHANGING);
        EXPECT_EQ(m_core.GetErrorBits(), 0);
        m_system.CopyTcScopeTraces();
        const Transition t = Analyse(m_system.GetTraces()[2]);
        // The trace is the test current, held at constant voltage since the charge.
        EXPECT_GT(t.before, 0.75 * kTestCurrent);
        EXPECT_GE(t.milliseconds, 40.0);
        EXPECT_LE(t.milliseconds, 60.0);
        EXPECT_LT(t.lowest, (1.0 - kTriggerLevel) * t.before);
        // An open transition would take it to nothing.
        EXPECT_GT(t.lowest, 0.1 * t.before);

        m_system.RequestNextWithValue(kContinue);
        ASSERT_TRUE(RunState(RUN_MEASURING, 10'000));
    }

    m_system.RequestNext();
    ASSERT_TRUE(RunState(RUN_STANDBY, 60'000)) << "step 0x" << std::hex << m_core.GetStep();
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    ExpectHardwareReset();
}

}  // namespace
