// The winding resistance result list over records the test writes into the live store: the
// columns with the values stored and the correction to the reference temperature as the settings
// ask, time or date, the widths for the scroll bar, sorting, the description's change and
// delete, the stored temperatures behind the temperature cell, and the row of a Record in view.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "apps/family/ChgDelIds.h"
#include "apps/resistance/AppRes.h"
#include "apps/resistance/AppResIds.h"
#include "foundation/DateTimeText.h"
#include "foundation/NoValue.h"
#include "foundation/ui/MsgDlgIds.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ListView.h"
#include "shell/MeasTempDlg.h"
#include "shell/MeasTempIds.h"
#include "shell/popups/KeyboardIds.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataRes.h"
#include "tests/apps/FamilyTestMember.h"
#include "tests/apps/ResultListRig.h"

namespace apps_test {
namespace {

constexpr int kTemperatures = CMeasTempDlg::kDialogId;

// 2024-03-01 10:00:00 UTC and on.
constexpr int64_t kBaseTime = 1709287200;

// An automated record of (winding, tap, phase).
CResRecord MakeRecord(int64_t time, const std::wstring& description, int winding, int tap,
                      int phase, float resistance, float temperature) {
    CResRecord r;
    r.m_time = time;
    r.m_strDescription = description;
    r.m_nWinding = winding;
    r.m_nTap = tap;
    r.m_nPhase = phase;
    r.m_fCurrent = 5.0f;
    r.m_fMeanTemp = temperature;
    r.m_fResistance = resistance;
    return r;
}

// A classic record: by its label, on resistor channel `channel`.
CResRecord MakeClassic(int64_t time, const std::wstring& label, int channel, float resistance) {
    return MakeRecord(time, label, -1, -1, channel, resistance, 20.0f);
}

class ResListTest : public ResultListRig {
protected:
    ResListTest() : res(OpenList<CAppRes>(APP_RES, res_ids::kList)) {}

    CAppRes& Res() { return res; }
    ui::ListView& List() override {
        return *static_cast<ui::ListView*>(Res().FindDescendant(res_ids::kList));
    }

    // The store holds these records from slot 0, and the list shows them.
    void Store(const std::vector<CResRecord>& records) {
        HoldRecords([]() -> CMeasDataRes& { return *theMeasDataRes; }, records,
                    [this] { Res().FillResultList(); });
    }

    CAppRes& res;
    // Classic records labelled "R0", "R1", ... a minute apart.
    void StoreNumbered(int n) {
        std::vector<CResRecord> records;
        records.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            records.push_back(MakeClassic(kBaseTime + 60 * i, L"R" + std::to_wstring(i), i % 3,
                                          0.001f * static_cast<float>(i + 1)));
        }
        Store(records);
    }

