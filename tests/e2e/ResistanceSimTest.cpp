// Winding-resistance runs through the measurement system on the simulated transformer presets
// and the resistor box: charge, measure, discharge and the hardware left reset, on the virtual
// clock.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "instrument/core/InstrCore.h"
#include "instrument/core/ResistanceSteps.h"
#include "instrument/meas/MeasSystem.h"
#include "testkit/MeasSystemProbe.h"
#include "testkit/VectGrpMapProbe.h"
#include "tests/e2e/MeasRig.h"

namespace {

// The stability criterion Fast, %/s.
constexpr float kResistanceSimResolution = 0.003f;

// Device-under-test connection codes.
constexpr uint32_t kResistanceSimD = 1;
constexpr uint32_t kResistanceSimYn = 3;
constexpr uint32_t kSingle = 6;

class ResistanceRun : public ::testing::Test, protected e2e::MeasRig {
protected:
    explicit ResistanceRun(std::string_view scenario) : e2e::MeasRig(scenario) {
        m_poll = &CMeasSystem::UpdateRunStateRes;
    }

    // Waits for stable readings of the selected windings and copies them, as the resistance
    // application does; the virtual seconds it took go to `seconds`.
    bool WaitStable(int64_t limitMs, double& seconds) {
        const uint32_t start = m_clock.Tick32();
        const bool stable =
            RunUntil([&] { return m_system.GetRunState() == RUN_MEASURING && m_system.IsStable(); },
                     limitMs);
        seconds = static_cast<double>(m_clock.Tick32() - start) / 1000.0;
        m_system.CopyLiveValues();
        return stable;
    }

