// The turns ratio application in the whole program on the simulator, as an operator runs it:
// the YNd11 transformer's definition loaded, the application chosen on its button, the Start
// key pressed and the pop-ups answered; then the stored records, the test file saved after the
// run, the list and the outputs checked.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "editors/files/FileMgr.h"
#include "foundation/MyBinFile.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/Instrument.h"
#include "instrument/MeasStatus.h"
#include "instrument/MeasSystem.h"
#include "platform/ui/controls/ListView.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/MainDlgFixture.h"

namespace program_test {
namespace {

constexpr int kTurnsRatioDialog = 13000;
constexpr int kResultList = 13063;
constexpr int kAlarmLabel = 13057;
constexpr int kFrequencyLabel = 13013;
constexpr int kSequenceStart = 23100;
constexpr int kSequenceContinue = 23101;
constexpr int kStartKey = 1;
constexpr int kStopKey = 2;

// Turns per phase of the scenario's YNd11 transformer (110 kV star over 21 kV delta) at a tap
// index of its tap changer: nominal index 8, 1.25 % per step, the voltage falling as the index
// rises.
double ScenarioTurns(int tapIndex) {
    return 110000.0 / std::sqrt(3.0) / 21000.0 * (1.0 + (8 - tapIndex) * 0.0125);
}

struct Stored {
    float turns = 0.0f;
    float phase = 0.0f;
    int tap = -1;
    int phaseIndex = -1;
    float frequency = 0.0f;
};

class TurnsRatioRun : public MainDlgTest {
protected:
    TurnsRatioRun()
        : MainDlgTest(TestProgram::Options{.prepare = [](const std::filesystem::path& root) {
              std::filesystem::create_directories(root / "program");
              std::filesystem::copy_file(
                  std::filesystem::path(TESTSET_SCENARIO_DIR) / "ynd11_oltc.dut",
                  root / "program" / "ynd11_oltc.dut");
          }}) {}

    void SetUp() override {
        MainDlgTest::SetUp();
        // The simulated front end has none of the errors the factory's ratio corrections are
        // for: the instrument is calibrated for it, as the ratio calibration leaves it.
        d.Do([this] {
            m_program.Root().Instrument().Core().GetAdc().GetRatioCorrections().Set({}, {});
        });
        ASSERT_TRUE(d.Read<bool>([] {
            CMyBinFile file;
            return file.OpenRead(L"\\Program\\ynd11_oltc.dut", nullptr) && theDutData->Read(file);
        }));
        d.Broadcast(WM_DUT_CHANGED, 1);
        d.Click(Ctl(kAppButtons[APP_TR]));
        ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_TR);
    }

    // The instrument knows where the tap changer stands.
    void SetTap(int index) {
        d.Do([index] { theMeasStatus->SetTap(0, index); });
        d.Broadcast(WM_TAP_CHANGED, 0, 1);
    }

    // A sequence over the taps `from` to `to` of the tap changer the instrument operates.
    void SetTapSequence(int from, int to) {
        d.Do([from, to] {
            CSetupData& setup = *theSetupData;
            setup.SetTapControlWinding(0);
            setup.SetRemoteControlled(1);
            setup.SetTapSelection(2);
            setup.SetAllTapsFrom(from);
            setup.SetAllTapsTo(to);
        });
    }

    std::vector<Stored> Records() {
        return d.Read<std::vector<Stored>>([] {
            std::vector<Stored> out;
            for (int i = 0; i < theMeasDataTR->GetCount(); ++i) {
                const CTRRecord& r = theMeasDataTR->GetRecord(i);
                out.push_back({r.RatioTurns, r.PhaseAngle, r.Tap1, r.PhaseIndex, r.Frequency});
            }
            return out;
        });
    }
    int ListRows() {
        const ui::WindowId list = d.Ctl(d.Ctl(Main(), kTurnsRatioDialog), kResultList);
        return d.Read<int>([&] {
            const auto* view =
                static_cast<const ui::ListView*>(m_program.Root().Windows().Find(list));
            return view->ItemCount();
        });
    }
    bool RunToTheEnd(int64_t limitMs) {
        return m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, limitMs);
    }
    bool OutputsOff() {
        return d.Read<bool>([this] { return m_program.Root().Instrument().AreOutputsOff(); });
    }
    void ExpectScenarioRatios(const std::vector<Stored>& records, size_t first, int tap) {
        ASSERT_GE(records.size(), first + 3);
        for (size_t p = 0; p < 3; ++p) {
            const Stored& r = records[first + p];
            SCOPED_TRACE(testing::Message() << "tap " << tap << " phase " << p);
            EXPECT_EQ(r.tap, tap);
            EXPECT_EQ(r.phaseIndex, static_cast<int>(p));
            EXPECT_NEAR(r.turns, ScenarioTurns(tap), ScenarioTurns(tap) * 0.001);
            EXPECT_LT(std::fabs(r.phase), 0.05f);
        }
    }
    std::string TestRecBytes() {
        const std::wstring path = d.Read<std::wstring>([] { return theFileMgr->GetTestRecPath(); });
        const auto host = m_program.DataRoot().Resolve(path);
        return host ? plat::test::Content(*host) : std::string();
    }
};

