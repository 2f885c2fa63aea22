// Applications one after another on the same transformer, as a test engineer scripts them over
// the remote control: each case on a fresh program and data root (whose definition is the
// simulated transformer's), every run ending without error, its records stored and within
// 0.1 % of the transformer. The applications that no script can start are started at the
// instrument by the operator, and the script follows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "tests/program/MagneticBalanceProgram.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/OperatorStarts.h"
#include "tests/program/RemoteRunClient.h"
#include "tests/program/ResistanceProgram.h"
#include "tests/program/ScriptedRun.h"
#include "tests/program/ShortCircuitProgram.h"
#include "tests/program/TapChangerProgram.h"
#include "tests/program/TurnsRatioProgram.h"
#include "tests/program/VectorGroupProgram.h"

namespace program_test {
namespace {

// A record a script measured without naming the tap was taken where the simulated changer
// stands: its nominal position, tap index 8.
int TapOf(int recorded) {
    return recorded < 0 ? 8 : recorded;
}

// The simulated transformer: what a resistance record of a winding and tap must read, between
// the terminals the instrument measures.
using ExpectedOhms = double (*)(int winding, int tap);

double Ynd11Ohms(int winding, int tap) {
    // HV star, phase to neutral: 0.532 + (17 - position) x 8.5 mOhm; LV delta of 70 mOhm a
    // phase, seen between two line terminals as 2/3 of it.
    return winding == 0 ? 0.532 + (16 - tap) * 0.0085 : 0.070 * 2.0 / 3.0;
}

double Dyn11Ohms(int winding, int) {
    // HV delta of 3.6 Ohm a phase between two line terminals; LV star phase to neutral.
    return winding == 0 ? 3.6 * 2.0 / 3.0 : 0.044;
}

double Yyn0Ohms(int winding, int) {
    // HV star without neutral of 3.6 Ohm a phase between two line terminals; LV star phase to
    // neutral.
    return winding == 0 ? 2.0 * 3.6 : 0.0025;
}

// The simulated transformer's turns ratio at a tap, as a turns ratio record must read it.
using ExpectedTurns = double (*)(int tap);

double Dyn11Turns(int) {
    // HV delta phase against LV star phase.
    return 110000.0 / (21000.0 / std::sqrt(3.0));
}

// The records of the applications that keep no resistance nor ratio, checked against the
// transformer after the sequence.
using OtherRecords = void (*)(ui::TestDriver& d);

struct SequenceCase {
    const char* name;
    // A preset, or a scenario file of the shipped scenarios folder.
    const char* scenario;
    std::vector<Step> steps;
    // None where the case is about how the runs end, not what they store.
    ExpectedOhms ohms = Ynd11Ohms;
    OtherRecords others = nullptr;
    ExpectedTurns turns = ScenarioTurns;
};

void ExpectVectorGroupBalanceAndImpedance(ui::TestDriver& d);
void ExpectTransitionsOfTheHeatedChanger(ui::TestDriver& d);

std::string ScenarioText(const char* scenario) {
    const std::filesystem::path file = std::filesystem::path(TESTSET_SCENARIO_DIR) / scenario;
    if (!std::filesystem::exists(file)) {
        return scenario;
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kHvOnly = "RES:SET:Phase:Select HV,1,1,1;RES:SET:Phase:Select LV,0,0,0";
const std::string kLvOnly = "RES:SET:Phase:Select HV,0,0,0;RES:SET:Phase:Select LV,1,1,1";
const std::string kDyn11Currents = "RES:SET:Current HV,5;RES:SET:Current LV,20";
const std::string kHvPhase1At5A =
    "RES:SET:Current HV,5;RES:SET:Phase:Select HV,1,0,0;RES:SET:Phase:Select LV,0,0,0";
const std::string kDyn11LvPhase1 =
    "RES:SET:Current LV,20;RES:SET:Phase:Select HV,0,0,0;RES:SET:Phase:Select LV,1,0,0";
// A short heat run of one phase of both windings; a run of direct current such as this one
// leaves the LV delta a circulating current that dies away over half a minute and more.
const Step kHeatRun{.settings = "HR:SET:Mode 1Ph;HR:SET:Interval 2;HR:SET:NumPoints 10",
                    .app = "HR",
                    .onceOpen = "MEAS:Continue"};

const SequenceCase kCases[] = {
    {"ResistanceThenTurnsRatio", "ynd11_oltc", {{"", "RES"}, {"", "TR"}}},
    {"TurnsRatioThenResistance", "ynd11_oltc", {{"", "TR"}, {"", "RES"}}},
    {"HvThenLvResistance", "ynd11_oltc", {{kHvOnly, "RES"}, {kLvOnly, "RES"}}},
    {"DemagnetisationThenResistance", "ynd11_oltc", {{"", "DEM"}, {"", "RES"}}},
    {"BothWindingsOfAPowerTransformer", "dyn11_power.scn", {{kDyn11Currents, "RES"}}, Dyn11Ohms},
    // The ratio run meets the core and the delta as the resistance run of both windings left
    // them.
    {"BothWindingsThenTurnsRatioOfAPowerTransformer",
     "dyn11_power.scn",
     {{kDyn11Currents, "RES"}, {"", "TR"}},
     Dyn11Ohms,
     nullptr,
     Dyn11Turns},
    {"TurnsRatioVectorGroupMagneticBalanceImpedance",
     "ynd11_oltc",
     {{"", "TR"},
      {"", "VGD"},
      {"", "MB", StartMagneticBalance},
      {"", "SCI", StartShortCircuitImpedance}},
     Ynd11Ohms,
     ExpectVectorGroupBalanceAndImpedance},
    {"TapChangerThenDemagnetisationOnTheHeatedTransformer",
     "ynd11_temp_rise.scn",
     {{"", "TCT", StartTapChanger}, {"", "DEM"}},
     Ynd11Ohms,
     ExpectTransitionsOfTheHeatedChanger},
    // Each run begins while the windings still carry what the run before left them.
    {"ResistanceTwice", "ynd11_oltc", {{"", "RES"}, {"", "RES"}}},
    {"HeatRunThenResistance", "ynd11_oltc", {kHeatRun, {"", "RES"}}},
    {"ResistanceThenVectorGroup", "ynd11_oltc", {{"", "RES"}, {"", "VGD"}}},
    {"HeatRunThenVectorGroup", "ynd11_oltc", {kHeatRun, {"", "VGD"}}},
    {"HeatRunThenDemagnetisation", "ynd11_oltc", {kHeatRun, {"", "DEM"}}},
    // A phase whose current two limbs share gives it back unevenly, and what then circulates
    // between their tied terminals must end in the instrument, not in the input clamps when the
    // run lets the winding go; so must what a decay leaves in a fed winding, at the run's end
    // and at each reversal of a demagnetisation.
    {"HvPhase1AloneThenHeatRun", "ynd11_oltc", {{kHvPhase1At5A, "RES"}, kHeatRun}, nullptr},
    {"LvPhase1OfAPowerTransformer", "dyn11_power.scn", {{kDyn11LvPhase1, "RES"}}, nullptr},
    {"StarStarDistribution", "yyn0_dist.scn", {{"", "RES"}, kHeatRun}, Yyn0Ohms},
    {"LvOfADeltaStarDistribution", "dyn5_dist.scn", {{kLvOnly, "RES"}}, nullptr},
    {"DemagnetisationOfASinglePhase", "single_phase.scn", {{"", "DEM"}}, nullptr},
};

class SequenceRunTest : public MainDlgTest, public testing::WithParamInterface<SequenceCase> {
protected:
    // The scenario's text lives until the program has read it, in its start.
    SequenceRunTest()
        : MainDlgTest(TestProgram::Options{.scenario = ScenarioText(GetParam().scenario),
                                           .remote = true}) {}

    void SetUp() override {
        MainDlgTest::SetUp();
        ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
        m_client.Set("REN");
        // The simulated front end has none of the errors the factory's ratio corrections are
        // for.
        d.Do([this] {
            m_program.Root().Instrument().Core().GetAdc().GetRatioCorrections().Set({}, {});
        });
    }

    // The run started remotely and followed to its end, as a script follows it; the error it
    // ended with (or that it did not end), and the states it went through.
    std::string Run(const Step& step) { return RunScripted(m_program, m_client, step); }

    // The event log file as far as the program has written it: the main dialog hands the
    // lines on once a second.
    std::string EventLog() {
        d.Advance(1100);
        const std::filesystem::path folder = m_program.DataRoot().ProgramFolder() / "Log";
        const auto logs = plat::ListFolder(folder, L"_*.log");
        if (!logs || logs->size() != 1) {
            ADD_FAILURE() << "one event log file";
            return {};
        }
        auto text = plat::ReadFile(folder / plat::EncodeUtf8((*logs)[0].name));
        return text ? *text : std::string();
    }

    RemoteRunClient m_client{d};
};

// YNd11: clock 11, the neutral on the star side only, each phase shifted by 330 degrees; the
// three limbs' pattern; each phase's impedance and the short-circuit voltage at the nominal tap.
void ExpectVectorGroupBalanceAndImpedance(ui::TestDriver& d) {
    const std::optional<CVGDRecord> group = VgdPairRecord(d);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->clock, 11);
    EXPECT_NE(group->primaryNeutral, 0);
    EXPECT_EQ(group->secondaryNeutral, 0);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_LT(std::fabs(std::remainder(group->shift[i] - 330.0, 360.0)), 1.0) << "shift " << i;
    }

    const std::vector<CMBRecord> balance = MbRecords(d);
    ASSERT_EQ(balance.size(), 1u);
    EXPECT_EQ(TapOf(balance[0].TapIndex), 8);
    ExpectCorePattern(balance[0]);

    const std::vector<SciStored> impedance = SciRecords(d);
    ASSERT_EQ(impedance.size(), 1u);
    ExpectScenarioImpedance(impedance[0], TapOf(impedance[0].tap1));
    const double uk = ScenarioTransformer::NominalUkPercent();
    EXPECT_NEAR(impedance[0].epsilon, uk, uk * 0.005);
}

void ExpectTransitionsOfTheHeatedChanger(ui::TestDriver& d) {
    ExpectEveryTransitionUp(
        d.Read<std::vector<TcTransition>>([] { return TransitionsOf(*theMeasDataTC); }),
        kOperatorTap, kOperatorLastTap, false);
}

TEST_P(SequenceRunTest, EveryRunMeasuresAndStoresTheTransformer) {
    const SequenceCase& c = GetParam();
    int resistanceRuns = 0;
    for (const Step& step : c.steps) {
        const size_t logged = EventLog().size();
        const std::string outcome = Run(step);
        EXPECT_TRUE(outcome.starts_with("NoError ")) << step.app << ": " << outcome;
        resistanceRuns += step.app == "RES" ? 1 : 0;
        // Every run gives the winding's energy to the instrument before it opens a relay: a
        // ratio run switches its feed off first, a direct-current run waits for still lines.
        const std::string run = EventLog().substr(logged);
        EXPECT_EQ(run.find("OVP Int Event"), std::string::npos) << step.app << ": " << run;
    }

    if (c.ohms == nullptr) {
        return;
    }
    const auto resistances = d.Read<std::vector<ResRecord>>([] {
        return ResRecordsOf(*theMeasDataRes, CStoreContext{*theDutData, *theSetupData});
    });
    EXPECT_EQ(resistances.size(), resistanceRuns == 0 ? 0u : 6u) << "HV and LV, three phases";
    for (const ResRecord& r : resistances) {
        const double expected = c.ohms(r.winding, TapOf(r.tap));
        EXPECT_NEAR(r.resistance, expected, expected * 0.001)
            << "winding " << r.winding << " phase " << r.phase << " tap " << r.tap;
    }
    const std::vector<Stored> ratios = StoredRecords(d);
    const bool ratioRun =
        std::any_of(c.steps.begin(), c.steps.end(), [](const Step& s) { return s.app == "TR"; });
    EXPECT_EQ(ratios.size(), ratioRun ? 3u : 0u);
    for (const Stored& r : ratios) {
        const double expected = c.turns(TapOf(r.tap));
        EXPECT_NEAR(r.turns, expected, expected * 0.001) << "phase " << r.phaseIndex;
    }
    if (c.others != nullptr) {
        c.others(d);
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, SequenceRunTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SequenceCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace program_test
