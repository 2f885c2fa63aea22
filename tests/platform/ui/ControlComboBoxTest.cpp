/*
 * Checks drop-down lists: how the given height is shared between field and list, how a line is
 * chosen, and what closes the list without a choice. A click on the field drops the list, which
 * takes the capture; a press and release on a line then selects it, closes the list and logs
 * "command" with the id and code 1. A press elsewhere just closes it, and selecting from code logs
 * nothing. Row positions come from the list window as it stands, so the tests open the list before
 * asking for them.
 */
#include <string>
#include <vector>

#include "ControlTestDialog.h"

namespace ui::testing {
namespace {

constexpr uint32_t kControlComboBoxShown = style::kVisible;
constexpr uint32_t kList = kControlComboBoxShown | ComboBoxStyle::kDropDownList | style::kVScroll;

// Two lists a row apart, each given the height of the field and its dropped list together, as
// the material page lays them out; one near the bottom of the screen.
constexpr int kFirst = 1201;
constexpr int kSecond = 1202;
constexpr int kOther = 1203;
constexpr int kLow = 1204;
// The first combo thus reaches from 55 to 179 and overlaps the second, which starts at 100. They
// stay apart on the screen only because each window shrinks to its field.
constexpr int kDroppedHeight = 124;
constexpr ControlTemplate kCombos[] = {
    {kFirst, "ComboBox", kList, 0, L"", {120, 55, 340, 55 + kDroppedHeight}},
    {kSecond, "ComboBox", kList, 0, L"", {120, 100, 340, 100 + kDroppedHeight}},
    {kOther, "Button", kControlComboBoxShown, 0, L"Other", {500, 120, 600, 170}},
    {kLow, "ComboBox", kList, 0, L"", {120, 430, 340, 430 + kDroppedHeight}},
};

// The order matters: the tests use a row number as an index into this table, so the lists must
// keep their lines as added, with Aluminium in row 1.
const std::vector<std::wstring> kMaterials = {L"Copper", L"Aluminium", L"Copper ANSI"};

// A combo box that reports right presses, as the program's lists do to open themselves.
class RightPressCombo : public ComboBox {
public:
    // The log is held by reference and must outlive the combo box.
    explicit RightPressCombo(Log& log) : m_log(log) {}

protected:
    // Only logs; ComboBox's own handling is not called.
    void OnRButtonDown(Point) override {
        m_log.push_back("right press " + std::to_string(ControlId()));
    }

private:
    Log& m_log;
};

class ControlComboBox : public ControlTest {
protected:
    void OpenCombos(int lines = 3) {
        Open(kCombos);
        driver.Do([&] {
            for (const int id : {kFirst, kSecond, kLow}) {
                ComboBox& combo = Control<ComboBox>(id);
                for (int i = 0; i < lines; ++i) {
                    combo.AddString(i < 3 ? kMaterials[static_cast<size_t>(i)]
                                          : L"line " + std::to_wstring(i));
                }
            }
        });
    }
    bool Dropped(int id) { return driver.Describe(Ctl(id)).at("dropped") == L"1"; }
    // -1 when no line is selected.
    int Selection(int id) { return std::stoi(driver.Describe(Ctl(id)).at("selection")); }
    // The dropped list of a combo box (UI thread only).
    const ListBox& List(int id) {
        // Casting to a reference throws if the drop window is not a ListBox, so a wrong type
        // cannot go on as a null pointer.
        return dynamic_cast<const ListBox&>(Control<ComboBox>(id).DropListWindow());
    }
    Rect ListRect(int id) {
        return driver.Read<Rect>([&] { return List(id).ScreenRect(); });
    }
    // The middle of a row of the dropped list on the screen.
    Point ListRow(int id, int index) {
        // ItemRect is in the list's own coordinates, while the pen works in screen coordinates,
        // hence the conversion before the middle is taken.
        return driver.Read<Point>([&] {
            const ListBox& list = List(id);
            const Rect r = list.ClientToScreen(list.ItemRect(index));
            return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
    }
    // True while the list itself has the capture; a capture held by its scroll bar or by another
    // control does not count.
    bool ListHoldsThePen(int id) {
        return driver.Read<bool>([&] { return List(id).HasCapture(); });
    }
};

TEST_F(ControlComboBox, TheWindowIsTheFieldAndTheGivenHeightIsTheDroppedListsToo) {
    OpenCombos();
    const Rect field = driver.ScreenRect(Ctl(kFirst));
    // Asked of the control rather than written down, so the checks hold for any field height under
    // the limit below.
    const int fieldHeight =
        driver.Read<int>([&] { return Control<ComboBox>(kFirst).FieldHeight(); });
    EXPECT_EQ(field, (Rect{120, 55, 340, 55 + fieldHeight}));
    // 45 is the distance from the top of the first combo, 55, to the top of the second, 100.
    EXPECT_LT(fieldHeight, 45) << "the next row's list stays free to touch";
    EXPECT_EQ(driver.Read<int>([&] { return Control<ComboBox>(kFirst).DroppedHeight(); }),
              kDroppedHeight);

    driver.Click(Ctl(kFirst));
    EXPECT_TRUE(Dropped(kFirst));
    // The list gets what the field leaves: it starts at the field's bottom and ends at 55 + 124 =
    // 179.
    EXPECT_EQ(ListRect(kFirst), (Rect{120, field.bottom, 340, 55 + kDroppedHeight}));
    EXPECT_TRUE(ListHoldsThePen(kFirst));
    EXPECT_EQ(Read(), Log{}) << "opening chooses nothing";

    // A later move keeps the height it gives as the dropped height.
    driver.Do([&] { Control<ComboBox>(kFirst).ShowDropDown(false); });
    // The new rectangle is 100 high, so the window again shrinks to its field and the list later
    // ends at 400.
    driver.Do([&] { Control<ComboBox>(kFirst).Move({20, 300, 240, 400}); });
    EXPECT_EQ(driver.ScreenRect(Ctl(kFirst)), (Rect{20, 300, 240, 300 + fieldHeight}));
    driver.Click(Ctl(kFirst));
    EXPECT_EQ(ListRect(kFirst), (Rect{20, 300 + fieldHeight, 240, 400}));
}

TEST_F(ControlComboBox, ChoosingALineClosesTheListAndTellsTheParentEveryTime) {
    OpenCombos();
    // Row 1 comes twice on purpose: choosing the line that is already selected must close the list
    // and notify just as a change does.
    for (const int row : {1, 1, 2}) {
        SCOPED_TRACE(row);
        ClearLog();
        driver.Click(Ctl(kSecond));
        ASSERT_TRUE(Dropped(kSecond));
        driver.ClickAt(ListRow(kSecond, row));
        EXPECT_FALSE(Dropped(kSecond));
        EXPECT_EQ(Read(), Log{"command 1202/1"});
        EXPECT_EQ(Selection(kSecond), row);
        EXPECT_EQ(driver.Text(Ctl(kSecond)), kMaterials[static_cast<size_t>(row)]);
        EXPECT_EQ(driver.Focus(), Ctl(kSecond));
    }
}

// The first case presses the centre of the button kOther. A press passed on to it would log
// "command 1203/0", so the empty log shows that the list kept it. The second presses the combo's
// own field, which must close the list and not drop it again.
TEST_F(ControlComboBox, APressOutsideClosesWithoutAChoiceAndReachesNothingElse) {
    OpenCombos();
    driver.Do([&] { Control<ComboBox>(kFirst).SetCurSel(0); });
    struct Case {
        const char* name;
        Point press;
    };
    const Case cases[] = {
        {"on a button beside", {550, 145}},
        {"on the list's own field", {200, 65}},
        {"on another list's field", {200, 20 + 100 + 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        driver.Click(Ctl(kFirst));
        ASSERT_TRUE(Dropped(kFirst));
        driver.ClickAt(c.press);
        EXPECT_FALSE(Dropped(kFirst));
        EXPECT_EQ(Read(), Log{});
        EXPECT_EQ(Selection(kFirst), 0);
        // A capture left behind would draw the next case's first click away from the field.
        EXPECT_FALSE(driver.Read<bool>([&] { return ui.System().Capture() != nullptr; }));
    }
}

TEST_F(ControlComboBox, ADragHighlightsAndOnlyAReleaseOnALineChooses) {
    OpenCombos();
    driver.Do([&] { Control<ComboBox>(kFirst).SetCurSel(0); });
    driver.Click(Ctl(kFirst));
    Press(ListRow(kFirst, 0));
    MovePen(ListRow(kFirst, 2));
    EXPECT_EQ(Selection(kFirst), 0) << "the highlight is not yet the selection";
    const Rect list = ListRect(kFirst);
    // Still inside the list, three pixels above its bottom edge, but under the last of the three
    // lines. There is no line to choose, and the list stays open for another try.
    Release({list.left + 5, list.bottom - 3});
    EXPECT_TRUE(Dropped(kFirst)) << "released below the lines";
    EXPECT_EQ(Read(), Log{});
    Press(ListRow(kFirst, 2));
    Release(ListRow(kFirst, 2));
    EXPECT_EQ(Selection(kFirst), 2);
    EXPECT_EQ(Read(), Log{"command 1201/1"});
}

TEST_F(ControlComboBox, SelectingFromCodeNotifiesNobodyAndTheTextFollows) {
    OpenCombos();
    EXPECT_EQ(Selection(kFirst), -1);
    EXPECT_EQ(driver.Text(Ctl(kFirst)), L"");
    EXPECT_TRUE(driver.Read<bool>([&] { return Control<ComboBox>(kFirst).SetCurSel(2); }));
    EXPECT_EQ(driver.Text(Ctl(kFirst)), L"Copper ANSI");
    // Three lines allow the indexes 0 to 2. A refused index leaves the old selection in place.
    EXPECT_FALSE(driver.Read<bool>([&] { return Control<ComboBox>(kFirst).SetCurSel(3); }));
    EXPECT_EQ(Selection(kFirst), 2);
    // Deleting the selected line leaves nothing selected; the selection does not pass to a
    // neighbour.
    driver.Do([&] { Control<ComboBox>(kFirst).DeleteString(2); });
    EXPECT_EQ(Selection(kFirst), -1);
    EXPECT_EQ(driver.Text(Ctl(kFirst)), L"");
    driver.Do([&] {
        ComboBox& combo = Control<ComboBox>(kFirst);
        combo.SetCurSel(1);
        // The selection belongs to the line, not to its number: with Silver put in front,
        // Aluminium moves from 1 to 2 and the selection goes with it.
        combo.InsertString(0, L"Silver");
    });
    EXPECT_EQ(Selection(kFirst), 2);
    EXPECT_EQ(driver.Read<std::wstring>([&] { return Control<ComboBox>(kFirst).GetLBText(2); }),
              L"Aluminium");
    driver.Do([&] { Control<ComboBox>(kFirst).ResetContent(); });
    EXPECT_EQ(driver.Describe(Ctl(kFirst)).at("count"), L"0");
    EXPECT_EQ(Read(), Log{});
}

TEST_F(ControlComboBox, ShowDropDownOpensFromCodeAndAModalStartClosesIt) {
    OpenCombos();
    driver.Do([&] {
        ComboBox& combo = Control<ComboBox>(kSecond);
        combo.SetCurSel(1);
        combo.ShowDropDown(true);
    });
    EXPECT_TRUE(Dropped(kSecond));
    // The list opens with the line selected that the combo box already had.
    EXPECT_EQ(driver.Read<int>([&] { return List(kSecond).GetCurSel(); }), 1);
    driver.Do([&] { ui.System().CancelPenState(); });
    EXPECT_FALSE(Dropped(kSecond));
    driver.Do([&] { Control<ComboBox>(kSecond).ShowDropDown(true); });
    driver.Do([&] { Control<Button>(kOther).SetCapture(); });
    EXPECT_FALSE(Dropped(kSecond)) << "another capture closes it";
    driver.Do([&] {
        // The step before left the capture with the button. It is given up here so that being
        // disabled is the reason left for the list to stay shut.
        ui.System().ReleaseCapture();
        Control<ComboBox>(kSecond).SetEnabled(false);
        Control<ComboBox>(kSecond).ShowDropDown(true);
    });
    EXPECT_FALSE(Dropped(kSecond)) << "a disabled list does not drop";
    EXPECT_EQ(Read(), Log{});
}

// Opening downwards, the list would end at 430 + 124 = 554. It keeps the same height above the
// field, with its bottom on the field's top.
TEST_F(ControlComboBox, AListThatWouldPassTheBottomOpensAboveTheField) {
    OpenCombos();
    driver.Click(Ctl(kLow));
    const Rect field = driver.ScreenRect(Ctl(kLow));
    const Rect list = ListRect(kLow);
    EXPECT_EQ(list.bottom, field.top);
    EXPECT_EQ(list.Height(), kDroppedHeight - field.Height());
    driver.ClickAt(ListRow(kLow, 0));
    EXPECT_EQ(Read(), Log{"command 1204/1"});
}

TEST_F(ControlComboBox, ALongListScrollsByItsBarAndKeepsThePen) {
    OpenCombos(20);
    driver.Click(Ctl(kFirst));
    ASSERT_TRUE(driver.Read<bool>([&] { return List(kFirst).Bar().IsVisible(); }));
    const Point forward = driver.Read<Point>([&] {
        const ScrollBar& bar = List(kFirst).Bar();
        const Rect r = bar.ClientToScreen(bar.PartRect(ScrollBar::Part::ForwardArrow));
        return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    });
    driver.ClickAt(forward);
    driver.ClickAt(forward);
    EXPECT_TRUE(Dropped(kFirst));
    // One line for each of the two clicks on the arrow.
    EXPECT_EQ(driver.Read<int>([&] { return List(kFirst).GetTopIndex(); }), 2);
    EXPECT_TRUE(ListHoldsThePen(kFirst)) << "the list takes the pen back after scrolling";
    // With top index 2 this is the first visible line, so the row's rectangle must take the
    // scrolling into account.
    driver.ClickAt(ListRow(kFirst, 2));
    EXPECT_EQ(Selection(kFirst), 2);
    EXPECT_EQ(Read(), Log{"command 1201/1"});
}

TEST_F(ControlComboBox, ALongPressOnTheFieldIsARightPressAndDropsNothing) {
    // Bound while the dialog opens, so the template's combo is a RightPressCombo from the start.
    Open(kCombos,
         [&](ParentDialog& parent) { parent.Bind(kFirst, ui.Make<RightPressCombo>(log)); });
    // One line, so that an empty list cannot be the reason why nothing drops.
    driver.Do([&] { Control<ComboBox>(kFirst).AddString(L"Copper"); });
    driver.Hold(Ctl(kFirst), 1000);
    EXPECT_FALSE(Dropped(kFirst));
    EXPECT_EQ(Read(), Log{"right press 1201"});
    EXPECT_FALSE(driver.Read<bool>([&] { return ui.System().Capture() != nullptr; }));
}

// The list takes the capture in the middle of a press that began elsewhere, at a point outside all
// the controls. The release lands on row 1, but the list saw no press for it, so it neither
// chooses nor closes. The complete click that follows does.
TEST_F(ControlComboBox, TheReleaseOfAPressThatDroppedTheListFromCodeChoosesNothing) {
    OpenCombos();
    // As a caption that opens its list when pressed.
    Press({700, 400});
    driver.Do([&] { Control<ComboBox>(kFirst).ShowDropDown(true); });
    Release(ListRow(kFirst, 1));
    EXPECT_TRUE(Dropped(kFirst));
    EXPECT_EQ(Read(), Log{});
    driver.ClickAt(ListRow(kFirst, 1));
    EXPECT_EQ(Read(), Log{"command 1201/1"});
}

}  // namespace
}  // namespace ui::testing
