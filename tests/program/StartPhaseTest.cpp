// The start of a run is prepared before its request is placed: a pop-up of the start may stay
// open while the poll goes on and the instrument locks and unlocks, and the run still starts
// once, stores its result once and ends once; or, still locked when the operator goes on, it
// ends without a run.
#include <gtest/gtest.h>

#include <vector>

#include "resources/dialogs/AppFrames.h"
#include "shell/popups/ResSeqStartIds.h"
#include "tests/program/MessageProbe.h"
#include "tests/program/TurnsRatioProgram.h"

namespace program_test {
namespace {

class StartPhase : public TurnsRatioRun {
protected:
    // The tap changer at tap 8, a sequence of that one tap that the instrument operates: Start
    // opens the confirmation of the tap, which the test keeps open.
    void OpenTheStartsConfirmation() {
        SetTap(8);
        SetTapSequence(8, 8);
        d.Click(Key(kStartKey));
        ASSERT_TRUE(d.FindTop(res_seq_start_ids::kDialog)) << "the tap is confirmed";
    }
    void Confirm() {
        d.Click(d.Ctl(d.Top(res_seq_start_ids::kDialog), res_seq_start_ids::kContinue));
    }
    // The instrument locks and unlocks again while the confirmation is open, over many polls.
    void LockMeanwhile() {
        d.Advance(2000);
        m_program.Switch("interlock=open");
        d.Advance(2000);
    }
    void UnlockMeanwhile() {
        m_program.Switch("interlock=closed");
        d.Advance(2000);
    }

    MessageProbe probe{d, m_program.Root().Windows(), {WM_BUSY_CHANGED}};
};

TEST_F(StartPhase, ARunWhoseConfirmationStaysOpenStartsAndEndsOnce) {
    OpenTheStartsConfirmation();
    LockMeanwhile();
    UnlockMeanwhile();
    ASSERT_TRUE(d.FindTop(res_seq_start_ids::kDialog));
    EXPECT_TRUE(IsBusy());
    EXPECT_EQ(probe.WParams(WM_BUSY_CHANGED).size(), 1u);
    Confirm();

    ASSERT_TRUE(RunToTheEnd(300'000));
    const std::vector<Stored> records = Records();
    ASSERT_EQ(records.size(), 3u) << "one three-phase result";
    ExpectScenarioRatios(records, 0, 8);
    EXPECT_EQ(ListRows(), 3);
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(probe.WParams(WM_BUSY_CHANGED).size(), 2u) << "set once, cleared once";
}

TEST_F(StartPhase, AStartConfirmedWhileTheInstrumentIsLockedEndsWithoutARun) {
    OpenTheStartsConfirmation();
    LockMeanwhile();
    Confirm();
    d.Advance(2000);
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(probe.WParams(WM_BUSY_CHANGED).size(), 2u);
    EXPECT_TRUE(Records().empty());
    const std::wstring lock =
        d.Text(d.Ctl(d.Ctl(Main(), resources::kTRFrame.nDialog), resources::kTRFrame.nAlarm));
    EXPECT_EQ(lock.rfind(L"System Locked: ", 0), 0u) << "the lock shows";
    UnlockMeanwhile();
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(OutputsOff());
}

}  // namespace
}  // namespace program_test
