/*
 * Drives the tap confirmation pop-up from outside, as an operator would, in its by-hand and
 * by-instrument forms. The fixture fills the shared DUT, setup and measurement data, then Open
 * starts the pop-up's modal run and leaves it standing while the test clicks, advances time and
 * reads controls. The run's result reaches the answer only when the pop-up closes, so an empty
 * answer means it is still waiting. A test may therefore look up controls only between Open and
 * the action that closes the pop-up. Tap indices count from 0 while the displayed names count from
 * 1, so tap 9 reads "10".
 */
#include "shell/popups/ResSeqStartDlg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "InstrumentUiTest.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/Styles.h"
#include "shell/popups/ResSeqStartIds.h"
#include "shell/popups/TapSltnIds.h"
#include "testrecord/DataGlobals.h"

namespace shell_test {
namespace {

constexpr int kPopup = CResSeqStartDlg::kDialogId;

// The tap field turns this colour when Continue is refused for want of a recorded tap.
constexpr ui::Colorref kRed = ui::Rgb(255, 100, 100);

// Open turns this into the setup's remote-controlled flag: ByInstrument gives 1, ByHand gives 0.
enum class TapChanger { ByHand, ByInstrument };

// A tap sequence of the HV winding, whose 17 taps are named "1" to "17", about to measure at
// tap 9 ("10"). The simulated tap changer stands on its position 9 (tap 8).
class ResSeqStartDlgTest : public AnsweringPopupTest {
protected:
    // Differs from every recorded tap passed to Open, so the number in the field tells which of
    // the two the pop-up took.
    static constexpr int kRequestedTap = 9;

    // Every name is its index plus one, so a mix-up of index and name shows up in the texts
    // compared below.
    ResSeqStartDlgTest() {
        driver.Do([] {
            theDutData->SetTapChanger(0, true);
            for (int tap = 0; tap < 17; ++tap) {
                theDutData->SetTap(0, tap, {std::to_wstring(tap + 1), 0, 0.0f});
            }
            theSetupData->SetTapControlWinding(0);
        });
    }