    Texts Descriptions() {
        return driver.Read<Texts>([] {
            Texts texts;
            for (int i = 0; i < theMeasDataRes->GetCount(); ++i) {
                texts.push_back(theMeasDataRes->GetRecord(i).m_strDescription);
            }
            return texts;
        });
    }
    // The first and last rows the list shows.
    std::pair<int, int> RowsInView() {
        return driver.Read<std::pair<int, int>>([this] {
            return std::pair{List().TopIndex(), List().TopIndex() + List().CountPerPage() - 1};
        });
    }
};

// The values as stored, the current with three significant digits, the temperature with one
// decimal, the resistances with five; the last column corrected to the reference temperature
// it names, by the wire of the record's winding (winding 0 for a classic one), only while the
// settings ask for the correction, and without a value where the record has no temperature.
TEST_F(ResListTest, ShowsTheStoredValuesAndTheCorrectionTheSettingsAskFor) {
    std::vector<CResRecord> records = {
        MakeRecord(kBaseTime, L"HV/1U-1V", 0, -1, 0, 1.0f, 20.0f),
        MakeClassic(kBaseTime + 90, L"Box 1", 1, 0.0123456f),
        MakeRecord(kBaseTime + 120, L"LV/2U-2N", 1, -1, 0, 0.5f, NO_VALUE_FLOAT),
    };
    records[1].m_fCurrent = 0.123456f;
    records[2].m_fCurrent = 10.0f;
    struct Case {
        const char* name;
        uint8_t correction;
        float reference;
        uint16_t lvWire;
        std::wstring title;
        Texts corrected;
    };
    const Case cases[] = {
        {"off", 0, 75.0f, 0, L"R75 [Ω]", {L"--", L"--", L"--"}},
        // 1.0 x (235 + 75) / (235 + 20) and 0.0123456 x the same.
        {"on at 75 °C", 1, 75.0f, 0, L"R75 [Ω]", {L"1.2157", L"0.015008", NO_VALUE_TEXT}},
        // 1.0 x (235 + 20.5) / (235 + 20).
        {"on at 20.5 °C", 1, 20.5f, 0, L"R20.5 [Ω]", {L"1.0020", L"0.012370", NO_VALUE_TEXT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([&c] {
            theSetupData->SetTempCorrection(c.correction);
            theSetupData->SetTempRef(c.reference);
        });
        Store(records);
        EXPECT_EQ(Titles(),
                  (Texts{L"Time", L"Description", L"I [A]", L"T [°C]", L"R [Ω]", c.title}));
        const Table rows = Rows();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], (Texts{FormatDateOrTime(kBaseTime, DateOrTime::Time), L"HV/1U-1V",
                                  L"5.00", L"20.0", L"1.0000", c.corrected[0]}));
        EXPECT_EQ(rows[1], (Texts{FormatDateOrTime(kBaseTime + 90, DateOrTime::Time), L"Box 1",
                                  L"0.123", L"20.0", L"0.012346", c.corrected[1]}));
        EXPECT_EQ(rows[2], (Texts{FormatDateOrTime(kBaseTime + 120, DateOrTime::Time), L"LV/2U-2N",
                                  L"10.0", NO_VALUE_TEXT, L"0.50000", c.corrected[2]}));
    }
    Shoot("res-list-corrected");
    Store({});
    EXPECT_EQ(Rows(), Table{});
}

// A touch on a time shows the dates of all rows, title and all, and the next touch the times
// again; the current, resistance and corrected columns and the space below the rows do nothing.
TEST_F(ResListTest, ATouchOnTheFirstColumnSwitchesBetweenTimeAndDate) {
    StoreNumbered(3);
    const Table times = Rows();
    TouchCell(2, 0);
    EXPECT_EQ(Titles().at(0), L"Date");
    Table dates = times;
    for (size_t r = 0; r < dates.size(); ++r) {
        dates[r][0] = FormatDateOrTime(kBaseTime + 60 * static_cast<int64_t>(r), DateOrTime::Date);
    }
    EXPECT_EQ(Rows(), dates);
    Shoot("res-list-date");
    TouchCell(0, 0);
    EXPECT_EQ(Titles().at(0), L"Time");
    EXPECT_EQ(Rows(), times);

    for (int column : {2, 4, 5}) {
        TouchCell(1, column);
    }
    driver.ClickAt(driver.Read<ui::Point>([this] {
        return List().ClientToScreen(ui::Point{40, 300});
    }));
    EXPECT_EQ(Rows(), times);
    EXPECT_FALSE(Open(chg_del_ids::kDialog) || Open(keyboard_ids::kDialog) || Open(kTemperatures));
}

// Nine rows fit; the tenth brings the scroll bar and the narrower widths; deleting back to nine
// brings the full widths again.
TEST_F(ResListTest, TheColumnsMakeRoomForTheScrollBarOnlyWhileItShows) {
    const std::vector<int> full = {109, 160, 105, 95, 105, 105};
    const std::vector<int> narrow = {104, 155, 95, 85, 100, 100};
    StoreNumbered(9);
    EXPECT_EQ(Widths(), full);
    StoreNumbered(10);
    EXPECT_EQ(Widths(), narrow);
    TouchCell(9, 1);
    Choose(chg_del_ids::kDelete);
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Rows().size(), 9u);
    EXPECT_EQ(Widths(), full);
}

