/*
 * Drives the tap selection pop-up, and the all-taps range that is asked for through it, on
 * windings whose taps are defined here. A test defines the taps, opens the pop-up, touches or
 * clicks, and then reads the outcome. Run returns only when the pop-up has closed, yet Open comes
 * back to the test while it is still showing, so the outcome stays empty until then. List items
 * and taps are numbered apart: a tap that is not offered has no item, and the later items move up.
 * Data and results belong to the user-interface thread and are reached through the driver.
 */
#include "shell/popups/TapSltnDlg.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "InstrumentUiTest.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/controls/ListView.h"
#include "shell/popups/TapSltnIds.h"
#include "testrecord/DataGlobals.h"

namespace shell_test {
namespace {

constexpr int kTapSltnDlgPopup = CTapSltnDlg::kDialogId;

// The marker of a position the sequences do not approach.
constexpr int kTapSkipped = 3;
// Pads short names in the list.
constexpr wchar_t kNbsp = L'\u00A0';

using Define = CTapSltnDlg::Define;
using Taps = std::vector<std::pair<std::wstring, int>>;  // name and type, from tap 0 on

// Holds one outcome at a time, that of the Run that returned last.
class TapSltnDlgTest : public InstrumentUiTest {
protected:
    // The taps of winding `winding`, which gets a tap changer.
    void DefineTaps(int winding, const Taps& taps) {
        driver.Do([&] {
            theDutData->SetTapChanger(winding, true);
            // Cleared first, so that no tap of a longer earlier definition stays behind the new
            // ones.
            theDutData->ClearTaps(winding);
            for (size_t i = 0; i < taps.size(); ++i) {
                theDutData->SetTap(winding, static_cast<int>(i),
                                   {taps[i].first, taps[i].second, 0.0f});
            }
        });
    }

    // Opens the pop-up as a caller does; it returns with the pop-up open (or closed again).
    void Open(int mode, int winding, int preset, int offset = -40,
              Define define = Define::Disabled) {
        // Captured by copy, as Open returns while the pop-up still runs and its parameters are
        // gone by then.
        driver.Do([=, this] {
            CTapSltnDlg popup(ui.System());
            int tap = preset;
            // The tap goes in as the preset and comes back as the choice; without a choice it
            // keeps the preset.
            const bool chosen = popup.Run(mode, winding, tap, offset, define);
            result = {chosen, tap};
        });
    }
    // The tap counts even when nothing was chosen: it shows that the caller's value was left
    // alone.
    struct Result {
        bool chosen = false;
        int tap = 0;
    };
    // Empty until a Run has returned. Open does not reset it, so a test that opens the pop-up
    // repeatedly and checks the outcome has to reset it before each round.
    std::optional<Result> Outcome() {
        return driver.Read<std::optional<Result>>([this] { return result; });
    }

