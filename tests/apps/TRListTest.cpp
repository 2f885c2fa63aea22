// The turns ratio result list over records the test writes into the live store: the rows and
// their columns, the switchable columns, the widths for the scroll bar, sorting by the first two
// headings, and the description cell's change and delete, which must act on the record the
// touched row shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/family/ChgDelIds.h"
#include "apps/ratio/AppTR.h"
#include "apps/ratio/AppTRIds.h"
#include "foundation/DateTimeText.h"
#include "foundation/ui/MsgDlgIds.h"
#include "platform/ui/controls/ListView.h"
#include "shell/popups/KeyboardIds.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataTR.h"
#include "tests/apps/ResultListRig.h"

namespace apps_test {
namespace {

// 2024-03-01 10:00:00 UTC and on, a minute apart per step.
constexpr int64_t kBaseTime = 1709287200;

CTRRecord MakeRecord(int64_t time, const std::wstring& description, float voltage) {
    CTRRecord r;
    r.Time = time;
    r.Description = description;
    r.WindingName1 = L"HV";
    r.TapName1 = L"5";
    r.Tap1 = 4;
    r.WindingName2 = L"LV";
    r.Tap2 = -1;
    r.ConnectionText = L"1U-1V / 2U-2N";
    r.Voltage = voltage;
    r.RatioTurns = 10.5f;
    r.RatioVolts = 18.25f;
    r.PhaseAngle = 0.5f;
    r.Current = 0.0125f;
    r.PhaseIndex = 0;
    r.WindingPair = 0;
    return r;
}

class TRListTest : public ResultListRig {
protected:
    TRListTest() : tr(OpenList<CAppTR>(APP_TR, tr_ids::kList)) {}

    CAppTR& Tr() { return tr; }
    ui::ListView& List() override {
        return *static_cast<ui::ListView*>(Tr().FindDescendant(tr_ids::kList));
    }

    // The store holds these records from slot 0, and the list shows them.
    void Store(const std::vector<CTRRecord>& records) {
        HoldRecords([]() -> CMeasDataTR& { return *theMeasDataTR; }, records,
                    [this] { Tr().RefreshList(); });
    }

    CAppTR& tr;
    // Records described "R0", "R1", ... a minute apart.
    void StoreNumbered(int n) {
        std::vector<CTRRecord> records;
        records.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            records.push_back(
                MakeRecord(kBaseTime + 60 * i, L"R" + std::to_wstring(i), 10.0f * (i + 1)));
        }
        Store(records);
    }

    // The descriptions of the store, slot by slot.
    Texts Descriptions() {
        return driver.Read<Texts>([] {
            Texts texts;
            for (int i = 0; i < theMeasDataTR->GetCount(); ++i) {
                texts.push_back(theMeasDataTR->GetRecord(i).Description);
            }
            return texts;
        });
    }
};

TEST_F(TRListTest, ShowsOneRowPerRecordWithTheDefaultColumns) {
    std::vector<CTRRecord> records = {MakeRecord(kBaseTime, L"HV-LV tap 5", 100.0f),
                                      MakeRecord(kBaseTime + 90, L"", 8.0f)};
    records[1].PhaseAngle = -1.25f;
    records[1].Current = 0.0005f;
    Store(records);
    EXPECT_EQ(Titles(),
              (Texts{L"Time", L"Description", L"U [V]", L"Ratio Turn", L"Phase", L"I [mA]"}));
    const Table rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Texts{FormatDateOrTime(kBaseTime, DateOrTime::Time), L"HV-LV tap 5", L"100",
                              L"10.500", L"0.50°", L"12.5"}));
    EXPECT_EQ(rows[1], (Texts{FormatDateOrTime(kBaseTime + 90, DateOrTime::Time), L"", L"8",
                              L"10.500", L"-1.25°", L"0.500"}));

    Store({});
    EXPECT_EQ(Rows(), Table{});
}

