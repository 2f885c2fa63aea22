// The magnetic balance result list over records the test writes into the live store: three rows
// per record, one per injection, the phase names in the titles, the switched columns and the
// widths for the scroll bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "apps/family/ChgDelIds.h"
#include "apps/ratio/AppMB.h"
#include "apps/ratio/AppMBIds.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/DateTimeText.h"
#include "platform/ui/controls/ListView.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataMB.h"
#include "tests/apps/ResultListRig.h"

namespace apps_test {
namespace {

// 2024-03-01 10:00:00 UTC and on, a minute apart per record.
constexpr int64_t kBaseTime = 1709287200;

// A record of a sound core at 10 V, the currents 10, 20 and 30 mA; the phase names of a star
// winding with its neutral.
CMBRecord MakeRecord(int i) {
    CMBRecord r;
    r.Time = kBaseTime + 60 * i;
    r.TapText = L"HV:" + std::to_wstring(i + 1);
    r.TapIndex = i;
    r.ColumnText = {L"A-N", L"B-N", L"C-N"};
    constexpr MbGrid<float> kRatios{
        {{1.0f, 0.5f, 0.5f}, {1.0f, 0.625f, 0.3125f}, {1.0f, 0.3125f, 0.625f}}};
    for (size_t j = 0; j < MB_INJECTIONS; ++j) {
        for (size_t k = 0; k < MB_POSITIONS; ++k) {
            r.StepTime[j][k] = r.Time;
            r.Ratio[j][k] = kRatios[j][k];
            r.Reading[j][k] = {10.0f * kRatios[j][k], 0.0f};
            r.Current[j][k] = 0.01f * static_cast<float>(j + 1);
        }
    }
    return r;
}

class MBListTest : public ResultListRig {
protected:
    MBListTest() {
        driver.Do([] {
            theDutData->SetConnection(0, CONNECTION_YN);
            theMeasDataMB->SetMode(CONNECTION_YN, 1);
        });
        mb = &OpenList<CAppMB>(APP_MB, mb_ids::kList);
    }

    ui::ListView& List() override {
        return *static_cast<ui::ListView*>(mb->FindDescendant(mb_ids::kList));
    }

    void Store(int count) {
        std::vector<CMBRecord> records;
        records.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            records.push_back(MakeRecord(i));
        }
        HoldRecords([]() -> CMeasDataMB& { return *theMeasDataMB; }, records,
                    [this] { mb->UpdateResults(); });
    }

    CAppMB* mb = nullptr;
};

TEST_F(MBListTest, EveryRecordGivesARowPerInjectionWithItsLegsLeftToRight) {
    Store(2);
    EXPECT_EQ(Titles(),
              (Texts{L"Time", L"Tap", L"Voltage Applied", L"A-N [V]", L"B-N [V]", L"C-N [V]"}));
    const std::wstring time = FormatDateOrTime(kBaseTime + 60, DateOrTime::Time);
    // The middle leg supplied first, then the left and the right one.
    EXPECT_EQ(
        Rows(),
        (Table{
            {FormatDateOrTime(kBaseTime, DateOrTime::Time), L"HV:1", L"B-N", L"5", L"10", L"5"},
            {FormatDateOrTime(kBaseTime, DateOrTime::Time), L"HV:1", L"A-N", L"10", L"6.25",
             L"3.12"},
            {FormatDateOrTime(kBaseTime, DateOrTime::Time), L"HV:1", L"C-N", L"3.12", L"6.25",
             L"10"},
            {time, L"HV:2", L"B-N", L"5", L"10", L"5"},
            {time, L"HV:2", L"A-N", L"10", L"6.25", L"3.12"},
            {time, L"HV:2", L"C-N", L"3.12", L"6.25", L"10"},
        }));
}

TEST_F(MBListTest, ATouchSwitchesTheDateTheSuppliedPhaseAndTheReadings) {
    Store(1);
    TouchCell(1, 4);
    EXPECT_EQ(Titles()[3], L"A-N [%]");
    EXPECT_EQ(Rows()[1], (Texts{FormatDateOrTime(kBaseTime, DateOrTime::Time), L"HV:1", L"A-N",
                                L"100", L"62.5", L"31.2"}));
    TouchCell(2, 2);
    EXPECT_EQ(Titles()[2], L"I [mA]");
    EXPECT_EQ(Column(2), (Texts{L"10.0", L"20.0", L"30.0"}));
    TouchCell(0, 0);
    EXPECT_EQ(Titles()[0], L"Date");
    EXPECT_EQ(Column(0)[0], FormatDateOrTime(kBaseTime, DateOrTime::Date));
    // The tap column has nothing to switch, and nothing to change or delete.
    const Table before = Rows();
    TouchCell(0, 1);
    EXPECT_EQ(Rows(), before);
    EXPECT_FALSE(Open(chg_del_ids::kDialog));
}

// Nine rows fit; the fourth record brings the scroll bar and the narrower set.
TEST_F(MBListTest, TheFourthRecordNarrowsTheColumnsForTheScrollBar) {
    Store(3);
    EXPECT_EQ(Widths(), (std::vector<int>{109, 85, 140, 115, 115, 115}));
    Store(4);
    EXPECT_EQ(Widths(), (std::vector<int>{109, 80, 135, 105, 105, 105}));
    Store(2);
    EXPECT_EQ(Widths(), (std::vector<int>{109, 85, 140, 115, 115, 115}));
}

}  // namespace
}  // namespace apps_test
