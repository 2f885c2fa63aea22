// The short-circuit impedance application in the whole program on the simulator, as an operator
// runs it: the LV terminals shorted on the fixture's control panel, the application chosen on
// its button, the Start key pressed and the pop-ups answered; then the stored records, the test
// file saved after the run, the list and the outputs checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/family/ChgDelIds.h"
#include "apps/ratio/AppSCIIds.h"
#include "foundation/ui/MsgDlgIds.h"
#include "resources/dialogs/AppFrames.h"
#include "shell/popups/KeyboardIds.h"
#include "shell/popups/ResSeqStartIds.h"
#include "tests/program/RemoteRunClient.h"
#include "tests/program/ShortCircuitProgram.h"

namespace program_test {
namespace {

// Three taps of the tap changer the instrument moves: the sequence starts at the end of the range
// nearer to where it stands, drives the tap changer there and measures each tap; every phase
// meets the leakage impedance of the scenario's transformer at that tap.
TEST_F(ShortCircuitRun, ASequenceOverThreeTapsMeetsTheScenariosLeakageImpedance) {
    m_program.Switch("lv_short=on");
    SetTap(8);
    SetTapSequence(7, 9);
    d.Click(Key(kSciStartKey));
    ASSERT_TRUE(d.FindTop(res_seq_start_ids::kDialog)) << "the first tap is confirmed";
    d.Click(d.Ctl(d.Top(res_seq_start_ids::kDialog), res_seq_start_ids::kContinue));

    ASSERT_TRUE(RunToTheEnd(900'000));
    const std::vector<SciStored> records = Records();
    ASSERT_EQ(records.size(), 3u);
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(records[static_cast<size_t>(step)].tap1, 7 + step);
        ExpectScenarioImpedance(records[static_cast<size_t>(step)], 7 + step);
    }
    const double uk = ScenarioTransformer::NominalUkPercent();
    EXPECT_NEAR(records[1].epsilon, uk, uk * 0.005);
    EXPECT_EQ(ListRows(), 9);
    EXPECT_TRUE(OutputsOff());
    const std::string saved = TestRecBytes();
    EXPECT_GT(saved.size(), 1000u) << "the test is saved after the run";
    Shoot("short-circuit-after-sequence");

    // The list view: the middle tap's second phase described anew, then its record deleted.
    d.Click(Key(6));
    TouchListCell(4, 1);
    d.ClickAt(*d.ClickPoint(d.Ctl(d.Top(chg_del_ids::kDialog), chg_del_ids::kChange)));
    const ui::WindowId entry = d.Ctl(d.Top(keyboard_ids::kDialog), keyboard_ids::kEntry);
    d.Do([&] { m_program.Root().Windows().Find(entry)->SetText(L"B-C at the nominal tap"); });
    d.Click(d.Ctl(d.Top(keyboard_ids::kDialog), keyboard_ids::kOk));
    EXPECT_EQ(d.Read<std::wstring>([] { return theMeasDataSCI->GetRecord(1).PhaseDescription[1]; }),
              L"B-C at the nominal tap");
    Shoot("short-circuit-list");
    TouchListCell(3, 1);
    ASSERT_TRUE(d.FindTop(chg_del_ids::kDialog));
    Shoot("short-circuit-list-popup");
    d.ClickAt(*d.ClickPoint(d.Ctl(d.Top(chg_del_ids::kDialog), chg_del_ids::kDelete)));
    d.Answer(msg_dlg_ids::kButton1);
    const std::vector<SciStored> left = Records();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].tap1, 7);
    EXPECT_EQ(left[1].tap1, 9);
    EXPECT_EQ(ListRows(), 6);
    EXPECT_LT(TestRecBytes().size(), saved.size()) << "the test is saved after the delete";
}

// The LV terminals open: the run meets the magnetising impedance, thousands of per cent of the
// rated voltage. Nothing is stored, and the alarm line says why until the next run.
TEST_F(ShortCircuitRun, WithoutTheShortNothingIsStoredAndTheScreenSaysWhy) {
    SetTap(8);
    d.Click(Key(kSciStartKey));
    ASSERT_TRUE(RunToTheEnd(300'000));
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(d.Text(d.Ctl(Dialog(), resources::kSCIFrame.nAlarm)),
              L"Second winding not short-circuited ! The measured data are not stored !");
    EXPECT_TRUE(Look(kSciStartKey).enabled);
    EXPECT_TRUE(OutputsOff());
    Shoot("short-circuit-open");

    m_program.Switch("lv_short=on");
    d.Click(Key(kSciStartKey));
    ASSERT_TRUE(RunToTheEnd(300'000));
    ASSERT_EQ(Records().size(), 1u);
    ExpectScenarioImpedance(Records()[0], 8);
    EXPECT_EQ(d.Text(d.Ctl(Dialog(), resources::kSCIFrame.nAlarm)), L"");
}

// With the store full the result table keeps this run's values, as measured: neither an older
// record of the same taps nor dashes stand in for the result that was not stored.
TEST_F(ShortCircuitRun, WithTheStoreFullTheTableKeepsThisRunsValues) {
    m_program.Switch("lv_short=on");
    SetTap(8);
    d.Click(Key(kSciStartKey));
    ASSERT_TRUE(RunToTheEnd(300'000));
    ASSERT_EQ(Records().size(), 1u);
    // The store filled with copies of that record, whose impedances read ten times as high.
    d.Do([] {
        theSetupData->SetOverwriteSCI(0);
        CMeasDataSCI& store = *theMeasDataSCI;
        for (float& z : store.GetRecord(0).Impedance) {
            z *= 10.0f;
        }
        int slot = -1;
        for (int i = 0; i < SCI_RECORD_COUNT && store.AddRecord(slot); ++i) {
            store.GetRecord(slot) = store.GetRecord(0);
        }
    });
    ASSERT_EQ(Records().size(), static_cast<size_t>(SCI_RECORD_COUNT));
    d.Click(Key(kSciStartKey));
    ASSERT_TRUE(RunToTheEnd(300'000));
    EXPECT_EQ(Records().size(), static_cast<size_t>(SCI_RECORD_COUNT)) << "nothing more is stored";
    const std::wstring shown = d.Text(d.Ctl(Dialog(), sci_ids::kImpedanceColumn.rows[0]));
    EXPECT_EQ(shown, d.Read<std::wstring>([] {
        const CMeasDataSCI& store = *theMeasDataSCI;
        CSCIRecord measured;
        store.GetPendingRecord(measured, 0, SCI_PHASES - 1);
        return store.FormatImpedance(measured, false, 0);
    }));
    EXPECT_NE(shown, d.Read<std::wstring>([] {
        const CMeasDataSCI& store = *theMeasDataSCI;
        return store.FormatImpedance(store.GetRecord(0), false, 0);
    }));
}

// Over the remote control on a fresh data root: the protocol names no short-circuit impedance
// application, so MEAS:App cannot choose it and MEAS:Start starts nothing in it; a run started
// by the Start key is followed by Testing? and MEAS:State? to its end, and MEAS:Stop stops one.
class RemoteShortCircuitRun : public ShortCircuitRun {
protected:
    RemoteShortCircuitRun() : ShortCircuitRun(true) {}
    RemoteRunClient m_client{d};
};

TEST_F(RemoteShortCircuitRun, TheRemoteControlFollowsAndStopsTheRun) {
    ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    m_program.Switch("lv_short=on");
    SetTap(8);
    m_client.Set("REN");
    m_client.Set("MEAS:App SCI");
    m_client.Set("RemoteToLocal");
    ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_SCI);
    m_client.Set("MEAS:Start");
    d.Advance(1000);
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "0\r\n") << "no remote start in this application";
    m_client.Set("GTL");

    // The hand-over took the definition's taps: the actual one is given again.
    SetTap(8);
    d.Click(Key(kSciStartKey));
    m_client.Set("REN");
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "1\r\n");
    m_client.FollowToStandbyWithoutError();
    ASSERT_EQ(Records().size(), 1u);
    ExpectScenarioImpedance(Records()[0], 8);

    m_client.Set("GTL");
    d.Click(Key(kSciStartKey));
    m_client.Set("REN");
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_MEASURING; }, 120'000));
    m_client.Set("MEAS:Stop");
    ASSERT_TRUE(RunToTheEnd(60'000));
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:State?\r\n", 2), "0\r\nStandby\r\n");
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(Records().size(), 1u);
}

}  // namespace
}  // namespace program_test