// Each switchable column flips between its two contents, title and every row at once, by a
// touch on any of its cells; a second touch flips it back. The other columns stay.
TEST_F(TRListTest, ATouchOnASwitchableColumnFlipsItForAllRows) {
    StoreNumbered(3);
    struct Case {
        int column;
        std::wstring cleared;
        std::wstring set;
        std::wstring setText;  // row 0's text while set
    };
    const Case cases[] = {
        {0, L"Time", L"Date", FormatDateOrTime(kBaseTime, DateOrTime::Date)},
        {2, L"U [V]", L"Dev [%]", L"--.-"},
        {3, L"Ratio Turn", L"Ratio Volt", L"18.250"},
        {4, L"Phase", L"Phase", L"0°30'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const Table before = Rows();
        const size_t col = static_cast<size_t>(c.column);
        EXPECT_EQ(Titles().at(col), c.cleared);
        TouchCell(2, c.column);
        EXPECT_EQ(Titles().at(col), c.set);
        if (c.column == 0) {
            Shoot("tr-list-date");
        }
        const Table flipped = Rows();
        EXPECT_EQ(flipped[0][col], c.setText);
        for (size_t r = 0; r < before.size(); ++r) {
            for (size_t k = 0; k < before[r].size(); ++k) {
                if (k == col) {
                    EXPECT_NE(flipped[r][k], before[r][k]) << "row " << r;
                } else {
                    EXPECT_EQ(flipped[r][k], before[r][k]) << "row " << r << " column " << k;
                }
            }
        }
        TouchCell(0, c.column);
        EXPECT_EQ(Rows(), before);
        EXPECT_EQ(Titles().at(col), c.cleared);
    }
    // The current column, and the space below the last row, do nothing.
    const Table before = Rows();
    TouchCell(1, 5);
    driver.ClickAt(driver.Read<ui::Point>([this] {
        return List().ClientToScreen(ui::Point{40, 300});
    }));
    EXPECT_EQ(Rows(), before);
    EXPECT_FALSE(Open(chg_del_ids::kDialog));
    EXPECT_FALSE(Open(keyboard_ids::kDialog));
}

// Nine rows fit; the tenth brings the scroll bar, which narrows the description, ratio, phase
// and current columns; deleting back to nine widens them again.
TEST_F(TRListTest, TheColumnsMakeRoomForTheScrollBarOnlyWhileItShows) {
    const std::vector<int> full = {94, 230, 75, 100, 90, 90};
    const std::vector<int> narrow = {94, 220, 75, 95, 80, 75};
    StoreNumbered(9);
    EXPECT_EQ(Widths(), full);
    StoreNumbered(10);
    EXPECT_EQ(Widths(), narrow);
    // After a stored result the list shows its last row.
    driver.Do([this] { Tr().RefreshListAndScroll(); });
    EXPECT_TRUE(driver.Read<bool>([this] {
        return List().TopIndex() > 0 && List().TopIndex() + List().CountPerPage() == 10;
    }));
    Shoot("tr-list");
    TouchCell(9, 1);
    Choose(chg_del_ids::kDelete);
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Rows().size(), 9u);
    EXPECT_EQ(Widths(), full);
}

TEST_F(TRListTest, DeletingARecordClosesTheGapAndSavesTheTest) {
    StoreNumbered(5);
    TouchCell(3, 1);
    ASSERT_TRUE(Open(chg_del_ids::kDialog));
    Shoot("tr-list-popup");
    Choose(chg_del_ids::kDelete);
    ASSERT_TRUE(Open(msg_dlg_ids::kDialog));
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Descriptions(), (Texts{L"R0", L"R1", L"R2", L"R4"}));
    EXPECT_EQ(Column(1), (Texts{L"R0", L"R1", L"R2", L"R4"}));
    EXPECT_TRUE(Unsaved());
    EXPECT_EQ(Saves(), 1);
}

