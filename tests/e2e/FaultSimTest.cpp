// Faults thrown on the simulated hardware at the moments of a run where they matter: the error
// the application shows, the cause the locked instrument names, the current switched off and
// the hardware reset; and a stop at every step group of the runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/LangText.h"
#include "instrument/RatioMeas.h"
#include "instrument/core/DemagSteps.h"
#include "instrument/core/ResistanceSteps.h"
#include "instrument/meas/MeasStatus.h"
#include "resources/Strings.h"
#include "tests/e2e/MeasRig.h"

namespace {

// A device under test and how its phase A is measured.
struct Dut {
    const char* scenario;
    CResDefinition definition;
};

// Phase A of the star winding (H1-H0) with the delta phase it is paired with.
const Dut kYNd11{"ynd11_oltc", {3, 1, 11, {1, 0, 0}, {1, 1, 1}, 5.0f, 5.0f}};
// The same transformer with a star LV winding: both sides have a neutral, so cables swapped
// between the sides still reach a winding each.
const Dut kYNyn0{"preset=ynd11_oltc\ndut.lv.connection=yn\ndut.clock=0\n",
                 {3, 3, 0, {1, 0, 0}, {1, 1, 1}, 5.0f, 5.0f}};

// The runs a fault can meet, all on phase A.
enum class Run {
    None,
    Resistance,  // the HV winding alone, H1-H0
    HvLv,        // HV and LV of phase A together, with the check pulse first
    Ratio,       // single-phase turns ratio
    Demag,       // demagnetisation of the HV winding
};

// When the fault is thrown.
enum class Moment {
    Standby,
    BeforeStart,  // thrown in standby, then the run starts
    Charging,     // once the current flows
    Measuring,
};

constexpr uint32_t Bit(int runState) {
    return 1u << runState;
}

struct Outcome {
    // While the fault stays on, once the run has reacted: the run states it holds (one bit per
    // run state), and the lock reason with its text (-1: no lock is shown).
    uint32_t heldStates;
    int lockReason;
    const wchar_t* lockText;
    // The measurement error of the run and its text, and every error bit the run raised.
    int error;
    const wchar_t* errorText;
    int errorBits;
};

// The lock texts.
constexpr const wchar_t* kLockInterlock = L"System Locked: Interlock / Emergency Button";
constexpr const wchar_t* kLockSupply = L"System Locked: SupplyFail";

struct FaultRow {
    const char* name;
    const Dut* dut;
    Run run;
    Moment moment;
    std::vector<std::string> on;
    std::vector<std::string> off;
    Outcome expected;
    // The run goes on measuring through the fault.
    bool runGoesOn = false;
    // Virtual time from the fault to its error, where the hardware gives it a delay (ms).
    int64_t errorAfterMs = 0;
};

void PrintTo(const FaultRow& row, std::ostream* os) {
    *os << row.name;
}

class FaultRig : public e2e::MeasRig {
protected:
    explicit FaultRig(const Dut& dut) : e2e::MeasRig(dut.scenario), m_dut(dut) {}

    // Polls as RunUntil does and notes every change of run state, status and step.
    bool Watch(const std::function<bool()>& done, int64_t limitMs) {
        return RunUntil(
            [&] {
                m_nowMs = m_clock.MonotonicNs() / 1'000'000;
                const int step = m_core.GetStep();
                const int status = m_core.GetStatus();
                m_bRunSeen = m_bRunSeen || (status > CInstrCore::STATUS_STANDBY &&
                                            status < CInstrCore::STATUS_OFFSET_NULLING);
                if (step != m_lastStep || status != m_lastStatus ||
                    m_system.GetRunState() != m_lastRunState) {
                    m_lastStep = step;
                    m_lastStatus = status;
                    m_lastRunState = m_system.GetRunState();
                    std::ostringstream line;
                    line << m_nowMs << " ms: run " << m_lastRunState << " status " << status
                         << " step 0x" << std::hex << step << " errors 0x" << m_core.GetErrorBits()
                         << std::dec << " Ia " << m_core.GetAdc().GetCurrentA() << "\n";
                    m_trace += line.str();
                }
                return done();
            },
            limitMs);
    }

