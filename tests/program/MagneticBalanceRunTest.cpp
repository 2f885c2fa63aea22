// The magnetic balance application in the whole program on the simulator, from a fresh data
// root with the default scenario: a run of the three injections from the Start key, kept as one
// record with the pattern the scenario's three-limb core gives, shown, listed and saved; a stop
// in the middle that keeps nothing and leaves the outputs off; and a run a remote client follows
// but cannot start.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/ratio/AppMBIds.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/controls/ListView.h"
#include "resources/dialogs/AppFrames.h"
#include "shell/ProgramState.h"
#include "tests/program/MagneticBalanceProgram.h"
#include "tests/program/RemoteRunClient.h"

namespace program_test {
namespace {

constexpr int kMagneticBalanceRunStopKey = 2;
constexpr int kViewKey = 6;

// Without the actual tap of the star winding's tap changer Start waits; with it the three
// injections run, the middle limb's first, and are kept as one record of that tap.
TEST_F(MagneticBalanceRun, ARunFromTheStartKeyKeepsThePatternOfTheThreeLimbCore) {
    SetTap(-1);
    const ui::WindowId dialog = d.Ctl(Main(), resources::kMBFrame.nDialog);
    EXPECT_FALSE(Look(kMbStartKey).enabled);
    SetTap(8);
    ASSERT_TRUE(Look(kMbStartKey).enabled);
    d.Click(Key(kMbStartKey));
    EXPECT_TRUE(IsBusy());
    ASSERT_TRUE(RunUntilState(RUN_MEASURING, 120'000));
    Shoot("magnetic-balance-running");

    ASSERT_TRUE(RunToTheEnd(600'000));
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), 0);
    ASSERT_EQ(StoredCount(), 1);
    const CMBRecord record = StoredRecord(0);
    EXPECT_EQ(record.TapIndex, 8);
    EXPECT_EQ(record.ColumnText[0], L"A-N");
    ExpectCorePattern(record);
    EXPECT_TRUE(OutputsOff());
    EXPECT_GT(TestRecBytes().size(), 1000u) << "the test is saved after the run";

    // The record on the screen: percentages, and a sound core marks no imbalance.
    EXPECT_TRUE(d.Visible(d.Ctl(dialog, mb_ids::kFirstPercent)));
    EXPECT_FALSE(d.Text(d.Ctl(dialog, mb_ids::kFirstPercent)).empty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(d.Visible(d.Ctl(dialog, mb_ids::kFirstMarker + i))) << i;
    }
    Shoot("magnetic-balance-after-run");
    d.Click(Key(kViewKey));
    const ui::WindowId list = d.Ctl(dialog, mb_ids::kList);
    ASSERT_TRUE(d.Visible(list));
    EXPECT_EQ(d.Read<int>([this, list] {
        return static_cast<const ui::ListView*>(m_program.Root().Windows().Find(list))->ItemCount();
    }),
              3);
    Shoot("magnetic-balance-list");
}

TEST_F(MagneticBalanceRun, AStopInTheMiddleKeepsNothingAndLeavesTheOutputsOff) {
    SetTap(8);
    d.Click(Key(kMbStartKey));
    ASSERT_TRUE(RunUntilState(RUN_MEASURING, 120'000));
    ASSERT_TRUE(Look(kMagneticBalanceRunStopKey).enabled);
    d.Click(Key(kMagneticBalanceRunStopKey));
    ASSERT_TRUE(RunToTheEnd(120'000));
    EXPECT_EQ(StoredCount(), 0);
    EXPECT_TRUE(OutputsOff());
    EXPECT_TRUE(Look(kMbStartKey).enabled) << "ready for the next run";
}

// Over the remote control: a client chooses the application and hands it over, but the
// magnetic balance starts and stops only from its own keys (a client's MEAS:Start and MEAS:Stop
// do nothing for it); the client follows the operator's run to its end.
class MagneticBalanceRemote : public MagneticBalanceRun {
protected:
    MagneticBalanceRemote() : MagneticBalanceRun(true) {}
    void SetUp() override {
        MagneticBalanceRun::SetUp();
        ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    }
    RemoteRunClient m_client{d};
};

constexpr int kLocalKey = 8;

TEST_F(MagneticBalanceRemote, AClientChoosesItAndFollowsTheOperatorsRunButNeitherStartsNorStopsIt) {
    SetTap(8);
    m_client.Set("REN");
    m_client.Set("MEAS:App MB");
    m_client.Set("RemoteToLocal");
    ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_MB);
    m_client.Set("MEAS:Start");
    d.Advance(2'000);
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "0\r\n");
    EXPECT_FALSE(IsBusy());

    // The operator takes the instrument back and starts; the client follows the run.
    d.Click(Key(kLocalKey));
    ASSERT_TRUE(Look(kMbStartKey).enabled);
    d.Click(Key(kMbStartKey));
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "1\r\n");
    m_client.FollowThroughMeasuring();
    ASSERT_TRUE(RunToTheEnd(60'000));
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:Error?\r\n", 2), "0\r\nNoError\r\n");
    ASSERT_EQ(StoredCount(), 1);
    ExpectCorePattern(StoredRecord(0));

    // A client's stop leaves the operator's run going; the Stop key ends it.
    d.Click(Key(kMbStartKey));
    ASSERT_TRUE(RunUntilState(RUN_MEASURING, 120'000));
    m_client.Set("MEAS:Stop");
    d.Advance(2'000);
    EXPECT_TRUE(IsBusy());
    d.Click(Key(kMagneticBalanceRunStopKey));
    ASSERT_TRUE(RunToTheEnd(120'000));
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(StoredCount(), 1);
}

// The balance an independent linear model of the core gives: limbs A, B, C side by side, the
// outer ones `f` times the middle one's reluctance, a zero-sequence path `z` times it, joined
// at the yoke potential u. Each injection drives the limbs with the MMFs `mmf` and is read as
// the differences of the limb fluxes over the terminal pairs `pairs` (a limb and -1: that limb
// against the neutral); the first pair is the supplied one.
struct BalanceInjection {
    std::array<double, 3> mmf;
    std::array<std::array<int, 2>, 3> pairs;
};

std::array<double, 3> ModelRatios(const BalanceInjection& injection) {
    const double f = sim::CoreParams{}.outerLimbFactor;
    const double z = sim::CoreParams{}.zeroSeqFactor;
    const std::array<double, 3> reluctance{f, 1.0, f};
    double weighted = 0.0;
    double conductance = 1.0 / z;
    for (size_t k = 0; k < 3; ++k) {
        weighted += injection.mmf[k] / reluctance[k];
        conductance += 1.0 / reluctance[k];
    }
    const double u = weighted / conductance;
    std::array<double, 3> flux{};
    for (size_t k = 0; k < 3; ++k) {
        flux[k] = (injection.mmf[k] - u) / reluctance[k];
    }
    auto across = [&flux](const std::array<int, 2>& pair) {
        const double minus = pair[1] < 0 ? 0.0 : flux[static_cast<size_t>(pair[1])];
        return std::abs(flux[static_cast<size_t>(pair[0])] - minus);
    };
    const double supplied = across(injection.pairs[0]);
    return {1.0, across(injection.pairs[1]) / supplied, across(injection.pairs[2]) / supplied};
}

// A star with its neutral is supplied phase to neutral, the middle limb first; a star without
// it between two lines, the outer lines first, and read over the third terminal.
constexpr std::array<BalanceInjection, 3> kStarWithNeutral = {{
    {{0.0, 1.0, 0.0}, {{{1, -1}, {0, -1}, {2, -1}}}},
    {{1.0, 0.0, 0.0}, {{{0, -1}, {1, -1}, {2, -1}}}},
    {{0.0, 0.0, 1.0}, {{{2, -1}, {0, -1}, {1, -1}}}},
}};
constexpr std::array<BalanceInjection, 3> kStarWithoutNeutral = {{
    {{1.0, 0.0, -1.0}, {{{0, 2}, {0, 1}, {1, 2}}}},
    {{1.0, -1.0, 0.0}, {{{0, 1}, {0, 2}, {2, 1}}}},
    {{0.0, 1.0, -1.0}, {{{1, 2}, {1, 0}, {0, 2}}}},
}};

// Distribution transformers without a delta, their magnetising current set so that the bridge
// draws about 0.08 mA at 67 V (small) or some milliamperes (normal).
struct LoadCase {
    const char* name;
    const char* hv;
    const char* lv;
    int clock;
    const char* i0Percent;
    const std::array<BalanceInjection, 3>* injections;
};

std::string ScenarioOf(const LoadCase& c) {
    return std::string("dut=transformer\ndut.rated_va=400e3\ndut.rated_hz=50\ndut.uk_percent=4\n") +
           "dut.hv.connection=" + c.hv + "\ndut.hv.rated_v=10000\ndut.hv.phase_ohms=3.6\n" +
           "dut.lv.connection=" + c.lv + "\ndut.lv.rated_v=400\ndut.lv.phase_ohms=0.0025\n" +
           "dut.lv.material=aluminium\ndut.clock=" + std::to_string(c.clock) +
           "\nfixture=standard\ncore.i0_percent=" + c.i0Percent + "\n";
}

class MagneticBalanceLoad : public MagneticBalanceRun,
                            public ::testing::WithParamInterface<LoadCase> {
protected:
    MagneticBalanceLoad() : MagneticBalanceRun(Kept(ScenarioOf(GetParam()))) {}

private:
    // The scenario text outlives the program built on it: one test runs at a time.
    static std::string_view Kept(std::string text) {
        static std::string kept;
        kept = std::move(text);
        return kept;
    }
};

// The readings follow the core's reluctances however small the magnetising current: the
// inputs that read the unexcited windings load them too little to pull their voltages down.
TEST_P(MagneticBalanceLoad, ReadingsFollowTheReluctancesOfTheCore) {
    ASSERT_TRUE(Look(kMbStartKey).enabled);
    d.Click(Key(kMbStartKey));
    ASSERT_TRUE(RunToTheEnd(600'000));
    ASSERT_EQ(StoredCount(), 1);
    const CMBRecord record = StoredRecord(0);
    constexpr double kBalancePoints = 0.005;
    for (size_t j = 0; j < MB_INJECTIONS; ++j) {
        const std::array<double, 3> expected = ModelRatios((*GetParam().injections)[j]);
        for (size_t k = 1; k < MB_POSITIONS; ++k) {
            EXPECT_NEAR(record.Ratio[j][k], expected[k], kBalancePoints)
                << "injection " << j << " reading " << k << " at " << record.Current[j][0] << " A";
        }
    }
}

constexpr std::array kLoadCases = {
    LoadCase{"YNyn0Small", "yn", "yn", 0, "0.01", &kStarWithNeutral},
    LoadCase{"YNyn0Normal", "yn", "yn", 0, "1", &kStarWithNeutral},
    LoadCase{"Yzn11Small", "y", "zn", 11, "0.015", &kStarWithoutNeutral},
    LoadCase{"Yzn11Normal", "y", "zn", 11, "1", &kStarWithoutNeutral},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, MagneticBalanceLoad, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& c) {
                             return std::string(c.param.name);
                         });

}  // namespace
}  // namespace program_test
