// The reference calibrations on the calibration fixtures of the simulated hardware, on the
// virtual clock: what each stores against what it was given, how long it takes, and that the
// calibrator and the supply are off however a run ends.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "instrument/core/RefSteps.h"
#include "tests/e2e/MeasRig.h"

namespace {

constexpr const char* kVoltageFixture = "preset=cal_voltage\nsim.noise=ideal\n";
constexpr const char* kCurrentFixture = "preset=cal_current\nsim.noise=ideal\n";
constexpr const char* kRealisticCurrentFixture = "preset=cal_current\n";
constexpr const char* kFreeClamps = "dut=none\nfixture=standard\nsim.noise=ideal\n";

// The calibrator's direct voltages of each range's four points.
constexpr std::array<std::array<float, 4>, 4> kDirectVolts{{
    {100.0f, 50.0f, 10.0f, 5.0f},
    {10.0f, 5.0f, 1.0f, 0.5f},
    {1.0f, 0.5f, 0.1f, 0.05f},
    {0.05f, 0.025f, 0.005f, 0.0025f},
}};
// The loads of the current fixture, one per current range.
constexpr std::array<float, 4> kLoadOhms{0.1f, 1.0f, 100.0f, 1000.0f};

// Back in standby: the standby step runs, which it does only on an empty stack. (The status
// alone does not tell: these runs leave it at standby.)
bool AtStandbyStep(const CInstrCore& core) {
    return core.GetStep() == CInstrCore::STEP_STANDBY;
}

enum class Ref { DirectVoltage, CurrentRanges, Supply, AlternatingVoltage };

struct Row {
    const char* m_szName;
    const char* m_szScenario;
    Ref m_ref;
    int m_nEntry;
    int m_nFirstRange;  // the ranges the run calibrates (none for the supply)
    int m_nLastRange;
    int64_t m_nMinMs;    // the run takes at least this long (virtual time)
    int64_t m_nLimitMs;  // and ends within this
    size_t m_nCommands;  // the calibrator texts it sends, the last one switching it off
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.m_szName;
}

class ReferenceOnSim : public ::testing::TestWithParam<Row>, protected e2e::MeasRig {
protected:
    ReferenceOnSim() : e2e::MeasRig(GetParam().m_szScenario) {}

    void ExpectDirectVoltage(int range) {
        for (int point = 0; point < 4; ++point) {
            const float volts = kDirectVolts.at(range).at(point);
            for (int table = 0; table < 2; ++table) {
                EXPECT_NEAR(m_core.GetAdc().GetRefTable(table, point, range) / volts, 1.0f, 2e-3f)
                    << "range " << range << " point " << point << " table " << table;
            }
        }
    }

    // Each point's voltage over current on both paths: the load of the range.
    void ExpectCurrentRange(int range) {
        const CAdcEngine& adc = m_core.GetAdc();
        for (int point = 0; point < 4; ++point) {
            for (int table : {2, 4}) {
                const float ohms =
                    adc.GetRefTable(table, point, range) / adc.GetRefTable(table + 1, point, range);
                EXPECT_NEAR(ohms / kLoadOhms.at(range), 1.0f, 2e-3f)
                    << "range " << range << " point " << point << " table " << table;
            }
        }
    }

    void ExpectAlternatingVoltage(int range) {
        for (int point = 0; point < CAdcEngine::kAcPoints; ++point) {
            const float peak = CAdcEngine::GetAcNominalPeak(point, range);
            for (int record = 0; record < 2; ++record) {
                EXPECT_NEAR(m_core.GetAdc().GetAcPeak(record, point, range) / peak, 1.0f, 2e-3f)
                    << "range " << range << " point " << point << " record " << record;
            }
        }
    }

    // Gain 1 and offset 0 on the ideal supply; the offset within what the whole codes of the
    // points leave (a voltage code is 7 mV).
    static void ExpectCheck(const CSupplyCheck& check, const char* what, int channel) {
        EXPECT_TRUE(check.m_bOk) << what << " " << channel;
        EXPECT_NEAR(check.m_fGain, 1.0f, 2e-3f) << what << " " << channel;
        EXPECT_NEAR(check.m_fOffset, 0.0f, 5e-3f) << what << " " << channel;
    }

