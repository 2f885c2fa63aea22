/*
 * Checks list boxes in a test dialog: how lines and the selection change together, how the pen
 * selects, when the scroll bar appears, and how redraw, row height and the parent's colours affect
 * painting. Each test opens one template with a scrolling list, a plain list and a button, then
 * fills a list and changes it through closures run by the driver. Results come back from the
 * list's methods, from the strings of the driver's description, and from screen pixels. Positions
 * are computed from the list's own row rectangles or visible row count, so most checks don't
 * depend on the font's size.
 */
#include <functional>
#include <string>
#include <vector>

#include "ControlTestDialog.h"

namespace ui::testing {
namespace {

constexpr Colorref kControlListBoxWhite = Rgb(255, 255, 255);
constexpr Colorref kControlListBoxHighlight = Rgb(0, 0, 128);
// Differs from the white and highlight colours above, so finding it on the screen shows that the
// parent's brush was used.
constexpr Colorref kProbeBrush = Rgb(137, 137, 158);
constexpr uint32_t kControlListBoxShown = style::kVisible;

constexpr int kScrolled = 1101;
constexpr int kPlain = 1102;
constexpr int kControlListBoxOther = 1103;
constexpr Rect kScrolledRect{100, 100, 400, 250};
constexpr Rect kPlainRect{450, 100, 700, 250};

// The plain list has neither border nor scroll style, so its rows start right at the rectangle's
// top and tests can work out row positions from kPlainRect.
constexpr ControlTemplate kLists[] = {
    {kScrolled, "ListBox", kControlListBoxShown | style::kVScroll | style::kThinBorder, 0, L"",
     kScrolledRect},
    {kPlain, "ListBox", kControlListBoxShown, 0, L"", kPlainRect},
    {kControlListBoxOther, "Button", kControlListBoxShown, 0, L"Other", {500, 300, 600, 350}},
};

class ControlListBox : public ControlTest {
protected:
    std::vector<std::wstring> Items(int id) {
        // Count and texts are read in one closure, so they describe the same state of the list.
        return driver.Read<std::vector<std::wstring>>([&] {
            const ListBox& list = Control<ListBox>(id);
            std::vector<std::wstring> items;
            items.reserve(static_cast<size_t>(list.GetCount()));
            for (int i = 0; i < list.GetCount(); ++i) {
                items.push_back(list.GetText(i));
            }
            return items;
        });
    }
    // The description holds text, so it is parsed here; -1 means that no line is selected.
    int Selection(int id) { return std::stoi(driver.Describe(Ctl(id)).at("selection")); }
    int Top(int id) { return std::stoi(driver.Describe(Ctl(id)).at("top")); }
    // Appends to what is there, and numbering starts at 0 again on each call, so filling twice
    // repeats texts. Tests that do so look only at counts and positions.
    void Fill(int id, int count) {
        driver.Do([&] {
            ListBox& list = Control<ListBox>(id);
            for (int i = 0; i < count; ++i) {
                list.AddString(L"line " + std::to_wstring(i));
            }
        });
    }
    // The middle of a line's row on the screen.
    Point Row(int id, int index) {
        return driver.Read<Point>([&] {
            const ListBox& list = Control<ListBox>(id);
            const Rect r = list.ClientToScreen(list.ItemRect(index));
            return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
    }
    bool BarShown(int id) {
        return driver.Read<bool>([&] { return Control<ListBox>(id).Bar().IsVisible(); });
    }
    int VisibleRows(int id) {
        return driver.Read<int>([&] { return Control<ListBox>(id).VisibleRows(); });
    }
};

TEST_F(ControlListBox, LinesAreAddedInsertedAndDeletedAndTheSelectionFollowsItsLine) {
    Open(kLists);
    using Lines = std::vector<std::wstring>;
    struct Step {
        const char* name;
        // Returns an int so that one table can hold calls with different results: adding and
        // inserting give the new line's index, deleting gives the number of lines left or -1, and
        // selecting is turned into 1 or 0.
        std::function<int(ListBox&)> act;
        int result;
        Lines items;
        int selection;
    };
    // The rows run on one list, each from the state the last one left. The selection stays with
    // its line, not its index: "c" is selected at 2, moves to 3 when "0" is inserted in front, and
    // returns to 2 when "a" is deleted. Deleting "c" itself leaves no selection. A select or
    // delete out of range changes nothing.
    const Step steps[] = {
        {"add", [](ListBox& l) { return l.AddString(L"a"); }, 0, {L"a"}, -1},
        {"add", [](ListBox& l) { return l.AddString(L"c"); }, 1, {L"a", L"c"}, -1},
        {"insert between",
         [](ListBox& l) { return l.InsertString(1, L"b"); },
         1,
         {L"a", L"b", L"c"},
         -1},
        {"insert past the end appends",
         [](ListBox& l) { return l.InsertString(9, L"d"); },
         3,
         {L"a", L"b", L"c", L"d"},
         -1},
        {"select",
         [](ListBox& l) { return l.SetCurSel(2) ? 1 : 0; },
         1,
         {L"a", L"b", L"c", L"d"},
         2},
        {"select out of range",
         [](ListBox& l) { return l.SetCurSel(4) ? 1 : 0; },
         0,
         {L"a", L"b", L"c", L"d"},
         2},
        {"insert before the selection",
         [](ListBox& l) { return l.InsertString(0, L"0"); },
         0,
         {L"0", L"a", L"b", L"c", L"d"},
         3},
        {"delete before the selection",
         [](ListBox& l) { return l.DeleteString(1); },
         4,
         {L"0", L"b", L"c", L"d"},
         2},
        {"delete after the selection",
         [](ListBox& l) { return l.DeleteString(3); },
         3,
         {L"0", L"b", L"c"},
         2},
        {"delete out of range",
         [](ListBox& l) { return l.DeleteString(3); },
         -1,
         {L"0", L"b", L"c"},
         2},
        {"delete the selection", [](ListBox& l) { return l.DeleteString(2); }, 2, {L"0", L"b"}, -1},
        {"select again", [](ListBox& l) { return l.SetCurSel(1) ? 1 : 0; }, 1, {L"0", L"b"}, 1},
        {"select none", [](ListBox& l) { return l.SetCurSel(-1) ? 1 : 0; }, 1, {L"0", L"b"}, -1},
        {"reset",
         [](ListBox& l) {
             l.ResetContent();
             return 0;
         },
         0,
         {},
         -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Read is used although the step changes the list, because it also brings the step's
        // result back.
        EXPECT_EQ(driver.Read<int>([&] { return step.act(Control<ListBox>(kPlain)); }),
                  step.result);
        EXPECT_EQ(Items(kPlain), step.items);
        EXPECT_EQ(Selection(kPlain), step.selection);
    }
    // The list is empty by now; an index past the end gives empty text and no failure.
    EXPECT_EQ(driver.Read<std::wstring>([&] { return Control<ListBox>(kPlain).GetText(5); }), L"");
}

TEST_F(ControlListBox, APressSelectsTheLineUnderThePenAndADragFollowsIt) {
    Open(kLists);
    Fill(kPlain, 4);
    // Puts the focus on the button first, so the press below has to move it to the list.
    driver.Click(Ctl(kControlListBoxOther));
    ClearLog();
    Press(Row(kPlain, 1));
    EXPECT_EQ(Selection(kPlain), 1);
    EXPECT_EQ(driver.Focus(), Ctl(kPlain));
    MovePen(Row(kPlain, 3));
    EXPECT_EQ(Selection(kPlain), 3);
    // Two pixels above the list's bottom edge is still inside the list but below its four rows, so
    // there is no line to select.
    MovePen({Row(kPlain, 3).x, kPlainRect.bottom - 2});
    EXPECT_EQ(Selection(kPlain), 3) << "below the last line the selection stays";
    // Let go over another row than the selected one; a release that selected would show 2 here.
    Release(Row(kPlain, 2));
    EXPECT_EQ(Selection(kPlain), 3) << "the release selects nothing";
    EXPECT_EQ(Read(), Log{}) << "the parent is not told";
    EXPECT_TRUE(Shows(driver.Read<Rect>([&] {
        const ListBox& list = Control<ListBox>(kPlain);
        return list.ClientToScreen(list.ItemRect(3));
    }),
                      kControlListBoxHighlight));
    driver.ClickAt(Row(kPlain, 0));
    EXPECT_EQ(Selection(kPlain), 0);
}

TEST_F(ControlListBox, TheScrollBarShowsWhenLinesDoNotFitAndSelectingScrollsIntoView) {
    Open(kLists);
    // Taken from the list because it depends on the font; the expected positions below are all
    // worked out from it.
    const int rows = VisibleRows(kScrolled);
    ASSERT_GT(rows, 2);
    // Exactly as many lines as fit is the edge case: the bar must wait for one more.
    Fill(kScrolled, rows);
    EXPECT_FALSE(BarShown(kScrolled));
    // Brings the total to 50, so the last index is 49.
    Fill(kScrolled, 50 - rows);
    EXPECT_TRUE(BarShown(kScrolled));
    EXPECT_FALSE(BarShown(kPlain)) << "no scroll style, no bar";
    EXPECT_EQ(Top(kScrolled), 0) << "adding does not scroll";

    // As the log keeps its last line in view.
    driver.Do([&] { Control<ListBox>(kScrolled).SetCurSel(49); });
    EXPECT_EQ(Top(kScrolled), 50 - rows);
    EXPECT_TRUE(driver.Read<bool>([&] {
        const ListBox& list = Control<ListBox>(kScrolled);
        const Rect last = list.ItemRect(49);
        return last.top >= 0 && last.bottom <= list.ClientRect().bottom;
    })) << "the selected line shows whole";
    driver.Do([&] { Control<ListBox>(kScrolled).SetCurSel(3); });
    EXPECT_EQ(Top(kScrolled), 3);

    const auto barPart = [&](ScrollBar::Part part) {
        return driver.Read<Point>([&] {
            const ScrollBar& bar = Control<ListBox>(kScrolled).Bar();
            const Rect r = bar.ClientToScreen(bar.PartRect(part));
            return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
    };
    const auto barPos = [&] {
        return driver.Read<int>([&] { return Control<ListBox>(kScrolled).Bar().GetPos(); });
    };
    EXPECT_EQ(barPos(), 3);
    driver.ClickAt(barPart(ScrollBar::Part::ForwardArrow));
    EXPECT_EQ(Top(kScrolled), 4);
    EXPECT_EQ(barPos(), 4);
    driver.ClickAt(barPart(ScrollBar::Part::ForwardPage));
    // A page is the number of visible rows, so 7 rows would take the top from 4 to 11.
    EXPECT_EQ(Top(kScrolled), 4 + rows);
    EXPECT_EQ(Selection(kScrolled), 3) << "scrolling leaves the selection";

    // Deleting lines keeps the last page full; few enough lines drop the bar.
    driver.Do([&] {
        ListBox& list = Control<ListBox>(kScrolled);
        // Asks for a top line past the end, so the view starts at the bottom of the list. The loop
        // then stops at exactly the number of lines that fit, where the only valid top is 0 and
        // the bar has to go.
        list.SetTopIndex(100);
        while (list.GetCount() > rows) {
            list.DeleteString(0);
        }
    });
    EXPECT_EQ(Top(kScrolled), 0);
    EXPECT_FALSE(BarShown(kScrolled));
}

TEST_F(ControlListBox, RedrawOffHoldsTheRepaintOfABatch) {
    Open(kLists);
    const Rect inside = kPlainRect.Inflate(-1, -1);
    EXPECT_TRUE(Ink(inside, kControlListBoxWhite).IsEmpty());
    driver.Do([&] {
        ListBox& list = Control<ListBox>(kPlain);
        // Clearing and adding happen in one batch with redraw off; the lines are in the list but
        // must not reach the screen until redraw is turned on again.
        list.SetRedraw(false);
        list.ResetContent();
        list.AddString(L"Average: 23.4 °C");
        list.AddString(L"Probes:");
    });
    EXPECT_TRUE(Ink(inside, kControlListBoxWhite).IsEmpty()) << "nothing shows while redraw is off";
    driver.Do([&] { Control<ListBox>(kPlain).SetRedraw(true); });
    const Rect ink = Ink(inside, kControlListBoxWhite);
    EXPECT_FALSE(ink.IsEmpty());
    // The bottom of the ink has to lie within three row heights of the list's top.
    EXPECT_LT(ink.bottom, kPlainRect.top + 3 * driver.Read<int>([&] {
        return Control<ListBox>(kPlain).ItemHeight();
    })) << "two rows of text";
}

// A pop-up that must show seven lines in its fixed height sets the rows to its font's height.
TEST_F(ControlListBox, RowsTakeASetHeightWithTheirTextInside) {
    Open(kLists);
    Fill(kPlain, 8);
    const auto itemHeight = [&] {
        return driver.Read<int>([&] { return Control<ListBox>(kPlain).ItemHeight(); });
    };
    const int natural = itemHeight();
    constexpr int kRow = 19;
    // The set height must be smaller than the font's own, or the test wouldn't show rows being
    // squeezed.
    ASSERT_GT(natural, kRow);
    driver.Do([&] { Control<ListBox>(kPlain).SetItemHeight(kRow); });
    EXPECT_EQ(itemHeight(), kRow);
    // Only whole rows count: 150 / 19 gives 7, and the 17 pixels left over are no row.
    EXPECT_EQ(VisibleRows(kPlain), kPlainRect.Height() / kRow);
    EXPECT_EQ(driver.Read<Rect>([&] { return Control<ListBox>(kPlain).ItemRect(6); }),
              (Rect{0, 6 * kRow, kPlainRect.Width(), 7 * kRow}));
    // The same row in screen coordinates: 6 * 19 is 114, so it runs from 214 to 233. Ink found
    // there shows that text is drawn inside the reduced row.
    const Rect seventh{kPlainRect.left, kPlainRect.top + 6 * kRow, kPlainRect.right,
                       kPlainRect.top + 7 * kRow};
    const Rect ink = Ink(seventh, kControlListBoxWhite);
    EXPECT_FALSE(ink.IsEmpty()) << "the seventh line shows";
    // Row 1 runs from 119 to 138, and its middle, 128, equals 100 + 19 + 9.
    EXPECT_EQ(Row(kPlain, 1).y, kPlainRect.top + kRow + kRow / 2);
    // Zero is no height of its own; it gives the choice back to the font.
    driver.Do([&] { Control<ListBox>(kPlain).SetItemHeight(0); });
    EXPECT_EQ(itemHeight(), natural);
}

TEST_F(ControlListBox, TheParentsControlColourPaintsTheList) {
    Open(kLists, [&](ParentDialog& parent) {
        parent.ctlColor = [](Dc& dc, Window& control) {
            if (control.ControlId() != kPlain) {
                // A default result leaves the control its own colours. The handler is set on the
                // parent, so it has to pick out its list by id.
                return CtlColor{};
            }
            dc.SetTextColor(kControlListBoxWhite);
            return CtlColor::Fill(kProbeBrush);
        };
    });
    Fill(kPlain, 2);
    // The lines are short, so the top right corner shows background and not text.
    EXPECT_EQ(driver.Pixel({kPlainRect.right - 3, kPlainRect.top + 3}), kProbeBrush);
    EXPECT_TRUE(Shows(driver.ScreenRect(Ctl(kPlain)), kControlListBoxWhite)) << "white text";
    EXPECT_EQ(driver.Pixel({kScrolledRect.right - 60, kScrolledRect.top + 3}), kControlListBoxWhite)
        << "other lists keep the window colour";
}

}  // namespace
}  // namespace ui::testing
