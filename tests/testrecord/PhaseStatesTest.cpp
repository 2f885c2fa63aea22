/*
 * Drives CPhaseStates through selection, toggling, tap changes, resets and colours under its two
 * rules, Resistance and HeatRun. A test lists the (winding, phase) pairs that have a record in
 * m_data.cells and hands m_data.Fn() to the calls that need to know about them. In the expected
 * triples 0 means not selected, 1 selected, 2 active and 3 has data. The global g_nSecondWinding
 * decides whether winding 1 or winding 2 is the shown one, so the fixture puts it back to 0 around
 * each test.
 */
#include "testrecord/PhaseStates.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "foundation/FoundationGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

// Which cells have a record at the current tap.
struct Data {
    std::set<std::pair<int, int>> cells;
    [[nodiscard]] PhaseHasData Fn() const {
        // The lambda holds this and looks at cells when it is called, so the Data object must
        // outlive the returned function.
        return [this](int w, int p) { return cells.count({w, p}) != 0; };
    }
};

class PhaseStatesTest : public ::testing::Test {
protected:
    // The shown winding is a process-wide global, so a value left by one test would change which
    // windings the next one works on.
    void SetUp() override { g_nSecondWinding = 0; }
    void TearDown() override { g_nSecondWinding = 0; }

    std::array<int, 3> States(const CPhaseStates& s, int w) const {
        return {s.GetPhaseState(w, 0), s.GetPhaseState(w, 1), s.GetPhaseState(w, 2)};
    }

    CDutData m_dut;
    CSetupData m_setup;
    Data m_data;
};

TEST_F(PhaseStatesTest, ResistanceToggleGivesDataOrNothingThenSelected) {
    CPhaseStates s(PhaseRule::Resistance);
    m_data.cells = {{0, 0}};
    struct Case {
        int phase;
        int afterFirst;
    };
    // Phases start selected under this rule. Phase 0 has a record and falls back to PHASE_HAS_DATA
    // when toggled off, phase 1 has none and falls to PHASE_NOT_SELECTED, and a second toggle
    // selects either again.
    for (const Case c : {Case{0, PHASE_HAS_DATA}, Case{1, PHASE_NOT_SELECTED}}) {
        SCOPED_TRACE(c.phase);
        s.TogglePhaseState(0, c.phase, m_data.Fn());
        EXPECT_EQ(s.GetPhaseState(0, c.phase), c.afterFirst);
        s.TogglePhaseState(0, c.phase, m_data.Fn());
        EXPECT_EQ(s.GetPhaseState(0, c.phase), PHASE_SELECTED);
    }
    // Winding 1 was never toggled, so the toggles of winding 0 must not have reached it.
    EXPECT_EQ(States(s, 1), (std::array<int, 3>{1, 1, 1}));
}

TEST_F(PhaseStatesTest, HeatRunKeepsOneSelectionPerWinding) {
    CPhaseStates s(PhaseRule::HeatRun);
    EXPECT_EQ(States(s, 0), (std::array<int, 3>{1, 0, 0}));
    m_data.cells = {{0, 0}};
    // Selecting phase 1 takes the selection from phase 0, which has a record and therefore shows
    // 3, not 0.
    EXPECT_TRUE(s.SetPhaseState(0, 1, PHASE_SELECTED, m_data.Fn()));
    EXPECT_EQ(States(s, 0), (std::array<int, 3>{3, 1, 0}));
    // The selection moves on to phase 2, and phase 1, which has no record, drops to 0.
    s.TogglePhaseState(0, 2, m_data.Fn());
    EXPECT_EQ(States(s, 0), (std::array<int, 3>{3, 0, 1}));
    EXPECT_EQ(s.FirstSelectedPhase(m_dut, 0), 2);
}

