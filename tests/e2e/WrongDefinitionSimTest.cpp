// Resistance runs whose definition does not fit the wiring, of the HV and LV windings at once
// and of one winding alone: the transformers of the scenarios with a star taken for a delta, a
// delta for a star, or a neutral the winding does not have. The check pulse finds it before any
// test current flows, and the run ends with its own cause; no relay opens on a current, no
// over-voltage event, and nothing is read from a terminal of no winding.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "foundation/ConnectionCodes.h"
#include "instrument/core/InstrCore.h"
#include "instrument/meas/MeasSystem.h"
#include "tests/e2e/MeasRig.h"

namespace {

// One row: the scenario's transformer, the vector group the definition gives it instead of its
// own, and the phases measured.
struct WrongDefinitionRow {
    const char* name;
    const char* scenario;
    uint32_t hv;
    uint32_t lv;
    int clock;
    std::array<uint8_t, 3> phasesA;
    std::array<uint8_t, 3> phasesB;
};

// HV phase 1 with all of the LV at once; either winding's phase 1 alone.
constexpr std::array<uint8_t, 3> kFirst{1, 0, 0};
constexpr std::array<uint8_t, 3> kAll{1, 1, 1};
constexpr std::array<uint8_t, 3> kNone{0, 0, 0};

void PrintTo(const WrongDefinitionRow& row, std::ostream* out) {
    *out << row.name;
}

class WrongDefinition : public ::testing::TestWithParam<WrongDefinitionRow>,
                        protected e2e::MeasRig {
protected:
    WrongDefinition() : e2e::MeasRig(GetParam().scenario) {
        m_poll = &CMeasSystem::UpdateRunStateRes;
    }
};

TEST_P(WrongDefinition, EndsBeforeTheChargeWithItsCause) {
    const WrongDefinitionRow& row = GetParam();
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    CResDefinition def;
    def.nConnectionA = row.hv;
    def.nConnectionB = row.lv;
    def.nClock = row.clock;
    def.abPhasesA = row.phasesA;
    def.abPhasesB = row.phasesB;
    // The screen's default currents, and the neutral's current led through the other two phases.
    def.fCurrentA = 4.0f;
    def.fCurrentB = 12.0f;
    def.bYnMode = 1;
    m_system.SetResistanceDefinition(def);
    const uint16_t events = m_core.GetSafety().GetEventCounter();
    ASSERT_EQ(StartFirstDefinitionRun(), NEXT_STARTED);
    // Whether the run charged at any poll on its way out of standby and back.
    bool charged = false;
    const auto reaches = [&](bool standby) {
        return [&, standby] {
            charged = charged || m_core.GetStatus() == CInstrCore::STATUS_CHARGING;
            return InStandby() == standby;
        };
    };
    ASSERT_TRUE(RunUntil(reaches(false), 10'000));
    ASSERT_TRUE(RunUntil(reaches(true), 120'000)) << "step 0x" << std::hex << m_core.GetStep();
    EXPECT_FALSE(charged);
    EXPECT_EQ(m_core.GetErrorBits(), CInstrCore::ERR_DEFINITION);
    EXPECT_EQ(m_system.GetMeasError(), MEAS_ERROR_DEFINITION);
    EXPECT_EQ(m_core.GetSafety().GetEventCounter(), events) << "over-voltage events";
    EXPECT_FALSE(m_core.IsDischargeHeld());
    ExpectHardwareReset();
}

const WrongDefinitionRow kWrongDefinitionRows[] = {
    // The default transformer: its LV delta taken for a star with a neutral, its HV star for a
    // delta.
    {"YNd11AsDyn11", "ynd11_oltc", CONNECTION_D, CONNECTION_YN, 11, kFirst, kAll},
    {"YNd11AsYNyn0", "ynd11_oltc", CONNECTION_YN, CONNECTION_YN, 0, kFirst, kAll},
    {"Dd0AsDyn11", "dd0_dist", CONNECTION_D, CONNECTION_YN, 11, kFirst, kAll},
    {"Dd0AsYNyn0", "dd0_dist", CONNECTION_YN, CONNECTION_YN, 0, kFirst, kAll},
    // A neutral added to an HV winding that has none.
    {"Dyn11AsYNd11", "dyn11_power", CONNECTION_YN, CONNECTION_D, 11, kFirst, kAll},
    {"Yyn0AsYNyn0", "yyn0_dist", CONNECTION_YN, CONNECTION_YN, 0, kFirst, kAll},
    // One winding alone, its sense pair on a neutral the winding does not have.
    {"YNd11AsDyn11LvAlone", "ynd11_oltc", CONNECTION_D, CONNECTION_YN, 11, kNone, kFirst},
    {"YNd11AsYNyn0LvAlone", "ynd11_oltc", CONNECTION_YN, CONNECTION_YN, 0, kNone, kFirst},
    {"Dd0AsDyn11LvAlone", "dd0_dist", CONNECTION_D, CONNECTION_YN, 11, kNone, kFirst},
    {"Dd0AsYNd0HvAlone", "dd0_dist", CONNECTION_YN, CONNECTION_D, 0, kFirst, kNone},
    {"Dyn11AsYNd11HvAlone", "dyn11_power", CONNECTION_YN, CONNECTION_D, 11, kFirst, kNone},
    {"Yyn0AsYNyn0HvAlone", "yyn0_dist", CONNECTION_YN, CONNECTION_YN, 0, kFirst, kNone},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, WrongDefinition, ::testing::ValuesIn(kWrongDefinitionRows),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