// The narrow pop-up beside the description; a confirmed delete closes the gap in the store and
// the list and saves the test.
TEST_F(ResListTest, DeletingARecordClosesTheGapAndSavesTheTest) {
    StoreNumbered(5);
    const ui::Rect cell = CellRect(2, 1);
    TouchCell(2, 1);
    ASSERT_TRUE(Open(chg_del_ids::kDialog));
    const ui::Rect popup = driver.ScreenRect(driver.Top(chg_del_ids::kDialog));
    EXPECT_EQ(popup.left, cell.right);
    EXPECT_EQ(popup.Width(), 216);
    Shoot("res-list-popup");
    Choose(chg_del_ids::kDelete);
    ASSERT_TRUE(Open(msg_dlg_ids::kDialog));
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Descriptions(), (Texts{L"R0", L"R1", L"R3", L"R4"}));
    EXPECT_EQ(Column(1), Descriptions());
    EXPECT_TRUE(Unsaved());
    EXPECT_EQ(Saves(), 1);
}

// The first heading sorts by time, the second by description character by character (R10
// between R1 and R2); the store keeps the order, marked unsaved; the other headings do nothing.
TEST_F(ResListTest, TheFirstTwoHeadingsSortTheStore) {
    Store({MakeClassic(kBaseTime + 60, L"R2", 0, 0.002f),
           MakeClassic(kBaseTime + 180, L"R10", 1, 0.011f),
           MakeClassic(kBaseTime, L"R1", 2, 0.001f)});
    ClearUnsaved();
    TouchHeading(1);
    EXPECT_EQ(Descriptions(), (Texts{L"R1", L"R10", L"R2"}));
    EXPECT_EQ(Column(1), Descriptions());
    EXPECT_EQ(Column(4), (Texts{L"0.0010000", L"0.011000", L"0.0020000"}));
    EXPECT_TRUE(Unsaved());
    TouchHeading(0);
    EXPECT_EQ(Descriptions(), (Texts{L"R1", L"R2", L"R10"}));
    for (int column : {2, 3, 4, 5}) {
        TouchHeading(column);
    }
    EXPECT_EQ(Descriptions(), (Texts{L"R1", L"R2", L"R10"}));
    EXPECT_EQ(Column(1), Descriptions());
}

// The keyboard names an automated record by its winding, its tap where the winding has a tap
// changer, and its terminal pair as measured; a classic record by the column title alone. The
// new text is the record's, marked unsaved but not saved.
TEST_F(ResListTest, TheKeyboardNamesTheRecordItChanges) {
    struct Case {
        const char* name;
        CResRecord record;
        uint8_t ynZnAsYZ;
        std::wstring caption;
    };
    const Case cases[] = {
        {"winding with a tap changer", MakeRecord(kBaseTime, L"a", 0, 1, 1, 1.0f, 20.0f), 0,
         L"Description (HV, 2, B-C) | a"},
        {"winding without", MakeRecord(kBaseTime, L"b", 1, 3, 2, 1.0f, 20.0f), 0,
         L"Description (LV, c-n) | b"},
        {"neutral left out", MakeRecord(kBaseTime, L"c", 1, -1, 2, 1.0f, 20.0f), 1,
         L"Description (LV, c-a) | c"},
        {"classic", MakeClassic(kBaseTime, L"Box 1", 0, 1.0f), 0, L"Description | Box 1"},
    };
    driver.Do([] { GiveTapChanger(0, {0, 1, 0}); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([&c] { theSetupData->SetYnZnMeas(c.ynZnAsYZ); });
        Store({MakeClassic(kBaseTime, L"first", 0, 1.0f), c.record});
        ClearUnsaved();
        TouchCell(1, 1);
        Choose(chg_del_ids::kChange);
        EXPECT_EQ(Keyboard(L"renamed", keyboard_ids::kOk), c.caption);
        EXPECT_EQ(Descriptions(), (Texts{L"first", L"renamed"}));
        EXPECT_EQ(Column(1), Descriptions());
        EXPECT_TRUE(Unsaved());
        EXPECT_EQ(Saves(), 0);
    }
}

// A record measured again into the touched record's place while the confirmation asks is not
// the record the operator chose: it stays, and nothing is saved.
TEST_F(ResListTest, ARecordMeasuredAgainWhileTheConfirmationAsksStays) {
    StoreNumbered(3);
    TouchCell(1, 1);
    Choose(chg_del_ids::kDelete);
    driver.Do([] { theMeasDataRes->GetRecord(1).m_fResistance = 0.5f; });
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Descriptions(), (Texts{L"R0", L"R1", L"R2"}));
    EXPECT_EQ(Saves(), 0);
}