    void Start(Run run) {
        int kind = 0;
        int phaseA = -1;
        int phaseB = -1;
        CResDefinition def = m_dut.definition;
        switch (run) {
            case Run::None:
                return;
            case Run::Resistance:
                def.abPhasesB = {};
                [[fallthrough]];
            case Run::HvLv:
                m_poll = &CMeasSystem::UpdateRunStateRes;
                m_system.SetResistanceDefinition(def);
                ASSERT_EQ(m_system.StartNextResistance(kind, phaseA, phaseB), NEXT_STARTED);
                ASSERT_EQ(kind, run == Run::HvLv ? 5 : 3);
                return;
            case Run::Ratio: {
                m_poll = &CMeasSystem::UpdateRunState;
                ASSERT_TRUE(StartYNd11Ratio());
                return;
            }
            case Run::Demag:
                m_poll = &CMeasSystem::UpdateRunStateDemag;
                ASSERT_EQ(m_system.StartDemag(0, 0, 3, 5.0f, 0.05f, 0.01f), 1);
                return;
        }
    }

    void SwitchAll(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            Switch(line);
        }
    }

    [[nodiscard]] bool SupplyOn() {
        return m_core.GetMainSupply().GetEnable1() || m_core.GetMainSupply().GetEnable2();
    }

    const Dut& m_dut;
    resources::BuiltInStrings m_strings;
    int64_t m_nowMs = 0;
    int m_lastStep = -1;
    int m_lastStatus = -1;
    int m_lastRunState = -1;
    // A family has run since the test began.
    bool m_bRunSeen = false;
    std::string m_trace;
};

class FaultRows : public ::testing::Test,
                  public ::testing::WithParamInterface<FaultRow>,
                  protected FaultRig {
protected:
    FaultRows() : FaultRig(*GetParam().dut) {}
};

