// A phase of a resistance run records only on its own stability: the stable flag a poll reads
// belongs to the measuring phase it polls, whatever states the polls missed. An application
// that falls behind (a loaded machine, a paused process) may see a phase's standby, charge and
// first seconds of measuring go by unseen; the first poll that sees it measure must not find
// the flag of the phase before.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "instrument/core/InstrCore.h"
#include "instrument/meas/MeasSystem.h"
#include "tests/e2e/MeasRig.h"

namespace {

// Device-under-test connection codes.
constexpr uint32_t kPhaseD = 1;
constexpr uint32_t kPhaseYn = 3;

CResDefinition Phases(uint32_t kindA, uint32_t kindB, std::array<uint8_t, 3> phasesA,
                      std::array<uint8_t, 3> phasesB, float currentA, float currentB) {
    CResDefinition d;
    d.nConnectionA = kindA;
    d.nConnectionB = kindB;
    d.nClock = 11;
    d.abPhasesA = phasesA;
    d.abPhasesB = phasesB;
    d.fCurrentA = currentA;
    d.fCurrentB = currentB;
    d.bYnMode = 1;
    return d;
}

// One row: two phases, each a run of its own definition, the first followed by polls and taken
// when stable, the second stepped without a poll until the instrument measures it; the second
// phase's winding channel and what it must read when the poll calls it stable.
struct PhaseRow {
    const char* name;
    const char* scenario;
    // The application's poll: the resistance and heat run's, or the tap changer's (which waits
    // for the charge to be over, stable or rising).
    CInstrument::Poll poll;
    CResDefinition before;
    CResDefinition def;
    int channel;
    double ohms;
    double tolerance;
};

void PrintTo(const PhaseRow& row, std::ostream* out) {
    *out << row.name;
}

class PhaseJudgement : public ::testing::TestWithParam<PhaseRow>, protected e2e::MeasRig {
protected:
    enum class Polls { Throughout, FromMeasuring };

    PhaseJudgement() : e2e::MeasRig(GetParam().scenario) { m_poll = GetParam().poll; }

    // Runs the first request of `def` to the moment the poll calls it stable and takes its
    // values, as the application records them, then ends it; the milliseconds from the core's
    // measuring to the record.
    uint32_t RunPhase(const CResDefinition& def, Polls polls) {
        uint32_t measuring = 0;
        m_system.SetResistanceDefinition(def);
        const int runs = EachDefinitionRun([&](int, int, int) {
            const auto poll = m_poll;
            if (polls == Polls::FromMeasuring) {
                m_poll = nullptr;
            }
            EXPECT_TRUE(RunUntil([&] { return m_core.GetStatus() == CInstrCore::STATUS_MEASURING; },
                                 120'000));
            m_poll = poll;
            measuring = m_clock.Tick32();
            EXPECT_TRUE(RunUntil(
                [&] { return m_system.GetRunState() == RUN_MEASURING && m_system.IsStable(); },
                600'000));
            m_system.CopyLiveValues();
            const uint32_t taken = m_clock.Tick32() - measuring;
            m_system.RequestNext();
            EXPECT_TRUE(RunState(RUN_STANDBY, 120'000));
            // The phase recorded, standby after it is not stable.
            EXPECT_FALSE(m_system.IsStable());
            measuring = taken;
            return false;
        });
        EXPECT_EQ(runs, 1);
        return measuring;
    }
};

TEST_P(PhaseJudgement, PhaseSteppedWithoutPollsRecordsItsOwnValue) {
    const PhaseRow& row = GetParam();
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    m_system.SetCoreOption(0.0003f);
    (void)RunPhase(row.before, Polls::Throughout);
    ASSERT_FALSE(HasFailure());
    const uint32_t taken = RunPhase(row.def, Polls::FromMeasuring);
    EXPECT_NEAR(m_system.GetLive().resistance.at(static_cast<size_t>(row.channel)), row.ohms,
                row.ohms * row.tolerance)
        << "taken " << taken << " ms into its measuring";
}

const PhaseRow kPhaseRows[] = {
    // The LV star of the Dyn11 after its HV delta: the flux the HV run left in the core makes
    // the LV reading settle slowly.
    {"ResistanceLvAfterHv", "dyn11_power", &CMeasSystem::UpdateRunStateRes,
     Phases(kPhaseD, kPhaseYn, {1, 0, 0}, {0, 0, 0}, 5.0f, 12.0f),
     Phases(kPhaseD, kPhaseYn, {0, 0, 0}, {1, 0, 0}, 5.0f, 12.0f), 1, 0.044, 0.001},
    {"ResistanceHvPhaseAfterPhase", "ynd11_oltc", &CMeasSystem::UpdateRunStateRes,
     Phases(kPhaseYn, kPhaseD, {1, 0, 0}, {0, 0, 0}, 5.0f, 12.0f),
     Phases(kPhaseYn, kPhaseD, {0, 1, 0}, {0, 0, 0}, 5.0f, 12.0f), 0, 0.600, 0.002},
    {"TapChangerLvAfterHv", "dyn11_power", &CMeasSystem::UpdateRunStateTap,
     Phases(kPhaseD, kPhaseYn, {1, 0, 0}, {0, 0, 0}, 5.0f, 12.0f),
     Phases(kPhaseD, kPhaseYn, {0, 0, 0}, {1, 0, 0}, 5.0f, 12.0f), 1, 0.044, 0.01},
    {"TapChangerHvPhaseAfterPhase", "ynd11_oltc", &CMeasSystem::UpdateRunStateTap,
     Phases(kPhaseYn, kPhaseD, {1, 0, 0}, {0, 0, 0}, 5.0f, 12.0f),
     Phases(kPhaseYn, kPhaseD, {0, 1, 0}, {0, 0, 0}, 5.0f, 12.0f), 0, 0.600, 0.01},
};

INSTANTIATE_TEST_SUITE_P(Polls, PhaseJudgement, ::testing::ValuesIn(kPhaseRows),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
