// The main dialog's top bar: when its buttons may be used, the connection chooser each winding
// offers, how the rest of the definition follows a choice, the editors it opens, and the taps
// that follow a shorter tap list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "apps/family/CntnIds.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "main/MainDlgEditors.h"
#include "main/MainDlgIds.h"
#include "testrecord/DataGlobals.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/MessageProbe.h"

namespace {

using program_test::kTopButtons;
using program_test::MainDlgTapKeys;
using program_test::MainDlgTest;
using program_test::MessageProbe;

// The chooser's pictures by connection.
constexpr std::array<int, 9> kPictures = {cntn_ids::kD,    cntn_ids::kY,    cntn_ids::kYn,
                                          cntn_ids::kZ,    cntn_ids::kZn,   cntn_ids::kSingle,
                                          cntn_ids::kCtPt, cntn_ids::kNone, cntn_ids::kArbitrary};

// The defaults describe an unused winding, which the tables also write as {CONNECTION_NONE, -1}. A
// value-initialised Definition therefore has three unused windings.
struct Winding {
    int connection = CONNECTION_NONE;
    int clock = -1;

    friend bool operator==(const Winding&, const Winding&) = default;
    // GoogleTest finds this by argument-dependent lookup, so a failed comparison of definitions
    // prints connection and clock codes instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const Winding& w) {
        return out << "{" << w.connection << ", " << w.clock << "}";
    }
};
using Definition = std::array<Winding, 3>;

// A test puts a definition in place with Define, acts on the dialog through the driver, then
// compares Read, the button pictures and the probe's counts. The program's data is reached only
// inside the driver's Do and Read calls.
class TopBarTest : public MainDlgTest {
protected:
    // Sets the three windings as the definition's pages would and lets the main dialog show
    // them.
    void Define(const Definition& dut) {
        // The definition is captured by value, so the work handed to the driver has its own copy.
        d.Do([dut] {
            for (int w = 0; w < 3; ++w) {
                theDutData->SetConnection(w, dut[static_cast<size_t>(w)].connection);
                theDutData->SetVectorGroup(w, dut[static_cast<size_t>(w)].clock);
                // Cleared for each winding so that an arbitrary phase left by an earlier case does
                // not carry over into the next one.
                theDutData->SetArbitraryPhase(w, false);
            }
        });
        // With lParam 0 the definition is shown as it stands; a non-zero lParam here would make
        // the other windings follow winding 0 and could alter what was just set. Each call of
        // Define adds exactly one WM_DUT_CHANGED to the probe's count, which the tests allow for.
        d.Broadcast(WM_DUT_CHANGED, 2, 0);
        d.Broadcast(WM_REFRESH_WINDING_BUTTONS);
        // The probe hears this announcement too, so a test that counts settings changes has to
        // take its starting count after Define.
        d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    }
    // All three windings are read in one call to the driver, so the result is one state of the
    // definition and not a mixture of two.
    [[nodiscard]] Definition Read() {
        return d.Read<Definition>([] {
            Definition dut;
            for (int w = 0; w < 3; ++w) {
                dut[static_cast<size_t>(w)] = {theDutData->GetConnection(w),
                                               theDutData->GetVectorGroup(w, true)};
            }
            return dut;
        });
    }
    // Gives an id that tests false while no chooser is open, so the same call checks both opening
    // and closing.
    [[nodiscard]] ui::WindowId Chooser() { return d.FindTop(cntn_ids::kDialog); }
    // Opens the chooser of a connection button and touches a picture in it.
    void Choose(int button, int picture) {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on to its own
        // checks. Touching a picture is the whole choice: the chooser has to be gone afterwards
        // without a confirming key.
        d.Click(Ctl(button));
        ASSERT_TRUE(Chooser()) << "the chooser opened";
        d.ClickAt(*d.ClickPoint(d.Ctl(Chooser(), picture)));
        EXPECT_FALSE(Chooser());
    }
    // The result has the order of kTopButtons, and the expected lists must be written in that same
    // order.
    [[nodiscard]] std::vector<bool> TopEnabling() {
        std::vector<bool> enabled;
        enabled.reserve(kTopButtons.size());
        for (const int id : kTopButtons) {
            enabled.push_back(d.Enabled(Ctl(id)));
        }
        return enabled;
    }

