/*
 * These tests check that a CTestData holds a complete test of its own, apart from the live one,
 * and that loading into it either succeeds as a whole or changes nothing. WriteTest builds a file
 * from separate parts and WriteHeld does the same from a holder, while ReadHeld takes such a file
 * back through the holder's Load. As both writers give the same layout, comparing two byte strings
 * compares the times, definition, settings and demagnetisation records at once. The status rig
 * stands for the live test, whose data-present flags a holder must leave alone.
 */
#include "testrecord/TestData.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/MyBinFile.h"
#include "testkit/StatusRig.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataDem.h"
#include "testrecord/SetupData.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

using dut_test::DutFiles;

// Bounds the loops over application numbers. StoreCount sends any number above 7 to its last
// store, so a larger bound would count that store again instead of failing.
constexpr int kApps = 9;

// GetMeasData takes the application as a template argument, so a number known only at run time has
// to be mapped case by case.
int StoreCount(CTestData& t, int app) {
    switch (app) {
        case 0:
            return t.GetMeasData<APP_RES>().GetCount();
        case 1:
            return t.GetMeasData<APP_RIS>().GetCount();
        case 2:
            return t.GetMeasData<APP_HR>().GetCount();
        case 3:
            return t.GetMeasData<APP_DEM>().GetCount();
        case 4:
            return t.GetMeasData<APP_VGD>().GetCount();
        case 5:
            return t.GetMeasData<APP_TR>().GetCount();
        case 6:
            return t.GetMeasData<APP_MB>().GetCount();
        case 7:
            return t.GetMeasData<APP_TC>().GetCount();
        default:
            return t.GetMeasData<APP_SCI>().GetCount();
    }
}

// Fills the slot directly, without AddRecord and the settings it takes. Winding, phase and
// duration are fixed, so records differ only in time and cycles.
void PutDemRecord(CMeasDataDem& dem, int slot, int64_t time, int cycles) {
    CDemRecord& r = dem.GetRecord(slot);
    r.m_time = time;
    r.m_nWinding = 1;
    r.m_nPhase = 2;
    r.m_nCycles = cycles;
    r.m_nDuration = 30;
}

// A test file of this fixture's own making: times, definition, settings and the
// demagnetisation block, each written and read by its own record functions.
class TestDataTest : public ::testing::Test {
protected:
    // The order here is the one ReadHeld reads in, and the two must change together. The chain
    // stops at the first part that fails to write.
    std::string WriteTest(int64_t created, int64_t saved, const CDutData& dut,
                          const CSetupData& setup, const CMeasDataDem& dem) {
        return m_files.Write([&](CMyBinFile& f) {
            WriteTime(f, created);
            WriteTime(f, saved);
            return dut.Write(f, false) && setup.Write(f) && dem.Store(f);
        });
    }
    // Only the demagnetisation store goes into the file; records in a holder's other stores would
    // not show in a comparison.
    std::string WriteHeld(CTestData& t) {
        return WriteTest(t.m_tCreated, t.m_tSaved, t.GetDutData(), t.GetSetupData(),
                         t.GetMeasData<APP_DEM>());
    }
    // The callback fills the t it is given, not held, and its result tells Load whether the
    // reading succeeded. RunGuarded gives the two time reads a bool, so that a failure there also
    // ends the chain.
    bool ReadHeld(CTestData& held, const std::string& bytes) {
        return held.Load([&](CTestData& t) {
            return m_files.Read(bytes, [&](CMyBinFile& f) {
                return RunGuarded([&] {
                           t.m_tCreated = ReadTime(f);
                           t.m_tSaved = ReadTime(f);
                       }) &&
                       t.GetDutData().Read(f) && t.GetSetupData().Read(f) &&
                       t.GetMeasData<APP_DEM>().Load(f);
            });
        });
    }

    DutFiles m_files;
    store_test::StatusRig m_rig;
};

TEST_F(TestDataTest, FreshHolderIsAnEmptyTestOnItsOwnDefinition) {
    CTestData t;
    EXPECT_EQ(t.m_tCreated, 0);
    EXPECT_EQ(t.m_tSaved, 0);
    dut_test::ExpectSameDefinition(t.GetDutData(), CDutData{});
    EXPECT_FALSE(t.GetDutData().m_bModified);
    EXPECT_EQ(t.GetSetupData().GetModified(), 0);
    EXPECT_EQ(t.GetSetupData().GetTapChangeTimeOut(), 10);
    for (int app = 0; app < kApps; ++app) {
        EXPECT_EQ(StoreCount(t, app), 0) << "application " << app;
    }
    // Addresses are compared, not contents: the stores' context must refer to this holder's own
    // definition and settings, and an equal copy elsewhere would not do.
    EXPECT_EQ(&t.GetContext().dut, &t.GetDutData());
    EXPECT_EQ(&t.GetContext().setup, &t.GetSetupData());
}

