#include "testrecord/StoreTable.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "foundation/MyBinFile.h"
#include "foundation/SerialPrinter.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "testkit/LiveTestRig.h"
#include "testkit/TempFolder.h"
#include "testrecord/LiveTest.h"
#include "testrecord/TestData.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/resources/ProgramTexts.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

// One record put in through what each store offers: a used slot for most, a finished
// measurement for the tap-changer and vector-group stores, which take records no other way.
template <class Store>
void PutRecord(Store& store) {
    auto& r = store.GetRecord(0);
    if constexpr (requires { r.m_time; }) {
        r.m_time = 1000;
    } else if constexpr (requires { r.nTime; }) {
        r.nTime = 1000;
    } else if constexpr (requires { r.nStartTime; }) {
        r.nStartTime = 1000;
    } else {
        r.Time = 1000;
    }
}
void PutRecord(CMeasDataTC& store) {
    store.StartPending(0, 3, 4, 0, L"a", L"b", L"c", 1.0f);
    store.StampTime();
    ASSERT_TRUE(store.Evaluate(nullptr, false));
}
void PutRecord(CMeasDataVGD& store) {
    store.SetId(0);
    store.StampTime();
    int index = -1;
    ASSERT_TRUE(store.AddRecord(&index));
}

// Per application id, in the table's order.
using Put = void (*)(const CTestStores&);
constexpr std::array<Put, APP_COUNT> kPut{
    [](const CTestStores& s) { PutRecord(s.Get<APP_RES>()); },
    [](const CTestStores& s) { PutRecord(s.Get<APP_RIS>()); },
    [](const CTestStores& s) { PutRecord(s.Get<APP_HR>()); },
    [](const CTestStores& s) { PutRecord(s.Get<APP_DEM>()); },
    [](const CTestStores& s) { PutRecord(s.Get<APP_VGD>()); },
    [](const CTestStores& s) { PutRecord(s.Get<APP_TR>()); },
    [](const CTestStores& s) { PutRecord(s.Get<APP_MB>()); },
    [](const CTestStores& s) { PutRecord(s.Get<APP_TC>()); },
    [](const CTestStores& s) { PutRecord(s.Get<APP_SCI>()); },
};

class StoreTableTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_root.Prepared().ok()); }

    // The row's block as a file of the storage card holds it.
    std::string Save(const CStoreRow& row, const CTestStores& stores) {
        CMyBinFile file;
        EXPECT_TRUE(file.OpenWrite(kPath, nullptr));
        EXPECT_TRUE(row.save(stores, file)) << "application " << row.app;
        file.Close();
        return plat::test::Content(m_root / "card" / "block.dat");
    }
    bool Load(const CStoreRow& row, const CTestStores& stores) {
        CMyBinFile file;
        EXPECT_TRUE(file.OpenRead(kPath, nullptr));
        return row.load(stores, file);
    }

    // Each row: a record put in is saved, reset away and loaded back to the same block.
    void RoundTrip(const CTestStores& stores) {
        for (const CStoreRow& row : StoreTable()) {
            SCOPED_TRACE(testing::Message() << "application " << row.app);
            kPut[static_cast<size_t>(row.app)](stores);
            ASSERT_EQ(row.count(stores), 1);
            const std::string saved = Save(row, stores);
            row.reset(stores);
            EXPECT_EQ(row.count(stores), 0);
            ASSERT_TRUE(Load(row, stores));
            EXPECT_EQ(row.count(stores), 1);
            EXPECT_EQ(Save(row, stores), saved);
        }
    }

    static constexpr const wchar_t* kPath = L"\\SDCard\\block.dat";
    resources_test::ProgramTexts m_texts;
    testkit::TempDataRoot m_root;
};

TEST_F(StoreTableTest, RowsStandInApplicationOrderAndOnlyThere) {
    for (int app = 0; app < APP_COUNT; ++app) {
        EXPECT_EQ(StoreTable()[static_cast<size_t>(app)].app, app);
        EXPECT_EQ(FindStoreRow(app), &StoreTable()[static_cast<size_t>(app)]);
    }
    EXPECT_EQ(FindStoreRow(-1), nullptr);
    EXPECT_EQ(FindStoreRow(APP_COUNT), nullptr);
}

// A row's reset clears the data-present flag of its own application and of no other, which
// shows that the row's id is the id its store reports under (the vector group has no flag the
// status lets one read).
TEST_F(StoreTableTest, ResetClearsTheFlagOfItsOwnApplicationOnly) {
    store_test::LiveTestRig rig;
    const CTestStores stores = LiveTestStores();
    for (const CStoreRow& row : StoreTable()) {
        for (int other = 0; other < APP_COUNT; ++other) {
            SCOPED_TRACE(testing::Message() << "reset " << row.app << ", flag of " << other);
            rig.Status().SetDataPresent(other, true);
            row.reset(stores);
            if (other == row.app) {
                EXPECT_FALSE(rig.Present(other));
            } else if (other != 4) {
                EXPECT_TRUE(rig.Present(other));
            }
            rig.Status().SetDataPresent(other, false);
        }
    }
}

TEST_F(StoreTableTest, SaveThenLoadRoundTripsARecordOfTheLiveTest) {
    const store_test::LiveTestRig rig;
    RoundTrip(LiveTestStores());
}

TEST_F(StoreTableTest, SaveThenLoadRoundTripsARecordOfAHeldTest) {
    CTestData held;
    RoundTrip(TestStoresOf(held));
}

// The export and the report of a row come from its own store: a record makes the section
// longer. The live test's user settings name the sensor boxes.
TEST_F(StoreTableTest, ExportAndPrintGoToTheRowsStore) {
    store_test::LiveTestRig live;
    CTestData held;
    const CTestStores stores = TestStoresOf(held);
    for (const CStoreRow& row : StoreTable()) {
        SCOPED_TRACE(testing::Message() << "application " << row.app);
        std::vector<std::wstring> empty;
        row.exportCsv(stores, empty);
        kPut[static_cast<size_t>(row.app)](stores);
        std::vector<std::wstring> filled;
        row.exportCsv(stores, filled);
        EXPECT_GT(filled.size(), empty.size());

        dut_test::PrinterCapture capture;
        CSerialPrinter printer;
        ASSERT_TRUE(printer.Open(dut_test::PrinterCapture::kPort));
        row.print(stores, printer, true, live.Status());
        EXPECT_FALSE(printer.HasError());
        printer.Close();
        EXPECT_FALSE(capture.Captured().empty());
    }
}

}  // namespace
