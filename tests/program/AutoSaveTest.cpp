// The automatic save after a measurement in the whole program: a winding resistance measured on
// the simulator, its result put into the live store, and the test in "Test.rec" byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "editors/files/FileMgr.h"
#include "foundation/DateTimeText.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/core/InstrCore.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "testkit/SavedRecord.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/TestData.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/TestProgram.h"

namespace {

TEST(ProgramAutoSave, TheTestRecordAfterAMeasurementHoldsItsResult) {
    program_test::TestProgram program({.scenario = "preset=resistor_box\nsim.noise=ideal\n"});
    ui::TestDriver& d = program.Driver();
    ASSERT_TRUE(program.RunUntil(
        [&] {
            return program.Root().Instrument().Core().GetStatus() == CInstrCore::STATUS_STANDBY;
        },
        20'000));
    ASSERT_EQ(d.Read<int>([] {
        theMeasSystem->SetCoreOption(0.003f);
        return theMeasSystem->StartResistance(1, 5.0f, false);
    }),
              1);
    ASSERT_TRUE(program.RunUntil(
        [] { return theMeasSystem->GetRunState() == RUN_MEASURING && theMeasSystem->IsStable(); },
        120'000));
    const float measured = d.Read<float>([] { return theMeasSystem->GetLive().resistance[0]; });
    d.Do([] { theMeasSystem->RequestNext(); });
    ASSERT_TRUE(
        program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_STANDBY; }, 60'000));

    // As the application does at the end of its run: the record into the store, then the save.
    ASSERT_TRUE(d.Read<bool>([measured] {
        CResRecord& record = theMeasDataRes->GetRecord(0);
        record.m_time = CurrentTimeValue();
        record.m_nWinding = 0;
        record.m_strDescription = L"H1-H0 \u00B5\u03A9";
        record.m_fCurrent = 5.0f;
        record.m_fResistance = measured;
        return theFileMgr->SaveTestRec();
    }));
    EXPECT_TRUE(d.Read<bool>([] { return theMeasStatus->HasUnsavedData(); }));

    const std::wstring recPath = d.Read<std::wstring>([] { return theFileMgr->GetTestRecPath(); });
    const auto host = program.DataRoot().Resolve(recPath);
    ASSERT_TRUE(host);
    const std::string bytes = plat::test::Content(*host);
    // An unnamed test: the empty name, then the archive version 1.
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\xE0\x01\x00", 4));

    CTestData held;
    ASSERT_TRUE(testkit::ReadAutoSavedRecord(held, recPath));
    ASSERT_EQ(held.GetMeasData<APP_RES>().GetCount(), 1);
    const CResRecord& stored = held.GetMeasData<APP_RES>().GetRecord(0);
    EXPECT_EQ(stored.m_fResistance, measured);
    EXPECT_EQ(stored.m_strDescription, L"H1-H0 \u00B5\u03A9");
    EXPECT_EQ(held.m_tCreated, d.Read<int64_t>([] { return theFileMgr->GetTimeCreated(); }));
    EXPECT_NE(held.m_tSaved, 0);
}

}  // namespace