TEST_F(TestDataTest, HeldTestLeavesTheLiveDataPresentFlags) {
    for (int app = 0; app < kApps; ++app) {
        // All flags are raised first, so any one that a held store wrongly clears will show up
        // below.
        m_rig.status.SetDataPresent(app, true);
    }
    CTestData t;
    int index = 0;
    // Adding, resetting and loading are each tried on the holder, as each could reach a status if
    // its stores had one.
    EXPECT_TRUE(t.GetMeasData<APP_DEM>().AddRecord(t.GetSetupData(), 30, index));
    t.GetMeasData<APP_RES>().Reset();
    t.GetMeasData<APP_RIS>().Reset();
    t.GetMeasData<APP_HR>().Reset();
    t.GetMeasData<APP_DEM>().Reset();
    t.GetMeasData<APP_VGD>().Reset();
    t.GetMeasData<APP_TR>().Reset();
    t.GetMeasData<APP_MB>().Reset();
    t.GetMeasData<APP_TC>().Reset();
    t.GetMeasData<APP_SCI>().Reset();
    CTestData source;
    ASSERT_TRUE(ReadHeld(t, WriteHeld(source)));
    for (int app = 0; app < kApps; ++app) {
        if (app != 4) {  // the vector group shares its bit with magnetic balance
            EXPECT_TRUE(m_rig.Present(app)) << "application " << app;
        }
    }
}

// The test goes from separate objects to a file, into the holder, out to a second file and into
// separate objects again. The two files must match byte for byte.
TEST_F(TestDataTest, TestCopiedIntoTheHolderAndBackIsUnchanged) {
    CDutData dut;
    dut.SetSerialNumber(L"SN-4711");
    CSetupData setup;
    CMeasDataDem dem(&m_rig.status);
    PutDemRecord(dem, 0, 1'700'000'000, 12);
    PutDemRecord(dem, 1, 1'700'000'600, 14);
    const std::string file = WriteTest(1'600'000'000, 1'700'001'000, dut, setup, dem);

    CTestData held;
    ASSERT_TRUE(ReadHeld(held, file));
    EXPECT_EQ(held.m_tCreated, 1'600'000'000);
    EXPECT_EQ(held.m_tSaved, 1'700'001'000);
    EXPECT_EQ(held.GetDutData().GetSerialNumber(), L"SN-4711");
    EXPECT_EQ(held.GetMeasData<APP_DEM>().GetCount(), 2);
    EXPECT_EQ(held.GetMeasData<APP_DEM>().GetRecord(1).m_nCycles, 14);
    EXPECT_EQ(&held.GetContext().dut, &held.GetDutData()) << "stores follow the loaded test";

    const std::string back = WriteHeld(held);
    EXPECT_EQ(back, file);
    CDutData liveDut;
    CMeasDataDem liveDem(&m_rig.status);
    // The two times are read and dropped because the definition starts after them. The settings
    // are read into the existing object mainly to bring the file to the demagnetisation block.
    ASSERT_TRUE(m_files.Read(back, [&](CMyBinFile& f) {
        return RunGuarded([&] {
                   (void)ReadTime(f);
                   (void)ReadTime(f);
               }) &&
               liveDut.Read(f) && setup.Read(f) && liveDem.Load(f);
    }));
    dut_test::ExpectSameDefinition(liveDut, dut);
    EXPECT_EQ(liveDem.GetCount(), 2);
    EXPECT_EQ(liveDem.GetRecord(0).m_time, 1'700'000'000);
}

TEST_F(TestDataTest, FailedLoadLeavesTheHolderAsItWas) {
    CTestData held;
    held.m_tCreated = 100;
    held.m_tSaved = 200;
    held.GetDutData().SetSerialNumber(L"KEEP");
    PutDemRecord(held.GetMeasData<APP_DEM>(), 0, 1'700'000'000, 5);
    // Taken before the failed load, so the final comparison also covers the settings and the
    // record, which are not checked one by one.
    const std::string before = WriteHeld(held);

    CDutData other;
    other.SetSerialNumber(L"OTHER");
    CMeasDataDem otherDem(nullptr);
    // Two records against the holder's one, with other times and cycles, so that a partly taken
    // block could not pass for the old state.
    PutDemRecord(otherDem, 0, 1'800'000'000, 9);
    PutDemRecord(otherDem, 1, 1'800'000'100, 9);
    const std::string file = WriteTest(300, 400, other, CSetupData{}, otherDem);
    // Cut inside the last block: times, definition and settings read before the failure.
    ASSERT_FALSE(ReadHeld(held, file.substr(0, file.size() - 3)));

    EXPECT_EQ(held.m_tCreated, 100);
    EXPECT_EQ(held.m_tSaved, 200);
    EXPECT_EQ(held.GetDutData().GetSerialNumber(), L"KEEP");
    EXPECT_EQ(WriteHeld(held), before);
}

}  // namespace
