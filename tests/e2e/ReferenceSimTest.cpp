// The reference calibrations on the calibration fixtures of the simulated hardware, on the
// virtual clock: what each stores against what it was given, how long it takes, and that the
// calibrator and the supply are off however a run ends.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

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

enum class Ref { DirectVoltage, CurrentRanges, Supply, AlternatingVoltage };

struct Row {
    const char* m_szName;
    const char* m_szScenario;
    Ref m_ref;
    int m_nEntry;
    std::vector<int> m_anRanges;  // the ranges the run calibrates
    int64_t m_nMinMs;             // the run takes at least this long (virtual time)
    int64_t m_nLimitMs;           // and ends within this
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.m_szName;
}

class ReferenceOnSim : public ::testing::TestWithParam<Row>, protected e2e::MeasRig {
protected:
    ReferenceOnSim() : e2e::MeasRig(GetParam().m_szScenario) {}

    [[nodiscard]] bool CalibratorOffLast() {
        const std::vector<std::string> sent = m_hw->CalibratorCommands();
        return !sent.empty() && sent.back() == "O0=\n";
    }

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
    const auto ended = [&] {
        return m_core.GetStatus() == CInstrCore::STATUS_STANDBY && m_core.GetStackDepth() == 0;
    };
    EXPECT_FALSE(RunUntil(ended, row.m_nMinMs)) << "ended early";
    ASSERT_TRUE(RunUntil(ended, row.m_nLimitMs - row.m_nMinMs))
        << "step 0x" << std::hex << m_core.GetStep();
    EXPECT_EQ(m_core.GetErrorBits(), 0);
    ExpectHardwareReset();
    for (int range : row.m_anRanges) {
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
    if (row.m_ref == Ref::DirectVoltage || row.m_ref == Ref::AlternatingVoltage) {
        EXPECT_TRUE(CalibratorOffLast());
    } else {
        EXPECT_TRUE(m_hw->CalibratorCommands().empty());
    }
}

// A direct-voltage range takes 176 cycles of 200 ms; the alternating voltage 26 cycles per
// point, 17 points per range, and 100 cycles more before the first point of the first range
// (95 of the others): 2154 cycles.
INSTANTIATE_TEST_SUITE_P(Runs, ReferenceOnSim,
                         ::testing::Values(Row{"DirectVoltageRange0",
                                               kVoltageFixture,
                                               Ref::DirectVoltage,
                                               CInstrCore::STEP_REF1_RANGE0,
                                               {0},
                                               34'000,
                                               40'000},
                                           Row{"DirectVoltageAll",
                                               kVoltageFixture,
                                               Ref::DirectVoltage,
                                               CInstrCore::STEP_REF1_ALL,
                                               {0, 1, 2, 3},
                                               4 * 34'000,
                                               4 * 35'200 + 6'000},
                                           Row{"CurrentRange2",
                                               kCurrentFixture,
                                               Ref::CurrentRanges,
                                               CInstrCore::STEP_REF2_RANGE0 + 0x20,
                                               {2},
                                               8 * 10'000,
                                               130'000},
                                           Row{"CurrentAll",
                                               kCurrentFixture,
                                               Ref::CurrentRanges,
                                               CInstrCore::STEP_REF2_ALL,
                                               {0, 1, 2, 3},
                                               32 * 10'000,
                                               4 * 130'000},
                                           Row{"SupplyCurrentAndVoltage",
                                               kFreeClamps,
                                               Ref::Supply,
                                               CInstrCore::STEP_REF3_CURRENT,
                                               {},
                                               4 * 4'000,
                                               4 * 6'000},
                                           Row{"SupplyVoltage",
                                               kFreeClamps,
                                               Ref::Supply,
                                               CInstrCore::STEP_REF3_VOLTAGE,
                                               {},
                                               2 * 4'000,
                                               2 * 6'000},
                                           Row{"AlternatingVoltageAll",
                                               kVoltageFixture,
                                               Ref::AlternatingVoltage,
                                               CInstrCore::STEP_REF4,
                                               {0, 1, 2, 3},
                                               430'000,
                                               436'000}),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.m_szName);
                         });

}  // namespace