    void ExpectSupply(bool currents) {
        CMainSupply& supply = m_core.GetMainSupply();
        for (int ch = 0; ch < CMainSupply::CHANNEL_COUNT; ++ch) {
            ExpectCheck(supply.GetVoltageCheck(ch), "voltage", ch);
            if (currents) {
                ExpectCheck(supply.GetCurrentCheck(ch), "current", ch);
            } else {
                EXPECT_FALSE(supply.GetCurrentCheck(ch).m_bOk) << ch;
                EXPECT_EQ(supply.GetCurrentCheck(ch).m_fReading1, 0.0f) << ch;
            }
        }
    }
};

TEST_P(ReferenceOnSim, StoresWhatItWasGivenAndEndsSwitchedOff) {
    const Row& row = GetParam();
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    ASSERT_TRUE(m_core.SetPendingStep(row.m_nEntry, 0));
    ASSERT_TRUE(RunUntil([&] { return m_core.GetStep() != CInstrCore::STEP_STANDBY; }, 2'000));
    const auto ended = [&] { return AtStandbyStep(m_core); };
    EXPECT_FALSE(RunUntil(ended, row.m_nMinMs)) << "ended early";
    ASSERT_TRUE(RunUntil(ended, row.m_nLimitMs - row.m_nMinMs))
        << "step 0x" << std::hex << m_core.GetStep();
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    ExpectHardwareReset();
    for (int range = row.m_nFirstRange; range <= row.m_nLastRange; ++range) {
        switch (row.m_ref) {
            case Ref::DirectVoltage:
                ExpectDirectVoltage(range);
                break;
            case Ref::CurrentRanges:
                ExpectCurrentRange(range);
                break;
            case Ref::AlternatingVoltage:
                ExpectAlternatingVoltage(range);
                break;
            case Ref::Supply:
                break;
        }
    }
    if (row.m_ref == Ref::Supply) {
        ExpectSupply(row.m_nEntry == CInstrCore::STEP_REF3_CURRENT);
    }
    const std::vector<std::string> sent = m_hw->CalibratorCommands();
    ASSERT_EQ(sent.size(), row.m_nCommands);
    if (row.m_nCommands > 0) {
        EXPECT_EQ(sent.back(), "O0=\n");
    }
}

// A direct-voltage range takes 176 cycles of 200 ms and sends four points and the switch-off;
// the alternating voltage 26 cycles per point, 17 points per range, and 100 cycles more before
// the first point of the first range (95 of the others): 2154 cycles. A current point takes 50
// cycles and the time its reading needs to settle.
const Row kRows[] = {
    {"DirectVoltageRange0", kVoltageFixture, Ref::DirectVoltage, CInstrCore::STEP_REF1_RANGE0, 0, 0,
     34'000, 40'000, 5},
    {"DirectVoltageAll", kVoltageFixture, Ref::DirectVoltage, CInstrCore::STEP_REF1_ALL, 0, 3,
     4 * 34'000, 4 * 35'200 + 6'000, 20},
    {"CurrentRange2", kCurrentFixture, Ref::CurrentRanges, CInstrCore::STEP_REF2_RANGE0 + 0x20, 2,
     2, 8 * 10'000, 130'000, 0},
    {"CurrentRange0WithNoise", kRealisticCurrentFixture, Ref::CurrentRanges,
     CInstrCore::STEP_REF2_RANGE0, 0, 0, 8 * 10'000, 130'000, 0},
    {"CurrentAll", kCurrentFixture, Ref::CurrentRanges, CInstrCore::STEP_REF2_ALL, 0, 3,
     32 * 10'000, 4 * 130'000, 0},
    {"SupplyCurrentAndVoltage", kFreeClamps, Ref::Supply, CInstrCore::STEP_REF3_CURRENT, 0, -1,
     4 * 4'000, 4 * 6'000, 0},
    {"SupplyVoltage", kFreeClamps, Ref::Supply, CInstrCore::STEP_REF3_VOLTAGE, 0, -1, 2 * 4'000,
     2 * 6'000, 0},
    {"AlternatingVoltageAll", kVoltageFixture, Ref::AlternatingVoltage, CInstrCore::STEP_REF4, 0, 3,
     430'000, 436'000, 4 * CAdcEngine::kAcPoints + 1},
};

INSTANTIATE_TEST_SUITE_P(Runs, ReferenceOnSim, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) {
                             return std::string(row.param.m_szName);
                         });

// A run that is interrupted, or that cannot settle, ends with the calibrator and the supply off.
enum class Interruption { Stop, Interlock };

struct Break {
    const char* m_szName;
    const char* m_szScenario;
    int m_nEntry;
    bool m_bCalibrator;  // the run commands the calibrator
    Interruption m_interruption;
};

void PrintTo(const Break& row, std::ostream* os) {
    *os << row.m_szName;
}

class InterruptedReference : public ::testing::TestWithParam<Break>, protected e2e::MeasRig {
protected:
    InterruptedReference() : e2e::MeasRig(GetParam().m_szScenario) {}

    [[nodiscard]] bool SupplyOn() {
        CMainSupply& supply = m_core.GetMainSupply();
        return supply.GetEnable1() || supply.GetEnable2();
    }
};

TEST_P(InterruptedReference, SwitchesTheCalibratorAndTheSupplyOff) {
    const Break& row = GetParam();
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    ASSERT_TRUE(m_core.SetPendingStep(row.m_nEntry, 0));
    // Well into the run: the calibrator or the supply has been on for a while.
    ASSERT_TRUE(RunUntil(
        [&] { return row.m_bCalibrator ? !m_hw->CalibratorCommands().empty() : SupplyOn(); },
        30'000));
    ASSERT_FALSE(RunUntil([&] { return m_core.GetStackDepth() == 0; }, 6'000));
    ASSERT_TRUE(SupplyOn() || row.m_bCalibrator);
    if (row.m_interruption == Interruption::Stop) {
        m_core.RequestStop();
        ASSERT_TRUE(RunUntil([&] { return AtStandbyStep(m_core); }, 4'000));
    } else {
        Switch("interlock=open");
        // The lock shows once the current the run drove has died away in the fixture.
        ASSERT_TRUE(
            RunUntil([&] { return m_core.GetStatus() == CInstrCore::STATUS_INTERLOCK; }, 30'000));
        EXPECT_LT(std::fabs(m_core.GetAdc().GetRecord(4).Get10ms()),
                  CInstrCore::NEARLY_DISCHARGED_AMPS);
        EXPECT_FALSE(SupplyOn());
        Switch("interlock=closed");
        ASSERT_TRUE(RunUntil([&] { return AtStandbyStep(m_core); }, 10'000));
    }
    ExpectHardwareReset();
    const std::vector<std::string> sent = m_hw->CalibratorCommands();
    if (row.m_bCalibrator) {
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), "O0=\n");
    } else {
        EXPECT_TRUE(sent.empty());
    }
    // Nothing of the run goes on afterwards.
    EXPECT_FALSE(RunUntil([&] { return !AtStandbyStep(m_core); }, 5'000));
}

const Break kBreaks[] = {
    {"DirectVoltageStopped", kVoltageFixture, CInstrCore::STEP_REF1_ALL, true, Interruption::Stop},
    {"DirectVoltageInterlock", kVoltageFixture, CInstrCore::STEP_REF1_ALL, true,
     Interruption::Interlock},
    {"CurrentStopped", kCurrentFixture, CInstrCore::STEP_REF2_ALL, false, Interruption::Stop},
    {"CurrentInterlock", kCurrentFixture, CInstrCore::STEP_REF2_ALL, false,
     Interruption::Interlock},
    {"AlternatingVoltageStopped", kVoltageFixture, CInstrCore::STEP_REF4, true, Interruption::Stop},
    {"AlternatingVoltageInterlock", kVoltageFixture, CInstrCore::STEP_REF4, true,
     Interruption::Interlock},
};

INSTANTIATE_TEST_SUITE_P(Runs, InterruptedReference, ::testing::ValuesIn(kBreaks),
                         [](const ::testing::TestParamInfo<Break>& row) {
                             return std::string(row.param.m_szName);
                         });

// Without a load nothing settles: the point gives up after its bound, not before, and the run
// ends with the supply off and the current-low error.
TEST(CurrentReferenceWithoutLoad, EndsWithAnErrorWithinItsBound) {
    e2e::MeasRig rig("preset=no_dut\n");
    ASSERT_TRUE(rig.RunState(RUN_STANDBY, 10'000));
    ASSERT_TRUE(rig.m_core.SetPendingStep(CInstrCore::STEP_REF2_RANGE0, 0));
    const auto failed = [&] { return rig.m_core.GetErrorBits() != 0; };
    // The first point starts about 2 s in and waits 50 cycles, then its bound.
    constexpr int64_t kBoundMs = 200LL * (50 + CRefSteps::REF2_STABLE_WAIT_CYCLES);
    EXPECT_FALSE(rig.RunUntil(failed, kBoundMs));
    ASSERT_TRUE(rig.RunUntil(failed, 8'000));
    EXPECT_EQ(rig.m_core.GetErrorBits(), CInstrCore::ERR_CURRENT_LOW);
    ASSERT_TRUE(rig.RunUntil([&] { return AtStandbyStep(rig.m_core); }, 4'000));
    rig.ExpectHardwareReset();
    EXPECT_EQ(rig.m_core.GetErrorBits(), CInstrCore::ERR_CURRENT_LOW);
}

}  // namespace
