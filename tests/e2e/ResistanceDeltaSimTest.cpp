// LV windings beside an HV delta, mostly at test currents above 16 A, where three supply channels
// in parallel drive one LV phase. The delta puts the turns ratio times the LV winding's induced
// voltage on the HV terminals, so the run stays clear of the over-voltage protection only while
// the outputs' voltage ceiling stays where the HV voltage limit put it; every resistance must
// come out as the scenario's, with no over-voltage event on the way.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "instrument/core/InstrCore.h"
#include "instrument/meas/MeasSystem.h"
#include "tests/e2e/MeasRig.h"
#include "tests/sim/TestTransformers.h"

namespace {

// The settings' default stability criterion, %/s.
constexpr float kResolution = 0.003f;

// Device-under-test connection codes.
constexpr uint32_t kD = 1;
constexpr uint32_t kYn = 3;
constexpr uint32_t kZ = 4;
constexpr uint32_t kZn = 5;

using sim::testing::Dyn11Large;
using sim::testing::kDyn11Small;

// A 10 MVA 33/11 kV Dyn5 with an on-load changer on the HV.
constexpr const char* kDyn5Mid =
    "dut=transformer\n"
    "dut.rated_va=10e6\n"
    "dut.uk_percent=8\n"
    "dut.hv.connection=d\n"
    "dut.hv.rated_v=33000\n"
    "dut.hv.phase_ohms=2.90\n"
    "dut.lv.connection=yn\n"
    "dut.lv.rated_v=11000\n"
    "dut.lv.phase_ohms=0.0185\n"
    "dut.clock=5\n"
    "oltc=on_load\n"
    "oltc.positions=17\n"
    "oltc.nominal=9\n"
    "oltc.position=13\n"
    "oltc.step_percent=1.25\n"
    "oltc.ohms_per_step=0.015\n"
    "oltc.transition_ohms=4\n";

// A 400 kVA 10/0.4 kV distribution transformer with a zig-zag LV beside its delta HV, at clock
// 0 (`zigZag` "zn" or "z"). A zig-zag phase is two half windings on two limbs, so its charge
// drives two limbs at once, in opposite directions; when one saturates first, the HV winding on
// the other sees twice what it saw while both shared the phase voltage.
std::string DzSmall(std::string_view zigZag) {
    return "dut=transformer\n"
           "dut.rated_va=400e3\n"
           "dut.rated_hz=50\n"
           "dut.uk_percent=4\n"
           "dut.hv.connection=d\n"
           "dut.hv.rated_v=10000\n"
           "dut.hv.phase_ohms=7.5\n"
           "dut.hv.material=copper\n"
           "dut.lv.connection=" +
           std::string(zigZag) +
           "\n"
           "dut.lv.rated_v=400\n"
           "dut.lv.phase_ohms=0.0042\n"
           "dut.lv.material=copper\n"
           "dut.clock=0\n"
           "dut.ref_c=20\n"
           "fixture=standard\n";
}

// One row: a transformer, its LV connection code, the test current of its LV phases and the
// resistance each LV run reads at the scenario's 20 degrees: a phase to the neutral, or two
// phases in series where the LV has none. The test current heats an LV winding by far less
// than the tolerance allows for within a run.
struct DeltaRow {
    const char* name;
    std::string scenario;
    uint32_t lvConnection;
    int clock;
    float current;
    double lvOhms;
};

void PrintTo(const DeltaRow& row, std::ostream* out) {
    *out << row.name;
}

// Resistance runs of the LV phases of a Dyn transformer, one run per phase.
class LvRuns : protected e2e::MeasRig {
protected:
    explicit LvRuns(std::string_view scenario) : e2e::MeasRig(scenario) {
        m_poll = &CMeasSystem::UpdateRunStateRes;
    }

