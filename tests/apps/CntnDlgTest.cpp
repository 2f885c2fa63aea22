// The connection chooser below a connection button of the top bar: the pictures it offers, the
// present connection selected, a choice written into the definition, and the touches that
// change nothing.
#include "apps/family/CntnDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/family/CntnIds.h"
#include "foundation/ui/WindowMessages.h"
#include "testrecord/DataGlobals.h"
#include "tests/shell/PickerTest.h"

namespace {

// The pictures of the column by connection code.
constexpr int kColumn[] = {cntn_ids::kD,    cntn_ids::kY,    cntn_ids::kYn,
                           cntn_ids::kZ,    cntn_ids::kZn,   cntn_ids::kSingle,
                           cntn_ids::kCtPt, cntn_ids::kNone, cntn_ids::kArbitrary};

// A connection button of the top bar.
constexpr ui::Rect kAnchor{194, 0, 292, 50};

// The constructor and destructor build and tear down the data globals around each test, as gtest
// makes a new fixture per test, so a connection written in one test does not reach the next.
class CntnDlgTest : public shell_test::PickerTest {
protected:
    CntnDlgTest() : PickerTest(CCntnDlg::kDialogId, cntn_ids::kD) { ConstructDataGlobals(); }
    ~CntnDlgTest() override { DestroyDataGlobals(); }

