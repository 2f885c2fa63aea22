// The family's result list in the tests' own member of the family, over its store: switches
// shared by columns, titles that name a setting, headings with sort modes beyond the first two, a
// details column, the widths for the scroll bar at another row count, the narrow pop-up, and
// edits and deletes that must act on the record chosen or on none.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "apps/family/ChgDelIds.h"
#include "foundation/ui/MsgDlgIds.h"
#include "platform/ui/controls/ListView.h"
#include "shell/popups/KeyboardIds.h"
#include "tests/apps/FamilyTestMember.h"
#include "tests/apps/ResultListRig.h"

namespace apps_test {
namespace {

FamilyTestRecord ResultListMakeRecord(int id, const std::wstring& name, const std::wstring& note,
                                      int temperature) {
    return {.id = id,
            .name = name,
            .note = note,
            .volts = {10 * id, 10 * id + 1},
            .percent = {50 + id, 60 + id},
            .temperature = temperature};
}

// Three records in no order of name, note or temperature.
std::vector<FamilyTestRecord> ThreeRecords() {
    return {ResultListMakeRecord(1, L"Beta", L"x", 40), ResultListMakeRecord(2, L"Alpha", L"z", 20),
            ResultListMakeRecord(3, L"Gamma", L"y", 30)};
}

class ResultListTest : public ResultListRig {
protected:
    ResultListTest() : app(MakeProbe<CFamilyTestApp>()) {
        Select(kFamilyTestApp);
        CountSaves(app);
    }

    ui::ListView& List() override { return app.list; }

    // The store holds these records, and the list shows them.
    void Hold(std::vector<FamilyTestRecord> records) {
        driver.Do([this, records = std::move(records)] {
            store.records = records;
            app.results.Refresh();
        });
    }
    std::vector<FamilyTestRecord> Records() {
        return driver.Read<std::vector<FamilyTestRecord>>([this] { return store.records; });
    }
    Texts Names() {
        Texts names;
        for (const FamilyTestRecord& r : Records()) {
            names.push_back(r.name);
        }
        return names;
    }

