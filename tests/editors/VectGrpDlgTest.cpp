/*
 * Opens the vector group picker as a pop-up under a small anchor window and drives it by touch.
 * Each round puts the two connections and the clock into the shared definition, opens the picker
 * for winding 1, ends it in some way and then reads the outcome and the definition back. The
 * outcome is true when the picker changed the definition and false when it closed without a
 * change. A round has to close its pop-up before the next one opens, which is why even the pure
 * layout test ends with a touch outside.
 */
#include "editors/dut/VectGrpDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DutUiTest.h"
#include "editors/dut/VectGrpIds.h"
#include "foundation/ConnectionCodes.h"
#include "platform/ui/core/Styles.h"
#include "testrecord/DataGlobals.h"

namespace editors_test {
namespace {

constexpr int kPicker = CVectGrpDlg::kDialogId;

class VectGrpDlgTest : public DutUiTest {
protected:
    VectGrpDlgTest() {
        // The anchor spans x 300 to 398 and y 0 to 50. The pop-up is expected flush with its left
        // edge and directly below it, at (300, 50).
        anchor = &ui.Make<ui::Window>();
        driver.Do([this] {
            ASSERT_TRUE(anchor
                            ->Create(ui.System(), {nullptr,
                                                   nullptr,
                                                   {300, 0, 398, 50},
                                                   ui::style::kPopup | ui::style::kVisible,
                                                   0,
                                                   L"",
                                                   0})
                            .ok());
        });
    }