// Without the actual tap Start waits, saying why; with it the three phases are measured, kept
// as three records, shown in the list and saved in the test file.
TEST_F(TurnsRatioRun, AThreePhaseRunFromTheStartKeyKeepsTheScenariosRatios) {
    const ui::WindowId dialog = d.Ctl(Main(), kTurnsRatioDialog);
    EXPECT_FALSE(Look(kStartKey).enabled);
    EXPECT_EQ(d.Text(d.Ctl(dialog, kAlarmLabel)), L"No actual tap defined !");
    SetTap(8);
    ASSERT_TRUE(Look(kStartKey).enabled);
    d.Click(Key(kStartKey));
    EXPECT_TRUE(IsBusy());

    ASSERT_TRUE(RunToTheEnd(300'000));
    const std::vector<Stored> records = Records();
    ASSERT_EQ(records.size(), 3u);
    ExpectScenarioRatios(records, 0, 8);
    EXPECT_EQ(ListRows(), 3);
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->m_nMeasError; }), 0);
    EXPECT_GT(TestRecBytes().size(), 1000u) << "the test is saved after the run";
    Shoot("turns-ratio-after-run");
}

// A test whose frequency is neither of the setup's choices, 50 Hz from a file: the screen shows
// the frequency the source then runs at.
TEST_F(TurnsRatioRun, AFrequencyFromAFileIsShownAsTheSourceRunsIt) {
    d.Do([] { theSetupData->SetFrequency(50.0f); });
    d.Broadcast(WM_DATA_CHANGED, DATA_VOLTAGE, 0);
    const ui::WindowId dialog = d.Ctl(Main(), kTurnsRatioDialog);
    EXPECT_EQ(d.Text(d.Ctl(dialog, kFrequencyLabel)), L"50 Hz");
    SetTap(8);
    d.Click(Key(kStartKey));
    ASSERT_TRUE(RunToTheEnd(300'000));
    const std::vector<Stored> records = Records();
    ASSERT_EQ(records.size(), 3u);
    ExpectScenarioRatios(records, 0, 8);
    for (const Stored& r : records) {
        EXPECT_EQ(r.frequency, 50.0f);
    }
}

// Three taps of the tap changer the instrument moves: the sequence starts at the end of the range
// nearer to where it stands (a tie goes up), drives the tap changer there, and measures each tap.
TEST_F(TurnsRatioRun, ASequenceDrivesTheTapChangerOverThreeTaps) {
    SetTap(8);
    SetTapSequence(7, 9);
    d.Click(Key(kStartKey));
    ASSERT_TRUE(d.FindTop(kSequenceStart)) << "the first tap is confirmed";
    d.Click(d.Ctl(d.Top(kSequenceStart), kSequenceContinue));

    ASSERT_TRUE(RunToTheEnd(900'000));
    const std::vector<Stored> records = Records();
    ASSERT_EQ(records.size(), 9u);
    for (int step = 0; step < 3; ++step) {
        ExpectScenarioRatios(records, static_cast<size_t>(step) * 3, 7 + step);
    }
    EXPECT_EQ(d.Read<int>([] { return theMeasStatus->GetTap(0); }), 9);
    EXPECT_TRUE(OutputsOff());
}

// Stop in the middle of a sequence: the outputs go off, the taps measured before stay stored,
// and nothing of the stopped step is kept.
TEST_F(TurnsRatioRun, AStopInTheMiddleOfASequenceKeepsTheTapsMeasuredBefore) {
    SetTap(8);
    SetTapSequence(7, 9);
    d.Click(Key(kStartKey));
    d.Click(d.Ctl(d.Top(kSequenceStart), kSequenceContinue));
    ASSERT_TRUE(m_program.RunUntil(
        [] {
            return theMeasDataTR->GetCount() == 3 && theMeasSystem->GetRatioStepIndex() == 1 &&
                   theMeasSystem->m_nRunState == RUN_MEASURING;
        },
        600'000));
    d.Click(Key(kStopKey));
    ASSERT_TRUE(RunToTheEnd(60'000));
    EXPECT_TRUE(OutputsOff());
    const std::vector<Stored> records = Records();
    ASSERT_EQ(records.size(), 3u);
    ExpectScenarioRatios(records, 0, 7);
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->m_nRunState; }), RUN_STANDBY);
}

// The interlock opened during a run ends it with the lock's text; the results of the run before
// stay.
TEST_F(TurnsRatioRun, TheInterlockOpenedMidRunShowsTheLockAndKeepsTheData) {
    SetTap(8);
    d.Click(Key(kStartKey));
    ASSERT_TRUE(RunToTheEnd(300'000));
    ASSERT_EQ(Records().size(), 3u);

    SetTap(9);
    d.Click(Key(kStartKey));
    ASSERT_TRUE(m_program.RunUntil(
        [] {
            return theMeasSystem->GetRatioStepIndex() == 1 &&
                   theMeasSystem->m_nRunState == RUN_MEASURING;
        },
        300'000));
    m_program.Switch("interlock=open");
    ASSERT_TRUE(RunToTheEnd(60'000));
    const ui::WindowId dialog = d.Ctl(Main(), kTurnsRatioDialog);
    const std::wstring lock = d.Text(d.Ctl(dialog, kAlarmLabel));
    EXPECT_FALSE(lock.empty());
    const std::vector<Stored> records = Records();
    ASSERT_EQ(records.size(), 3u);
    ExpectScenarioRatios(records, 0, 8);
    Shoot("turns-ratio-interlock");
    m_program.Switch("interlock=closed");
}

}  // namespace
}  // namespace program_test
