// The short-circuit impedance result list over records the test writes into the live store: a
// row per measured phase of each record, whatever the phase mode of the others, the default
// columns, and the description cell's change and delete, which must act on the record and phase
// the touched row shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "apps/family/ChgDelIds.h"
#include "apps/ratio/AppSCI.h"
#include "apps/ratio/AppSCIIds.h"
#include "foundation/DateTimeText.h"
#include "foundation/NoValue.h"
#include "foundation/ui/MsgDlgIds.h"
#include "platform/ui/controls/ListView.h"
#include "shell/popups/KeyboardIds.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataSCI.h"
#include "tests/apps/ResultListRig.h"

namespace apps_test {
namespace {

// 2024-03-01 10:00:00 UTC.
constexpr int64_t kSCIListBaseTime = 1709287200;

// A record measured on one phase or on three, its phase descriptions "<name>/<phase>".
CSCIRecord SCIListMakeRecord(int64_t time, const std::wstring& name, bool single) {
    CSCIRecord r;
    r.Time = time;
    r.SinglePhase = single ? 1 : 0;
    r.WindingName1 = L"HV";
    r.TapName1 = L"9";
    r.Tap1 = 8;
    r.WindingName2 = L"LV";
    r.Tap2 = -1;
    r.Frequency = 50.0f;
    const int phases = single ? 1 : SCI_PHASES;
    for (int p = 0; p < SCI_PHASES; ++p) {
        const auto i = static_cast<size_t>(p);
        const bool measured = p < phases;
        r.PhaseTime[i] = measured ? time : 0;
        r.PhaseDescription[i] = measured ? name + L"/" + std::to_wstring(p + 1) : L"";
        r.ConnectionText[i] = L"1U1V-2U2V";
        r.ShortText[i] = L"LV";
        r.Voltage[i] = measured ? 20.0f + static_cast<float>(p) : NO_VALUE_FLOAT;
        r.Current[i] = measured ? 0.5f : NO_VALUE_FLOAT;
        r.Impedance[i] = measured ? 40.0f + static_cast<float>(p) : NO_VALUE_FLOAT;
        r.Epsilon[i] = measured ? 12.0f : NO_VALUE_FLOAT;
    }
    return r;
}

class SCIListTest : public ResultListRig {
protected:
    SCIListTest() : sci(OpenList<CAppSCI>(APP_SCI, sci_ids::kList)) {}

    ui::ListView& List() override {
        return *static_cast<ui::ListView*>(sci.FindDescendant(sci_ids::kList));
    }
    void Store(const std::vector<CSCIRecord>& records) {
        HoldRecords([]() -> CMeasDataSCI& { return *theMeasDataSCI; }, records,
                    [this] { sci.RefreshList(); });
    }
    // A three-phase record, a single-phase one and another three-phase one.
    void StoreMixed() {
        Store({SCIListMakeRecord(kSCIListBaseTime, L"A", false),
               SCIListMakeRecord(kSCIListBaseTime + 60, L"B", true),
               SCIListMakeRecord(kSCIListBaseTime + 120, L"C", false)});
    }
    // Per slot, its phase descriptions joined.
    Texts Descriptions() {
        return driver.Read<Texts>([] {
            Texts texts;
            for (int i = 0; i < theMeasDataSCI->GetCount(); ++i) {
                const CSCIRecord& r = theMeasDataSCI->GetRecord(i);
                texts.push_back(r.PhaseDescription[0] + L"|" + r.PhaseDescription[1] + L"|" +
                                r.PhaseDescription[2]);
            }
            return texts;
        });
    }

    CAppSCI& sci;
};

TEST_F(SCIListTest, ShowsARowPerMeasuredPhaseWithTheDefaultColumns) {
    StoreMixed();
    EXPECT_EQ(Titles(), (Texts{L"Time", L"Description", L"U [V]", L"I [mA]", L"Impedance [\u03A9]",
                               L"\u03B5 [%]"}));
    EXPECT_EQ(Column(1), (Texts{L"A/1", L"A/2", L"A/3", L"B/1", L"C/1", L"C/2", L"C/3"}));
    const Table rows = Rows();
    EXPECT_EQ(rows[4], (Texts{FormatDateOrTime(kSCIListBaseTime + 120, DateOrTime::Time), L"C/1",
                              L"20.00", L"500.00", L"40.00", L"12.0"}));
    EXPECT_EQ(Widths(), (std::vector<int>{94, 170, 100, 100, 125, 90}));
    // The short-circuited winding and the frequency in place of voltage and current.
    TouchCell(0, 2);
    TouchCell(0, 3);
    EXPECT_EQ(Titles()[2], L"Short");
    EXPECT_EQ(Titles()[3], L"Freq [Hz]");
    EXPECT_EQ(Rows()[3][2], L"LV");
    EXPECT_EQ(Rows()[3][3], L"50");
    Shoot("sci-list");
}

// The row after a single-phase record belongs to the record after it: the change and the
// delete reach the record and phase the row shows.
TEST_F(SCIListTest, ChangeAndDeleteActOnTheRecordAndPhaseOfTheRow) {
    StoreMixed();
    TouchCell(5, 1);
    Choose(chg_del_ids::kChange);
    EXPECT_EQ(Keyboard(L"C second", keyboard_ids::kOk), L"Description (HV:9, LV, 1U1V-2U2V) | C/2");
    EXPECT_EQ(Descriptions(), (Texts{L"A/1|A/2|A/3", L"B/1||", L"C/1|C second|C/3"}));
    EXPECT_TRUE(Unsaved());
    EXPECT_EQ(Saves(), 0);

    TouchCell(3, 1);
    Choose(chg_del_ids::kDelete);
    driver.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(Descriptions(), (Texts{L"A/1|A/2|A/3", L"C/1|C second|C/3"}));
    EXPECT_EQ(Column(1), (Texts{L"A/1", L"A/2", L"A/3", L"C/1", L"C second", L"C/3"}));
    EXPECT_EQ(Saves(), 1);
}

// Sorting by description compares the first phases' texts; by time, the records' times.
TEST_F(SCIListTest, TheFirstTwoHeadingsSortTheRecords) {
    Store({SCIListMakeRecord(kSCIListBaseTime + 60, L"HV:2", true),
           SCIListMakeRecord(kSCIListBaseTime, L"HV:10", false)});
    TouchHeading(1);
    EXPECT_EQ(Column(1), (Texts{L"HV:10/1", L"HV:10/2", L"HV:10/3", L"HV:2/1"}));
    TouchHeading(0);
    EXPECT_EQ(Column(1), (Texts{L"HV:10/1", L"HV:10/2", L"HV:10/3", L"HV:2/1"}));
    Store({SCIListMakeRecord(kSCIListBaseTime + 60, L"HV:10", true),
           SCIListMakeRecord(kSCIListBaseTime, L"HV:2", false)});
    TouchHeading(0);
    EXPECT_EQ(Column(1), (Texts{L"HV:2/1", L"HV:2/2", L"HV:2/3", L"HV:10/1"}));
}

}  // namespace
}  // namespace apps_test