// The temperature cell opens the temperatures the record was taken with, beside the cell: its
// mean, its manual temperature and its probe readings, not the present ones.
TEST_F(ResListTest, ATouchOnATemperatureShowsTheRecordsOwnReadings) {
    std::vector<CResRecord> records = {MakeRecord(kBaseTime, L"HV/1U-1V", 0, -1, 0, 1.0f, 21.5f),
                                       MakeRecord(kBaseTime, L"HV/1V-1W", 0, -1, 1, 1.0f, 23.0f)};
    records[1].m_fManualTemp = 25.0f;
    records[1].m_afSensor[0] = 21.0f;
    records[1].m_afSensor[1] = 23.0f;
    Store(records);
    const ui::Rect cell = CellRect(1, 3);
    TouchCell(1, 3);
    ASSERT_TRUE(Open(kTemperatures));
    Shoot("res-list-temperatures");
    EXPECT_EQ(driver.ScreenRect(driver.Top(kTemperatures)).left, cell.right);
    const ui::WindowId id = driver.Ctl(driver.Top(kTemperatures), meas_temp_ids::kList);
    const Texts lines = driver.Read<Texts>([this, id] {
        const auto* box = static_cast<const ui::ListBox*>(ui.System().Find(id));
        Texts texts;
        for (int i = 0; i < box->GetCount(); ++i) {
            texts.push_back(box->GetText(i));
        }
        return texts;
    });
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], L"Average: 23.0 °C");
    EXPECT_EQ(lines[1], L"Manual: 25.0 °C");
    EXPECT_EQ(lines[3].find(L"1: 21.0 °C"), 0u) << testing::PrintToString(lines[3]);
    driver.ClickAt({5, 5});
    EXPECT_FALSE(Open(kTemperatures));
    EXPECT_EQ(Rows().size(), 2u);
}

// After a Record the list shows the row of the record just written, also when it overwrote an
// earlier one far above the last row.
TEST_F(ResListTest, AfterARecordTheRecordsRowIsInView) {
    StoreNumbered(20);
    struct Case {
        int record;
    };
    for (const Case c : {Case{19}, Case{2}, Case{12}}) {
        SCOPED_TRACE(c.record);
        driver.Do([this, c] {
            theMeasDataRes->GetRecord(c.record).m_strDescription = L"again";
            Res().FillRecordList(c.record);
        });
        const auto [top, bottom] = RowsInView();
        EXPECT_LE(top, c.record);
        EXPECT_GE(bottom, c.record);
        EXPECT_EQ(Column(1).at(static_cast<size_t>(c.record)), L"again");
        EXPECT_EQ(Rows().size(), 20u);
    }
    Shoot("res-list");
}

}  // namespace
}  // namespace apps_test