// A pop-up closed without a choice, a refused confirmation and a cancelled keyboard change
// nothing, and mark nothing unsaved.
TEST_F(TRListTest, WhatTheOperatorCancelsChangesNothing) {
    struct Case {
        const char* name;
        std::function<void()> cancel;
    };
    const Case cases[] = {
        {"pop-up closed outside",
         [this] {
             driver.ClickAt({790, 470});
         }},
        {"delete refused",
         [this] {
             Choose(chg_del_ids::kDelete);
             driver.Answer(msg_dlg_ids::kButton2);
         }},
        {"keyboard cancelled",
         [this] {
             Choose(chg_del_ids::kChange);
             Keyboard(L"other", keyboard_ids::kCancel);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreNumbered(3);
        ClearUnsaved();
        TouchCell(1, 1);
        c.cancel();
        EXPECT_FALSE(Open(chg_del_ids::kDialog) || Open(msg_dlg_ids::kDialog) ||
                     Open(keyboard_ids::kDialog));
        EXPECT_EQ(Descriptions(), (Texts{L"R0", L"R1", L"R2"}));
        EXPECT_FALSE(Unsaved());
        EXPECT_EQ(Saves(), 0);
    }
}

// The keyboard names the record by the column title, its windings with their taps and its
// connection; the new description is the record's, marked unsaved but not saved.
TEST_F(TRListTest, ChangingADescriptionEditsTheRecordAndMarksTheTestUnsaved) {
    StoreNumbered(3);
    ClearUnsaved();
    TouchCell(1, 1);
    Choose(chg_del_ids::kChange);
    EXPECT_EQ(Keyboard(L"Tap 5 again", keyboard_ids::kOk),
              L"Description (HV:5, LV, 1U-1V / 2U-2N) | R1");
    EXPECT_EQ(Descriptions(), (Texts{L"R0", L"Tap 5 again", L"R2"}));
    EXPECT_EQ(Column(1), (Texts{L"R0", L"Tap 5 again", L"R2"}));
    EXPECT_TRUE(Unsaved());
    EXPECT_EQ(Saves(), 0);
}

// While a measurement runs no delete is offered: the touch opens the keyboard at once.
TEST_F(TRListTest, DuringARunATouchOnADescriptionOpensTheKeyboard) {
    StoreNumbered(2);
    // Busy without an active application, whose start would take the flag back.
    driver.Do([] {
        g_nActiveApp = -1;
        theMeasStatus->SetBusy(true);
    });
    TouchCell(0, 1);
    EXPECT_FALSE(Open(chg_del_ids::kDialog));
    Keyboard(L"during the run", keyboard_ids::kOk);
    EXPECT_EQ(Descriptions(), (Texts{L"during the run", L"R1"}));
    EXPECT_EQ(Column(1)[0], L"during the run");
}

// Sorting reorders the store itself, loses no record, marks the test unsaved, and a touch
// afterwards acts on the record its row shows.
TEST_F(TRListTest, SortingByTheFirstTwoHeadingsKeepsRowsAndRecordsTogether) {
    std::vector<CTRRecord> records = {
        MakeRecord(kBaseTime + 120, L"beta", 30.0f), MakeRecord(kBaseTime, L"gamma", 10.0f),
        MakeRecord(kBaseTime + 60, L"Alpha", 20.0f), MakeRecord(kBaseTime + 180, L"alpha", 40.0f)};
    Store(records);
    ClearUnsaved();
    TouchHeading(1);
    // A plain comparison of character codes: capitals first.
    EXPECT_EQ(Descriptions(), (Texts{L"Alpha", L"alpha", L"beta", L"gamma"}));
    EXPECT_EQ(Column(1), Descriptions());
    EXPECT_EQ(Column(2), (Texts{L"20", L"40", L"30", L"10"}));
    EXPECT_TRUE(Unsaved());

    TouchHeading(0);
    EXPECT_EQ(Descriptions(), (Texts{L"gamma", L"Alpha", L"beta", L"alpha"}));
    EXPECT_EQ(Column(1), Descriptions());

    // The other headings leave the order.
    for (int column : {2, 3, 4, 5}) {
        TouchHeading(column);
        EXPECT_EQ(Descriptions(), (Texts{L"gamma", L"Alpha", L"beta", L"alpha"}));
    }

    TouchCell(2, 1);
    Choose(chg_del_ids::kDelete);
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Descriptions(), (Texts{L"gamma", L"Alpha", L"alpha"}));
    TouchCell(1, 1);
    Choose(chg_del_ids::kChange);
    Keyboard(L"renamed", keyboard_ids::kOk);
    EXPECT_EQ(Descriptions(), (Texts{L"gamma", L"renamed", L"alpha"}));
    EXPECT_EQ(Column(1), Descriptions());
    EXPECT_EQ(Saves(), 1);
}

// A result stored into the touched record's slot while the pop-ups were open is not the record
// the operator chose: it is neither deleted nor renamed.
TEST_F(TRListTest, ARecordReplacedWhileAPopUpIsOpenIsLeftAlone) {
    struct Case {
        const char* name;
        int button;
        std::function<void()> finish;
    };
    const Case cases[] = {
        {"delete", chg_del_ids::kDelete, [this] { driver.Answer(msg_dlg_ids::kButton1); }},
        {"change", chg_del_ids::kChange, [this] { Keyboard(L"renamed", keyboard_ids::kOk); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreNumbered(3);
        TouchCell(1, 1);
        Choose(c.button);
        driver.Do(
            [] { theMeasDataTR->GetRecord(1) = MakeRecord(kBaseTime + 600, L"new result", 5.0f); });
        c.finish();
        EXPECT_EQ(Descriptions(), (Texts{L"R0", L"new result", L"R2"}));
    }
}

}  // namespace
}  // namespace apps_test