    // The anchor is placed before the chooser opens because Show takes it as its reference. The
    // offer is captured by copy, so the callback does not depend on the caller's temporary.
    void OpenChooser(int winding, const CConnectionOffer& offer) {
        SetValue(kAnchor, L"");
        Open([this, winding, offer] { return CCntnDlg(ui.System()).Show(*value, winding, offer); });
    }
    ui::WindowId Picture(int id) { return driver.Ctl(Picker(), id); }
    // The pictures shown, top to bottom, and the one selected.
    std::vector<int> Shown() {
        std::vector<int> shown;
        for (const int id : kColumn) {
            if (driver.Visible(Picture(id))) {
                shown.push_back(id);
            }
        }
        return shown;
    }
    // Looks through the shown pictures alone, so a present connection that is not on offer gives
    // an empty list.
    std::vector<int> Selected() {
        std::vector<int> selected;
        for (const int id : Shown()) {
            if (driver.Describe(Picture(id)).at("selected") == L"1") {
                selected.push_back(id);
            }
        }
        return selected;
    }
    // The codes the tests meet run 2 for Y, 3 for Yn, 5 for Zn and 6 for Single, one more than the
    // index in kColumn; None breaks this pattern with 0.
    int Connection(int winding) {
        return driver.Read<int>([winding] { return theDutData->GetConnection(winding); });
    }
    void SetConnection(int winding, int code) {
        driver.Do([winding, code] { theDutData->SetConnection(winding, code); });
    }
};

// Each flag shows its pictures in the column's order, one every 56 pixels from the top; the
// chooser stands below the anchor as high as they need.
TEST_F(CntnDlgTest, OffersWhatItsFlagsNameBelowTheAnchor) {
    struct Case {
        const char* name;
        CConnectionOffer offer;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"the first winding's",
         {.d = true, .star = true, .single = true, .ctpt = true, .arbitrary = true},
         {cntn_ids::kD, cntn_ids::kY, cntn_ids::kYn, cntn_ids::kSingle, cntn_ids::kCtPt,
          cntn_ids::kArbitrary}},
        {"beside a three-phase first winding",
         {.d = true, .star = true, .zigzag = true, .none = true},
         {cntn_ids::kD, cntn_ids::kY, cntn_ids::kYn, cntn_ids::kZ, cntn_ids::kZn, cntn_ids::kNone}},
        {"single and none", {.single = true, .none = true}, {cntn_ids::kSingle, cntn_ids::kNone}},
        {"stars and CT PT",
         {.star = true, .ctpt = true},
         {cntn_ids::kY, cntn_ids::kYn, cntn_ids::kCtPt}},
        {"zigzags and arbitrary",
         {.zigzag = true, .arbitrary = true},
         {cntn_ids::kZ, cntn_ids::kZn, cntn_ids::kArbitrary}},
        {"delta alone", {.d = true}, {cntn_ids::kD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenChooser(1, c.offer);
        EXPECT_EQ(Shown(), c.shown);
        // Six pictures give 2 + 336 + 4 = 342, so the chooser ends at 392; delta alone gives 62
        // and ends at 112.
        const int height = 2 + 56 * static_cast<int>(c.shown.size()) + 4;
        EXPECT_EQ(driver.ScreenRect(Picker()), (ui::Rect{194, 50, 292, 50 + height}));
        for (size_t i = 0; i < c.shown.size(); ++i) {
            // The first picture starts at 53, three pixels in from the chooser's top, as 197 is
            // from its left at 194. Each is 55 high, which leaves one pixel before the next at
            // 109.
            const int top = 50 + 1 + 2 + 56 * static_cast<int>(i);
            EXPECT_EQ(driver.ScreenRect(Picture(c.shown[i])), (ui::Rect{197, top, 289, top + 55}));
        }
        // Ends the chooser without a choice, so that the next case can open its own.
        driver.Broadcast(WM_REMOTE_MODE_CHANGED);
        EXPECT_EQ(Answer(), false);
    }
}

TEST_F(CntnDlgTest, ShowsThePresentConnectionSelectedAndWritesAnotherOne) {
    SetConnection(2, 2);
    OpenChooser(2, {.d = true, .star = true, .zigzag = true, .none = true});
    EXPECT_EQ(Selected(), std::vector<int>{cntn_ids::kY});
    // x 195 lies in the strip between the chooser's left edge at 194 and the pictures at 197, so
    // the background shows there.
    EXPECT_EQ(Pixel(195, 100), CCntnDlg::kBackground);
    Touch(Picture(cntn_ids::kZn));
    EXPECT_EQ(Answer(), true);
    EXPECT_EQ(Connection(2), 5);
    EXPECT_FALSE(PickerOpen());
    EXPECT_EQ(CaptureHolder(), ui::WindowId{});

    // The winding now holds 5 from the first choice, so None is a change and the answer is true
    // again.
    OpenChooser(2, {.d = true, .star = true, .zigzag = true, .none = true});
    driver.Drag(*driver.ClickPoint(Picture(cntn_ids::kD)),
                *driver.ClickPoint(Picture(cntn_ids::kNone)));
    EXPECT_EQ(Answer(), true);
    EXPECT_EQ(Connection(2), 0) << "where the pen was lifted";
}

TEST_F(CntnDlgTest, ThePresentConnectionATouchOutsideAndARemoteSwitchChangeNothing) {
    // Code 3 is Yn, which the star flag offers, so the present connection can itself be touched
    // below.
    SetConnection(1, 3);
    ExpectDismissed([this] { OpenChooser(1, {.d = true, .star = true}); },
                    {
                        {"the present connection", [this] { Touch(Picture(cntn_ids::kYn)); }},
                        {"outside",
                         [this] {
                             driver.ClickAt({600, 300});
                         }},
                        {"on the anchor", [this] { Touch(value->Id()); }},
                        {"inside, below the pictures",
                         [this] {
                             // This is y 222: the third picture ends at 220 and the chooser at
                             // 224, so the touch falls inside but on no picture.
                             driver.ClickAt({240, 50 + 1 + 2 + 56 * 3 + 1});
                         }},
                        {"pressed on D, released outside",
                         [this] {
                             // The release decides, so a press that began on D writes nothing once
                             // the pen leaves the chooser.
                             driver.Drag(*driver.ClickPoint(Picture(cntn_ids::kD)), {600, 300});
                         }},
                        {"remote switch", [this] { driver.Broadcast(WM_REMOTE_MODE_CHANGED); }},
                    },
                    [this] { EXPECT_EQ(Connection(1), 3); });
}

// Hidden pictures take no touch, although the template stacks all nine where the shown ones
// stand: Single, shown first, lies where D is hidden.
TEST_F(CntnDlgTest, AHiddenPictureTakesNoTouch) {
    // Starting from None makes Single a real change; touching the present connection would answer
    // false.
    SetConnection(1, 0);
    OpenChooser(1, {.single = true, .none = true});
    Touch(Picture(cntn_ids::kSingle));
    EXPECT_EQ(Answer(), true);
    EXPECT_EQ(Connection(1), 6);
}

TEST_F(CntnDlgTest, TheReleaseOfTheTouchThatOpenedItDoesNothing) {
    SetValue(kAnchor, L"");
    driver.Do([this] {
        caller->onPress = [this] {
            answer = CCntnDlg(ui.System()).Show(*value, 0, {.d = true, .star = true});
        };
    });
    // The point lies outside the chooser, where a complete touch would dismiss it. That it is
    // still open afterwards shows that the release of the opening touch was ignored.
    driver.ClickAt({600, 300});
    ASSERT_TRUE(PickerOpen());
    EXPECT_FALSE(Answer());
    Touch(Picture(cntn_ids::kY));
    EXPECT_EQ(Answer(), true);
    EXPECT_EQ(Connection(0), 2);
}

TEST_F(CntnDlgTest, AWindingOutsideTheDefinitionOrAnEmptyOfferOpensNothing) {
    struct Case {
        int winding;
        CConnectionOffer offer;
    };
    // Windings 0 to 2 exist, so -1 and 3 fall just outside on either side; the last case has a
    // valid winding but no flag set.
    const Case cases[] = {{-1, {.d = true}}, {3, {.d = true}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winding);
        // Show is called directly here because it returns false at once and no chooser appears to
        // wait for.
        driver.Do([this, c] { answer = CCntnDlg(ui.System()).Show(*value, c.winding, c.offer); });
        EXPECT_EQ(Answer(), false);
        EXPECT_FALSE(PickerOpen());
    }
}

}  // namespace
