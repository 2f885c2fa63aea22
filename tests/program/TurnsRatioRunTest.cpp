// The turns ratio application in the whole program on the simulator, as an operator runs it:
// the YNd11 transformer's definition loaded, the application chosen on its button, the Start
// key pressed and the pop-ups answered; then the stored records, the test file saved after the
// run, the list and the outputs checked.
#include <gtest/gtest.h>

#include <vector>

#include "apps/ratio/AppTRIds.h"
#include "resources/dialogs/AppFrames.h"
#include "shell/popups/ResSeqStartIds.h"
#include "tests/program/TurnsRatioProgram.h"

namespace program_test {
namespace {

// Without the actual tap Start waits, saying why; with it the three phases are measured, kept
// as three records, shown in the list and saved in the test file.
TEST_F(TurnsRatioRun, AThreePhaseRunFromTheStartKeyKeepsTheScenariosRatios) {
    SetTap(-1);
    const ui::WindowId dialog = d.Ctl(Main(), resources::kTRFrame.nDialog);
    EXPECT_FALSE(Look(kStartKey).enabled);
    EXPECT_EQ(d.Text(d.Ctl(dialog, resources::kTRFrame.nAlarm)), L"No actual tap defined !");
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
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), 0);
    EXPECT_GT(TestRecBytes().size(), 1000u) << "the test is saved after the run";
    Shoot("turns-ratio-after-run");
}

// A test whose frequency is neither of the setup's choices, 50 Hz from a file: the screen shows
// the frequency the source then runs at.
TEST_F(TurnsRatioRun, AFrequencyFromAFileIsShownAsTheSourceRunsIt) {
    d.Do([] { theSetupData->SetFrequency(50.0f); });
    d.Broadcast(WM_DATA_CHANGED, DATA_VOLTAGE, 0);
    const ui::WindowId dialog = d.Ctl(Main(), resources::kTRFrame.nDialog);
    EXPECT_EQ(d.Text(d.Ctl(dialog, tr_ids::kFrequency)), L"50 Hz");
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
    ASSERT_TRUE(d.FindTop(res_seq_start_ids::kDialog)) << "the first tap is confirmed";
    d.Click(d.Ctl(d.Top(res_seq_start_ids::kDialog), res_seq_start_ids::kContinue));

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
    d.Click(d.Ctl(d.Top(res_seq_start_ids::kDialog), res_seq_start_ids::kContinue));
    ASSERT_TRUE(m_program.RunUntil(
        [] {
            return theMeasDataTR->GetCount() == 3 && theMeasSystem->GetRatioStepIndex() == 1 &&
                   theMeasSystem->GetRunState() == RUN_MEASURING;
        },
        600'000));
    d.Click(Key(kStopKey));
    ASSERT_TRUE(RunToTheEnd(60'000));
    EXPECT_TRUE(OutputsOff());
    const std::vector<Stored> records = Records();
    ASSERT_EQ(records.size(), 3u);
    ExpectScenarioRatios(records, 0, 7);
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetRunState(); }), RUN_STANDBY);
}

// The interlock opened during a run ends it with the lock's text; the results of the run before
// stay.
TEST_F(TurnsRatioRun, TheInterlockOpenedMidRunShowsTheLockAndKeepsTheData) {
    ASSERT_NO_FATAL_FAILURE(RunOnceAndStartAgain());
    ASSERT_TRUE(m_program.RunUntil(
        [] {
            return theMeasSystem->GetRatioStepIndex() == 1 &&
                   theMeasSystem->GetRunState() == RUN_MEASURING;
        },
        300'000));
    m_program.Switch("interlock=open");
    ASSERT_TRUE(RunToTheEnd(60'000));
    const ui::WindowId dialog = d.Ctl(Main(), resources::kTRFrame.nDialog);
    const std::wstring lock = d.Text(d.Ctl(dialog, resources::kTRFrame.nAlarm));
    EXPECT_FALSE(lock.empty());
    const std::vector<Stored> records = Records();
    ASSERT_EQ(records.size(), 3u);
    ExpectScenarioRatios(records, 0, 8);
    Shoot("turns-ratio-interlock");
    m_program.Switch("interlock=closed");
}

}  // namespace
}  // namespace program_test
