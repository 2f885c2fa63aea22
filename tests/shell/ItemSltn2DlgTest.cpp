/*
 * Opens the pop-up list through a test driver and checks its layout, its place beside the anchor
 * and the answer it gives. OpenList puts the anchor and the starting index in place and then runs
 * Pick, which stays busy until a touch or a remote switch ends it, so the tests measure and touch
 * the list while that call is still running. Pick writes the choice into index on the
 * user-interface thread, and the tests read it back through the driver.
 */
#include "shell/popups/ItemSltn2Dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PickerTest.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "shell/popups/ItemSltn2Ids.h"

namespace shell_test {
namespace {

// 200 wide and 40 high. Three entries below it reach down to y = 226, so the point {700, 400} is
// outside both.
constexpr ui::Rect kItemSltn2DlgAnchor{100, 60, 300, 100};

// The texts count from 1 and the picker's index from 0: index 14 is "Item 15". count must not be
// negative, as the cast would turn it into a huge size for reserve.
std::vector<std::wstring> Texts(int count) {
    std::vector<std::wstring> texts;
    texts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        texts.push_back(L"Item " + std::to_wstring(i + 1));
    }
    return texts;
}

// The list's layout arguments as the callers pass them.
struct Layout {
    // 0 lets the picker choose the number of columns: 9 texts get 3 and 16 get 4.
    int columns = 1;
    // Counts with several columns; a single column takes its width from widthPercent instead.
    int buttonWidth = 200;
    int widthPercent = CItemSltn2Dlg::kAnchorWidth;
    int specialFont = CItemSltn2Dlg::kNoSpecialFont;
};

class ItemSltn2DlgTest : public PickerTest {
protected:
    ItemSltn2DlgTest() : PickerTest(CItemSltn2Dlg::kDialogId, item_sltn2_ids::kFirstButton) {}

    void OpenList(const std::vector<std::wstring>& texts, int current, const Layout& layout,
                  const ui::Rect& anchor = kItemSltn2DlgAnchor,
                  PickerFont font = PickerFont::Language) {
        SetValue(anchor, L"");
        driver.Do([this, current] { index = current; });
        // The texts and the layout are copied because Pick is still running when OpenList returns,
        // and arguments such as Texts(3) are gone by then.
        Open([this, texts, layout, font] {
            CItemSltn2Dlg picker(ui.System());
            return picker.Pick(*value, font, texts, static_cast<int>(texts.size()), index,
                               layout.columns, layout.buttonWidth, layout.widthPercent,
                               layout.specialFont);
        });
    }
    int Index() {
        return driver.Read<int>([&] { return index; });
    }