    CFamilyTestApp& app;
    FamilyTestStore& store = TheFamilyTestStore();  // UI thread
};

// A touch on a column flips its switch, and every column of that switch with it, titles and
// rows at once; the titles are asked of the store at every refill.
TEST_F(ResultListTest, AColumnFlipsWithEveryColumnOfItsSwitch) {
    Hold(ThreeRecords());
    EXPECT_EQ(Titles(), (Texts{L"Name", L"Note", L"U [%]", L"L2 [%]", L"T [°C]"}));
    EXPECT_EQ(Rows()[0], (Texts{L"Beta", L"x", L"51", L"61", L"40"}));
    struct Case {
        int row;
        int column;
        Texts titles;
        Texts firstRow;
    };
    const Case cases[] = {
        {1,
         0,
         {L"Code", L"Note", L"U [%]", L"L2 [%]", L"T [°C]"},
         {L"#1", L"x", L"51", L"61", L"40"}},
        {2,
         3,
         {L"Code", L"Note", L"U [V]", L"L2 [V]", L"T [°C]"},
         {L"#1", L"x", L"10", L"11", L"40"}},
        {0,
         2,
         {L"Code", L"Note", L"U [%]", L"L2 [%]", L"T [°C]"},
         {L"#1", L"x", L"51", L"61", L"40"}},
        {0,
         0,
         {L"Name", L"Note", L"U [%]", L"L2 [%]", L"T [°C]"},
         {L"Beta", L"x", L"51", L"61", L"40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
        TouchCell(c.row, c.column);
        EXPECT_EQ(Titles(), c.titles);
        EXPECT_EQ(Rows()[0], c.firstRow);
        EXPECT_EQ(Rows().size(), 3u);
    }
    EXPECT_FALSE(Open(chg_del_ids::kDialog) || Open(keyboard_ids::kDialog));
    EXPECT_TRUE(driver.Read<bool>([this] { return store.touches.empty(); }));

    driver.Do([this] {
        store.phase = L"L3";
        app.results.Refresh();
    });
    EXPECT_EQ(Titles().at(3), L"L3 [%]");
}

// Each heading with a sort mode sorts the store by it, the rows follow, and the test is marked
// unsaved; the others leave order and flag alone.
TEST_F(ResultListTest, EachHeadingWithASortModeSortsByIt) {
    struct Case {
        int heading;
        Texts names;
        bool unsaved;
    };
    const Case cases[] = {
        {0, {L"Alpha", L"Beta", L"Gamma"}, true},  {1, {L"Beta", L"Gamma", L"Alpha"}, true},
        {4, {L"Alpha", L"Gamma", L"Beta"}, true},  {2, {L"Beta", L"Alpha", L"Gamma"}, false},
        {3, {L"Beta", L"Alpha", L"Gamma"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Hold(ThreeRecords());
        ClearUnsaved();
        TouchHeading(c.heading);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(Column(0), c.names);
        EXPECT_EQ(Unsaved(), c.unsaved);
    }
}

// The record the operator chose is gone from its row or moved on while a pop-up was open: the
// choice acts on no other record, opens nothing further and marks nothing.
TEST_F(ResultListTest, AChoiceActsOnNoRecordButTheOneChosen) {
    enum class When { PopUp, AfterChoice };
    const std::function<void()> removed = [this] {
        store.records.erase(store.records.begin() + 1);
    };
    const std::function<void()> moved = [this] { std::swap(store.records[0], store.records[1]); };
    const std::function<void()> emptied = [this] { store.records.clear(); };
    struct Case {
        const char* name;
        int button;
        When when;
        std::function<void()> behind;
    };
    const Case cases[] = {
        {"delete, removed while the pop-up shows", chg_del_ids::kDelete, When::PopUp, removed},
        {"change, moved while the pop-up shows", chg_del_ids::kChange, When::PopUp, moved},
        {"delete, removed while the confirmation asks", chg_del_ids::kDelete, When::AfterChoice,
         removed},
        {"delete, moved while the confirmation asks", chg_del_ids::kDelete, When::AfterChoice,
         moved},
        {"delete, test emptied while the confirmation asks", chg_del_ids::kDelete,
         When::AfterChoice, emptied},
        {"change, moved while the keyboard shows", chg_del_ids::kChange, When::AfterChoice, moved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(ThreeRecords());
        ClearUnsaved();
        TouchCell(1, 1);
        ASSERT_TRUE(Open(chg_del_ids::kDialog));
        std::vector<FamilyTestRecord> expected;
        if (c.when == When::PopUp) {
            driver.Do(c.behind);
            expected = Records();
            Choose(c.button);
        } else {
            Choose(c.button);
            driver.Do(c.behind);
            expected = Records();
            if (c.button == chg_del_ids::kDelete) {
                driver.Answer(msg_dlg_ids::kButton1);
            } else {
                Keyboard(L"renamed", keyboard_ids::kOk);
            }
        }
        EXPECT_FALSE(Open(chg_del_ids::kDialog) || Open(msg_dlg_ids::kDialog) ||
                     Open(keyboard_ids::kDialog));
        EXPECT_EQ(Records(), expected);
        EXPECT_FALSE(Unsaved());
        EXPECT_EQ(Saves(), 0);
    }
}

// A confirmed delete the store carries out closes the gap, marks the test unsaved and saves it
// once; one the store refuses changes, marks and saves nothing.
TEST_F(ResultListTest, AConfirmedDeleteSavesOnlyWhatTheStoreDeleted) {
    struct Case {
        bool refuses;
        Texts names;
        bool unsaved;
        int saves;
    };
    const Case cases[] = {
        {false, {L"Beta", L"Gamma"}, true, 1},
        {true, {L"Beta", L"Alpha", L"Gamma"}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuses);
        Hold(ThreeRecords());
        driver.Do([this, &c] { store.refusesDelete = c.refuses; });
        ClearUnsaved();
        const int saves = Saves();
        TouchCell(1, 1);
        Choose(chg_del_ids::kDelete);
        ASSERT_TRUE(Open(msg_dlg_ids::kDialog));
        driver.Answer(msg_dlg_ids::kButton1);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(Column(0), c.names);
        EXPECT_EQ(Unsaved(), c.unsaved);
        EXPECT_EQ(Saves() - saves, c.saves);
    }
}

// The pop-up takes the table's narrow width beside the touched description, and the keyboard
// takes its caption from the store.
TEST_F(ResultListTest, ThePopUpAndTheKeyboardFollowTheTableAndTheStore) {
    Hold(ThreeRecords());
    ClearUnsaved();
    const ui::Rect cell = CellRect(1, 1);
    TouchCell(1, 1);
    ASSERT_TRUE(Open(chg_del_ids::kDialog));
    const ui::Rect popup = driver.ScreenRect(driver.Top(chg_del_ids::kDialog));
    EXPECT_EQ(popup.left, cell.right);
    EXPECT_EQ(popup.Width(), 216);
    Choose(chg_del_ids::kChange);
    EXPECT_EQ(Keyboard(L"renamed", keyboard_ids::kOk), L"Note (Alpha) | z");
    EXPECT_EQ(Records()[1].note, L"renamed");
    EXPECT_EQ(Column(1), (Texts{L"x", L"renamed", L"y"}));
    EXPECT_TRUE(Unsaved());
    EXPECT_EQ(Saves(), 0);
}

// Three rows fit; the fourth brings the widths for the scroll bar; fewer rows, also an emptied
// store, bring the full widths back.
TEST_F(ResultListTest, TheWidthsFollowTheTablesVisibleRows) {
    const std::vector<int> full = {100, 200, 90, 90, 100};
    const std::vector<int> narrow = {90, 180, 80, 80, 90};
    std::vector<FamilyTestRecord> four = ThreeRecords();
    four.push_back(ResultListMakeRecord(4, L"Delta", L"w", 10));
    Hold(ThreeRecords());
    EXPECT_EQ(Widths(), full);
    Hold(four);
    EXPECT_EQ(Widths(), narrow);
    TouchCell(3, 1);
    Choose(chg_del_ids::kDelete);
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Widths(), full);
    Hold(four);
    EXPECT_EQ(Widths(), narrow);
    Hold({});
    EXPECT_EQ(Widths(), full);
}

// A touch on a column with neither a switch nor the description goes to the store with its
// entry and the cell; one below the last row goes nowhere.
TEST_F(ResultListTest, ATouchOnADetailsCellGoesToTheStoreWithTheCell) {
    Hold(ThreeRecords());
    const ui::Rect cell = CellRect(2, 4);
    TouchCell(2, 4);
    driver.ClickAt({(cell.left + cell.right) / 2, cell.bottom + 100});
    const auto touches =
        driver.Read<std::vector<FamilyTestStore::Touch>>([this] { return store.touches; });
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].entry, 2);
    EXPECT_EQ(touches[0].column, 4);
    EXPECT_EQ(touches[0].cell.left, cell.left);
    EXPECT_EQ(touches[0].cell.right, cell.right);
    EXPECT_LE(touches[0].cell.top, cell.top);
    EXPECT_GE(touches[0].cell.bottom, cell.bottom);
    EXPECT_FALSE(Open(chg_del_ids::kDialog) || Open(keyboard_ids::kDialog));
}

}  // namespace
}  // namespace apps_test