TEST_F(PhaseStatesTest, HiddenWindingKeepsTheChoiceUntilShown) {
    for (const PhaseRule rule : {PhaseRule::Resistance, PhaseRule::HeatRun}) {
        CPhaseStates s(rule);
        g_nSecondWinding = 0;  // winding 2 hidden
        // The refusal concerns only the shown state: the call returns false and the phase still
        // reads as not selected, yet the choice is stored and IsChosenPhaseState finds it.
        EXPECT_FALSE(s.SetPhaseState(2, 1, PHASE_SELECTED, m_data.Fn()));
        EXPECT_EQ(s.GetPhaseState(2, 1), PHASE_NOT_SELECTED);
        EXPECT_TRUE(s.IsChosenPhaseState(2, 1, PHASE_SELECTED));
        g_nSecondWinding = 1;
        m_data.cells = {{1, 2}};
        s.RestorePhaseStates(m_data.Fn());
        EXPECT_EQ(s.GetPhaseState(2, 1), PHASE_SELECTED);
        // Winding 1 is hidden now: it keeps what it showed and shows its data.
        EXPECT_EQ(States(s, 1), (std::array<int, 3>{0, 0, 3}));
        // Showing winding 1 again brings back its selected phase 0, so its choice also survived
        // the time it was hidden.
        g_nSecondWinding = 0;
        s.RestorePhaseStates(m_data.Fn());
        EXPECT_EQ(s.GetPhaseState(1, 0), PHASE_SELECTED);
        // m_data is shared by both passes, so the records are cleared to let the second rule start
        // as the first did.
        m_data.cells.clear();
    }
}

TEST_F(PhaseStatesTest, SyncAfterTapChange) {
    struct Case {
        PhaseRule rule;
        std::array<int, 3> before;
        std::set<std::pair<int, int>> data;
        std::array<int, 3> after;
        bool changed;
    };
    // The data set is what the new tap holds. In the first row the mark of phase 0 goes, as the
    // new tap has no record, while the selected and active phases stay. In the fourth row the heat
    // run keeps only the first selection: phase 0 stays 1, phase 1 drops to 3 because it has a
    // record, and phase 2 loses its mark. The third row changes nothing, since a selected phase
    // stays selected even with a record, so the sync reports false.
    const Case cases[] = {
        {PhaseRule::Resistance, {3, 1, 2}, {}, {0, 1, 2}, true},
        {PhaseRule::Resistance, {0, 3, 1}, {{0, 0}, {0, 1}}, {3, 3, 1}, true},
        {PhaseRule::Resistance, {1, 1, 2}, {{0, 0}}, {1, 1, 2}, false},
        {PhaseRule::HeatRun, {1, 1, 3}, {{0, 1}}, {1, 3, 0}, true},
        {PhaseRule::HeatRun, {0, 1, 1}, {}, {0, 1, 0}, true},
    };
    for (const Case& c : cases) {
        // The cells one by one, past the heat run's single-selection rule.
        CPhaseStates target(c.rule);
        // Reports a record exactly where the row starts with 3, so that deselecting such a phase
        // yields PHASE_HAS_DATA. The winding is ignored because only winding 0 is set up.
        const auto before = [&](int, int q) {
            return c.before[static_cast<size_t>(q)] == PHASE_HAS_DATA;
        };
        for (int p = 0; p < 3; ++p) {
            target.SetPhaseSelected(0, p, c.before[static_cast<size_t>(p)] == PHASE_SELECTED,
                                    before);
            // SetPhaseSelected covers only selected or not, so an active phase needs this second
            // call.
            if (c.before[static_cast<size_t>(p)] == PHASE_ACTIVE) {
                (void)target.SetPhaseState(0, p, PHASE_ACTIVE, before);
            }
        }
        m_data.cells = c.data;
        // Proves the starting states were built as the row gives them before the sync is judged
        // against the new records.
        ASSERT_EQ(States(target, 0), c.before);
        EXPECT_EQ(target.SyncPhaseStates(0, m_data.Fn()), c.changed);
        EXPECT_EQ(States(target, 0), c.after);
    }
}

TEST_F(PhaseStatesTest, PhasesToMeasureFollowTheTapSequence) {
    m_dut.SetTapChanger(0, true);
    dut_test::NameTaps(m_dut, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 3});
    CPhaseStates s(PhaseRule::Resistance);
    // Leaves two selected phases on winding 0; the calls below leave one on winding 1.
    s.SetPhaseSelected(0, 2, false, m_data.Fn());
    for (int p = 0; p < 3; ++p) {
        s.SetPhaseSelected(1, p, false, m_data.Fn());
    }
    s.SetPhaseSelected(1, 0, true, m_data.Fn());
    struct Case {
        int control;
        int selection;
        int expected;
    };
    // The phases of the controlled winding count once per tap in the sequence, those of the other
    // winding once. With winding 0 controlled, selection 2 runs 9 taps and gives 2 * 9 + 1 = 19,
    // selection 1 runs 3 and gives 7, and selection 0 gives 2 + 1 = 3. Winding 1 was given no tap
    // changer and -1 names no winding, so both stay at 3.
    const Case cases[] = {{0, 2, 2 * 9 + 1}, {0, 1, 2 * 3 + 1}, {0, 0, 3}, {1, 2, 3}, {-1, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " " << c.selection);
        m_setup.SetTapControlWinding(c.control);
        m_setup.SetTapSelection(c.selection);
        EXPECT_EQ(s.CountPhasesToMeasure(m_dut, m_setup), c.expected);
    }
    // The setup still holds control winding -1 from the last row; the plain total of 2 + 1
    // selected phases is the same in both auto modes.
    m_setup.SetAutoMode(0);
    m_setup.SetClsMode(3);
    EXPECT_EQ(s.CountAllSelectedPhases(m_dut, m_setup), 3);
    m_setup.SetAutoMode(1);
    EXPECT_EQ(s.CountAllSelectedPhases(m_dut, m_setup), 3);
}