    int index = 0;  // UI thread
};

// One entry and sixteen: every text on its own button, top to bottom and then left to right,
// the current one selected; touching another gives its number.
TEST_F(ItemSltn2DlgTest, OffersOneToSixteenTextsWithTheCurrentSelected) {
    struct Case {
        const char* name;
        int count;
        int current;
        // -1 makes the test touch the current entry, which closes the list but answers false.
        int chosen;
        Layout layout;
        int columns;
        int buttonWidth;
    };
    const Case cases[] = {
        {"one text in the anchor's width", 1, 0, -1, {}, 1, 196},
        {"one text, none current", 1, -1, 0, {}, 1, 196},
        {"sixteen texts in automatic columns", 16, 9, 14, {0, 120}, 4, 120},
        {"nine texts in automatic columns", 9, 4, 8, {0, 120}, 3, 120},
        {"three texts in two columns", 3, 2, 1, {2, 150}, 2, 150},
        {"three texts in a column", 3, 1, 0, {1, 200, 350}, 1, 696},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::wstring> texts = Texts(c.count);
        OpenList(texts, c.current, c.layout);
        ASSERT_EQ(ShownButtons(), c.count);
        // Rounded up so that no text is left over: 3 texts in 2 columns need (3 + 1) / 2 = 2 rows.
        const int rows = (c.count + c.columns - 1) / c.columns;
        const ui::Rect popup = driver.ScreenRect(Picker());
        // Neighbouring buttons are one pixel apart. One column of 196 makes 200, just the anchor's
        // width; four columns of 120 make 121 * 4 + 3 = 487.
        EXPECT_EQ(popup.Width(),
                  c.columns == 1 ? c.buttonWidth + 4 : (c.buttonWidth + 1) * c.columns + 3);
        EXPECT_EQ(popup.Height(), 41 * rows + 3);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(driver.Text(Button(i)), texts[i]);
            // i / rows is the column and i % rows the place in it. Of 3 texts in 2 rows the third,
            // i = 2, starts the second column at x = 151 + 1 = 152, y = 1.
            const int x = (c.buttonWidth + 1) * (i / rows) + 1;
            const int y = 41 * (i % rows) + 1;
            EXPECT_EQ(InPicker(Button(i)), (ui::Rect{x, y, x + c.buttonWidth, y + 40})) << i;
            EXPECT_EQ(driver.Describe(Button(i)).at("selected"), i == c.current ? L"1" : L"0");
        }
        if (c.chosen < 0) {
            Touch(Button(0));
            EXPECT_EQ(Answer(), false) << "the current one";
            EXPECT_EQ(Index(), c.current);
            continue;
        }
        Touch(Button(c.chosen));
        EXPECT_EQ(Answer(), true);
        EXPECT_EQ(Index(), c.chosen);
        EXPECT_FALSE(PickerOpen());
    }
}

TEST_F(ItemSltn2DlgTest, TheCurrentEntryATouchOutsideAndARemoteSwitchKeepTheIndex) {
    ExpectDismissed([this] { OpenList(Texts(3), 1, {}); },
                    {
                        {"the current entry", [this] { Touch(Button(1)); }},
                        {"outside",
                         [this] {
                             driver.ClickAt({700, 400});
                         }},
                        {"on the anchor", [this] { Touch(value->Id()); }},
                        {"pressed on an entry, released outside",
                         [this] {
                             // The press on entry 0 is not yet a choice; if it were, the index
                             // would change from 1 to 0.
                             driver.Drag(*driver.ClickPoint(Button(0)), {700, 400});
                         }},
                        {"remote switch", [this] { driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1); }},
                    },
                    [this] { EXPECT_EQ(Index(), 1); });
}

TEST_F(ItemSltn2DlgTest, IgnoresTheReleaseOfTheTouchThatOpenedIt) {
    const std::vector<std::wstring> texts = Texts(3);
    driver.Do([this, texts] {
        index = 0;
        // The press opens the list, and the release of the same touch follows when the list is
        // already up. Taken as a touch of its own, it could close the list at once.
        caller->onPress = [this, texts] {
            CItemSltn2Dlg picker(ui.System());
            answer = picker.Pick(*value, PickerFont::Language, texts, 3, index, 1, 200,
                                 CItemSltn2Dlg::kAnchorWidth, CItemSltn2Dlg::kNoSpecialFont);
        };
    });
    driver.ClickAt({700, 400});
    ASSERT_TRUE(PickerOpen());
    EXPECT_FALSE(Answer());
    Touch(Button(2));
    EXPECT_EQ(Answer(), true);
    EXPECT_EQ(Index(), 2);
}

