// The safety monitor and the temperature channels on the simulated hardware, with the operator's
// switches thrown through the control panel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/InstrumentRig.h"

namespace e2e {
namespace {

struct AlarmState {
    bool acknowledged;
    bool lineB;
    bool emergency;
    bool supplyFail;
    int ovpEvents;     // the monitor's count of OVP events since it was last reset
    uint16_t counter;  // the board's event counter
};

TEST(SafetyMonitorOnTheSimulator, AlarmsLatchAndAcknowledgeAsContracted) {
    InstrumentRig rig("preset=no_dut\n");
    auto panel = [&](const char* line) { return [&rig, line] { rig.Switch(line); }; };
    auto acknowledge = [&] { EXPECT_TRUE(rig.m_safety.ResetAlerts()); };
    struct Step {
        const char* what;
        std::function<void()> action;
        AlarmState expected;
    };
    const std::vector<Step> steps = {
        {"acknowledged at start", [] {}, {true, false, false, false, 0, 0}},
        {"interlock opens", panel("interlock=open"), {false, true, false, false, 0, 1}},
        {"acknowledge refused while open", acknowledge, {false, true, false, false, 0, 1}},
        {"interlock closes", panel("interlock=closed"), {false, false, false, false, 0, 1}},
        {"acknowledge", acknowledge, {true, false, false, false, 0, 1}},
        {"emergency raises line B too",
         panel("emergency=pressed"),
         {false, true, true, false, 0, 3}},
        {"released", panel("emergency=released"), {false, false, false, false, 0, 3}},
        {"acknowledge", acknowledge, {true, false, false, false, 0, 3}},
        // The monitor acknowledges a transient event itself, so it leaves no alarm; it still
        // counts it until the alerts are reset.
        {"transient OVP suppressed", panel("fault.ovp=pulse"), {true, false, false, false, 1, 4}},
        {"supply fail", panel("fault.supply_fail=on"), {false, false, false, true, 1, 5}},
        {"acknowledge refused while failing", acknowledge, {false, false, false, true, 0, 5}},
        {"supply back", panel("fault.supply_fail=off"), {false, false, false, false, 0, 5}},
        {"acknowledge", acknowledge, {true, false, false, false, 0, 5}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.action();
        rig.RunMs(50);
        const CSafetyMonitor& s = rig.m_safety;
        EXPECT_EQ(s.IsAlertsAcknowledged(), step.expected.acknowledged);
        EXPECT_EQ(s.IsAlarmLineB(), step.expected.lineB);
        EXPECT_EQ(s.IsEmergency(), step.expected.emergency);
        EXPECT_EQ(s.IsSupplyFail(), step.expected.supplyFail);
        EXPECT_EQ(s.GetOvpEventCount(), step.expected.ovpEvents);
        EXPECT_EQ(s.GetEventCounter(), step.expected.counter);
    }
}

// A sustained over-voltage keeps its latched event through an acknowledge; only once it is gone
// does the acknowledge clear it (register 152 bits 3 and 4).
TEST(SafetyMonitorOnTheSimulator, SustainedOverVoltageStaysLatchedUntilItEnds) {
    InstrumentRig rig("preset=no_dut\n");
    rig.Switch("fault.ovp=sustained");
    rig.RunMs(50);
    EXPECT_EQ(rig.ReadRegister(152) & 0x18, 0x18);
    EXPECT_TRUE(rig.m_safety.IsOvpActive());
    EXPECT_TRUE(rig.m_safety.ResetAlerts());
    rig.RunMs(50);
    EXPECT_EQ(rig.ReadRegister(152) & 0x19, 0x18);
    rig.Switch("fault.ovp=off");
    rig.RunMs(50);
    EXPECT_EQ(rig.ReadRegister(152) & 0x18, 0x10);
    EXPECT_TRUE(rig.m_safety.ResetAlerts());
    rig.RunMs(50);
    EXPECT_EQ(rig.ReadRegister(152) & 0x19, 0x01);
}

// The panel's LV short reaches the circuit: with the bars closed the LV winding of a YNd11
// carries no voltage, so the HV pair draws the short-circuit current instead of the
// magnetising current.
TEST(ControlPanelOnTheSimulator, LvShortLoadsTheTransformer) {
    InstrumentRig rig("preset=ynd11_oltc\n");
    rig.StartAcquisition(0, 1, 1, 1, H1, H0, X1, X3);
    ASSERT_NO_FATAL_FAILURE(rig.DriveRatioBridge(H1, H0, 0));
    rig.RunMs(4'000);
    const float openLv = rig.m_engine.GetRecord(1).GetRms();
    rig.Switch("lv_short=on");
    // The RMS filter needs a few seconds to forget the open-circuit voltage.
    rig.RunMs(4'000);
    const float shortedLv = rig.m_engine.GetRecord(1).GetRms();
    EXPECT_GT(openLv, 4.0f);
    EXPECT_LT(shortedLv, 0.01f * openLv);
}

// Probes set in the scenario and by the panel come back through the module table (internal
// sockets) and the node bus (external groups) as the temperatures they were set to.
TEST(TemperaturesOnTheSimulator, InternalAndNodeProbesReadBack) {
    InstrumentRig rig(
        "preset=no_dut\n"
        "probe.int.0=20\n"
        "probe.int.3=85.5\n"
        "probe.int.5=unplugged\n"
        "probe.node.0.0=41.25\n"
        "probe.node.0.7=-10\n"
        "probe.node.2.4=150\n"
        "node.0=plugged\n"
        "node.2=plugged\n");
    rig.RunMs(5'000);
    const CTempSensors& t = rig.m_temps;
    struct Expected {
        int channel;
        double celsius;  // NAN: invalid
    };
    auto group = [](int g, int k) { return CTempSensors::INTERNAL_CHANNELS + 8 * g + k; };
    const Expected rows[] = {
        {0, 20.0},
        {3, 85.5},
        {5, NAN},
        {group(0, 0), 41.25},
        {group(0, 7), -10.0},
        {group(2, 4), 150.0},
    };
    for (const Expected& row : rows) {
        SCOPED_TRACE(row.channel);
        const CTempChannel channel = t.GetChannel(row.channel);
        if (std::isnan(row.celsius)) {
            EXPECT_FALSE(channel.m_bValid);
        } else {
            EXPECT_TRUE(channel.m_bValid);
            EXPECT_NEAR(channel.m_fTemperature, row.celsius, 0.05);
        }
    }
    EXPECT_TRUE(t.IsGroupPresent(0));
    EXPECT_FALSE(t.IsGroupPresent(1));

    rig.Switch("node.1=plugged");
    rig.Switch("probe.node.0.0=60");
    rig.RunMs(5'000);
    EXPECT_TRUE(t.IsGroupPresent(1));
    EXPECT_NEAR(t.GetChannel(group(0, 0)).m_fTemperature, 60.0, 0.05);
}

}  // namespace
}  // namespace e2e