    // Stores the settings before the pop-up is built, then blocks in RunForTap until it closes;
    // the test carries on meanwhile. The recorded tap is written every time, so one left by an
    // earlier Open cannot leak in, and the default of -1 stands for none recorded. The assertion
    // at the end leaves only this helper, not the calling test.
    void Open(TapChanger tapChanger, int recordedTap = -1) {
        driver.Do([=, this] {
            answer.reset();
            theSetupData->SetRemoteControlled(tapChanger == TapChanger::ByInstrument ? 1 : 0);
            theMeasStatus->SetTap(0, recordedTap);
            CResSeqStartDlg popup(ui.System());
            answer = popup.RunForTap(kRequestedTap);
        });
        ASSERT_TRUE(driver.FindTop(kPopup)) << "the pop-up opened";
    }
    // Looks the control up afresh on each call, so the same id works after the pop-up is minimized
    // or opened again.
    ui::WindowId Ctl(int id) { return driver.Ctl(driver.Top(kPopup), id); }
    // The background of the tap field, inside its edge.
    ui::Colorref TapBackground() {
        const ui::Rect r = driver.ScreenRect(Ctl(res_seq_start_ids::kTapPosition));
        return Pixel(r.left + 4, r.top + 4);
    }
    int RecordedTap() {
        return driver.Read<int>([] { return theMeasStatus->GetTap(0); });
    }
};

// Recorded tap 3 would read "4", so the "10" in the field can only come from the requested tap. In
// the blink table the changes fall at 50, 550, 1,050 and 1,550 ms; the entry at 500 proves that
// nothing moves just before the second change. The bitmaps run 2268, 2269, 2270 and then start
// over at 2268.
TEST_F(ResSeqStartDlgTest, ByHandItAsksForTheRequestedTapAndBlinks) {
    // A recorded tap does not matter to a tap changer moved by hand.
    Open(TapChanger::ByHand, 3);
    const ui::WindowId popup = driver.Top(kPopup);
    EXPECT_EQ(driver.Text(popup), L"Tap Position Confirmation");
    EXPECT_EQ(driver.ScreenRect(popup), (ui::Rect{20, 80, 659, 450}));
    EXPECT_EQ(driver.Text(Ctl(res_seq_start_ids::kWinding)), L"HV");
    EXPECT_EQ(driver.Text(Ctl(res_seq_start_ids::kPrompt)), L"Set tap position to");
    EXPECT_EQ(driver.Text(Ctl(res_seq_start_ids::kTapPosition)), L"10");
    const ui::WindowId tap = Ctl(res_seq_start_ids::kTapPosition);
    // By hand the field has no sunken edge.
    EXPECT_EQ(driver.Read<uint32_t>([&] { return ui.System().Find(tap)->ExStyle(); }) &
                  ui::exstyle::kClientEdge,
              0u);
    EXPECT_FALSE(driver.Visible(Ctl(res_seq_start_ids::kHint)));
    EXPECT_EQ(driver.Describe(Ctl(res_seq_start_ids::kContinue)).at("bitmap"), L"2201");
    EXPECT_EQ(driver.Describe(Ctl(res_seq_start_ids::kCancel)).at("bitmap"), L"2206");
    EXPECT_EQ(driver.Describe(Ctl(res_seq_start_ids::kMinimize)).at("bitmap"), L"2327");
    // On as the pop-up opens, off at the first tick, then a change every 500 ms, the picture
    // turning on with it.
    ExpectBlinking(Ctl(res_seq_start_ids::kPicture), {{0, true, L"2268"},
                                                      {50, false, L"2269"},
                                                      {500, false, L"2269"},
                                                      {550, true, L"2270"},
                                                      {1'050, false, L"2268"},
                                                      {1'550, true, L"2269"}});
    EXPECT_FALSE(Answer()) << "nobody confirmed yet";
    Shoot("sequence-start-23100-by-hand");
    // Ends the modal run, so that the pop-up does not outlive the test.
    driver.Click(Ctl(res_seq_start_ids::kCancel));
}

// The operator turns the tap changer up by one from its own controls; its motor takes 4.5 s,
// and its feedback contact reaches the instrument 350 ms later.
TEST_F(ResSeqStartDlgTest, ByHandTheTapChangerReportingTheEndOfItsStepConfirms) {
    Open(TapChanger::ByHand);
    // Time alone must not confirm: two seconds pass with no step and the answer stays empty.
    driver.Advance(2'000);
    ASSERT_FALSE(Answer());
    Panel("tap=up");
    // The report is due about 4,500 + 350 = 4,850 ms after the step begins, well within this
    // limit.
    const std::optional<int64_t> closed = WaitForClose(10'000);
    ASSERT_TRUE(closed) << "the report did not confirm";
    EXPECT_EQ(Answer(), true);
    // The lower bound rules out a pop-up that closes as soon as the step begins.
    EXPECT_GE(*closed, 4'500) << "it waited for the tap changer";
    EXPECT_FALSE(SignalOutput());
}

TEST_F(ResSeqStartDlgTest, TheOperatorContinuesOrStopsTheSequence) {
    struct Case {
        const char* name;
        TapChanger tapChanger;
        bool minimized;
        std::function<void()> act;
        bool answer;
    };
    // Ctl runs inside the returned function, not here, because no pop-up exists yet while the
    // table is being built.
    const auto click = [this](int id) { return [this, id] { driver.Click(Ctl(id)); }; };
    // Switching to remote mode closes the pop-up with the same answer as Cancel.
    const auto toRemote = [this] { driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1); };
    const Case cases[] = {
        {"Continue by hand", TapChanger::ByHand, false, click(res_seq_start_ids::kContinue), true},
        {"Continue, instrument", TapChanger::ByInstrument, false,
         click(res_seq_start_ids::kContinue), true},
        {"Cancel by hand", TapChanger::ByHand, false, click(res_seq_start_ids::kCancel), false},
        {"Cancel, instrument", TapChanger::ByInstrument, false, click(res_seq_start_ids::kCancel),
         false},
        {"remote mode", TapChanger::ByHand, false, toRemote, false},
        {"Continue from the bar", TapChanger::ByHand, true, click(res_seq_start_ids::kContinue),
         true},
        {"Cancel from the bar", TapChanger::ByInstrument, true, click(res_seq_start_ids::kCancel),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.tapChanger, 4);
        if (c.minimized) {
            driver.Click(Ctl(res_seq_start_ids::kMinimize));
        }
        // Lets the blinking pass its changes at 50 and 550 ms, so the action meets a pop-up whose
        // timer has already run.
        driver.Advance(600);
        c.act();
        EXPECT_EQ(Answer(), c.answer);
        EXPECT_FALSE(driver.FindTop(kPopup));
        EXPECT_FALSE(SignalOutput());
        // Neither way out touches the recorded tap: it stays 4 and does not become the requested
        // 9, even after Continue.
        EXPECT_EQ(RecordedTap(), 4);
    }
}

// The bar keeps what is needed to decide, the two buttons, the winding and the tap, and hides the
// rest. Both buttons take its full height, from 430 to 480.
TEST_F(ResSeqStartDlgTest, MinimizedItIsABarOverTheSoftKeys) {
    Open(TapChanger::ByInstrument, 4);
    driver.Click(Ctl(res_seq_start_ids::kMinimize));
    EXPECT_EQ(driver.ScreenRect(driver.Top(kPopup)), (ui::Rect{0, 430, 679, 480}));
    struct Control {
        int id;
        bool visible;
    };
    // Each element names its type because a loop over a braced list can deduce the element type
    // only that way.
    for (const Control& c :
         {Control{res_seq_start_ids::kContinue, true}, Control{res_seq_start_ids::kCancel, true},
          Control{res_seq_start_ids::kWinding, true},
          Control{res_seq_start_ids::kTapPosition, true},
          Control{res_seq_start_ids::kMinimize, false}, Control{res_seq_start_ids::kPicture, false},
          Control{res_seq_start_ids::kPrompt, false}, Control{res_seq_start_ids::kHint, false}}) {
        SCOPED_TRACE(c.id);
        const ui::WindowId control = Ctl(c.id);
        EXPECT_EQ(driver.Read<bool>([&] { return ui.System().Find(control)->IsShown(); }),
                  c.visible);
    }
    EXPECT_EQ(driver.ScreenRect(Ctl(res_seq_start_ids::kCancel)), (ui::Rect{539, 430, 679, 480}));
    EXPECT_EQ(driver.ScreenRect(Ctl(res_seq_start_ids::kContinue)), (ui::Rect{400, 430, 540, 480}));
    EXPECT_EQ(driver.ScreenRect(Ctl(res_seq_start_ids::kTapPosition)),
              (ui::Rect{131, 455, 211, 481}));
    Shoot("sequence-start-23100-minimized");
    driver.Click(Ctl(res_seq_start_ids::kCancel));
}

// The tap changer the instrument drives: it has to say where it stands before the sequence may
// start, and it waits for the operator even when the tap changer reports a step.
TEST_F(ResSeqStartDlgTest, ByInstrumentNoRecordedTapIsRefusedUntilTheOperatorSetsIt) {
    Open(TapChanger::ByInstrument);
    EXPECT_EQ(driver.Text(driver.Top(kPopup)), L"Tap Position Synchronisation");
    EXPECT_EQ(driver.Text(Ctl(res_seq_start_ids::kPrompt)), L"Actual Tap Position");
    EXPECT_EQ(driver.Text(Ctl(res_seq_start_ids::kTapPosition)), L"?");
    EXPECT_EQ(driver.Describe(Ctl(res_seq_start_ids::kPicture)).at("bitmap"), L"2266");
    EXPECT_FALSE(driver.Visible(Ctl(res_seq_start_ids::kHint)));
    EXPECT_EQ(TapBackground(), ui::kWhite);

    // With no recorded tap, Continue leaves the pop-up open and marks the field instead of
    // answering.
    driver.Click(Ctl(res_seq_start_ids::kContinue));
    EXPECT_FALSE(Answer());
    EXPECT_EQ(TapBackground(), kRed);
    Shoot("sequence-start-23100-no-tap");
    // A touch beside the fields takes the red back.
    const ui::Rect popup = driver.ScreenRect(driver.Top(kPopup));
    driver.ClickAt({popup.left + 300, popup.top + 120});
    EXPECT_EQ(TapBackground(), ui::kWhite);
    // Brings the red back, so that the later touch on the tap field can be seen to clear it too.
    driver.Click(Ctl(res_seq_start_ids::kContinue));
    EXPECT_EQ(TapBackground(), kRed);

    // The 6,000 ms outlast the step and its report, about 4,850 ms, so the report has come in and
    // been ignored. The step also moves the tap changer from position 9 to 10, the one picked
    // below.
    Panel("tap=up");
    driver.Advance(6'000);
    EXPECT_FALSE(Answer()) << "the instrument's tap changer does not confirm by itself";

    driver.Click(Ctl(res_seq_start_ids::kTapPosition));
    EXPECT_EQ(TapBackground(), ui::kWhite);
    ASSERT_TRUE(driver.FindTop(tap_sltn_ids::kDialog));
    const ui::WindowId selection = driver.Top(tap_sltn_ids::kDialog);
    EXPECT_EQ(driver.Text(selection), L"Select actual Tap Position (HV)");
    EXPECT_EQ(driver.ScreenRect(selection), (ui::Rect{54, 95, 624, 435}));
    EXPECT_FALSE(driver.Enabled(driver.Ctl(selection, 22202)));
    // The tap changer stands on position 10 now: tap 9.
    const ui::WindowId tapList = driver.Ctl(selection, tap_sltn_ids::kList);
    // Item 9 of the list is the tap named "10". Its label rectangle is in the list's client
    // coordinates and has to be converted to the screen before its centre can be clicked; value()
    // throws if the item has no rectangle.
    const ui::Point at = driver.Read<ui::Point>([&] {
        const auto* list = static_cast<const ui::ListView*>(ui.System().Find(tapList));
        const ui::Rect r = list->ClientToScreen(list->LabelRect(9).value());
        return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    });
    driver.ClickAt(at);
    EXPECT_FALSE(driver.FindTop(tap_sltn_ids::kDialog));
    // A single click on the item both stores the tap and closes the selection.
    EXPECT_EQ(RecordedTap(), 9);
    EXPECT_EQ(driver.Text(Ctl(res_seq_start_ids::kTapPosition)), L"10");
    EXPECT_TRUE(driver.Visible(Ctl(res_seq_start_ids::kHint)));
    // Taking the broadcasts also removes them, so the check after Continue sees only what was sent
    // since.
    EXPECT_EQ(TakeBroadcasts(WM_TAP_CHANGED),
              (std::vector<std::pair<uintptr_t, intptr_t>>{{0, 1}}));

    driver.Click(Ctl(res_seq_start_ids::kContinue));
    EXPECT_EQ(Answer(), true);
    EXPECT_TRUE(TakeBroadcasts(WM_TAP_CHANGED).empty()) << "announced once";
}

// With a tap already recorded, the hint shows at once and Continue is accepted without a
// selection. The recorded tap 8 need not match the requested 9.
TEST_F(ResSeqStartDlgTest, ByInstrumentTheRecordedTapIsConfirmedOrCorrected) {
    Open(TapChanger::ByInstrument, 8);
    EXPECT_EQ(driver.Text(Ctl(res_seq_start_ids::kTapPosition)), L"9");
    EXPECT_TRUE(driver.Visible(Ctl(res_seq_start_ids::kHint)));
    EXPECT_EQ(driver.Text(Ctl(res_seq_start_ids::kHint)), L"If not, click on it to change");
    Shoot("sequence-start-23100-by-instrument");
    // Touching the tap and then the recorded one again changes nothing.
    driver.Click(Ctl(res_seq_start_ids::kTapPosition));
    ASSERT_TRUE(driver.FindTop(tap_sltn_ids::kDialog));
    driver.Click(driver.Ctl(driver.Top(tap_sltn_ids::kDialog), 22203));
    EXPECT_EQ(RecordedTap(), 8);
    // A tap that stays the same is not announced, unlike the change from none to 9 in the test
    // above.
    EXPECT_TRUE(TakeBroadcasts(WM_TAP_CHANGED).empty());
    driver.Click(Ctl(res_seq_start_ids::kContinue));
    EXPECT_EQ(Answer(), true);
}

// Entry 23100 holds two titles split by "¤": the first is used by hand, the second by instrument.
// The prompts are separate entries, 3213 by hand and 3212 by instrument. The table is filled
// before Open, so the pop-up is built with these texts.
TEST_F(ResSeqStartDlgTest, TakesItsTextsFromTheLanguageFile) {
    langTable.ParseLine(L"23100=Bestätigung der Stufenstellung¤Abgleich der Stufenstellung");
    langTable.ParseLine(L"23101=Weiter");
    langTable.ParseLine(L"23102=Abbrechen");
    langTable.ParseLine(L"23103=an der Wicklung");
    langTable.ParseLine(L"23108=Falls nicht, zum Ändern darauf tippen");
    langTable.ParseLine(L"23109=Minimieren");
    langTable.ParseLine(L"3212=Tatsächliche Stellung");
    langTable.ParseLine(L"3213=Stufenschalter stellen auf");
    // The winding's name comes from the DUT data, not from the language table.
    driver.Do([] { theDutData->SetWindingName(0, L"OS-Wickl."); });
    // Tap 16 is the last of the 17.
    Open(TapChanger::ByInstrument, 16);
    EXPECT_EQ(driver.Text(driver.Top(kPopup)), L"Abgleich der Stufenstellung");
    EXPECT_EQ(driver.Text(Ctl(res_seq_start_ids::kWinding)), L"OS-Wickl.");
    EXPECT_EQ(driver.Text(Ctl(res_seq_start_ids::kPrompt)), L"Tatsächliche Stellung");
    EXPECT_EQ(driver.Text(Ctl(res_seq_start_ids::kContinue)), L"Weiter");
    Shoot("sequence-start-23100-de");
    driver.Click(Ctl(res_seq_start_ids::kCancel));
    // A second pop-up in the same test picks up the other title and prompt from the same table.
    Open(TapChanger::ByHand);
    EXPECT_EQ(driver.Text(driver.Top(kPopup)), L"Bestätigung der Stufenstellung");
    EXPECT_EQ(driver.Text(Ctl(res_seq_start_ids::kPrompt)), L"Stufenschalter stellen auf");
    Shoot("sequence-start-23100-de-by-hand");
    driver.Click(Ctl(res_seq_start_ids::kMinimize));
    Shoot("sequence-start-23100-de-minimized");
    driver.Click(Ctl(res_seq_start_ids::kCancel));
}

}  // namespace
}  // namespace shell_test