// Below the anchor and from its left edge where there is room, else above it, or ending at its
// right edge; a list that would reach past the top stands at the bottom of the screen instead.
// One column is as wide as a percentage of the anchor, growing right from its left edge or,
// for a negative percentage, left from its right edge.
TEST_F(ItemSltn2DlgTest, StandsBesideTheAnchorWhereTheScreenHasRoom) {
    struct Case {
        const char* name;
        int count;
        Layout layout;
        ui::Rect anchor;
        ui::Rect popup;
    };
    // The sixteen texts make a grid 487 wide. From the anchor's left edge it would reach 350 + 487
    // = 837, past the screen's 800, and ending at the anchor's right edge it would start at 450 -
    // 487 = -37. So it ends at the edge of the screen, from 313 to 800.
    const Case cases[] = {
        {"the anchor's width", 2, {}, {100, 100, 200, 130}, {100, 130, 200, 215}},
        {"350 percent", 3, {1, 200, 350}, {100, 100, 200, 130}, {100, 130, 450, 256}},
        {"-50 percent", 3, {1, 200, -50}, {100, 100, 200, 130}, {150, 130, 200, 256}},
        {"350 percent near the right edge",
         3,
         {1, 200, 350},
         {600, 100, 700, 130},
         {350, 130, 700, 256}},
        {"near the bottom", 3, {}, {100, 400, 200, 430}, {100, 274, 200, 400}},
        {"a grid near the right edge", 9, {0, 120}, {600, 100, 700, 130}, {334, 130, 700, 256}},
        {"a grid wider than the room on either side",
         16,
         {0, 120},
         {350, 100, 450, 130},
         {313, 130, 800, 297}},
        {"above a tall anchor near the top", 9, {}, {100, 60, 200, 400}, {100, 108, 200, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenList(Texts(c.count), 0, c.layout, c.anchor);
        EXPECT_EQ(driver.ScreenRect(Picker()), c.popup);
        driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1);
        EXPECT_EQ(Answer(), false);
    }
}

TEST_F(ItemSltn2DlgTest, NothingToChooseFromOpensNothing) {
    driver.Do([this] {
        index = 0;
        CItemSltn2Dlg picker(ui.System());
        // The count says 3 but there are no texts: Pick has to go by the texts it is given, and
        // answers false without opening.
        answer = picker.Pick(*value, PickerFont::Language, {}, 3, index, 0, 120,
                             CItemSltn2Dlg::kAnchorWidth, CItemSltn2Dlg::kNoSpecialFont);
    });
    EXPECT_EQ(Answer(), false);
    EXPECT_FALSE(PickerOpen());
}

// Pictures of a column and of grids beside anchors near the edges of the screen, one entry in
// SimSun among them: each stays whole on the screen.
TEST_F(ItemSltn2DlgTest, Screenshots) {
    std::vector<std::wstring> languages = {L"English",      L"Deutsch",          L"Fran\u00E7ais",
                                           L"Espa\u00F1ol", L"Italiano",         L"\u4E2D\u6587",
                                           L"Polski",       L"T\u00FCrk\u00E7e", L"Portugu\u00EAs"};
    struct Case {
        const char* name;
        std::vector<std::wstring> texts;
        Layout layout;
        ui::Rect anchor;
    };
    // The 5 is the index of the entry in the special font, the sixth language. One column of 700
    // percent beside a 40 pixel anchor is 280 wide.
    const Case cases[] = {
        {"list-picker-languages",
         languages,
         {0, 120, CItemSltn2Dlg::kAnchorWidth, 5},
         {600, 380, 790, 420}},
        {"list-picker-curves",
         {L"Static Resistance [\u03A9]", L"Dynamic Resistance  [\u03A9]", L"Dynamic Current [A]",
          L"Dynamic Voltage [V]"},
         {1, 200, 700},
         {560, 60, 600, 100}},
        {"list-picker-update", {L"Firmware", L"Language Files"}, {1, 0}, {20, 420, 220, 470}},
        {"list-picker-sixteen", Texts(16), {0, 120}, {700, 200, 790, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenList(c.texts, 1, c.layout, c.anchor);
        // A rectangle cut by the screen differs from the whole one, so equality means that no part
        // hangs over the edge.
        EXPECT_EQ(driver.ScreenRect(Picker()).Intersect(ui::kScreenRect),
                  driver.ScreenRect(Picker()));
        Screenshot(c.name);
        driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1);
    }
}

}  // namespace
}  // namespace shell_test
