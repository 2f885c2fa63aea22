/*
 * Checks the tab control: how the selection follows inserted and deleted items, tab and display
 * geometry, presses with their notifications, focus and painting. The template holds a fixed-width
 * tab control that never takes the focus, one without these styles, and a button to hold the
 * focus. OpenWithItems fills both tab controls with the same three tabs, and the tests then find a
 * tab's screen rectangle before pressing it. Changes made from code must stay silent, while
 * choosing another tab with the pen notifies the parent.
 */
#include <string>
#include <vector>

#include "ControlTestDialog.h"

namespace ui::testing {
namespace {

constexpr Colorref kFace = Rgb(210, 210, 220);
constexpr Colorref kControlTabShadow = Rgb(128, 128, 128);

// The setup dialog's layout: the tab control at (0, 34), as wide as the client area.
constexpr Rect kTabRect{0, 34, 780, 388};
constexpr ControlTemplate kTabs[] = {
    {1101, "SysTabControl32", style::kVisible | TabStyle::kFixedWidth | TabStyle::kFocusNever, 0,
     L"", kTabRect},
    {1102, "SysTabControl32", style::kVisible, 0, L"", {0, 400, 780, 480}},
    {1103, "Button", style::kVisible, 0, L"Focus", {790, 0, 800, 10}},
};

class ControlTab : public ControlTest {
protected:
    void OpenWithItems() {
        Open(kTabs);
        driver.Do([&] {
            for (auto* tabs : {&Control<TabControl>(1101), &Control<TabControl>(1102)}) {
                for (const wchar_t* text : {L"Measurement", L"Data", L"Tap Control"}) {
                    // Inserting at the current count appends, which keeps the tabs in the listed
                    // order.
                    tabs->InsertItem(tabs->ItemCount(), text);
                }
            }
            // (780 - 4) / 3 is 258 in whole pixels. Starting 2 pixels in, the tabs run 2..260,
            // 260..518 and 518..776.
            Control<TabControl>(1101).SetItemSize({(kTabRect.Width() - 4) / 3, 48});
        });
    }
    // ItemRect is in client coordinates, so it is converted to the screen before a test can press
    // there.
    Rect ItemOnScreen(int id, int index) {
        return driver.Read<Rect>([&] {
            auto& tabs = Control<TabControl>(id);
            return tabs.ClientToScreen(tabs.ItemRect(index));
        });
    }
    Point Middle(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    std::wstring Selection(int id) { return driver.Describe(Ctl(id)).at("selection"); }
};

TEST_F(ControlTab, ItemsKeepTheSelectionOnTheSameTab) {
    Open(kTabs);
    struct Step {
        const char* what;
        std::function<void(TabControl&)> act;
        int selection;
        int count;
    };
    // The steps run in order on one control, each starting from what the last one left. The
    // selection sticks to the tab, not the index: inserting before tab 0 moves it to 1, and
    // deleting that item moves it back to 0. Deleting the selected tab picks no neighbour and
    // leaves -1.
    const Step steps[] = {
        {"empty", [](TabControl&) {}, -1, 0},
        {"the first tab is selected", [](TabControl& t) { t.InsertItem(0, L"b"); }, 0, 1},
        {"insert before it", [](TabControl& t) { t.InsertItem(0, L"a"); }, 1, 2},
        {"append", [](TabControl& t) { t.InsertItem(99, L"c"); }, 1, 3},
        {"negative index", [](TabControl& t) { EXPECT_EQ(t.InsertItem(-1, L"x"), -1); }, 1, 3},
        {"delete before it", [](TabControl& t) { EXPECT_TRUE(t.DeleteItem(0)); }, 0, 2},
        {"delete out of range", [](TabControl& t) { EXPECT_FALSE(t.DeleteItem(2)); }, 0, 2},
        {"select from code", [](TabControl& t) { EXPECT_EQ(t.SetCurSel(1), 0); }, 1, 2},
        {"select out of range", [](TabControl& t) { EXPECT_EQ(t.SetCurSel(5), -1); }, 1, 2},
        {"delete the selected one", [](TabControl& t) { t.DeleteItem(1); }, -1, 1},
        {"delete all", [](TabControl& t) { t.DeleteAllItems(); }, -1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        driver.Do([&] { s.act(Control<TabControl>(1102)); });
        const Window::Properties p = driver.Describe(Ctl(1102));
        EXPECT_EQ(p.at("selection"), std::to_wstring(s.selection));
        EXPECT_EQ(p.at("count"), std::to_wstring(s.count));
    }
    EXPECT_EQ(Read(), Log{}) << "changes from code notify nobody";
}

TEST_F(ControlTab, FixedWidthTabsTakeTheItemSizeAndTheDisplayAreaLiesBelowThem) {
    OpenWithItems();
    EXPECT_EQ(ItemOnScreen(1101, 0), (Rect{2, 34, 260, 82}));
    EXPECT_EQ(ItemOnScreen(1101, 2), (Rect{518, 34, 776, 82}));
    const Rect display =
        driver.Read<Rect>([&] { return Control<TabControl>(1101).DisplayRect(kTabRect); });
    // The tabs end at 34 + 48 = 82, and a 2-pixel margin follows on each side: left 2, top 84,
    // right 778, bottom 386.
    EXPECT_EQ(display, (Rect{2, 34 + 48 + 2, 778, 386}));
    // WindowRectFor is the inverse, so feeding it the display area must give back the rectangle
    // started from.
    EXPECT_EQ(driver.Read<Rect>([&] { return Control<TabControl>(1101).WindowRectFor(display); }),
              kTabRect);

    // Tabs without the fixed-width style are as wide as their texts.
    const Rect measurement = ItemOnScreen(1102, 0);
    const Rect data = ItemOnScreen(1102, 1);
    EXPECT_GT(measurement.Width(), data.Width());
    EXPECT_EQ(data.left, measurement.right);
    // Without the fixed-width style only the height of the item size counts: 30 is taken, 300 is
    // not.
    driver.Do([&] { Control<TabControl>(1102).SetItemSize({300, 30}); });
    EXPECT_EQ(ItemOnScreen(1102, 1).Width(), data.Width()) << "the width needs the style";
    EXPECT_EQ(ItemOnScreen(1102, 1).Height(), 30);
}

TEST_F(ControlTab, PressingAnotherTabSelectsItAndNotifiesTheParent) {
    OpenWithItems();
    // The selection changes as the pen goes down, so the log and selection are checked before the
    // release.
    Press(Middle(ItemOnScreen(1101, 2)));
    EXPECT_EQ(Read(), Log{"notify 1101/-551"}) << "on the press";
    EXPECT_EQ(Selection(1101), L"2");
    Release(Middle(ItemOnScreen(1101, 2)));
    driver.ClickAt(Middle(ItemOnScreen(1101, 2)));
    EXPECT_EQ(Read(), Log{"notify 1101/-551"}) << "the selected tab again: nothing";
    driver.ClickAt({700, 60});
    EXPECT_EQ(Selection(1101), L"2") << "beside the tabs";
    driver.ClickAt(Middle(ItemOnScreen(1102, 1)));
    EXPECT_EQ(Read(), (Log{"notify 1101/-551", "notify 1102/-551"}));
    EXPECT_EQ(Selection(1102), L"1");
}

TEST_F(ControlTab, ANeverFocusTabControlLeavesTheFocusWhereItIs) {
    OpenWithItems();
    // Puts the focus on the button first, so a tab control that took it would be noticed.
    driver.Click(Ctl(1103));
    driver.ClickAt(Middle(ItemOnScreen(1101, 1)));
    EXPECT_EQ(driver.Focus(), Ctl(1103));
    driver.ClickAt(Middle(ItemOnScreen(1102, 1)));
    EXPECT_EQ(driver.Focus(), Ctl(1102));
}

TEST_F(ControlTab, TheSelectedTabOpensIntoTheDisplayArea) {
    OpenWithItems();
    // Tab 1 covers x 260..518, so the probes at 270 and 390 belong to it and those at 20 and 100
    // to tab 0.
    driver.Do([&] { Control<TabControl>(1101).SetCurSel(1); });
    // The frame of the display area runs along y = 34 + 48 under the tabs.
    EXPECT_EQ(driver.Pixel({100, 82}), kControlTabShadow) << "under an unselected tab";
    // The frame line is left out below the selected tab, so the tab and the display area join in
    // one colour.
    EXPECT_EQ(driver.Pixel({390, 82}), kFace) << "under the selected tab";
    EXPECT_EQ(driver.Pixel({270, 40}), kFace);
    EXPECT_NE(driver.Pixel({20, 40}), kFace) << "unselected tabs stand back";
}

}  // namespace
}  // namespace ui::testing