    ui::WindowId Ctl(int id) { return driver.Ctl(driver.Top(kTapSltnDlgPopup), id); }
    // The texts in the order of the list, with the marks and padding they are shown with. The cast
    // is unchecked, so the control has to be a list view.
    std::vector<std::wstring> Items() {
        const ui::WindowId id = Ctl(tap_sltn_ids::kList);
        return driver.Read<std::vector<std::wstring>>([&] {
            const auto* list = static_cast<const ui::ListView*>(ui.System().Find(id));
            std::vector<std::wstring> texts;
            texts.reserve(static_cast<size_t>(list->ItemCount()));
            for (int i = 0; i < list->ItemCount(); ++i) {
                texts.push_back(list->ItemText(i, 0));
            }
            return texts;
        });
    }
    // Touches the item's name.
    void Touch(int item) {
        // The item is a place in the list, not a tap number. The label's rectangle is turned into
        // screen coordinates, as ClickAt expects, and its centre is clicked.
        const ui::WindowId list = Ctl(tap_sltn_ids::kList);
        const ui::Point at = driver.Read<ui::Point>([&] {
            const auto* view = static_cast<const ui::ListView*>(ui.System().Find(list));
            const ui::Rect r = view->ClientToScreen(view->LabelRect(item).value());
            return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
        driver.ClickAt(at);
    }

    std::optional<Result> result;  // UI thread
};

// The name with as many no-break spaces on each side as it is shorter than `width`.
std::wstring Padded(std::wstring_view name, size_t width) {
    // With width 4, "1" gets three spaces on each side, seven characters in all. The comparison
    // comes before the subtraction because the sizes are unsigned: "12345" would otherwise wrap
    // round to a huge count.
    const std::wstring pad(name.size() < width ? width - name.size() : 0, kNbsp);
    return pad + std::wstring(name) + pad;
}

TEST_F(TapSltnDlgTest, ATapOfADuplicateNameIsTheTouchedOneNotTheFirstOfThatName) {
    DefineTaps(0, {{L"1", 0}, {L"2", 0}, {L"2", 0}, {L"3", 0}});
    Open(CTapSltnDlg::MODE_ACTUAL, 0, -1);
    ASSERT_EQ(Items().size(), 4u);
    // Items 1 and 2 both read "2"; a search by name would end at tap 1.
    Touch(2);
    ASSERT_TRUE(Outcome());
    EXPECT_TRUE(Outcome()->chosen);
    EXPECT_EQ(Outcome()->tap, 2);
    EXPECT_FALSE(driver.FindTop(kTapSltnDlgPopup));
}

// Taps 0, 1 and 2 are named 1, 2 and 3; tap 1 is one that sequences do not approach.
TEST_F(TapSltnDlgTest, APositionNotApproachedIsNotOfferedAndTheItemsKeepTheirTaps) {
    DefineTaps(0, {{L"1", 0}, {L"2", kTapSkipped}, {L"3", 0}});
    Open(CTapSltnDlg::MODE_ACTUAL, 0, -1);
    EXPECT_EQ(Items(), (std::vector<std::wstring>{Padded(L"1", 4), Padded(L"3", 4)}));
    // The second item listed is tap 2, since tap 1 has no item.
    Touch(1);
    ASSERT_TRUE(Outcome());
    EXPECT_TRUE(Outcome()->chosen);
    EXPECT_EQ(Outcome()->tap, 2);
}

TEST_F(TapSltnDlgTest, NothingIsChosenByThePresetTapCancelOrARemoteSwitch) {
    DefineTaps(0, {{L"1", 0}, {L"2", 0}, {L"3", 0}, {L"4", 0}});
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // Touching the tap that is already set closes the pop-up like a choice but reports none. The
    // actions look up their controls when called, as the pop-up does not exist yet when the table
    // is built.
    const Case cases[] = {
        {"the preset tap", [this] { Touch(1); }},
        {"Cancel", [this] { driver.Click(Ctl(tap_sltn_ids::kCancel)); }},
        {"remote mode", [this] { driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, the outcome of the case before would satisfy the check below.
        driver.Do([this] { result.reset(); });
        Open(CTapSltnDlg::MODE_ACTUAL, 0, 1);
        EXPECT_EQ(driver.Describe(Ctl(tap_sltn_ids::kList)).at("selected"), L"1")
            << "the preset tap shows";
        c.act();
        ASSERT_TRUE(Outcome());
        EXPECT_FALSE(Outcome()->chosen);
        EXPECT_EQ(Outcome()->tap, 1) << "the caller's tap stays";
        EXPECT_FALSE(driver.FindTop(kTapSltnDlgPopup));
    }
}

TEST_F(TapSltnDlgTest, ATouchBesideTheNamesChangesNothing) {
    DefineTaps(0, {{L"1", 0}, {L"2", 0}});
    Open(CTapSltnDlg::MODE_ACTUAL, 0, -1);
    const ui::Rect list = driver.ScreenRect(Ctl(tap_sltn_ids::kList));
    // Inside the list control, near its lower right corner and away from the two short names at
    // its start.
    driver.ClickAt({list.right - 40, list.bottom - 20});
    EXPECT_FALSE(Outcome());
    EXPECT_TRUE(driver.FindTop(kTapSltnDlgPopup));
    // Run is still waiting here; Cancel lets it return before the test ends.
    driver.Click(Ctl(tap_sltn_ids::kCancel));
}

TEST_F(TapSltnDlgTest, EachModeHasItsTitleAndPlace) {
    DefineTaps(1, {{L"A", 0}, {L"B", 0}});
    struct Case {
        int mode;
        int offset;
        std::wstring title;
        ui::Rect rect;
    };
    // Each window is 570 by 340, and its top is 70 plus the offset: -40 gives 30, 25 gives 95. The
    // two set-up modes start at 115 instead of 54. A mode outside the known ones, here 7, gets the
    // title and left edge of the actual position.
    const Case cases[] = {
        {CTapSltnDlg::MODE_ACTUAL, -40, L"Select actual Tap Position (LV)", {54, 30, 624, 370}},
        {CTapSltnDlg::MODE_FROM, 0, L"Measure All Taps from (LV)", {54, 70, 624, 410}},
        {CTapSltnDlg::MODE_TO, 25, L"Measure All Taps to (LV)", {54, 95, 624, 435}},
        {CTapSltnDlg::MODE_SETUP_FROM, 30, L"Measure All Taps from (LV)", {115, 100, 685, 440}},
        {CTapSltnDlg::MODE_SETUP_TO, 30, L"Measure All Taps to (LV)", {115, 100, 685, 440}},
        {7, 0, L"Select actual Tap Position (LV)", {54, 70, 624, 410}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Open(c.mode, 1, -1, c.offset);
        const ui::WindowId popup = driver.Top(kTapSltnDlgPopup);
        EXPECT_EQ(driver.Text(popup), c.title);
        EXPECT_EQ(driver.ScreenRect(popup), c.rect);
        driver.Click(Ctl(tap_sltn_ids::kCancel));
    }
}

TEST_F(TapSltnDlgTest, ShortNamesStandCentredAndDefineFollowsTheCaller) {
    DefineTaps(0, {{L"1", 0}, {L"12", 1}, {L"12345", 0}});
    struct Case {
        const wchar_t* language;
        size_t width;
        Define define;
    };
    // The padding width is 3 for Chinese, in capitals or not, and 4 for the other language tried.
    // A tap of type 1 is listed between angle quotes, which count towards its length: the marked
    // "12" has four characters and gets no padding at either width.
    const Case cases[] = {
        {L"ZH", 3, Define::Enabled}, {L"zh", 3, Define::Disabled}, {L"DE", 4, Define::Enabled}};
    for (const Case& c : cases) {
        // Narrowing character by character works because the codes are two plain ASCII letters.
        SCOPED_TRACE(std::string(c.language, c.language + 2));
        driver.Do([&] { theUserSettings->SetLanguage(c.language); });
        Open(CTapSltnDlg::MODE_ACTUAL, 0, -1, -40, c.define);
        EXPECT_EQ(Items(),
                  (std::vector<std::wstring>{Padded(L"1", c.width),
                                             Padded(L"\u00AB12\u00BB", c.width), L"12345"}));
        EXPECT_EQ(driver.Enabled(Ctl(tap_sltn_ids::kDefine)), c.define == Define::Enabled);
        driver.Click(Ctl(tap_sltn_ids::kCancel));
    }
}

TEST_F(TapSltnDlgTest, AWindingWithoutTapsSaysSoAndChoosesNothing) {
    struct Case {
        const char* name;
        bool tapChanger;
    };
    // Neither case has a tap; they differ only in whether the winding counts as having a tap
    // changer, and both must end in the same message.
    for (const Case& c : {Case{"no named tap", true}, Case{"no tap changer", false}}) {
        SCOPED_TRACE(c.name);
        driver.Do([&] {
            result.reset();
            theDutData->ClearTaps(0);
            theDutData->SetTapChanger(0, c.tapChanger);
        });
        Open(CTapSltnDlg::MODE_ACTUAL, 0, -1);
        ASSERT_TRUE(driver.FindTop(msg_dlg_ids::kDialog));
        EXPECT_EQ(driver.Text(driver.Ctl(driver.Top(msg_dlg_ids::kDialog), msg_dlg_ids::kText)),
                  L"Undefined Tap-Changer !");
        // The pop-up already exists but is not shown. Answering the message ends it too, with
        // nothing chosen.
        EXPECT_FALSE(driver.Visible(driver.Top(kTapSltnDlgPopup)));
        driver.Answer(msg_dlg_ids::kButton1);
        ASSERT_TRUE(Outcome());
        EXPECT_FALSE(Outcome()->chosen);
        EXPECT_FALSE(driver.FindTop(kTapSltnDlgPopup));
    }
}

// The tap definition stands in for the editor: it stores a longer tap changer and says so.
TEST_F(TapSltnDlgTest, DefineOpensTheTapDefinitionAndTheListFollowsItsChange) {
    DefineTaps(0, {{L"1", 0}, {L"2", 0}, {L"3", 0}});
    int definedFor = -1;
    // Stores tap 3, one past the last of the three defined above, and only then broadcasts, so
    // that a list filled on the message finds all four.
    CTapDefineHook hook{[&](int winding) {
        definedFor = winding;
        theDutData->SetTap(winding, 3, {L"4", 0, 0.0f});
        ui.System().Broadcast(WM_DUT_CHANGED, 3, winding);
    }};
    // Declared after the hook, so it ends before the hook and the variable the hook writes to.
    TapDefineScope hookScope{hook};
    Open(CTapSltnDlg::MODE_ACTUAL, 0, 1, -40, Define::Enabled);
    ASSERT_EQ(Items().size(), 3u);
    driver.Click(Ctl(tap_sltn_ids::kDefine));
    EXPECT_EQ(driver.Read<int>([&] { return definedFor; }), 0);
    EXPECT_EQ(Items().size(), 4u) << "listed anew while open";
    EXPECT_EQ(driver.Describe(Ctl(tap_sltn_ids::kList)).at("selected"), L"1")
        << "the preset tap again";
    // The added tap can be chosen at once, in the same run of the pop-up.
    Touch(3);
    ASSERT_TRUE(Outcome());
    EXPECT_EQ(Outcome()->tap, 3);
}

TEST_F(TapSltnDlgTest, ATitleFromTheLanguageFileTakesTheWindingName) {
    // Tap 9, the preset, is "9b", of type 1 between two neighbours of type 2, so the pictures show
    // the marked names and the selection together.
    DefineTaps(
        0, {{L"1", 0},  {L"2", 0},  {L"3", 0},  {L"4", 0},  {L"5", 0},  {L"6", 0},  {L"7", 0},
            {L"8", 0},  {L"9a", 2}, {L"9b", 1}, {L"9c", 2}, {L"10", 0}, {L"11", 0}, {L"12", 0},
            {L"13", 0}, {L"14", 0}, {L"15", 0}, {L"16", 0}, {L"17", 0}, {L"18", 0}, {L"19", 0}});
    Open(CTapSltnDlg::MODE_ACTUAL, 0, 9, -40, Define::Enabled);
    Shoot("tap-selection-22200");
    driver.Click(Ctl(tap_sltn_ids::kCancel));

    // One line holds the three titles, split at the currency sign: actual position, from, to. The
    // placeholder takes the winding's name. The lines are read while no pop-up is open, and the
    // next Open makes a new one with these texts.
    langTable.ParseLine(
        L"22200=Tatsächliche Stufenschalterposition wählen (%s)¤Alle Stufen messen ab "
        L"(%s)¤Alle Stufen messen bis (%s)");
    langTable.ParseLine(L"22202=Definieren");
    langTable.ParseLine(L"22203=Abbrechen");
    driver.Do([] { theDutData->SetWindingName(0, L"OS-Wicklung"); });
    Open(CTapSltnDlg::MODE_ACTUAL, 0, 9, -40, Define::Enabled);
    EXPECT_EQ(driver.Text(driver.Top(kTapSltnDlgPopup)),
              L"Tatsächliche Stufenschalterposition wählen (OS-Wicklung)");
    Shoot("tap-selection-22200-de");
    driver.Click(Ctl(tap_sltn_ids::kCancel));
}

// --- The all-taps range.

class TapRangeTest : public TapSltnDlgTest {
protected:
    // Eight taps, numbered 0 to 7, so 8 is the first bound out of range. Tap 6, named "7", is not
    // approached, which leaves seven items in the list.
    TapRangeTest() {
        DefineTaps(0, {{L"1", 0},
                       {L"2", 0},
                       {L"3", 0},
                       {L"4", 0},
                       {L"5", 0},
                       {L"6", 0},
                       {L"7", kTapSkipped},
                       {L"8", 0}});
        driver.Do([] { theSetupData->SetTapControlWinding(0); });
    }

    // Sets the bounds without announcing them: the case of a valid range finds no broadcast after
    // this call.
    void SetRange(int from, int to) {
        driver.Do([=] {
            theSetupData->SetAllTapsFrom(from);
            theSetupData->SetAllTapsTo(to);
        });
    }
    // Comes back while a question is still open; `selected` gets its value once the last pop-up
    // has closed.
    void Select() {
        driver.Do([this] { selected = SelectTapRangeIfUndefined(recorder); });
    }
    std::pair<int, int> Range() {
        return driver.Read<std::pair<int, int>>([] {
            return std::pair{theSetupData->GetAllTapsFrom(), theSetupData->GetAllTapsTo()};
        });
    }
    // Takes the recorded broadcasts away, so each call gives only those since the one before, in
    // the order they were sent.
    std::vector<uintptr_t> DataChanges() {
        std::vector<uintptr_t> changes;
        for (const auto& [w, l] : TakeBroadcasts(WM_DATA_CHANGED)) {
            EXPECT_EQ(l, 0);
            changes.push_back(w);
        }
        return changes;
    }

    std::optional<bool> selected;  // UI thread
};

TEST_F(TapRangeTest, AValidRangeIsKeptAndAReversedOnePutInOrderWithoutAsking) {
    struct Case {
        int from;
        int to;
        std::pair<int, int> range;
        std::vector<uintptr_t> changes;
    };
    // A range in order causes no announcement; swapping 5 and 2 changes both bounds and announces
    // the start, then the end.
    const Case cases[] = {
        {2, 5, {2, 5}, {}},
        {5, 2, {2, 5}, {DATA_TAP_RANGE_START, DATA_TAP_RANGE_END}},
        // Only the tap count bounds the range: a tap that is not approached still counts.
        {6, 0, {0, 6}, {DATA_TAP_RANGE_START, DATA_TAP_RANGE_END}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        SetRange(c.from, c.to);
        Select();
        EXPECT_FALSE(driver.FindTop(kTapSltnDlgPopup));
        EXPECT_EQ(driver.Read<std::optional<bool>>([this] { return selected; }), true);
        EXPECT_EQ(Range(), c.range);
        EXPECT_EQ(DataChanges(), c.changes);
    }
}

TEST_F(TapRangeTest, AnUndefinedBoundIsAskedForStoredAndAnnounced) {
    // Both bounds are undefined: -1 lies below the first tap and 8 above the last, which is 7.
    SetRange(-1, 8);
    Select();
    ASSERT_TRUE(driver.FindTop(kTapSltnDlgPopup));
    EXPECT_EQ(driver.Text(driver.Top(kTapSltnDlgPopup)), L"Measure All Taps from (HV)");
    EXPECT_EQ(driver.ScreenRect(driver.Top(kTapSltnDlgPopup)), (ui::Rect{54, 70, 624, 410}));
    EXPECT_FALSE(driver.Enabled(Ctl(tap_sltn_ids::kDefine)));
    Touch(6);  // the last: tap 7, as "7" is not offered
    ASSERT_TRUE(driver.FindTop(kTapSltnDlgPopup));
    EXPECT_EQ(driver.Text(driver.Top(kTapSltnDlgPopup)), L"Measure All Taps to (HV)");
    // Item 1 is tap 1, as the gap comes only at tap 6. The answers give 7 to 1, which is then
    // stored as 1 to 7.
    Touch(1);
    EXPECT_EQ(driver.Read<std::optional<bool>>([this] { return selected; }), true);
    EXPECT_EQ(Range(), (std::pair{1, 7}));
    // Each choice, then the swap of the reversed range.
    EXPECT_EQ(DataChanges(), (std::vector<uintptr_t>{DATA_TAP_RANGE_START, DATA_TAP_RANGE_END,
                                                     DATA_TAP_RANGE_START, DATA_TAP_RANGE_END}));
}

TEST_F(TapRangeTest, ACancelledFirstTapEndsWithoutAskingForTheLast) {
    // 99 is out of range as well, so the last tap would be asked for if the first had been chosen.
    SetRange(-1, 99);
    Select();
    ASSERT_TRUE(driver.FindTop(kTapSltnDlgPopup));
    driver.Click(Ctl(tap_sltn_ids::kCancel));
    EXPECT_FALSE(driver.FindTop(kTapSltnDlgPopup)) << "the last tap was not asked for";
    EXPECT_EQ(driver.Read<std::optional<bool>>([this] { return selected; }), false);
    // The undefined bounds stay as they were, so a later call would ask again.
    EXPECT_EQ(Range(), (std::pair{-1, 99}));
    EXPECT_TRUE(DataChanges().empty());
}

TEST_F(TapRangeTest, ACancelledLastTapKeepsTheChosenFirstOne) {
    // 3 is a valid tap and 8 is not, so the first question is already the one for the last tap.
    SetRange(3, 8);
    Select();
    ASSERT_TRUE(driver.FindTop(kTapSltnDlgPopup));
    EXPECT_EQ(driver.Text(driver.Top(kTapSltnDlgPopup)), L"Measure All Taps to (HV)");
    driver.Click(Ctl(tap_sltn_ids::kCancel));
    EXPECT_EQ(driver.Read<std::optional<bool>>([this] { return selected; }), false);
    // Cancelling neither clears the valid bound nor corrects the other one, and nothing is
    // announced because nothing was stored.
    EXPECT_EQ(Range(), (std::pair{3, 8}));
    EXPECT_TRUE(DataChanges().empty());
}

}  // namespace
}  // namespace shell_test