    // Measures the selected LV phases at `amps`, each until stable and through its discharge,
    // and checks each reading against `ohms` within 0.1 %, with no over-voltage event on the
    // way. Returns the number of runs. `whileStable`, when given, looks on at each stable run.
    int MeasureLv(uint32_t lvConnection, int clock, std::array<uint8_t, 3> phases, float amps,
                  double ohms, const std::function<void()>& whileStable = {}) {
        EXPECT_TRUE(RunState(RUN_STANDBY, 10'000));
        m_system.SetCoreOption(kResolution);
        CResDefinition def;
        def.nConnectionA = kD;
        def.nConnectionB = lvConnection;
        def.nClock = clock;
        def.abPhasesB = phases;
        def.fCurrentA = amps;
        def.fCurrentB = amps;
        m_system.SetResistanceDefinition(def);
        return EachDefinitionRun([&](int, int, int phaseB) {
            SCOPED_TRACE("LV phase " + std::to_string(phaseB));
            const uint16_t events = m_core.GetSafety().GetEventCounter();
            if (!RunUntil(
                    [&] { return m_system.GetRunState() == RUN_MEASURING && m_system.IsStable(); },
                    300'000)) {
                ADD_FAILURE() << "never stable: state " << m_system.GetRunState() << " step 0x"
                              << std::hex << m_core.GetStep();
                return false;
            }
            m_system.CopyLiveValues();
            EXPECT_EQ(m_system.GetWindingSelection(), (std::array<uint8_t, 3>{0, 1, 0}));
            EXPECT_NEAR(m_system.GetLive().resistance[1], ohms, ohms * 0.001);
            EXPECT_EQ(m_core.GetSafety().GetEventCounter(), events) << "over-voltage events";
            if (whileStable) {
                whileStable();
            }
            m_system.RequestNext();
            if (!RunState(RUN_STANDBY, 60'000)) {
                ADD_FAILURE() << "no discharge: step 0x" << std::hex << m_core.GetStep();
                return false;
            }
            EXPECT_EQ(m_core.GetErrorBits(), 0);
            ExpectHardwareReset();
            return true;
        });
    }
};

class LvBesideDelta : public ::testing::TestWithParam<DeltaRow>, protected LvRuns {
protected:
    LvBesideDelta() : LvRuns(GetParam().scenario) {}
};

TEST_P(LvBesideDelta, EveryLvPhaseReadsItsResistanceWithoutAnOverVoltage) {
    const DeltaRow& row = GetParam();
    EXPECT_EQ(MeasureLv(row.lvConnection, row.clock, {1, 1, 1}, row.current, row.lvOhms), 3);
}

const DeltaRow kResistanceDeltaSimRows[] = {
    {"Dyn11Large25MvaTap4", Dyn11Large(4), kYn, 11, 20.0f, 0.0440},
    {"Dyn11Large25MvaTap10", Dyn11Large(10), kYn, 11, 20.0f, 0.0440},
    {"Dyn11Small1Mva", kDyn11Small, kYn, 11, 32.0f, 0.00125},
    {"Dyn5Mid10Mva", kDyn5Mid, kYn, 5, 25.0f, 0.0185},
    {"Dzn0Small400kVa5A", DzSmall("zn"), kZn, 0, 5.0f, 0.0042},
    {"Dzn0Small400kVa10A", DzSmall("zn"), kZn, 0, 10.0f, 0.0042},
    {"Dzn0Small400kVa20A", DzSmall("zn"), kZn, 0, 20.0f, 0.0042},
    {"Dzn0Small400kVa32A", DzSmall("zn"), kZn, 0, 32.0f, 0.0042},
    {"Dz0Small400kVa20A", DzSmall("z"), kZ, 0, 20.0f, 2 * 0.0042},
};

INSTANTIATE_TEST_SUITE_P(Transformers, LvBesideDelta, ::testing::ValuesIn(kResistanceDeltaSimRows),
                         [](const auto& row) { return std::string(row.param.name); });

// The large Dyn11 with its on-load changer moved to the LV winding: 0.6 mOhm a step there.
class LvTapChanger : public ::testing::Test, protected LvRuns {
protected:
    LvTapChanger() : LvRuns(Dyn11Large(4, "oltc.winding=lv\noltc.ohms_per_step=0.0006\n")) {}
};

// Phase X1 at position 4, then the changer driven to 16 by the operator's command: the LV
// reading follows the LV taps, six steps of 0.6 mOhm each way from the nominal 10.
TEST_F(LvTapChanger, ATapChangeChangesTheLvResistanceReading) {
    EXPECT_EQ(MeasureLv(kYn, 11, {1, 0, 0}, 20.0f, 0.0440 + 6 * 0.0006), 1);
    Switch("tap=16");
    // Twelve steps of the motor, 4.5 s each.
    RunUntil([] { return false; }, 60'000);
    EXPECT_EQ(MeasureLv(kYn, 11, {1, 0, 0}, 20.0f, 0.0440 - 6 * 0.0006), 1);
}

// The small Dyn11 with its off-circuit changer: an LV run drives a loop current into the HV
// delta, which decays there for about a minute after the discharge.
class OffCircuitTap : public ::testing::Test, protected LvRuns {
protected:
    OffCircuitTap() : LvRuns(kDyn11Small) {}
};

// The operator turns the changer as soon as the run has discharged: the delta's loop current
// enters no terminal and holds nothing.
TEST_F(OffCircuitTap, TurnsAsSoonAsTheRunHasDischarged) {
    EXPECT_EQ(MeasureLv(kYn, 11, {1, 0, 0}, 32.0f, 0.00125), 1);
    Switch("tap=4");
}

// While the run drives its current, the panel refuses the changer and says why.
TEST_F(OffCircuitTap, IsRefusedWithItsReasonWhileTheRunDrivesCurrent) {
    EXPECT_EQ(MeasureLv(kYn, 11, {1, 0, 0}, 32.0f, 0.00125,
                        [&] {
                            EXPECT_EQ(m_panel.Apply("tap=4").value_or("(taken)"),
                                      "'tap=4': current flows into the windings, and an "
                                      "off-circuit tap changer turns only without current");
                        }),
              1);
}

}  // namespace