    // Ends a measuring run through the discharge.
    void Finish() {
        m_system.RequestNext();
        ASSERT_TRUE(RunState(RUN_STANDBY, 60'000)) << "step 0x" << std::hex << m_core.GetStep();
        EXPECT_EQ(m_core.GetErrorBits(), 0);
        ExpectHardwareReset();
    }
};

// One row: a scenario, how the run is started (the classic start of n resistors, or the
// automated definition whose queue is played request by request) and what each winding's
// channel must read. A row with an error code expects every run to end with it instead.
struct ResRow {
    const char* name;
    const char* scenario;
    int classic;  // resistors of a classic start; 0: the automated definition below
    CResDefinition def;
    float current;               // classic test current
    std::array<double, 3> ohms;  // per winding channel; 0 for a channel not checked
    double tolerance;            // relative
    int64_t stableWithinMs;      // virtual time from the start to stable readings
    int error;                   // measurement error code every run ends with; 0 for none
};

CResDefinition Def(uint32_t kindA, uint32_t kindB, int clock, std::array<uint8_t, 3> phasesA,
                   std::array<uint8_t, 3> phasesB, float currentA, float currentB) {
    CResDefinition d;
    d.nConnectionA = kindA;
    d.nConnectionB = kindB;
    d.nClock = clock;
    d.abPhasesA = phasesA;
    d.abPhasesB = phasesB;
    d.fCurrentA = currentA;
    d.fCurrentB = currentB;
    return d;
}

// The resistor box on converters without noise or offsets, and with them.
constexpr const char* kIdealBox = "preset=resistor_box\nsim.noise=ideal\n";
constexpr const char* kRealisticBox = "preset=resistor_box\nsim.noise=realistic\n";

// The HV phase resistance of the on-load tap changer preset at position p.
double TapOhms(int p) {
    return 0.532 + (17 - p) * 0.0085;
}

// HV phase A at 10 A with the tap changer at position p.
ResRow TapRow(const char* name, const char* scenario, int p) {
    return {name,  scenario,
            0,     Def(kResistanceSimYn, kResistanceSimD, 11, {1, 0, 0}, {0, 0, 0}, 10.0f, 10.0f),
            0.0f,  {TapOhms(p), 0.0, 0.0},
            0.002, 300'000,
            0};
}

void PrintTo(const ResRow& row, std::ostream* out) {
    *out << row.name;
}

class ResistanceRows : public ResistanceRun, public ::testing::WithParamInterface<ResRow> {
protected:
    ResistanceRows() : ResistanceRun(GetParam().scenario) {}

    // Checks one started run against the row, for the windings it selected.
    void CheckRun(const ResRow& row) {
        double seconds = 0.0;
        if (row.error != 0) {
            ASSERT_TRUE(RunUntil([&] { return m_system.GetRunState() == RUN_CHARGING; }, 20'000));
            ASSERT_TRUE(RunState(RUN_STANDBY, 60'000)) << "step 0x" << std::hex << m_core.GetStep();
            EXPECT_EQ(m_system.GetMeasError(), row.error);
            ExpectHardwareReset();
            return;
        }
        ASSERT_TRUE(WaitStable(row.stableWithinMs, seconds))
            << "state " << m_system.GetRunState() << " step 0x" << std::hex << m_core.GetStep()
            << std::dec << " R " << m_system.GetLive().resistance[0] << " "
            << m_system.GetLive().resistance[1];
        EXPECT_EQ(m_core.GetErrorBits(), 0);
        for (int w = 0; w < 3; ++w) {
            if (m_system.GetWindingSelection()[w] == 0) {
                continue;
            }
            ASSERT_GT(row.ohms[w], 0.0) << "winding " << w << " measured unexpectedly";
            EXPECT_NEAR(m_system.GetLive().resistance[w], row.ohms[w], row.ohms[w] * row.tolerance)
                << "winding " << w << " after " << seconds << " s";
        }
        Finish();
    }
};

TEST_P(ResistanceRows, ReadsTheModelsResistance) {
    const ResRow& row = GetParam();
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    m_system.SetCoreOption(kResistanceSimResolution);
    if (row.classic != 0) {
        ASSERT_EQ(m_system.StartResistance(row.classic, row.current, false), 1);
        CheckRun(row);
        return;
    }
    m_system.SetResistanceDefinition(row.def);
    int started = 0;
    const int runs = EachDefinitionRun([&](int kind, int, int) {
        SCOPED_TRACE("run " + std::to_string(started++) + " kind " + std::to_string(kind));
        CheckRun(row);
        return !HasFatalFailure();
    });
    EXPECT_GT(runs, 0);
}

const ResRow kResistanceSimRows[] = {
    // Every HV phase to the neutral at 10 A, one run per phase.
    {"YNd11AllHvPhases",
     "ynd11_oltc",
     0,
     Def(kResistanceSimYn, kResistanceSimD, 11, {1, 1, 1}, {0, 0, 0}, 10.0f, 10.0f),
     0.0f,
     {0.600, 0.0, 0.0},
     0.002,
     120'000,
     0},
    TapRow("YNd11Tap1", "preset=ynd11_oltc\noltc.position=1\n", 1),
    TapRow("YNd11Tap5", "preset=ynd11_oltc\noltc.position=5\n", 5),
    TapRow("YNd11Tap13", "preset=ynd11_oltc\noltc.position=13\n", 13),
    TapRow("YNd11Tap17", "preset=ynd11_oltc\noltc.position=17\n", 17),
    // HV phase A with the delta phase paired with it under clock 11 (LV phase C): both at once
    // after the ratio check pulse. One delta phase in parallel with the other two in series.
    {"YNd11HvAndLvTogether",
     "ynd11_oltc",
     0,
     Def(kResistanceSimYn, kResistanceSimD, 11, {1, 0, 0}, {0, 0, 1}, 10.0f, 10.0f),
     0.0f,
     {0.600, 0.070 * 2.0 / 3.0, 0.0},
     0.003,
     600'000,
     0},
    {"Dyn5HvH1H2",
     "dyn5_dist",
     0,
     Def(kResistanceSimD, kResistanceSimYn, 5, {1, 0, 0}, {0, 0, 0}, 1.0f, 1.0f),
     0.0f,
     {9.80 * 2.0 / 3.0, 0.0, 0.0},
     0.002,
     300'000,
     0},
    {"Dyn5LvX1X0",
     "dyn5_dist",
     0,
     Def(kResistanceSimD, kResistanceSimYn, 5, {0, 0, 0}, {1, 0, 0}, 32.0f, 32.0f),
     0.0f,
     {0.0, 0.001310, 0.0},
     0.005,
     300'000,
     0},
    {"SinglePhaseHv",
     "single_phase",
     0,
     Def(kSingle, kSingle, 0, {1, 0, 0}, {0, 0, 0}, 1.0f, 1.0f),
     0.0f,
     {18.0, 0.0, 0.0},
     0.003,
     300'000,
     0},
    {"SinglePhaseHvAndLvTogether",
     "single_phase",
     0,
     Def(kSingle, kSingle, 0, {1, 0, 0}, {1, 0, 0}, 1.0f, 10.0f),
     0.0f,
     {18.0, 0.052, 0.0},
     0.003,
     300'000,
     0},
    // The classic start on H2-H3 of the star winding: two phases in series.
    {"YNd11ClassicH2H3", "ynd11_oltc", 1, {}, 5.0f, {1.200, 0.0, 0.0}, 0.002, 600'000, 0},
    // The resistor box in its three classic wirings; the third resistor is on channel 3.
    {"BoxClassic1", kIdealBox, 1, {}, 5.0f, {0.010, 0.0, 0.0}, 0.0005, 120'000, 0},
    {"BoxClassic2", kIdealBox, 2, {}, 5.0f, {0.010, 0.100, 0.0}, 0.0005, 120'000, 0},
    {"BoxClassic3", kIdealBox, 3, {}, 1.0f, {0.010, 0.100, 1.000}, 0.0005, 120'000, 0},
    // The same on converters with their offsets and noise, measured as soon as the instrument
    // has come up: standby waits for the offsets of every range to be nulled.
    {"BoxClassic1Offsets", kRealisticBox, 1, {}, 5.0f, {0.010, 0.0, 0.0}, 0.0005, 120'000, 0},
    {"BoxClassic2Offsets", kRealisticBox, 2, {}, 5.0f, {0.010, 0.100, 0.0}, 0.0005, 120'000, 0},
    {"BoxClassic3Offsets", kRealisticBox, 3, {}, 1.0f, {0.010, 0.100, 1.000}, 0.0005, 120'000, 0},
    // Without a device the charge finds no current: error 10 ends it, instead of a charge
    // that waits for ever.
    {"NoDeviceCurrentTooLow", "no_dut", 1, {}, 5.0f, {}, 0.0, 0, 10},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, ResistanceRows, ::testing::ValuesIn(kResistanceSimRows),
                         [](const auto& row) { return std::string(row.param.name); });

// A winding that settles slowly: the delta phase in parallel with the other two in series.
struct SettleRow {
    const char* name;
    const char* scenario;
    CResDefinition def;
    int winding;  // the channel that measures it
    double ohms;
};

void PrintTo(const SettleRow& row, std::ostream* out) {
    *out << row.name;
}

class StabilityMoment : public ::testing::TestWithParam<SettleRow> {
protected:
    struct Reading {
        uint32_t stableAfterMs = 0;
        double ohms = 0.0;
    };

    // The first request of the row's definition, run on a fresh instrument with `criterion` as
    // the operator's stability criterion, until its readings are stable.
    static Reading ReadWhenStable(const SettleRow& row, float criterion) {
        e2e::MeasRig rig(row.scenario);
        rig.m_poll = &CMeasSystem::UpdateRunStateRes;
        Reading reading;
        EXPECT_TRUE(rig.RunState(RUN_STANDBY, 10'000));
        rig.m_system.SetCoreOption(criterion);
        rig.m_system.SetResistanceDefinition(row.def);
        EXPECT_EQ(rig.StartFirstDefinitionRun(), NEXT_STARTED);
        const uint32_t start = rig.m_clock.Tick32();
        EXPECT_TRUE(rig.RunUntil(
            [&] { return rig.m_system.GetRunState() == RUN_MEASURING && rig.m_system.IsStable(); },
            600'000));
        reading.stableAfterMs = rig.m_clock.Tick32() - start;
        rig.m_system.CopyLiveValues();
        reading.ohms = rig.m_system.GetLive().resistance.at(static_cast<size_t>(row.winding));
        return reading;
    }
};

// The operator's stability criterion decides when a settling winding is recorded: Fast
// (0.003 %/s) records it earlier than High Accuracy (0.0003 %/s, the settings' default), and
// High Accuracy within 0.02 % of the winding's resistance.
TEST_P(StabilityMoment, FastRecordsEarlierThanHighAccuracy) {
    const SettleRow& row = GetParam();
    const Reading accurate = ReadWhenStable(row, 0.0003f);
    const Reading fast = ReadWhenStable(row, kResistanceSimResolution);
    EXPECT_NEAR(accurate.ohms, row.ohms, row.ohms * 0.0002)
        << "stable after " << accurate.stableAfterMs;
    EXPECT_NEAR(fast.ohms, row.ohms, row.ohms * 0.001) << "stable after " << fast.stableAfterMs;
    EXPECT_LT(fast.stableAfterMs, accurate.stableAfterMs);
}

const SettleRow kSettleRows[] = {
    {"YNd11LvDelta", "ynd11_oltc",
     Def(kResistanceSimYn, kResistanceSimD, 11, {0, 0, 0}, {1, 0, 0}, 10.0f, 10.0f), 1,
     0.070 * 2.0 / 3.0},
    {"Dyn5HvDelta", "dyn5_dist",
     Def(kResistanceSimD, kResistanceSimYn, 5, {1, 0, 0}, {0, 0, 0}, 1.0f, 1.0f), 0,
     9.80 * 2.0 / 3.0},
};

INSTANTIATE_TEST_SUITE_P(Deltas, StabilityMoment, ::testing::ValuesIn(kSettleRows),
                         [](const auto& row) { return std::string(row.param.name); });

// A winding whose reading turns: the HV of the YNd11 alone, whose reading dips below its
// resistance as the core takes up its flux and climbs back, and the LV of the Dyn11 right after
// its HV. What the time scale changes for a run is where in the clock's second it starts; a
// reading judged on the clock's seconds was recorded at the bottom of its dip from some starts
// and after its climb from others.
struct TurnRow {
    const char* name;
    const char* scenario;
    // Run to its stable reading before the row's own definition, when it selects a phase.
    CResDefinition before;
    CResDefinition def;
    int winding;  // the channel that measures it
    double ohms;
};

void PrintTo(const TurnRow& row, std::ostream* out) {
    *out << row.name;
}

CResDefinition YnMode(CResDefinition def) {
    def.bYnMode = 1;
    return def;
}

class TurningReading : public ::testing::TestWithParam<TurnRow> {
protected:
    struct Reading {
        uint32_t stableAfterMs = 0;
        double ohms = 0.0;
    };

    // Runs each request of `def` until its readings are stable at the settings' default
    // criterion; the last one's moment, counted from its measuring, and its reading.
    static Reading RunToStable(e2e::MeasRig& rig, const CResDefinition& def, int winding) {
        Reading reading;
        rig.m_system.SetResistanceDefinition(def);
        rig.EachDefinitionRun([&](int, int, int) {
            EXPECT_TRUE(rig.RunState(RUN_MEASURING, 120'000));
            const uint32_t start = rig.m_clock.Tick32();
            EXPECT_TRUE(rig.RunUntil(
                [&] {
                    return rig.m_system.GetRunState() == RUN_MEASURING && rig.m_system.IsStable();
                },
                600'000));
            reading.stableAfterMs = rig.m_clock.Tick32() - start;
            rig.m_system.CopyLiveValues();
            reading.ohms = rig.m_system.GetLive().resistance.at(static_cast<size_t>(winding));
            rig.m_system.RequestNext();
            EXPECT_TRUE(rig.RunState(RUN_STANDBY, 120'000));
            return !HasFailure();
        });
        return reading;
    }

    // The row on a fresh instrument, started `offsetMs` into the clock's second.
    static Reading Run(const TurnRow& row, int offsetMs) {
        e2e::MeasRig rig(row.scenario);
        rig.m_poll = &CMeasSystem::UpdateRunStateRes;
        EXPECT_TRUE(rig.RunState(RUN_STANDBY, 10'000));
        rig.m_system.SetCoreOption(0.0003f);
        rig.RunUntil([] { return false; }, offsetMs);
        if (row.before.fCurrentA > 0.0f) {
            RunToStable(rig, row.before, 0);
        }
        return RunToStable(rig, row.def, row.winding);
    }
};

TEST_P(TurningReading, IsRecordedAfterItsTurnWhereverTheRunStarts) {
    const TurnRow& row = GetParam();
    const Reading first = Run(row, 0);
    const Reading later = Run(row, 200);
    for (const Reading& r : {first, later}) {
        EXPECT_NEAR(r.ohms, row.ohms, row.ohms * 0.001) << "stable after " << r.stableAfterMs;
    }
    EXPECT_NEAR(first.stableAfterMs, later.stableAfterMs, 1000);
}

const TurnRow kTurnRows[] = {
    {"YNd11HvAlone",
     "ynd11_oltc",
     {},
     YnMode(Def(kResistanceSimYn, kResistanceSimD, 11, {1, 0, 0}, {0, 0, 0}, 5.0f, 12.0f)),
     0,
     0.600},
    {"Dyn11LvAfterItsHv", "dyn11_power",
     YnMode(Def(kResistanceSimD, kResistanceSimYn, 11, {1, 0, 0}, {0, 0, 0}, 5.0f, 12.0f)),
     YnMode(Def(kResistanceSimD, kResistanceSimYn, 11, {0, 0, 0}, {1, 0, 0}, 5.0f, 12.0f)), 1,
     0.044},
};

INSTANTIATE_TEST_SUITE_P(Windings, TurningReading, ::testing::ValuesIn(kTurnRows),
                         [](const auto& row) { return std::string(row.param.name); });

class ResistorBoxRun : public ResistanceRun {
protected:
    ResistorBoxRun() : ResistanceRun("resistor_box") {}
};

// A stop in any phase ends the run through the discharge (where current flows) and the end
// step, so the hardware is reset whenever the core is back in standby.
TEST_F(ResistorBoxRun, StopInEveryPhaseLeavesTheOutputsOff) {
    for (const int state : {RUN_INITIALIZING, RUN_CHARGING, RUN_MEASURING}) {
        SCOPED_TRACE(state);
        ASSERT_TRUE(RunState(RUN_STANDBY, 20'000));
        ASSERT_EQ(m_system.StartResistance(1, 5.0f, false), 1);
        ASSERT_TRUE(RunState(state, 60'000));
        m_system.RequestStop();
        ASSERT_TRUE(RunState(RUN_STANDBY, 60'000)) << "step " << m_core.GetStep();
        ExpectHardwareReset();
    }
}

// A request for a tap-change capture forgets the last capture at once, in the measuring step
// that takes it, before the capture is armed: until then the finished flag of the capture before
// would pass for the new one.
TEST_F(ResistorBoxRun, CaptureRequestClearsTheFinishedCaptureWhileStillMeasuring) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    ASSERT_EQ(m_system.StartResistance(1, 5.0f, false), 1);
    ASSERT_TRUE(
        RunUntil([&] { return m_core.GetStep() == CResistanceSteps::STEP_MEASURE; }, 60'000));
    CAdcEngine& adc = m_core.GetAdc();
    adc.ScopeArm(CAdcEngine::ScopeInputs::Currents);
    adc.ScopeForceTrigger();
    ASSERT_TRUE(RunUntil([&] { return adc.GetScope().IsFinished(); }, 10'000));
    ASSERT_EQ(m_core.GetStep(), CResistanceSteps::STEP_MEASURE);
    m_system.RequestNextWithValue(0);
    ASSERT_TRUE(RunUntil([&] { return !adc.GetScope().IsFinished(); }, 1'000));
    EXPECT_EQ(m_core.GetStep(), CResistanceSteps::STEP_MEASURE);
    m_system.RequestStop();
    ASSERT_TRUE(RunState(RUN_STANDBY, 60'000)) << "step " << m_core.GetStep();
}

// The zero-flux ramp (a service mode): both loops of the box ramped up together without a
// voltage step, measured, and ramped down again.
TEST_F(ResistorBoxRun, ZeroFluxRampsBothLoopsUpAndDown) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    MeasDefinitionExt r{};
    r.MeasMode = RequestMode::ZeroFlux;
    r.SourceHV = {4, 8};     // H2 -> R1 -> H3
    r.SourceLV = {64, 128};  // X2 -> R2 -> X3
    r.EngineMux = {4, 8, 64, 128, 0, 0, 0, 0};
    r.CurrentHV = 4.0f;
    r.CurrentLV = 2.0f;
    r.VoltsHV = r.VoltsLV = 100.0f;
    r.ZeroFluxParam = 1;
    m_system.GetDevice().GetMap().SelectRequest(r);
    ASSERT_EQ(m_system.GetDevice().RequestMeasurement(), 1);
    MeasSystemProbe::WindingSelection(m_system) = {1, 1, 0};
    int rampTicks = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            rampTicks += m_core.GetStep() == 0x4100 ? 1 : 0;
            return m_system.GetRunState() == RUN_MEASURING && m_system.IsStable();
        },
        60'000))
        << "state " << m_system.GetRunState() << " step " << m_core.GetStep() << " Ia "
        << m_core.GetAdc().GetCurrentA() << " Ib " << m_core.GetAdc().GetCurrentB();
    // One second of ramp in steps of 10 ms, and the cycles that set it up.
    EXPECT_GE(rampTicks, 5);
    EXPECT_LE(rampTicks, 12);
    m_system.CopyLiveValues();
    EXPECT_NEAR(m_system.GetLive().resistance[0], 0.010f, 0.010f * 0.001f);
    EXPECT_NEAR(m_system.GetLive().resistance[1], 0.100f, 0.100f * 0.001f);
    Finish();
}

// The board has no switch for swapped cables; the request reverses the LV sense pair as a
// reversed LV cable would, which is what the check pulse sees.
class HvLvCheckPulse : public ResistanceRun {
protected:
    HvLvCheckPulse() : ResistanceRun("ynd11_oltc") {}
};

TEST_F(HvLvCheckPulse, ReversedLowVoltageSenseEndsTheRunBeforeAnyTestCurrent) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    m_system.SetResistanceDefinition(
        Def(kResistanceSimYn, kResistanceSimD, 11, {1, 0, 0}, {0, 0, 1}, 10.0f, 10.0f));
    MeasDefinitionExt& request = VectGrpMapProbe::Slot(m_system.GetDevice().GetMap(), 0);
    ASSERT_EQ(request.MeasMode, RequestMode::Dual16A50V);
    std::swap(request.EngineMux[2], request.EngineMux[3]);
    int kind = 0;
    int phaseA = -1;
    int phaseB = -1;
    ASSERT_EQ(m_system.StartNextResistance(kind, phaseA, phaseB), NEXT_STARTED);
    bool charged = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            charged = charged || m_core.GetStatus() == CInstrCore::STATUS_CHARGING;
            return m_core.GetErrorBits() != 0 && m_system.GetRunState() == RUN_STANDBY;
        },
        30'000))
        << "step " << m_core.GetStep();
    EXPECT_FALSE(charged);
    EXPECT_EQ(m_core.GetErrorBits(), CInstrCore::ERR_POLARITY_REVERSE);
    EXPECT_EQ(m_system.GetMeasError(), 1);
    ExpectHardwareReset();
}

// One row: a transformer and a single winding's phase of a definition that fits it.
struct PulseStopRow {
    const char* name;
    const char* scenario;
    CResDefinition def;
};

void PrintTo(const PulseStopRow& row, std::ostream* out) {
    *out << row.name;
}

class CheckPulseStop : public ::testing::TestWithParam<PulseStopRow>, protected e2e::MeasRig {
protected:
    CheckPulseStop() : e2e::MeasRig(GetParam().scenario) {
        m_poll = &CMeasSystem::UpdateRunStateRes;
    }
};

// The check pulse magnetises the winding before any test current flows; a stop while it is
// on ends the run as a stop in the charge does, with the winding's current taken by the
// outputs before a relay opens: no over-voltage event, nothing held, the hardware reset.
TEST_P(CheckPulseStop, TakesThePulsesCurrentBeforeTheRelaysOpen) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    m_system.SetResistanceDefinition(GetParam().def);
    const uint16_t events = m_core.GetSafety().GetEventCounter();
    ASSERT_EQ(StartFirstDefinitionRun(), NEXT_STARTED);
    // The pulse is on once the check has run its fifth cycle.
    ASSERT_TRUE(RunUntil(
        [&] {
            return m_core.GetStep() == CResistanceSteps::STEP_RATIO_CHECK && m_core.GetCycle() >= 5;
        },
        20'000));
    m_system.RequestStop();
    ASSERT_TRUE(RunState(RUN_STANDBY, 60'000)) << "step 0x" << std::hex << m_core.GetStep();
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    EXPECT_EQ(m_core.GetSafety().GetEventCounter(), events) << "over-voltage events";
    EXPECT_FALSE(m_core.IsDischargeHeld());
    ExpectHardwareReset();
}

const PulseStopRow kPulseStopRows[] = {
    {"YNd11HvPhase", "ynd11_oltc",
     YnMode(Def(kResistanceSimYn, kResistanceSimD, 11, {1, 0, 0}, {0, 0, 0}, 4.0f, 12.0f))},
    {"Dyn11LvPhase", "dyn11_power",
     YnMode(Def(kResistanceSimD, kResistanceSimYn, 11, {0, 0, 0}, {1, 0, 0}, 4.0f, 12.0f))},
    {"Dyn5HvPhase", "dyn5_dist",
     Def(kResistanceSimD, kResistanceSimYn, 5, {1, 0, 0}, {0, 0, 0}, 1.0f, 1.0f)},
};

INSTANTIATE_TEST_SUITE_P(Windings, CheckPulseStop, ::testing::ValuesIn(kPulseStopRows),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
