/*
 * Builds list models in memory and checks what their public calls return and leave behind:
 * columns, item texts, data, images, selection and check marks. Each test makes its own ListModel,
 * so the tests share no state and can run in any order. Rows turns a whole model into one string
 * per item, which lets the text and sorting tests compare a full table at once. The sorting and
 * selection tests run tables of cases, with a fresh model for each case.
 */
#include "platform/ui/controls/ListModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ui {
namespace {

// These are whole state values, not single flags. An item that was never checked carries
// kUnchecked beside its selection bit, so a selection report has it in both the old and the new
// state.
constexpr uint32_t kOff = ItemState::kUnchecked;
constexpr uint32_t kOn = ItemState::kUnchecked | ItemState::kSelected;

// Every item's texts, joined by "|", one string per item.
std::vector<std::wstring> Rows(const ListModel& m) {
    std::vector<std::wstring> rows;
    for (int i = 0; i < m.ItemCount(); ++i) {
        // Column 0 is read outside the inner loop, so an item gives a row even when the model has
        // no columns. Empty texts keep their bar: "own||" is three columns, the last two empty.
        std::wstring row = m.ItemText(i, 0);
        for (int c = 1; c < m.ColumnCount(); ++c) {
            row += L"|" + m.ItemText(i, c);
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(ListModel, TheFirstColumnIsNeverCentredUnlessItMovesThereByADeletion) {
    ListModel m;
    EXPECT_EQ(m.InsertColumn(0, {L"A", 100, ColumnFormat::Center}), 0);
    EXPECT_EQ(m.Column(0)->format, ColumnFormat::Left) << "inserted at 0";
    EXPECT_EQ(m.InsertColumn(1, {L"A", 100, ColumnFormat::Center}), 1);
    EXPECT_EQ(m.Column(1)->format, ColumnFormat::Center);
    // The deletion moves the centred column from 1 to 0 and leaves its format alone; it is
    // insertion at 0 that changes a format.
    ASSERT_TRUE(m.DeleteColumn(0));
    EXPECT_EQ(m.ColumnCount(), 1);
    EXPECT_EQ(m.Column(0)->format, ColumnFormat::Center) << "the list helpers' way round";
    // Right becomes Left as well, so the rule for index 0 covers more than Center. The centred
    // column moves back to 1 unchanged.
    EXPECT_EQ(m.InsertColumn(0, {L"R", 50, ColumnFormat::Right}), 0);
    EXPECT_EQ(m.Column(0)->format, ColumnFormat::Left) << "a new first column again";
    EXPECT_EQ(m.Column(1)->format, ColumnFormat::Center);
}

TEST(ListModel, ColumnsAreCheckedWhereTheyEnter) {
    ListModel m;
    EXPECT_EQ(m.InsertColumn(-1, {L"x", 10}), -1);
    // A negative index is refused, but one past the end is pulled back to the end: 7 with no
    // columns gives 0, 99 with one column gives 1. The 0 also shows that the refused insertion
    // left no column behind.
    EXPECT_EQ(m.InsertColumn(7, {L"a", -5}), 0) << "appended";
    EXPECT_EQ(m.Column(0)->width, 0) << "negative widths count as 0";
    EXPECT_EQ(m.InsertColumn(99, {L"b", 20}), 1);
    EXPECT_TRUE(m.SetColumnWidth(1, 30));
    EXPECT_FALSE(m.SetColumnWidth(2, 30));
    EXPECT_EQ(m.Column(1)->width, 30);
    EXPECT_EQ(m.Column(2), nullptr);
    EXPECT_EQ(m.Column(-1), nullptr);
    // With two columns, 2 is the first index out of range. The count below shows that neither
    // refused deletion removed anything.
    EXPECT_FALSE(m.DeleteColumn(2));
    EXPECT_FALSE(m.DeleteColumn(-1));
    EXPECT_EQ(m.ColumnCount(), 2);
}

TEST(ListModel, ItemTextsFollowTheirColumns) {
    ListModel m;
    m.InsertItem(0, L"own");  // before any column: the item's own text
    m.InsertColumn(0, {L"A", 10});
    m.InsertColumn(1, {L"B", 10});
    m.InsertColumn(2, {L"C", 10});
    EXPECT_EQ(Rows(m), std::vector<std::wstring>{L"own||"});
    EXPECT_TRUE(m.SetItemText(0, 1, L"b"));
    EXPECT_TRUE(m.SetItemText(0, 2, L"c"));
    EXPECT_FALSE(m.SetItemText(0, 3, L"x")) << "no such column";
    EXPECT_FALSE(m.SetItemText(1, 0, L"x")) << "no such item";
    // Inserting at 1 pushes b and c one column to the right and leaves an empty text in the gap.
    m.InsertColumn(1, {L"new", 10});
    EXPECT_EQ(Rows(m), std::vector<std::wstring>{L"own||b|c"});
    m.DeleteColumn(0);
    EXPECT_EQ(Rows(m), std::vector<std::wstring>{L"|b|c"});
    // Index 1 is deleted twice because the column after it moves into its place: first b goes,
    // then c. The column inserted as "new" is the one that remains.
    m.DeleteColumn(1);
    m.DeleteColumn(1);
    m.SetItemText(0, 0, L"last");
    // This deletion leaves no column at all, unlike the earlier one at 0, which took "own" with
    // it. The text stays readable at index 0, as it was before the first column came.
    m.DeleteColumn(0);
    EXPECT_EQ(m.ItemText(0, 0), L"last") << "the item keeps its own text";
    EXPECT_EQ(m.ItemText(0, 1), L"");
    EXPECT_EQ(m.ItemText(-1, 0), L"");
}

TEST(ListModel, ItemsMoveWithTheirDataImageAndState) {
    ListModel m;
    m.InsertColumn(0, {L"A", 10});
    EXPECT_EQ(m.InsertItem(-1, L"x"), -1);
    EXPECT_EQ(m.InsertItem(5, L"b"), 0);
    EXPECT_EQ(m.InsertItem(0, L"a"), 0);
    // An index equal to the item count is still valid and appends.
    EXPECT_EQ(m.InsertItem(2, L"c"), 2);
    EXPECT_EQ(m.ItemImage(1), 0) << "image 0 unless set";
    ASSERT_TRUE(m.SetItemData(1, 0xB0B));
    ASSERT_TRUE(m.SetItemImage(1, 3));
    m.SetSelected(1, true);
    m.SetCheck(1, true);
    // This moves b from 1 to 2. Its data, image, check and selection must move along with it and
    // not stay behind at index 1.
    m.InsertItem(0, L"first");
    EXPECT_EQ(m.ItemText(2, 0), L"b");
    EXPECT_EQ(m.ItemData(2), 0xB0Bu);
    EXPECT_EQ(m.ItemImage(2), 3);
    // The check takes the place of kUnchecked while kSelected stays, so one value shows the effect
    // of both calls.
    EXPECT_EQ(m.State(2), ItemState::kChecked | ItemState::kSelected);
    EXPECT_EQ(m.NextSelected(), 2);
    EXPECT_TRUE(m.DeleteItem(0));
    // Three items are left, so 3 is just past the end. Nothing is removed, and b is back at 1.
    EXPECT_FALSE(m.DeleteItem(3));
    EXPECT_EQ(m.NextSelected(), 1);
    EXPECT_EQ(m.ItemData(7), 0u);
    EXPECT_FALSE(m.SetItemData(7, 1));
    m.DeleteAllItems();
    EXPECT_EQ(m.ItemCount(), 0);
    EXPECT_EQ(m.NextSelected(), -1);
}

TEST(ListModel, SortingOrdersTheItemsByTheirDataAndTheyKeepTheirTextsAndStates) {
    // Item data is a key the comparison reads: the rows' order in the caller's own table.
    const std::vector<std::wstring> keys = {L"b", L"a", L"c", L"a"};
    // Receives the data of two items, not their indexes or texts. Since at() throws beyond the
    // table, a model that passed larger values would not go unnoticed.
    const auto ascending = [&](uintptr_t x, uintptr_t y) { return keys.at(x).compare(keys.at(y)); };
    struct Case {
        const char* name;
        std::function<int(uintptr_t, uintptr_t)> compare;
        std::vector<std::wstring> rows;
        int firstSelected;
    };
    // Item r0, key b, is the selected one. Ascending puts both a rows before it, so it lands at 2;
    // descending puts only c before it, so it lands at 1. r1 stays ahead of r3 in both directions,
    // because equal keys keep their earlier order.
    const Case cases[] = {
        {"ascending, equal keys in their order",
         ascending,
         {L"r1|a", L"r3|a", L"r0|b", L"r2|c"},
         2},
        {"descending",
         [&](uintptr_t x, uintptr_t y) { return -ascending(x, y); },
         {L"r2|c", L"r0|b", L"r1|a", L"r3|a"},
         1},
        {"no comparison", nullptr, {L"r0|b", L"r1|a", L"r2|c", L"r3|a"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListModel m;
        m.InsertColumn(0, {L"Row", 10});
        m.InsertColumn(1, {L"Key", 10});
        for (size_t i = 0; i < keys.size(); ++i) {
            // Text, data and image all get the same row number, so after sorting each can be
            // checked against the others.
            const int item = m.InsertItem(m.ItemCount(), L"r" + std::to_wstring(i));
            m.SetItemText(item, 1, keys[i]);
            m.SetItemData(item, i);
            m.SetItemImage(item, static_cast<int>(i));
        }
        m.SetSelected(0, true);
        m.SortItems(c.compare);
        EXPECT_EQ(Rows(m), c.rows);
        EXPECT_EQ(m.NextSelected(), c.firstSelected) << "the selection goes with its item";
        // The search continues after the given index. Together with the check above, this shows
        // that exactly one item is selected.
        EXPECT_EQ(m.NextSelected(c.firstSelected), -1);
        for (int i = 0; i < m.ItemCount(); ++i) {
            EXPECT_EQ(m.ItemImage(i), static_cast<int>(m.ItemData(i)));
            EXPECT_EQ(m.ItemText(i, 0), L"r" + std::to_wstring(m.ItemData(i)));
        }
    }
}

TEST(ListModel, SelectionChangesAreReportedTakenFirstThenGiven) {
    struct Case {
        const char* name;
        SelectionMode mode;
        std::function<std::vector<ItemChange>(ListModel&)> act;
        std::vector<ItemChange> changes;
        // The final state of all four items, so that a change missing from the report is caught
        // too.
        std::vector<bool> selected;
    };
    // Items 0 and 2 start selected (in either mode, by SetSelected in multiple mode first).
    const Case cases[] = {
        {"add one in multiple mode",
         SelectionMode::Multiple,
         [](ListModel& m) { return m.SetSelected(3, true); },
         {{3, kOff, kOn}},
         {true, false, true, true}},
        {"add one in single mode",
         SelectionMode::Single,
         [](ListModel& m) { return m.SetSelected(3, true); },
         {{0, kOn, kOff}, {2, kOn, kOff}, {3, kOff, kOn}},
         {false, false, false, true}},
        {"select a selected one again",
         SelectionMode::Multiple,
         [](ListModel& m) { return m.SetSelected(2, true); },
         {},
         {true, false, true, false}},
        {"unselect",
         SelectionMode::Single,
         [](ListModel& m) { return m.SetSelected(0, false); },
         {{0, kOn, kOff}},
         {false, false, true, false}},
        {"a tap on one",
         SelectionMode::Multiple,
         [](ListModel& m) { return m.SelectOnly(2); },
         {{0, kOn, kOff}},
         {false, false, true, false}},
        {"a tap beside them",
         SelectionMode::Multiple,
         [](ListModel& m) { return m.SelectOnly(-1); },
         {{0, kOn, kOff}, {2, kOn, kOff}},
         {false, false, false, false}},
        {"out of range",
         SelectionMode::Single,
         [](ListModel& m) { return m.SetSelected(4, true); },
         {},
         {true, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListModel m;
        for (const wchar_t* text : {L"a", L"b", L"c", L"d"}) {
            m.InsertItem(m.ItemCount(), text);
        }
        m.SetSelected(0, true);
        m.SetSelected(2, true);
        // The mode is set after both selections, because in single mode the second would take the
        // first away. Switching keeps both, which is why selecting 3 in single mode reports 0 and
        // 2 as taken before 3 is given.
        m.SetSelectionMode(c.mode);
        EXPECT_EQ(c.act(m), c.changes);
        for (int i = 0; i < m.ItemCount(); ++i) {
            EXPECT_EQ(m.IsSelected(i), c.selected[static_cast<size_t>(i)]) << "item " << i;
        }
    }
}

TEST(ListModel, ChecksAreStateImagesOneAndTwo) {
    ListModel m;
    m.InsertItem(0, L"a");
    EXPECT_FALSE(m.GetCheck(0));
    EXPECT_EQ(m.State(0), ItemState::kUnchecked);
    const auto on = m.SetCheck(0, true);
    ASSERT_TRUE(on.has_value());
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(*on, (ItemChange{0, ItemState::kUnchecked, ItemState::kChecked}));
    EXPECT_TRUE(m.GetCheck(0));
    // An empty result covers both an unchanged check and an item that does not exist.
    EXPECT_FALSE(m.SetCheck(0, true).has_value()) << "no change";
    EXPECT_FALSE(m.SetCheck(1, true).has_value()) << "no item";
    EXPECT_TRUE(m.SetCheck(0, false).has_value());
    EXPECT_FALSE(m.GetCheck(0));
}

}  // namespace
}  // namespace ui
