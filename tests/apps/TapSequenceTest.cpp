// The family's tap sequence, walked by the tests' own member of the family over a scripted
// instrument core: which taps a run measures for each tap selection, where it starts, what the
// operator is asked on the way, and where a refused move or a cancelled pop-up ends it.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "instrument/CoreCodes.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/testing/TestDriver.h"
#include "shell/popups/ResSeqStartIds.h"
#include "shell/popups/TapChgingIds.h"
#include "shell/popups/TapSltnIds.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/SequenceTap.h"
#include "testrecord/SetupData.h"
#include "tests/apps/AppRig.h"
#include "tests/apps/FamilyTestMember.h"

namespace apps_test {
namespace {

constexpr int kTapSequenceStatusMeasuring = 104;

// Seven taps on winding 0: the fourth the nominal one, the sixth not approached.
constexpr std::initializer_list<int> kTaps = {kTapNormal, kTapNormal,  kTapNormal, kTapNominal,
                                              kTapNormal, kTapSkipped, kTapNormal};

// The answers to the pop-ups of a tap sequence, each to the one open on top.
class TapPopups {
public:
    TapPopups(ui::TestDriver& driver, ui::WindowSystem& system)
        : m_driver(driver), m_system(system) {}

    [[nodiscard]] bool IsOpen(int dialog) { return static_cast<bool>(m_driver.FindTop(dialog)); }
    void Press(int dialog, int button) {
        m_driver.Click(m_driver.Ctl(m_driver.Top(dialog), button));
    }
    // Touches tap `tap` in the list of the actual-tap question.
    void ChooseActualTap(int tap) {
        const ui::WindowId list =
            m_driver.Ctl(m_driver.Top(tap_sltn_ids::kDialog), tap_sltn_ids::kList);
        const ui::Point at = m_driver.Read<ui::Point>([&] {
            const auto* view = static_cast<const ui::ListView*>(m_system.Find(list));
            const ui::Rect r = view->ClientToScreen(view->LabelRect(tap).value());
            return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
        m_driver.ClickAt(at);
    }

private:
    ui::TestDriver& m_driver;
    ui::WindowSystem& m_system;
};

// What a walk met: the pop-ups in order (C the tap confirmation, M a move of the tap changer,
// Q the actual-tap question) and the taps at which its starts were placed.
struct Walk {
    std::string popups;
    std::vector<int> placedAt;
};

class TapSequenceRun : public AppRig {
protected:
    void SetUp() override {
        m_app = &MakeProbe<CFamilyTestApp>();
        Select(kFamilyTestApp);
        driver.Do([] { GiveTapChanger(0, kTaps); });
    }

    // Starts a run and answers its pop-ups, the one numbered `refuse` (from 0) with Cancel or
    // Abort and every other with Continue (a question with tap `answerTap`); each placed step
    // the instrument runs to its end in standby, until the busy flag drops.
    Walk WalkSequence(int refuse, int answerTap = 0) {
        Walk walk;
        SetBusy(true);
        for (int guard = 0; guard < 100 && IsBusy(); ++guard) {
            const bool yes = static_cast<int>(walk.popups.size()) != refuse;
            if (popups.IsOpen(res_seq_start_ids::kDialog)) {
                walk.popups += 'C';
                popups.Press(res_seq_start_ids::kDialog,
                             yes ? res_seq_start_ids::kContinue : res_seq_start_ids::kCancel);
            } else if (popups.IsOpen(tap_chging_ids::kDialog)) {
                walk.popups += 'M';
                popups.Press(tap_chging_ids::kDialog,
                             yes ? tap_chging_ids::kDone : tap_chging_ids::kAbort);
            } else if (popups.IsOpen(tap_sltn_ids::kDialog)) {
                walk.popups += 'Q';
                if (yes) {
                    popups.ChooseActualTap(answerTap);
                } else {
                    popups.Press(tap_sltn_ids::kDialog, tap_sltn_ids::kCancel);
                }
            } else {
                SetStatus(kTapSequenceStatusMeasuring);
                driver.Advance(50);
                SetStatus(CCoreCodes::STATUS_STANDBY);
                driver.Advance(50);
            }
        }
        walk.placedAt = driver.Read<std::vector<int>>([this] { return m_app->placedAt; });
        return walk;
    }
    int ActualTap(int w) {
        return driver.Read<int>([w] { return theMeasStatus->GetTap(w); });
    }

    CFamilyTestApp* m_app = nullptr;
    TapPopups popups{driver, ui.System()};
};

struct SequenceCase {
    const char* name;
    int selection;
    int from;
    int to;
    int actual;
    Operated operated;
    // The pop-up refused, -1 none.
    int refuse;
    std::string popups;
    std::vector<int> placedAt;
    int actualAtTheEnd;
};

class TapSequenceWalk : public TapSequenceRun,
                        public ::testing::WithParamInterface<SequenceCase> {};

// Every walk sets the busy flag once and clears it once, whether it measured every tap or ended
// on a refusal.
TEST_P(TapSequenceWalk, MeasuresItsTapsInTurn) {
    const SequenceCase& c = GetParam();
    driver.Do([&c] {
        SetTapSequence(0, c.selection, c.from, c.to, c.operated);
        theMeasStatus->SetTap(0, c.actual);
    });
    const Walk walk = WalkSequence(c.refuse);
    EXPECT_EQ(walk.popups, c.popups);
    EXPECT_EQ(walk.placedAt, c.placedAt);
    EXPECT_EQ(ActualTap(0), c.actualAtTheEnd);
    EXPECT_FALSE(IsBusy());
    EXPECT_EQ(Broadcasts(WM_BUSY_CHANGED).size(), 2u);
}

constexpr int kSingle = TAP_SELECTION_SINGLE;
constexpr int kEnds = TAP_SELECTION_NOMINAL_ENDS;
constexpr int kAll = TAP_SELECTION_ALL;
constexpr Operated kByHand = Operated::ByHand;
constexpr Operated kByInstrument = Operated::ByInstrument;

INSTANTIATE_TEST_SUITE_P(
    Selections, TapSequenceWalk,
    ::testing::Values(
        SequenceCase{"single_tap", kSingle, 0, 6, 2, kByHand, -1, "", {2}, 2},
        // The operator moves the tap changer: every tap is confirmed.
        SequenceCase{"ends_from_the_top_by_hand", kEnds, 0, 0, 6, kByHand, -1, "CCC", {6, 3, 0}, 0},
        // The instrument moves it past the tap not approached; only the first tap is confirmed.
        SequenceCase{"ends_from_the_bottom_by_instrument",
                     kEnds,
                     0,
                     0,
                     1,
                     kByInstrument,
                     -1,
                     "CMMMMMM",
                     {0, 3, 6},
                     6},
        SequenceCase{"range_tie_goes_up", kAll, 1, 5, 3, kByHand, -1, "CCCC", {1, 2, 3, 4}, 4},
        SequenceCase{
            "range_nearer_its_last", kAll, 0, 4, 4, kByInstrument, -1, "CMMMM", {4, 3, 2, 1, 0}, 0},
        SequenceCase{"range_over_a_tap_not_approached",
                     kAll,
                     3,
                     6,
                     6,
                     kByInstrument,
                     -1,
                     "CMM",
                     {6, 4, 3},
                     3},
        SequenceCase{"first_confirmation_cancelled", kAll, 0, 4, 2, kByHand, 0, "C", {}, 2},
        SequenceCase{"later_confirmation_cancelled", kAll, 0, 4, 1, kByHand, 1, "CC", {0}, 0},
        SequenceCase{"move_aborted", kAll, 0, 2, 0, kByInstrument, 1, "CM", {0}, 0},
        // A range that begins at the tap not approached: the tap changer would swing around it.
        SequenceCase{"first_tap_not_approached", kAll, 5, 6, 2, kByInstrument, -1, "CMM", {}, 4}),
    [](const auto& row) { return std::string(row.param.name); });

// The other side's tap changer has no actual tap: it is asked for before the sequence starts,
// and a cancelled question starts nothing.
TEST_F(TapSequenceRun, AsksTheOtherSidesActualTapFirst) {
    driver.Do([] {
        theDutData->SetConnection(1, 1);
        GiveTapChanger(1, {kTapNormal, kTapNormal, kTapNormal});
        SetTapSequence(0, TAP_SELECTION_ALL, 0, 1, Operated::ByHand);
        theMeasStatus->SetTap(0, 0);
    });
    Walk walk = WalkSequence(0);
    EXPECT_EQ(walk.popups, "Q");
    EXPECT_TRUE(walk.placedAt.empty());
    EXPECT_EQ(ActualTap(1), -1);

    walk = WalkSequence(-1, 2);
    EXPECT_EQ(walk.popups, "QCC");
    EXPECT_EQ(walk.placedAt, (std::vector<int>{0, 1}));
    EXPECT_EQ(ActualTap(1), 2);
}

struct TapDirectionCase {
    const char* name;
    int selection;
    int from;
    int to;
    int actual;
    int firstTap;
    TapDirection direction;
};

class TapSequenceDirection : public TapSequenceRun,
                             public ::testing::WithParamInterface<TapDirectionCase> {};

// A sequence starts at the end of its range nearer to the tap changer, a tie at the first tap;
// a range from a file or the remote control reaching the ends of the 32-bit taps is measured
// without overflow.
TEST_P(TapSequenceDirection, StartsAtTheNearerEnd) {
    const TapDirectionCase& c = GetParam();
    driver.Do([&c, this] {
        SetTapSequence(0, c.selection, c.from, c.to, Operated::ByHand);
        theMeasStatus->SetTap(0, c.actual);
        m_app->tapSequence.ChooseDirection(m_app->sequenceTap);
    });
    EXPECT_EQ(driver.Read<int>([this] { return m_app->sequenceTap.GetTap(); }), c.firstTap);
    EXPECT_EQ(driver.Read<TapDirection>([this] { return m_app->tapSequence.GetDirection(); }),
              c.direction);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, TapSequenceDirection,
    ::testing::Values(TapDirectionCase{"ends_near_the_top", kEnds, 0, 0, 4, 6, TapDirection::Down},
                      TapDirectionCase{"ends_tie", kEnds, 0, 0, 3, 0, TapDirection::Up},
                      TapDirectionCase{"range_near_its_first", kAll, 2, 6, 3, 2, TapDirection::Up},
                      TapDirectionCase{"range_near_its_last", kAll, 2, 6, 5, 6, TapDirection::Down},
                      TapDirectionCase{"widest_range_near_its_last", kAll, INT32_MIN, INT32_MAX, 3,
                                       INT32_MAX, TapDirection::Down},
                      TapDirectionCase{"widest_range_near_its_first", kAll, INT32_MIN + 10,
                                       INT32_MAX, -1, INT32_MIN + 10, TapDirection::Up}),
    [](const auto& row) { return std::string(row.param.name); });

// At the ends of the 32-bit taps the next tap is none: the sequence ends and its tap stays.
TEST_F(TapSequenceRun, EndsAtTheEndsOfTheTaps) {
    for (const auto& [tap, direction] :
         {std::pair{INT32_MAX, TapDirection::Up}, std::pair{INT32_MIN, TapDirection::Down}}) {
        SCOPED_TRACE(tap);
        EXPECT_FALSE(driver.Read<bool>([&, tap = tap, direction = direction] {
            SetTapSequence(0, TAP_SELECTION_ALL, INT32_MIN, INT32_MAX, Operated::ByHand);
            theMeasStatus->SetTap(0, direction == TapDirection::Up ? INT32_MIN : INT32_MAX);
            m_app->tapSequence.ChooseDirection(m_app->sequenceTap);
            m_app->sequenceTap.SetTap(tap);
            return m_app->tapSequence.StepToNextTap(m_app->sequenceTap);
        }));
        EXPECT_EQ(driver.Read<int>([this] { return m_app->sequenceTap.GetTap(); }), tap);
    }
}

}  // namespace
}  // namespace apps_test