    // The counts run from the making of the fixture and are never reset, so tests compare
    // differences or allow for every Define. As a member of the derived fixture the probe is
    // destroyed before the base's driver and program, which its destructor still needs.
    MessageProbe probe{d, m_program.Root().Windows(), {WM_DUT_CHANGED, WM_DATA_CHANGED}};
};

// Definition button first, then the five winding buttons.
TEST_F(TopBarTest, TheButtonsAreUsableWhileTheDefinitionMayChange) {
    struct Case {
        const char* name;
        Definition dut;
        bool results = false;
        bool locked = false;
        std::vector<bool> enabled;
    };
    // Shared by three cases, so that only the results flag or the lock can account for their
    // different enabling.
    const Definition twoWindings = {
        {{CONNECTION_D, -1}, {CONNECTION_YN, 11}, {CONNECTION_NONE, -1}}};
    // The lists show three separate influences. Results leave the definition button usable but
    // none of the winding buttons; the lock takes all six away; otherwise the windings in use
    // decide, so the last button is usable with three windings but not with two.
    const Case cases[] = {
        {"two windings", twoWindings, false, false, {true, true, true, true, true, false}},
        {"three windings",
         {{{CONNECTION_D, -1}, {CONNECTION_YN, 11}, {CONNECTION_YN, 11}}},
         false,
         false,
         {true, true, true, true, true, true}},
        {"results present", twoWindings, true, false, {true, false, false, false, false, false}},
        {"definition locked", twoWindings, false, true, {false, false, false, false, false, false}},
        {"one winding",
         {{{CONNECTION_D, -1}, {CONNECTION_NONE, -1}, {CONNECTION_NONE, -1}}},
         false,
         false,
         {true, true, true, false, false, false}},
        {"3 Phase Arbitrary",
         {{{CONNECTION_ARBITRARY, -1}, {CONNECTION_NONE, -1}, {CONNECTION_NONE, -1}}},
         false,
         false,
         {true, true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are written for every case, which also undoes those of the case before. They
        // are set ahead of Define so that its broadcasts find them in place.
        d.Do([&c] {
            theMeasStatus->SetDataPresent(APP_TR, c.results);
            theDutData->m_bLocked = c.locked ? 1 : 0;
        });
        Define(c.dut);
        EXPECT_EQ(TopEnabling(), c.enabled);
    }
}

// Winding 0 is offered every kind of transformer; the others follow its kind, and may always
// be left unused.
TEST_F(TopBarTest, EachConnectionButtonOffersWhatFitsTheFirstWinding) {
    // The pictures in offered must be listed in the order of kPictures, because the loop below
    // collects them in that order.
    struct Case {
        const char* name;
        Winding first;
        int button;
        std::vector<int> offered;
        int selected;
        ui::Rect popup;
    };
    // The popup's size follows from the number of pictures: six give a height of 392 - 50 = 342
    // and two give 168 - 50 = 118, which is 56 for each picture and 6 besides. The width is 98
    // throughout, as in 195 - 97.
    const Case cases[] = {
        {"winding 0",
         {CONNECTION_D, -1},
         main_ids::kConnection0Button,
         {cntn_ids::kD, cntn_ids::kY, cntn_ids::kYn, cntn_ids::kSingle, cntn_ids::kCtPt,
          cntn_ids::kArbitrary},
         cntn_ids::kD,
         {97, 50, 195, 392}},
        {"winding 1 beside D",
         {CONNECTION_D, -1},
         main_ids::kConnection1Button,
         {cntn_ids::kD, cntn_ids::kY, cntn_ids::kYn, cntn_ids::kZ, cntn_ids::kZn, cntn_ids::kNone},
         cntn_ids::kYn,
         {194, 50, 292, 392}},
        {"winding 1 beside Single",
         {CONNECTION_SINGLE, 0},
         main_ids::kConnection1Button,
         {cntn_ids::kSingle, cntn_ids::kNone},
         cntn_ids::kSingle,
         {194, 50, 292, 168}},
        {"winding 2 beside CT PT",
         {CONNECTION_CT_PT, 0},
         main_ids::kConnection2Button,
         {cntn_ids::kCtPt, cntn_ids::kNone},
         cntn_ids::kCtPt,
         {388, 50, 486, 168}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Windings 1 and 2 are made to suit the first: Yn beside D, otherwise the same kind as
        // winding 0. That decides the selected picture, so winding 1 beside D expects kYn and
        // winding 2 beside CT PT expects kCtPt.
        const int other = c.first.connection == CONNECTION_D ? CONNECTION_YN : c.first.connection;
        Define({{c.first, {other, c.first.connection == CONNECTION_D ? 11 : 0}, {other, 0}}});
        d.Click(Ctl(c.button));
        ASSERT_TRUE(Chooser());
        std::vector<int> offered;
        std::optional<int> selected;
        for (const int picture : kPictures) {
            const ui::WindowId button = d.Ctl(Chooser(), picture);
            // Offered means visible: every picture of the chooser is looked up, and the hidden
            // ones are left out.
            if (d.Visible(button)) {
                offered.push_back(picture);
                // If no picture is marked, selected stays empty and the comparison below fails,
                // since an empty optional never equals a number.
                if (d.Describe(button).at("selected") == L"1") {
                    selected = picture;
                }
            }
        }
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(d.ScreenRect(Chooser()), c.popup);
        if (c.button == main_ids::kConnection1Button && c.first.connection == CONNECTION_D) {
            Shoot("main-connection-chooser");
        }
        // The point lies to the right of every popup in the table, the furthest of which ends at
        // 486, so this is a touch outside and closes the chooser without a choice.
        d.ClickAt({600, 300});
        EXPECT_FALSE(Chooser());
    }
    // Define announces once per case, which makes four in all. A higher count would mean that
    // opening or dismissing a chooser had announced a change.
    EXPECT_EQ(probe.Count(WM_DUT_CHANGED), static_cast<int>(std::size(cases)))
        << "only the definitions set by the test";
}

// A choice in the chooser, and what the rest of the definition, the winding buttons and the
// settings make of it.
TEST_F(TopBarTest, AChosenConnectionCarriesThroughTheDefinition) {
    // The last two members default to true, the state set before each choice, so a case names them
    // only when its choice switches one of them off.
    struct Case {
        const char* name;
        Definition before;
        int button;
        int picture;
        Definition after;
        // Compensated measurement and the automated resistance mode after the choice.
        bool measComp = true;
        bool autoMode = true;
    };
    // A clock is kept if it suits the new pair and replaced otherwise: Y against D keeps 11 but
    // turns 0 into 1. Clock 12, found by measuring, survives the choice of Yn against Yn but
    // becomes 0 for Y. Winding 0 has clock -1 after every choice.
    const Case cases[] = {
        {"Single for winding 0 against Yn",
         {{{CONNECTION_D, -1}, {CONNECTION_YN, 11}, {CONNECTION_D, 0}}},
         main_ids::kConnection0Button,
         cntn_ids::kSingle,
         {{{CONNECTION_SINGLE, -1}, {CONNECTION_SINGLE, 0}, {CONNECTION_SINGLE, 0}}}},
        {"Y for winding 1 against D with clock 0",
         {{{CONNECTION_D, -1}, {CONNECTION_YN, 0}, {CONNECTION_NONE, -1}}},
         main_ids::kConnection1Button,
         cntn_ids::kY,
         {{{CONNECTION_D, -1}, {CONNECTION_Y, 1}, {CONNECTION_NONE, -1}}}},
        {"Y for winding 1 against D with clock 11",
         {{{CONNECTION_D, -1}, {CONNECTION_YN, 11}, {CONNECTION_NONE, -1}}},
         main_ids::kConnection1Button,
         cntn_ids::kY,
         {{{CONNECTION_D, -1}, {CONNECTION_Y, 11}, {CONNECTION_NONE, -1}}}},
        {"Yn for winding 1 against Yn with the clock found by measuring",
         {{{CONNECTION_YN, -1}, {CONNECTION_Y, 12}, {CONNECTION_NONE, -1}}},
         main_ids::kConnection1Button,
         cntn_ids::kYn,
         {{{CONNECTION_YN, -1}, {CONNECTION_YN, 12}, {CONNECTION_NONE, -1}}}},
        {"Y for winding 1 against Yn with the clock found by measuring",
         {{{CONNECTION_YN, -1}, {CONNECTION_ZN, 12}, {CONNECTION_NONE, -1}}},
         main_ids::kConnection1Button,
         cntn_ids::kY,
         {{{CONNECTION_YN, -1}, {CONNECTION_Y, 0}, {CONNECTION_NONE, -1}}}},
        {"Yn for winding 2, which had no clock",
         {{{CONNECTION_D, -1}, {CONNECTION_YN, 11}, {CONNECTION_NONE, -1}}},
         main_ids::kConnection2Button,
         cntn_ids::kYn,
         {{{CONNECTION_D, -1}, {CONNECTION_YN, 11}, {CONNECTION_YN, 1}}}},
        {"None for winding 1 takes winding 2 along",
         {{{CONNECTION_D, -1}, {CONNECTION_YN, 11}, {CONNECTION_YN, 11}}},
         main_ids::kConnection1Button,
         cntn_ids::kNone,
         {{{CONNECTION_D, -1}, {CONNECTION_NONE, -1}, {CONNECTION_NONE, -1}}}},
        {"3 Phase Arbitrary",
         {{{CONNECTION_D, -1}, {CONNECTION_YN, 11}, {CONNECTION_D, 0}}},
         main_ids::kConnection0Button,
         cntn_ids::kArbitrary,
         {{{CONNECTION_ARBITRARY, -1}, {CONNECTION_NONE, -1}, {CONNECTION_NONE, -1}}},
         true,
         false},
        {"CT PT for winding 0",
         {{{CONNECTION_D, -1}, {CONNECTION_YN, 11}, {CONNECTION_NONE, -1}}},
         main_ids::kConnection0Button,
         cntn_ids::kCtPt,
         {{{CONNECTION_CT_PT, -1}, {CONNECTION_CT_PT, 0}, {CONNECTION_NONE, -1}}},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are switched on again for each case, since choosing 3 Phase Arbitrary or
        // CT PT switches one off. Nothing is announced here; Define does that next.
        d.Do([] {
            theSetupData->SetMeasComp(1);
            theSetupData->SetAutoMode(1);
        });
        Define(c.before);
        // Taken after Define, whose own broadcast would otherwise be counted as the result of the
        // choice.
        const int dutChanged = probe.Count(WM_DUT_CHANGED);
        // The settings' announcements: an application may announce its own changes (the heat
        // run a new phase pair) as the definition changes.
        const auto settingsAnnounced = [this] {
            // WParams returns a copy of the list, so it can be searched here while the
            // user-interface thread goes on.
            const std::vector<uintptr_t> changes = probe.WParams(WM_DATA_CHANGED);
            return std::count(changes.begin(), changes.end(), uintptr_t{DATA_SETTINGS});
        };
        const auto dataChanged = settingsAnnounced();
        Choose(c.button, c.picture);
        EXPECT_EQ(Read(), c.after);
        // One announcement is expected however many windings the choice alters; Single for winding
        // 0 changes all three and still counts once.
        EXPECT_EQ(probe.Count(WM_DUT_CHANGED), dutChanged + 1);
        // Both settings were on before the choice, so an expected false is the same as a change,
        // and a change must be announced exactly once.
        const bool settingsChanged = !c.measComp || !c.autoMode;
        EXPECT_EQ(settingsAnnounced(), dataChanged + (settingsChanged ? 1 : 0));
        EXPECT_EQ(d.Read<bool>([] { return theSetupData->GetMeasComp() != 0; }), c.measComp);
        EXPECT_EQ(d.Read<bool>([] { return theSetupData->GetAutoMode() != 0; }), c.autoMode);
        // The winding buttons show the definition.
        const std::array<int, 3> connectionButtons = {main_ids::kConnection0Button,
                                                      main_ids::kConnection1Button,
                                                      main_ids::kConnection2Button};
        for (size_t w = 0; w < 3; ++w) {
            // The picture number is 2100 plus the connection code, for an unused winding as well.
            EXPECT_EQ(Bitmap(Ctl(connectionButtons[w])), 2100 + c.after[w].connection);
        }
    }
}

// Two ways of leaving the chooser without a change: touching the picture of the connection that
// winding 1 already has, and touching outside the popup. Neither may alter the definition or
// announce one.
TEST_F(TopBarTest, ThePresentConnectionOrATouchOutsideChangesNothing) {
    const Definition dut = {{{CONNECTION_D, -1}, {CONNECTION_YN, 11}, {CONNECTION_NONE, -1}}};
    Define(dut);
    const int dutChanged = probe.Count(WM_DUT_CHANGED);
    Choose(main_ids::kConnection1Button, cntn_ids::kYn);
    d.Click(Ctl(main_ids::kConnection1Button));
    d.ClickAt({600, 300});
    EXPECT_FALSE(Chooser());
    EXPECT_EQ(Read(), dut);
    EXPECT_EQ(probe.Count(WM_DUT_CHANGED), dutChanged);
}

// A definition changed elsewhere (the vector group application, the remote control) goes
// through the whole chain; and the winding buttons show it.
TEST_F(TopBarTest, AChangeAnnouncedFromElsewhereGoesThroughTheWholeChain) {
    Define({{{CONNECTION_D, -1}, {CONNECTION_YN, 11}, {CONNECTION_YN, 11}}});
    // Only the stored data of winding 0 changes here. Windings 1 and 2 stay Yn until the broadcast
    // below.
    d.Do([] { theDutData->SetConnection(0, CONNECTION_SINGLE); });
    // The lParam of 1 asks for the whole chain, so windings 1 and 2 follow winding 0 to Single and
    // their clocks go from 11 to 0.
    d.Broadcast(WM_DUT_CHANGED, 1, 1);
    EXPECT_EQ(
        Read(),
        (Definition{{{CONNECTION_SINGLE, -1}, {CONNECTION_SINGLE, 0}, {CONNECTION_SINGLE, 0}}}));
    EXPECT_EQ(Bitmap(Ctl(main_ids::kConnection1Button)), 2106);
    // Vector group pictures are numbered 2121 plus the clock, so clock 0 shows 2121 itself.
    EXPECT_EQ(Bitmap(Ctl(main_ids::kVectorGroup1Button)), 2121);
    EXPECT_EQ(Bitmap(Ctl(main_ids::kConnection2Button)), 2106);

    // Announced without lParam, the change is shown as it stands.
    d.Do([] { theDutData->SetConnection(1, CONNECTION_D); });
    d.Broadcast(WM_DUT_CHANGED, 1, 0);
    // Winding 1 stays D beside a Single winding 0, a pair the chain would not have left. This
    // shows that without lParam no winding is adjusted.
    EXPECT_EQ(Read()[1], (Winding{CONNECTION_D, 0}));
    d.Broadcast(WM_REFRESH_WINDING_BUTTONS);
    EXPECT_EQ(Bitmap(Ctl(main_ids::kConnection1Button)), 2101);
}

// Replaces the dialogs behind the top bar with functions that record their calls and return at
// once, so a test can check what each dialog was told without operating it.
class TopBarEditorsTest : public TopBarTest {
protected:
    // Keeps its own copy of the options, because the reference given to the picker need not
    // outlive the call.
    struct VectorGroupCall {
        int winding = 0;
        CVectGrpOptions options;
    };

    TopBarEditorsTest() {
        // Plays the operator's part: with clockChosen set it stores the clock and returns true,
        // and with it empty it changes nothing and returns false. The main dialog announces the
        // change only after true, so the clock must be stored before returning.
        editors.runVectorGroup = [this](const ui::Window& anchor, int winding,
                                        const CVectGrpOptions& options) {
            vectorGroupCalls.push_back({winding, options});
            if (clockChosen) {
                theDutData->SetVectorGroup(winding, *clockChosen);
            }
            return clockChosen.has_value();
        };
        editors.runDefinition = [this] { ++definitionRuns; };
        editors.runSetup = [this](const std::wstring& caption, SetupAccess access) {
            setupRuns.push_back({caption, access});
        };
    }

    // Touched on the user-interface thread only.
    std::optional<int> clockChosen;
    std::vector<VectorGroupCall> vectorGroupCalls;
    int definitionRuns = 0;
    std::vector<std::pair<std::wstring, SetupAccess>> setupRuns;
    CMainDlgEditors editors;
    // Declared after editors so that it is built once editors exists and destroyed before it. The
    // constructor's body assigns the three functions after this member has been built.
    MainDlgEditorsScope editorsScope{editors};
};

TEST_F(TopBarEditorsTest, TheVectorGroupPickerIsToldAboutTheWindingAndItsChoiceShows) {
    // A Single winding beside D is not a pair the chooser would leave, but Define keeps it as it
    // stands. It lets one definition give the picker two different sets of options.
    Define({{{CONNECTION_D, -1}, {CONNECTION_YN, 11}, {CONNECTION_SINGLE, 0}}});
    d.Do([this] { clockChosen.reset(); });
    const int dutChanged = probe.Count(WM_DUT_CHANGED);
    d.Click(Ctl(main_ids::kVectorGroup1Button));
    EXPECT_EQ(probe.Count(WM_DUT_CHANGED), dutChanged) << "nothing chosen";

    d.Do([this] { clockChosen = 5; });
    d.Click(Ctl(main_ids::kVectorGroup1Button));
    EXPECT_EQ(probe.Count(WM_DUT_CHANGED), dutChanged + 1);
    EXPECT_EQ(Read()[1], (Winding{CONNECTION_YN, 5}));
    // Clock 5 gives picture 2126.
    EXPECT_EQ(Bitmap(Ctl(main_ids::kVectorGroup1Button)), 2121 + 5);

    d.Click(Ctl(main_ids::kVectorGroup2Button));
    const auto calls = d.Read<std::vector<VectorGroupCall>>([this] { return vectorGroupCalls; });
    // Two calls come from winding 1, one without and one with a choice, and the third from winding
    // 2. The check must stop the test on failure because the entries are indexed below.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].winding, 1);
    const CVectGrpOptions& yn = calls[0].options;
    // Yn beside D is neither of the same family nor of the same star, so three-phase is the only
    // one of the five flags set.
    EXPECT_FALSE(yn.single || yn.ctpt || yn.sameFamily || yn.sameStar);
    EXPECT_TRUE(yn.threePhase);
    EXPECT_EQ(calls[2].winding, 2);
    const CVectGrpOptions& single = calls[2].options;
    EXPECT_TRUE(single.single);
    EXPECT_FALSE(single.ctpt || single.sameFamily || single.sameStar || single.threePhase);
}

// The Setup key names the active application; temperature rise and heat run share one
// caption, and a running temperature rise opens the settings to look at only.
TEST_F(TopBarEditorsTest, TheDefinitionButtonAndTheSetupKeyOpenTheirDialogs) {
    d.Click(Ctl(main_ids::kDefinitionButton));
    EXPECT_EQ(d.Read<int>([this] { return definitionRuns; }), 1);

    struct Case {
        int app;
        std::wstring caption;
    };
    const Case cases[] = {
        {APP_TR, L"Turns Ratio Measurement"},
        {APP_RIS, L"Temperature Rise & Cooling Curve"},
        {APP_HR, L"Temperature Rise & Cooling Curve"},
    };
    for (const Case& c : cases) {
        // The application is selected by broadcast, so the key is tested without depending on the
        // application buttons.
        d.Broadcast(WM_SELECT_APP, static_cast<uintptr_t>(c.app));
        d.Click(Key(7));
        const auto runs =
            d.Read<std::vector<std::pair<std::wstring, SetupAccess>>>([this] { return setupRuns; });
        // An ASSERT is needed because back() on an empty vector is undefined. The list grows from
        // case to case, so only its last entry belongs to this one.
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back(), std::make_pair(c.caption, SetupAccess::Full));
    }
}

// The tap list of a winding became shorter: its current tap and the all-taps range come back
// onto taps it has and a sequence approaches.
TEST_F(MainDlgTapKeys, AShorterTapListTakesTheTapAndTheTapRangeAlong) {
    // Taps are counted from 0, and a tapAfter of -1 means that no tap is current. The list in
    // dataChanged holds the wParam of every WM_DATA_CHANGED expected, in order, and is empty if
    // the range stays.
    struct Case {
        const char* name;
        int winding;
        int tap;
        int from;
        int to;
        std::vector<int> skipped;
        int tapAfter;
        int fromAfter;
        int toAfter;
        std::vector<uintptr_t> dataChanged;
    };
    // With five taps the valid indices are 0 to 4. An end of 7 comes back to 4, or to 3 when tap 4
    // is skipped; a start of -1 becomes 1 when tap 0 is skipped, and a start on skipped tap 1 goes
    // back to 0. A moved start announces 7 and a moved end 8. A current tap of 6 is dropped to -1
    // rather than moved to the nearest tap.
    const Case cases[] = {
        {"the range's end beyond the five taps", 0, 2, 0, 7, {}, 2, 0, 4, {8}},
        {"the current tap beyond them", 0, 6, 0, 4, {}, -1, 0, 4, {}},
        {"the range's start on a tap not approached", 0, 2, 1, 4, {1}, 2, 0, 4, {7}},
        {"the range's start and the first tap not approached", 0, 2, -1, 4, {0}, 2, 1, 4, {7}},
        {"the range's end and the last tap not approached", 0, 2, 0, 9, {4}, 2, 0, 3, {8}},
        {"another winding than the tap control's", 1, 2, 0, 7, {}, 2, 0, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.Do([&c] {
            for (int tap = 0; tap < 5; ++tap) {
                const bool skipped =
                    std::find(c.skipped.begin(), c.skipped.end(), tap) != c.skipped.end();
                // The label counts from 1 while the index counts from 0, so index 4 is labelled 5.
                // A middle value of 3 marks the tap as not approached, and 0 leaves it in the
                // sequence.
                theDutData->SetTap(0, tap, {std::to_wstring(tap + 1), skipped ? 3 : 0, 10000.0f});
            }
            // Tap and range are stored without an announcement, so they can lie beyond the list
            // until the broadcast below brings them back.
            theMeasStatus->SetTap(0, c.tap);
            theSetupData->SetAllTapsFrom(c.from);
            theSetupData->SetAllTapsTo(c.to);
        });
        // Made anew for each case after the data is set, so it starts empty and whole lists can be
        // compared instead of differences.
        MessageProbe probe(d, m_program.Root().Windows(), {WM_DATA_CHANGED, WM_TAP_CHANGED});
        // With wParam 3 the lParam carries the winding whose taps changed, so 0 means winding 0
        // here. The last case names winding 1, and the range end of 7 must then stay untouched.
        d.Broadcast(WM_DUT_CHANGED, 3, c.winding);
        EXPECT_EQ(Tap(), c.tapAfter);
        EXPECT_EQ(d.Read<int>([] { return theSetupData->GetAllTapsFrom(); }), c.fromAfter);
        EXPECT_EQ(d.Read<int>([] { return theSetupData->GetAllTapsTo(); }), c.toAfter);
        EXPECT_EQ(probe.WParams(WM_DATA_CHANGED), c.dataChanged);
        // WM_TAP_CHANGED is expected once, with wParam 0, and only if the current tap moves. In
        // this table that is the case going from 6 to -1.
        EXPECT_EQ(probe.WParams(WM_TAP_CHANGED),
                  c.tapAfter != c.tap ? std::vector<uintptr_t>{0} : std::vector<uintptr_t>{});
    }
}

}  // namespace