TEST_F(PhaseStatesTest, SelectAllOrNone) {
    CPhaseStates s(PhaseRule::Resistance);
    m_data.cells = {{1, 1}};
    EXPECT_FALSE(s.AnyPhaseUnselected(m_dut));
    // The reset works as a switch: with everything selected it clears all phases, and with any
    // phase unselected it selects them all. Phase 1 of winding 1 has a record, so clearing shows
    // it as 3.
    s.ResetPhaseStates(m_dut, m_data.Fn());
    EXPECT_EQ(States(s, 0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(States(s, 1), (std::array<int, 3>{0, 3, 0}));
    EXPECT_TRUE(s.AnyPhaseUnselected(m_dut));
    s.ResetPhaseStates(m_dut, m_data.Fn());
    EXPECT_EQ(States(s, 1), (std::array<int, 3>{1, 1, 1}));
}

TEST_F(PhaseStatesTest, SelectedAndActiveWindingPhase) {
    CPhaseStates s(PhaseRule::HeatRun);
    CPhaseStates::WindingPhases out;
    EXPECT_TRUE(s.GetSelectedWindingPhase(m_dut, out));
    EXPECT_EQ(out.winding, (std::array<int, 2>{0, 1}));
    EXPECT_EQ(out.phase, (std::array<int, 2>{0, 0}));
    EXPECT_FALSE(s.GetActiveWindingPhase(m_dut, out));
    (void)s.SetPhaseState(1, 2, PHASE_ACTIVE, m_data.Fn());
    EXPECT_TRUE(s.GetActiveWindingPhase(m_dut, out));
    // Each slot of out.phase belongs to the winding in the same slot of out.winding; -1 marks a
    // winding without an active phase.
    EXPECT_EQ(out.phase, (std::array<int, 2>{-1, 2}));

    CPhaseStates r(PhaseRule::Resistance);
    // With all three phases selected there is no single phase to name, so both slots are -1
    // although the call returns true. A caller has to check the slots as well as the result.
    EXPECT_TRUE(r.GetSelectedWindingPhase(m_dut, out));
    EXPECT_EQ(out.phase, (std::array<int, 2>{-1, -1}));
}

TEST_F(PhaseStatesTest, EditCopyAppliesToShownWindingsOnly) {
    CPhaseStates s(PhaseRule::Resistance);
    s.InitNewPhaseStates();
    // Changes the edit copy only; the states themselves follow at ApplyNewPhaseStates, which
    // returns true when it changed something and false the second time.
    s.SetNewPhaseState(0, 1, PHASE_NOT_SELECTED);
    EXPECT_EQ(s.CountNewSelectedPhases(m_dut, 0), 2);
    EXPECT_TRUE(s.ApplyNewPhaseStates(0));
    EXPECT_FALSE(s.ApplyNewPhaseStates(0));
    EXPECT_EQ(States(s, 0), (std::array<int, 3>{1, 0, 1}));
    // Winding 2 is hidden while g_nSecondWinding is 0, so applying its copy reports no change.
    EXPECT_FALSE(s.ApplyNewPhaseStates(2));
}

TEST_F(PhaseStatesTest, Colours) {
    CPhaseStates r(PhaseRule::Resistance);
    CPhaseStates h(PhaseRule::HeatRun);
    m_data.cells = {{0, 0}, {0, 1}};
    r.SetPhaseSelected(0, 0, false, m_data.Fn());
    r.SetPhaseSelected(0, 2, false, m_data.Fn());
    h.SetPhaseSelected(0, 0, false, m_data.Fn());
    (void)h.SetPhaseState(0, 2, PHASE_SELECTED, m_data.Fn());  // states 3, 3, 1
    (void)r.SetPhaseState(1, 0, PHASE_ACTIVE, m_data.Fn());
    struct Case {
        const CPhaseStates* s;
        int threePhase;
        int w;
        int p;
        uint32_t colour;
    };
    // The three-phase mode matters only under the heat-run rule: phase 0 of h turns from the data
    // colour to the three-phase colour, while the phase 2 of r keeps its colour. A selected phase
    // keeps the selected colour even in three-phase mode.
    const Case cases[] = {
        {&r, 0, 0, 0, PHASE_COLOUR_DATA},        {&r, 0, 0, 1, PHASE_COLOUR_SELECTED},
        {&r, 0, 0, 2, PHASE_COLOUR_OTHER},       {&r, 0, 1, 0, PHASE_COLOUR_ACTIVE},
        {&r, 1, 0, 2, PHASE_COLOUR_OTHER},       {&h, 0, 0, 0, PHASE_COLOUR_DATA},
        {&h, 1, 0, 0, PHASE_COLOUR_THREE_PHASE}, {&h, 1, 1, 1, PHASE_COLOUR_THREE_PHASE},
        {&h, 0, 1, 1, PHASE_COLOUR_OTHER},       {&h, 1, 0, 2, PHASE_COLOUR_SELECTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << c.p << c.threePhase);
        m_setup.SetHeatRunMeasMode(c.threePhase);
        EXPECT_EQ(c.s->GetPhaseStateColour(c.w, c.p, m_setup), c.colour);
    }
    r.SetWindingState(1, WINDING_ACTIVE);
    EXPECT_TRUE(r.IsAnyWindingActive());
    EXPECT_EQ(r.GetWindingStateColour(1), PHASE_COLOUR_ACTIVE);
    EXPECT_EQ(r.GetWindingStateColour(0), PHASE_COLOUR_DATA);
    std::array<uint32_t, 3> colours{PHASE_COLOUR_DATA, PHASE_COLOUR_ACTIVE, PHASE_COLOUR_OTHER};
    // With an active colour in the array, the other two entries turn light red and the active one
    // stays.
    CPhaseStates::AdjustStateColours(colours);
    EXPECT_EQ(colours, (std::array<uint32_t, 3>{PHASE_COLOUR_LIGHT_RED, PHASE_COLOUR_ACTIVE,
                                                PHASE_COLOUR_LIGHT_RED}));
    m_setup.SetClsMode(2);
    // Replaces the active state set above: with ClsMode 2, winding 1 becomes used and winding 2
    // not used.
    r.InitChannelFlags(m_setup);
    EXPECT_EQ(r.GetWindingState(1), WINDING_USED);
    EXPECT_EQ(r.GetWindingState(2), WINDING_NOT_USED);
}

TEST_F(PhaseStatesTest, InitFromDataAndOutsideIndexes) {
    CPhaseStates h(PhaseRule::HeatRun);
    m_data.cells = {{0, 0}, {2, 1}};
    // The heat run selects the first phase without a record: phase 0 of winding 0 has one, so
    // phase 1 is taken. Hidden winding 2 shows only its data mark, and its choice of phase 0 waits
    // until it is shown.
    h.InitPhaseStatesFromData(m_data.Fn());
    EXPECT_EQ(States(h, 0), (std::array<int, 3>{3, 1, 0}));
    EXPECT_EQ(States(h, 2), (std::array<int, 3>{0, 3, 0}));
    EXPECT_TRUE(h.IsChosenPhaseState(2, 0, PHASE_SELECTED));
    // Indexes outside the three windings and phases are refused without effect: setting returns
    // false, toggling does nothing, reading gives PHASE_NOT_SELECTED and the search gives -1.
    EXPECT_FALSE(h.SetPhaseState(3, 0, PHASE_SELECTED, m_data.Fn()));
    h.TogglePhaseState(-1, 0, m_data.Fn());
    EXPECT_EQ(h.GetPhaseState(0, 5), PHASE_NOT_SELECTED);
    EXPECT_EQ(h.FirstSelectedPhase(m_dut, 7), -1);
    // The selected phase 1 loses its selection and, having no record, ends at 0.
    h.MarkMeasuredPhases(0, m_data.Fn());
    EXPECT_EQ(States(h, 0), (std::array<int, 3>{3, 0, 0}));
}

}  // namespace