    // The definition is filled first because the picker takes its pictures and its mark from it on
    // opening. An hour of -1 stands for no vector group.
    void OpenFor(int hv, int lv, int hour) {
        driver.Do([=] {
            theDutData->SetConnection(0, hv);
            theDutData->SetConnection(1, lv);
            theDutData->SetVectorGroup(1, hour);
        });
        Open([this] { return RunVectorGroupPicker(*anchor, 1); }, kPicker);
    }
    ui::WindowId Button(int k) { return Ctl(kPicker, vect_grp_ids::kFirstButton + k); }
    // The pictures offered, by bitmap, in button order.
    std::vector<int> Offered() {
        // Hidden buttons are skipped, so the list holds what the user can see and touch.
        std::vector<int> bitmaps;
        for (int k = 0; k < CVectGrpDlg::kButtons; ++k) {
            if (driver.Visible(Button(k))) {
                bitmaps.push_back(std::stoi(driver.Describe(Button(k)).at("bitmap")));
            }
        }
        return bitmaps;
    }
    // Hidden buttons are included on purpose: a clock that the connections do not offer can still
    // carry the mark, as the transformer case below shows.
    std::vector<int> Marked() {
        std::vector<int> marked;
        for (int k = 0; k < CVectGrpDlg::kButtons; ++k) {
            if (driver.Describe(Button(k)).at("selected") == L"1") {
                marked.push_back(k);
            }
        }
        return marked;
    }
    ui::Point Centre(ui::WindowId window) {
        const ui::Rect r = driver.ScreenRect(window);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    int Clock() {
        return driver.Read<int>([] { return theDutData->GetVectorGroup(1, true); });
    }

    ui::Window* anchor = nullptr;
};

TEST_F(VectGrpDlgTest, TheClocksOfferedFollowTheConnectionsOfBothWindings) {
    struct Case {
        const char* name;
        int hv;
        int lv;
        std::vector<int> bitmaps;
        ui::Size size;
    };
    // Two windings of one family get the bitmaps 2121, 2123 and so on, those of different families
    // 2122, 2124 and so on. The height grows by 56 per row from 62 for one picture: 3 rows give 62
    // + 2 * 56 = 174, and 7 give 398. Eight pictures go into two columns of at most 6 rows, 62 + 5
    // * 56 = 342 high and 191 wide.
    const Case cases[] = {
        {"same family",
         CONNECTION_Y,
         CONNECTION_YN,
         {2121, 2123, 2125, 2127, 2129, 2131, 2328},
         {98, 398}},
        {"other family",
         CONNECTION_D,
         CONNECTION_YN,
         {2122, 2124, 2126, 2128, 2130, 2132, 2328},
         {98, 398}},
        {"same star, two columns",
         CONNECTION_YN,
         CONNECTION_YN,
         {2121, 2123, 2125, 2127, 2129, 2131, 2133, 2328},
         {191, 342}},
        {"single phase", CONNECTION_D, CONNECTION_SINGLE, {2121, 2127}, {98, 118}},
        {"both single phase", CONNECTION_SINGLE, CONNECTION_SINGLE, {2121, 2127, 2133}, {98, 174}},
        {"current or voltage transformer", CONNECTION_D, CONNECTION_CT_PT, {2121}, {98, 62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFor(c.hv, c.lv, 0);
        EXPECT_EQ(Offered(), c.bitmaps);
        const ui::Rect r = driver.ScreenRect(driver.Top(kPicker));
        EXPECT_EQ(r.left, 300);
        EXPECT_EQ(r.top, 50);
        EXPECT_EQ(r.Width(), c.size.cx);
        EXPECT_EQ(r.Height(), c.size.cy);
        if (c.hv == CONNECTION_YN) {
            Shoot("vectgrp_two_columns");
        } else if (c.hv == CONNECTION_D && c.lv == CONNECTION_YN) {
            Shoot("vectgrp_odd");
        }
        // x = 5 lies left of the pop-up, which starts at 300, so this touch closes it without a
        // choice and frees the screen for the next case.
        driver.ClickAt({5, 470});
        EXPECT_EQ(Outcome(), std::optional<bool>(false));
    }
}

TEST_F(VectGrpDlgTest, ATouchedPictureWritesItsClockAndTheMarkedOneChangesNothing) {
    struct Case {
        const char* name;
        int hv;
        int lv;
        int clockBefore;
        std::vector<int> marked;
        int touched;
        bool changed;
        int clockAfter;
    };
    // With connections of different families button k stands for clock 2k + 1, so button 5 is 11
    // and button 0 is 1; within one family it is 2k, so button 3 is 6 and button 6 is 12. Clock 12
    // is stored as 12 and not folded to 0. In the last case clock 3 marks button 1, although just
    // one picture is offered, and touching that one writes 0.
    const Case cases[] = {
        {"the marked clock", CONNECTION_D, CONNECTION_YN, 11, {5}, 5, false, 11},
        {"another clock", CONNECTION_D, CONNECTION_YN, 11, {5}, 0, true, 1},
        {"clock 12 stays 12", CONNECTION_YN, CONNECTION_YN, 0, {0}, 6, true, 12},
        {"no vector group marks the first", CONNECTION_YN, CONNECTION_YN, -1, {0}, 3, true, 6},
        {"a transformer's only clock", CONNECTION_D, CONNECTION_CT_PT, 3, {1}, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFor(c.hv, c.lv, c.clockBefore);
        EXPECT_EQ(Marked(), c.marked);
        driver.ClickAt(Centre(Button(c.touched)));
        EXPECT_EQ(Outcome(), std::optional<bool>(c.changed));
        // The touch has to close the pop-up whether or not it changed the clock.
        EXPECT_FALSE(driver.FindTop(kPicker));
        EXPECT_EQ(Clock(), c.clockAfter);
    }
}

TEST_F(VectGrpDlgTest, TheArbitraryPhaseSwitchFlipsTheFlagAndEveryOtherEndChangesNothing) {
    // The flag is not reset between the rounds: the first touch sets it and the second clears it
    // again, and both count as a change.
    for (const bool expected : {true, false}) {
        OpenFor(CONNECTION_D, CONNECTION_YN, 11);
        driver.ClickAt(Centre(Button(7)));
        EXPECT_EQ(Outcome(), std::optional<bool>(true));
        EXPECT_EQ(driver.Read<bool>([] { return theDutData->GetArbitraryPhase(1); }), expected);
    }
    // A press on a picture lifted outside the pop-up, a touch outside, a remote switch.
    OpenFor(CONNECTION_D, CONNECTION_YN, 11);
    // The pop-up ends at x = 398, so the release at 600 is outside; a press alone must not choose
    // the clock of button 0.
    driver.Drag(Centre(Button(0)), {600, 400});
    EXPECT_EQ(Outcome(), std::optional<bool>(false));
    OpenFor(CONNECTION_D, CONNECTION_YN, 11);
    driver.ClickAt({600, 400});
    EXPECT_EQ(Outcome(), std::optional<bool>(false));
    OpenFor(CONNECTION_D, CONNECTION_YN, 11);
    driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1);
    EXPECT_EQ(Outcome(), std::optional<bool>(false));
    // None of the three endings may have touched the clock set by OpenFor.
    EXPECT_EQ(Clock(), 11);
}

}  // namespace
}  // namespace editors_test