TEST_P(FaultRows, GiveTheirErrorAndLockReasonAndLeaveTheHardwareReset) {
    const FaultRow& row = GetParam();
    const Outcome& expected = row.expected;
    ASSERT_TRUE(Watch([&] { return m_system.GetRunState() == RUN_STANDBY; }, 10'000));
    if (row.moment == Moment::BeforeStart) {
        SwitchAll(row.on);
    }
    Start(row.run);
    if (row.moment == Moment::Charging) {
        ASSERT_TRUE(Watch(
            [&] {
                return m_system.GetRunState() == RUN_CHARGING &&
                       m_core.GetAdc().GetCurrentA() > 0.5f;
            },
            60'000))
            << m_trace;
    } else if (row.moment == Moment::Measuring) {
        ASSERT_TRUE(Watch([&] { return m_system.GetRunState() == RUN_MEASURING; }, 60'000))
            << m_trace;
        Watch([] { return false; }, 1'000);
    }
    const int64_t thrownAt = m_nowMs;
    const uint16_t eventsBefore = m_core.GetSafety().GetEventCounter();
    m_trace += "fault\n";
    if (row.moment != Moment::BeforeStart) {
        SwitchAll(row.on);
    }

    // The run reacts: it ends, or the instrument locks, within a few seconds; a charge that
    // finds no current at the latest when its charge time runs out.
    constexpr int64_t kReactMs = CResistanceSteps::CHARGE_TIMEOUT_CYCLES * 200 + 10'000;
    int64_t errorAt = -1;
    const auto noteError = [&] {
        if (errorAt < 0 && m_core.GetErrorBits() != 0) {
            errorAt = m_nowMs;
        }
    };
    // Other run states are only passed on the way; but once out of standby, the instrument
    // never shows standby while the fault is on, unless the run is to end there.
    bool leftStandby = false;
    ASSERT_TRUE(Watch(
        [&] {
            noteError();
            if ((expected.heldStates & Bit(RUN_STANDBY)) == 0) {
                EXPECT_FALSE(leftStandby && m_system.GetRunState() == RUN_STANDBY) << m_trace;
                leftStandby = leftStandby || m_system.GetRunState() != RUN_STANDBY;
            }
            return (expected.heldStates & Bit(m_system.GetRunState())) != 0 &&
                   (row.runGoesOn || !SupplyOn()) && (row.run == Run::None || m_bRunSeen);
        },
        kReactMs))
        << m_trace;
    // ... and holds while the fault stays on, for a few seconds and until the test object has
    // discharged.
    const int64_t heldFrom = m_nowMs;
    const bool discharged = Watch(
        [&] {
            noteError();
            EXPECT_NE(expected.heldStates & Bit(m_system.GetRunState()), 0u)
                << "run state " << m_system.GetRunState();
            if (row.runGoesOn) {
                return m_nowMs - heldFrom >= 4'000;
            }
            EXPECT_FALSE(SupplyOn());
            // Without the converters there is no reading of the current to wait for.
            const bool decayed = m_core.GetSafety().IsAdcFail() ||
                                 (std::fabs(m_core.GetAdc().GetCurrentA()) < 0.003f &&
                                  std::fabs(m_core.GetAdc().GetCurrentB()) < 0.003f);
            return m_nowMs - heldFrom >= 4'000 && decayed;
        },
        60'000);
    EXPECT_TRUE(discharged) << m_trace;
    if (expected.lockReason >= 0) {
        EXPECT_EQ(m_system.GetLockReason(nullptr), expected.lockReason);
        std::wstring text;
        GetSystemLockedText(m_system, text);
        EXPECT_EQ(text, expected.lockText);
    }
    if (m_system.GetRunState() == RUN_LOCKED) {
        EXPECT_EQ(m_system.StartResistance(1, 5.0f, false), 0);
    }
    if (row.errorAfterMs > 0) {
        EXPECT_NEAR(static_cast<double>(errorAt - thrownAt), static_cast<double>(row.errorAfterMs),
                    400.0);
    }

    SwitchAll(row.off);
    if (row.runGoesOn) {
        // The board saw the fault; the run rode it out.
        EXPECT_NE(m_core.GetSafety().GetEventCounter(), eventsBefore);
        m_system.RequestNext();
    }
    ASSERT_TRUE(Watch([&] { return m_system.GetRunState() == RUN_STANDBY && InStandby(); }, 60'000))
        << m_trace;
    EXPECT_EQ(m_system.GetMeasError(), expected.error) << m_trace;
    EXPECT_EQ(m_core.GetErrorBits(), expected.errorBits) << m_trace;
    std::wstring errorText;
    GetMeasErrorText(m_system, errorText);
    EXPECT_EQ(errorText, expected.errorText);
    ExpectHardwareReset();
    EXPECT_TRUE(m_core.GetSafety().IsReady());
    EXPECT_EQ(m_system.GetLockReason(nullptr), LOCK_INTERLOCK);
    if (HasFailure()) {
        ADD_FAILURE() << m_trace;
    }
}

class LostReady : public ::testing::Test, protected FaultRig {
protected:
    LostReady() : FaultRig(kYNd11) {}
};

// The program stops talking to the board for longer than its watchdog: the board cuts the
// outputs off and drops the acknowledge, and by the next read the watchdog is fed again, so no
// alarm is left to name. The run ends with its cause, the instrument that could not keep up, as
// a hardware failure: never as if it had its result, and never as an interlock nobody touched.
TEST_F(LostReady, WithNothingLeftToNameEndsTheRunAsTheInstrumentFallingBehind) {
    ASSERT_TRUE(Watch([&] { return m_system.GetRunState() == RUN_STANDBY; }, 10'000));
    Start(Run::Resistance);
    ASSERT_TRUE(Watch([&] { return m_system.GetRunState() == RUN_MEASURING; }, 60'000)) << m_trace;
    ASSERT_TRUE(m_clock.AdvanceBy(std::chrono::milliseconds(1'500)));
    ASSERT_TRUE(Watch([&] { return m_system.GetRunState() == RUN_STANDBY && InStandby(); }, 60'000))
        << m_trace;
    EXPECT_EQ(m_system.GetMeasError(), 6) << m_trace;
    EXPECT_EQ(m_core.GetErrorBits(), CInstrCore::ERR_ADC_INIT) << m_trace;
    ExpectHardwareReset();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultRows,
    ::testing::Values(
        FaultRow{"InterlockInStandby",
                 &kYNd11,
                 Run::None,
                 Moment::Standby,
                 {"interlock=open"},
                 {"interlock=closed"},
                 {Bit(RUN_LOCKED), LOCK_INTERLOCK, kLockInterlock, 0, L"", 0}},
        FaultRow{"InterlockWhileMeasuring",
                 &kYNd11,
                 Run::Resistance,
                 Moment::Measuring,
                 {"interlock=open"},
                 {"interlock=closed"},
                 {Bit(RUN_LOCKED), LOCK_INTERLOCK, kLockInterlock, 7,
                  L"Interlock / Emergency Button", CInstrCore::ERR_EMERGENCY}},
        FaultRow{"InterlockWhileRatioMeasures",
                 &kYNd11,
                 Run::Ratio,
                 Moment::Measuring,
                 {"interlock=open"},
                 {"interlock=closed"},
                 {Bit(RUN_LOCKED), LOCK_INTERLOCK, kLockInterlock, 7,
                  L"Interlock / Emergency Button", CInstrCore::ERR_EMERGENCY}},
        FaultRow{"EmergencyInStandby",
                 &kYNd11,
                 Run::None,
                 Moment::Standby,
                 {"emergency=pressed"},
                 {"emergency=released"},
                 {Bit(RUN_LOCKED), LOCK_INTERLOCK, kLockInterlock, 0, L"", 0}},
        FaultRow{"EmergencyWhileMeasuring",
                 &kYNd11,
                 Run::Resistance,
                 Moment::Measuring,
                 {"emergency=pressed"},
                 {"emergency=released"},
                 {Bit(RUN_LOCKED), LOCK_INTERLOCK, kLockInterlock, 7,
                  L"Interlock / Emergency Button", CInstrCore::ERR_EMERGENCY}},
        FaultRow{"EmergencyWhileCharging",
                 &kYNd11,
                 Run::Resistance,
                 Moment::Charging,
                 {"emergency=pressed"},
                 {"emergency=released"},
                 {Bit(RUN_LOCKED), LOCK_INTERLOCK, kLockInterlock, 7,
                  L"Interlock / Emergency Button", CInstrCore::ERR_EMERGENCY}},
        // The button cuts the magnetising current off, which drives the over-voltage
        // protection: the button stays the one error.
        FaultRow{"EmergencyWhileRatioMeasures",
                 &kYNd11,
                 Run::Ratio,
                 Moment::Measuring,
                 {"emergency=pressed"},
                 {"emergency=released"},
                 {Bit(RUN_LOCKED), LOCK_INTERLOCK, kLockInterlock, 7,
                  L"Interlock / Emergency Button", CInstrCore::ERR_EMERGENCY}},
        // The monitor acknowledges a short event itself: the run goes on.
        FaultRow{"OvpPulseWhileMeasuring",
                 &kYNd11,
                 Run::Resistance,
                 Moment::Measuring,
                 {"fault.ovp=pulse"},
                 {"fault.ovp=off"},
                 {Bit(RUN_MEASURING), -1, L"", 0, L"", 0},
                 true},
        // The core holds the run in its step until the over-voltage has gone, and shows the
        // instrument locked meanwhile.
        FaultRow{"OvpSustainedWhileCharging",
                 &kYNd11,
                 Run::Resistance,
                 Moment::Charging,
                 {"fault.ovp=sustained"},
                 {"fault.ovp=off"},
                 {Bit(RUN_LOCKED), LOCK_OVP, L"System Locked: MeasOVP", 3,
                  L"Over-voltage protection", CInstrCore::ERR_OVP_TRIPPED}},
        // Short over-voltages, each acknowledged by the monitor and each back at once: the
        // fourth ends the run. While they go on, every acknowledge of the interlock step is
        // followed by four more, and the instrument goes back there from the reset.
        FaultRow{"OvpRecurringWhileMeasuring",
                 &kYNd11,
                 Run::Resistance,
                 Moment::Measuring,
                 {"fault.ovp=recurring"},
                 {"fault.ovp=off"},
                 {Bit(RUN_LOCKED) | Bit(RUN_DISCHARGING), LOCK_OVP, L"System Locked: MeasOVP", 3,
                  L"Over-voltage protection", CInstrCore::ERR_OVP_TRIPPED}},
        FaultRow{"OvpRecurringWhileRatioMeasures",
                 &kYNd11,
                 Run::Ratio,
                 Moment::Measuring,
                 {"fault.ovp=recurring"},
                 {"fault.ovp=off"},
                 {Bit(RUN_LOCKED) | Bit(RUN_DISCHARGING), LOCK_OVP, L"System Locked: MeasOVP", 3,
                  L"Over-voltage protection", CInstrCore::ERR_OVP_TRIPPED}},
        // The supply-fail line latches; once the latch is all that is left, it is still named.
        FaultRow{"SupplyFailInStandby",
                 &kYNd11,
                 Run::None,
                 Moment::Standby,
                 {"fault.supply_fail=on"},
                 {"fault.supply_fail=off"},
                 {Bit(RUN_LOCKED), LOCK_SUPPLY_FAULT, kLockSupply, 0, L"", 0}},
        FaultRow{"SupplyFailWhileMeasuring",
                 &kYNd11,
                 Run::Resistance,
                 Moment::Measuring,
                 {"fault.supply_fail=on"},
                 {"fault.supply_fail=off"},
                 {Bit(RUN_LOCKED), LOCK_SUPPLY_FAULT, kLockSupply, 5, L"Supply fail",
                  CInstrCore::ERR_SUPPLY_FAIL}},
        FaultRow{"SupplyFailWhileRatioMeasures",
                 &kYNd11,
                 Run::Ratio,
                 Moment::Measuring,
                 {"fault.supply_fail=on"},
                 {"fault.supply_fail=off"},
                 {Bit(RUN_LOCKED), LOCK_SUPPLY_FAULT, kLockSupply, 5, L"Supply fail",
                  CInstrCore::ERR_SUPPLY_FAIL}},
        FaultRow{"SupplyFaultWhileMeasuring",
                 &kYNd11,
                 Run::Resistance,
                 Moment::Measuring,
                 {"fault.supply_fault=on"},
                 {"fault.supply_fault=off"},
                 {Bit(RUN_LOCKED), LOCK_SUPPLY_FAULT, kLockSupply, 5, L"Supply fail",
                  CInstrCore::ERR_SUPPLY_FAIL}},
        FaultRow{"OvertempWhileMeasuring",
                 &kYNd11,
                 Run::Resistance,
                 Moment::Measuring,
                 {"fault.overtemp=on"},
                 {"fault.overtemp=off"},
                 {Bit(RUN_LOCKED), LOCK_COOLER_OTP, L"System Locked: CoolerOTP", 8,
                  L"Over-temperature", CInstrCore::ERR_OVER_TEMPERATURE}},
        // The interlock step retries the converters through the safe state now and then.
        FaultRow{"AdcLinkWhileMeasuring",
                 &kYNd11,
                 Run::Resistance,
                 Moment::Measuring,
                 {"fault.adc_link=all"},
                 {"fault.adc_link=off"},
                 {Bit(RUN_LOCKED) | Bit(RUN_DISCHARGING), LOCK_ADC_FAIL,
                  L"System Locked: ADCFail(1100000)", 6, L"ADC Initialization",
                  CInstrCore::ERR_ADC_INIT},
                 false,
                 2'200},
        FaultRow{"WatchdogInStandby",
                 &kYNd11,
                 Run::None,
                 Moment::Standby,
                 {"fault.watchdog=on"},
                 {"fault.watchdog=off"},
                 {Bit(RUN_LOCKED), LOCK_WATCHDOG, L"System Locked: WatchDog", 0, L"", 0}},
        // The watchdog belongs to the safety chain: its error is the interlock's, whose error
        // box shows the lock.
        FaultRow{"WatchdogWhileMeasuring",
                 &kYNd11,
                 Run::Resistance,
                 Moment::Measuring,
                 {"fault.watchdog=on"},
                 {"fault.watchdog=off"},
                 {Bit(RUN_LOCKED), LOCK_WATCHDOG, L"System Locked: WatchDog", 7,
                  L"Interlock / Emergency Button", CInstrCore::ERR_EMERGENCY}},
        // The broken lead interrupts the winding's current: over-voltage, then a safe end.
        FaultRow{"OpenNeutralCurrentLeadWhileMeasuring",
                 &kYNd11,
                 Run::Resistance,
                 Moment::Measuring,
                 {"fault.open=H0:current"},
                 {"fault.open=H0:off"},
                 {Bit(RUN_STANDBY), -1, L"", 3, L"Over-voltage protection",
                  CInstrCore::ERR_OVP_TRIPPED}},
        FaultRow{"HvLvCablesSwapped",
                 &kYNyn0,
                 Run::HvLv,
                 Moment::BeforeStart,
                 {"fault.swap=H0:X0,H1:X1,H2:X2,H3:X3"},
                 {"fault.swap=off"},
                 {Bit(RUN_STANDBY), -1, L"", 2, L"HV-LV reverse", CInstrCore::ERR_HV_LV_REVERSE}},
        // The delta winding has no X0: the HV current lead lands on nothing, which the check
        // pulse finds before any test current, as it finds a neutral the definition gives a
        // winding that has none.
        FaultRow{"HvLvCablesSwappedOnADeltaWinding",
                 &kYNd11,
                 Run::HvLv,
                 Moment::BeforeStart,
                 {"fault.swap=H0:X0,H1:X1,H2:X2,H3:X3"},
                 {"fault.swap=off"},
                 {Bit(RUN_STANDBY), -1, L"", 13, L"Definition does not fit the wiring",
                  CInstrCore::ERR_DEFINITION}},
        FaultRow{
            "LvCableReversed",
            &kYNd11,
            Run::HvLv,
            Moment::BeforeStart,
            {"fault.swap=X1:X3"},
            {"fault.swap=off"},
            {Bit(RUN_STANDBY), -1, L"", 1, L"Polarity reverse", CInstrCore::ERR_POLARITY_REVERSE}},
        // Switching off the direct current the offset drove into the winding trips the
        // over-voltage protection; the offset stays the one error.
        FaultRow{"AcOffsetInARatioRun",
                 &kYNd11,
                 Run::Ratio,
                 Moment::BeforeStart,
                 {"fault.ac_offset=1.5"},
                 {"fault.ac_offset=0.05"},
                 {Bit(RUN_STANDBY), -1, L"", 12, L"AC supply offset", CInstrCore::ERR_AC_OFFSET}}),
    [](const auto& row) { return std::string(row.param.name); });

// A stop requested while a step of a run is current: the run ends through its discharge where
// current flows, energises nothing more, and leaves the hardware reset in standby.
struct StopRow {
    const char* name;
    Run run;
    int step;
    // Which time the step comes round (the demagnetisation passes repeat the charge steps).
    int occurrence = 1;
};

void PrintTo(const StopRow& row, std::ostream* os) {
    *os << row.name;
}

class StopRows : public ::testing::Test,
                 public ::testing::WithParamInterface<StopRow>,
                 protected FaultRig {
protected:
    StopRows() : FaultRig(kYNd11) {}
};

TEST_P(StopRows, EndInStandbyWithTheHardwareReset) {
    const StopRow& row = GetParam();
    ASSERT_TRUE(Watch([&] { return m_system.GetRunState() == RUN_STANDBY; }, 10'000));
    Start(row.run);
    int seen = 0;
    int previous = 0;
    ASSERT_TRUE(Watch(
        [&] {
            const int step = m_core.GetStep();
            seen += step == row.step && step != previous ? 1 : 0;
            previous = step;
            if (seen == row.occurrence) {
                return true;
            }
            // The application moves on from a held reading and asks for every further
            // demagnetisation cycle.
            const bool held = step == CDemagSteps::STEP_CYCLE ||
                              step == CResistanceSteps::STEP_MEASURE ||
                              step == CResistanceSteps::STEP_HV_LV_MEASURE;
            if (held && step != row.step && !m_core.IsNextRequested()) {
                m_system.RequestNext();
            }
            return false;
        },
        120'000))
        << m_trace;
    m_trace += "stop\n";
    m_system.RequestStop();
    bool wasOn = SupplyOn();
    int switchedOn = 0;
    ASSERT_TRUE(Watch(
        [&] {
            const bool on = SupplyOn();
            switchedOn += on && !wasOn ? 1 : 0;
            wasOn = on;
            return m_system.GetRunState() == RUN_STANDBY && InStandby();
        },
        60'000))
        << m_trace;
    EXPECT_EQ(switchedOn, 0) << m_trace;
    EXPECT_EQ(m_core.GetErrorBits(), 0) << m_trace;
    ExpectHardwareReset();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StopRows,
    ::testing::Values(
        StopRow{"ResistanceSetUp", Run::Resistance, 0x3000},
        StopRow{"ResistanceCheckPulse", Run::Resistance, 0x3010},
        StopRow{"ResistanceCharge", Run::Resistance, 0x3110},
        StopRow{"ResistanceMeasure", Run::Resistance, CResistanceSteps::STEP_MEASURE},
        StopRow{"ResistanceVoltageDown", Run::Resistance, 0x3311},
        StopRow{"ResistanceDecay", Run::Resistance, 0x3320},
        StopRow{"ResistanceEnd", Run::Resistance, CInstrCore::STEP_END},
        StopRow{"HvLvSetUp", Run::HvLv, 0x2000}, StopRow{"HvLvWaitIdle", Run::HvLv, 0x2001},
        StopRow{"HvLvCheckPulse", Run::HvLv, 0x2050}, StopRow{"HvLvChargeHv", Run::HvLv, 0x2110},
        StopRow{"HvLvStartLv", Run::HvLv, 0x2180}, StopRow{"HvLvChargeLv", Run::HvLv, 0x2185},
        StopRow{"HvLvMeasure", Run::HvLv, CResistanceSteps::STEP_HV_LV_MEASURE},
        StopRow{"HvLvVoltageDown", Run::HvLv, 0x2301}, StopRow{"HvLvDecayLv", Run::HvLv, 0x2310},
        StopRow{"HvLvDecayHv", Run::HvLv, 0x2311}, StopRow{"DemagSetUp", Run::Demag, 0x3000},
        StopRow{"DemagFirstCharge", Run::Demag, 0x3110},
        StopRow{"DemagSaturation", Run::Demag, 0x5050},
        StopRow{"DemagFirstDecay", Run::Demag, 0x3320}, StopRow{"DemagReverse", Run::Demag, 0x5100},
        StopRow{"DemagReverseCharge", Run::Demag, 0x3110, 2},
        StopRow{"DemagSwingCheck", Run::Demag, 0x5150},
        StopRow{"DemagCycleWait", Run::Demag, CDemagSteps::STEP_CYCLE},
        StopRow{"DemagCycleCharge", Run::Demag, 0x3110, 3},
        StopRow{"DemagCycleDecay", Run::Demag, 0x3320, 3},
        StopRow{"RatioInit", Run::Ratio, CInstrCore::STEP_RATIO_INIT},
        StopRow{"RatioEnergise", Run::Ratio, CInstrCore::STEP_RATIO_ENERGISE},
        StopRow{"RatioMeasure", Run::Ratio, CInstrCore::STEP_RATIO_MEASURE},
        StopRow{"RatioRampDown", Run::Ratio, CInstrCore::STEP_RATIO_RAMP_DOWN},
        StopRow{"RatioSwitchOff", Run::Ratio, CInstrCore::STEP_RATIO_SWITCH_OFF},
        StopRow{"RatioSecondStep", Run::Ratio, CInstrCore::STEP_RATIO_ENERGISE, 2},
        StopRow{"RatioReset", Run::Ratio, CInstrCore::STEP_RESET}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
