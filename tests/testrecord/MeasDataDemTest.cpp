/*
 * Tests the store of demagnetisation runs: its live values, its record limit, and its binary, XML,
 * CSV and printed forms. The fixture's Add puts winding and phase into the settings, from which
 * the store takes them, and replaces the time stamp with a predictable one. Files are compared
 * byte by byte and print output is read from a captured line. Through most of the tests runs the
 * data-present flag in the status: adding a run raises it, a successful binary load clears it, and
 * an XML import raises it when a record names its winding or phase.
 */
#include "testrecord/MeasDataDem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/SerialPrinter.h"
#include "foundation/XmlRead.h"
#include "testkit/StatusRig.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "tests/resources/ProgramTexts.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

using dut_test::Bytes;
using dut_test::DutFiles;
using dut_test::RecordBytes;

// Members are built in the order they are declared. The status rig has to stay ahead of the store,
// which is given the address of its status.
class DemTest : public ::testing::Test {
protected:
    // Adds a run of that winding and phase; the time is the slot number + 1000.
    bool Add(int winding, int phase, int cycles = 7, int duration = 65) {
        // AddRecord takes no winding or phase of its own; it reads both from the settings passed
        // to it, so they must be set first.
        m_setup.SetDemagWinding(static_cast<uint16_t>(winding));
        m_setup.SetDemagPhase(static_cast<uint16_t>(phase));
        m_dem.StampTime();
        m_dem.SetPendingCycles(cycles);
        int index = -1;
        const bool added = m_dem.AddRecord(m_setup, duration, index);
        // A refused record leaves index equal to the capacity, one past the last slot, so the time
        // is set only after success.
        if (added) {
            m_dem.GetRecord(index).m_time = 1000 + index;
        }
        return added;
    }

    resources_test::ProgramTexts m_strings;
    store_test::StatusRig m_rig;
    CMeasDataDem m_dem{&m_rig.status};
    CSetupData m_setup;
    CDutData m_dut;
    DutFiles m_files;
};

TEST_F(DemTest, RelativeFlux) {
    struct Case {
        float flux;
        float reference;
        float expected;
    };
    // The expected value is flux divided by reference, as in 0.5 / 2 = 0.25. A zero reference
    // gives 1 even without a flux, a missing flux or reference otherwise gives no value, and 3e38
    // / 1e-30 overflows a float and also ends as no value.
    const Case cases[] = {
        {0.5f, 2.0f, 0.25f},
        {-0.3f, 0.6f, -0.5f},
        {5.0f, 0.0f, 1.0f},
        {NO_VALUE_FLOAT, 0.0f, 1.0f},
        {NO_VALUE_FLOAT, 2.0f, NO_VALUE_FLOAT},
        {1.0f, NO_VALUE_FLOAT, NO_VALUE_FLOAT},
        {3e38f, 1e-30f, NO_VALUE_FLOAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flux);
        // One store runs through all the cases, so a result left over from the case before would
        // show up as a mismatch.
        m_dem.TakeLiveValues({.Flux = c.flux, .RefFlux = c.reference}, m_setup, false, true, true);
        EXPECT_FLOAT_EQ(m_dem.GetRelativeFlux(), c.expected);
    }
}

// The measurement system keeps the side being demagnetised; the store takes the settings'
// winding, and a third winding has no value.
TEST_F(DemTest, LiveValuesOfTheDemagnetisedSide) {
    struct Case {
        uint16_t winding;
        float r;
        float i;
    };
    // A current of 0 is a real reading and has to stay distinct from no value, hence the 0 in the
    // first two cases.
    for (const Case& c :
         {Case{0, 1.5f, 0.0f}, Case{1, 1.5f, 0.0f}, Case{2, NO_VALUE_FLOAT, NO_VALUE_FLOAT}}) {
        SCOPED_TRACE(c.winding);
        m_setup.SetDemagWinding(c.winding);
        // The other side holds what the system kept of it before.
        DemLiveValues live{.Resistance = {7.0f, 7.0f}, .Current = {3.0f, 3.0f}};
        // Winding 2 falls back to side 0, so there are readings it could pick up by mistake.
        const size_t side = c.winding == 1 ? 1 : 0;
        live.Resistance[side] = 1.5f;
        live.Current[side] = 0.0f;
        // Without this, the third case could find the 1.5 left by the second.
        m_dem.ClearLiveValues();
        m_dem.TakeLiveValues(live, m_setup, true, false, false);
        EXPECT_EQ(m_dem.GetLiveValue(CMeasDataDem::LIVE_R), c.r);
        EXPECT_EQ(m_dem.GetLiveValue(CMeasDataDem::LIVE_I), c.i);
        EXPECT_EQ(m_dem.GetLiveValue(CMeasDataDem::LIVE_FLUX), NO_VALUE_FLOAT);
    }
    m_dem.ClearLiveValues();
    // Zeroing touches the current alone; resistance and flux remain without a value after the
    // clear.
    m_dem.ZeroLiveCurrent();
    EXPECT_EQ(m_dem.FormatLiveCurrent(), L"0 A");
    EXPECT_EQ(m_dem.FormatLiveResistance(), L"--.-");
    EXPECT_EQ(m_dem.FormatLiveFlux(), L"--.-");
}

TEST_F(DemTest, FullStoreRefusesAndKeepsRecords) {
    // The loop number serves as the cycle count, so the last record can be recognised by capacity
    // - 1 once the refused run has tried to add 999.
    for (int i = 0; i < DEM_CAPACITY; ++i) {
        ASSERT_TRUE(Add(i % 2, 1, i));
    }
    EXPECT_TRUE(m_rig.Present(DEM_APP));
    int index = -1;
    m_dem.SetPendingCycles(999);
    EXPECT_FALSE(m_dem.AddRecord(m_setup, 1, index));
    EXPECT_EQ(index, DEM_CAPACITY);
    EXPECT_EQ(m_dem.GetCount(), DEM_CAPACITY);
    EXPECT_EQ(m_dem.GetRecord(DEM_CAPACITY - 1).m_nCycles, DEM_CAPACITY - 1);

    // The full store round trips, byte for byte.
    const std::string bytes = m_files.Write([&](CMyBinFile& f) { return m_dem.Store(f); });
    // The block has a 2-byte version, a 4-byte count and 24 bytes per record: 8 for the time and 4
    // each for winding, phase, cycles and duration.
    EXPECT_EQ(bytes.size(), 2u + 4u + DEM_CAPACITY * 24u);
    // This store has no status, so loading it must work without one and must leave the rig's flag
    // raised.
    CMeasDataDem other{nullptr};
    ASSERT_TRUE(m_files.Read(bytes, [&](CMyBinFile& f) { return other.Load(f); }));
    EXPECT_EQ(m_files.Write([&](CMyBinFile& f) { return other.Store(f); }), bytes);
    EXPECT_TRUE(m_rig.Present(DEM_APP));
}

TEST_F(DemTest, RecordBytesAsTheFileHoldsThem) {
    ASSERT_TRUE(Add(1, 2, 5, 300));
    // The time takes 64 bits with its low half first, hence 1000 followed by 0. The duration of
    // 300 needs two bytes, which makes the byte order visible.
    const std::string expected = RecordBytes()
                                     .Word(1)
                                     .Dword(1)
                                     .Dword(1000)
                                     .Dword(0)
                                     .Dword(1)
                                     .Dword(2)
                                     .Dword(5)
                                     .Dword(300)
                                     .Get();
    EXPECT_EQ(m_files.Write([&](CMyBinFile& f) { return m_dem.Store(f); }), expected);
    // One byte short is enough to fail the load, and the failed load leaves both the record and
    // the flag as they were.
    EXPECT_FALSE(m_files.Read(expected.substr(0, expected.size() - 1),
                              [&](CMyBinFile& f) { return m_dem.Load(f); }));
    EXPECT_EQ(m_dem.GetCount(), 1);
    EXPECT_TRUE(m_rig.Present(DEM_APP));
    // A good load clears the flag even though the store now holds a record.
    ASSERT_TRUE(m_files.Read(expected, [&](CMyBinFile& f) { return m_dem.Load(f); }));
    EXPECT_FALSE(m_rig.Present(DEM_APP));
    EXPECT_EQ(m_dem.GetRecord(0).m_nDuration, 300);
}

TEST_F(DemTest, FindRecordFirstOrLast) {
    // The slots hold (1, 0), (2, 1) and (1, 0). Searching for (1, 0) therefore gives 2 from the
    // end and 0 from the start, and a pair that was never added gives -1.
    ASSERT_TRUE(Add(1, 0));
    ASSERT_TRUE(Add(2, 1));
    ASSERT_TRUE(Add(1, 0));
    EXPECT_EQ(m_dem.FindRecord(1, 0, true), 2);
    EXPECT_EQ(m_dem.FindRecord(1, 0, false), 0);
    EXPECT_EQ(m_dem.FindRecord(0, 0, false), -1);
}

class DemXmlTest : public DemTest {
protected:
    void Import(std::string_view xml) {
        // The node is valid only inside the callback, because the helper releases the document on
        // return.
        dut_test::ReadXmlDocument(
            xml, [this](XmlNode measurement) { m_dem.ReadXml(measurement); },
            dut_test::XmlFrom::Measurement);
    }
};

TEST_F(DemXmlTest, RecordsOfAnOldFile) {
    // The second record has no A01, so its winding is read as no value while its other fields are
    // kept. The text between the records is skipped.
    Import(R"(<Test><Measurement><Demagnetisation>
        <R A00="2018-11-16 10:12:44" A01="1" A02="2" A03="17" A04="95"/>
        text between
        <R A00="2018-11-16 10:20:00" A02="0" A03="3" A04="10"/>
        </Demagnetisation></Measurement></Test>)");
    ASSERT_EQ(m_dem.GetCount(), 2);
    const CDemRecord& r = m_dem.GetRecord(0);
    EXPECT_EQ(FormatDateTime(r.m_time), L"2018-11-16 10:12:44");
    EXPECT_EQ(r.m_nWinding, 1);
    EXPECT_EQ(r.m_nPhase, 2);
    EXPECT_EQ(r.m_nCycles, 17);
    EXPECT_EQ(r.m_nDuration, 95);
    EXPECT_EQ(m_dem.GetRecord(1).m_nWinding, NO_VALUE_INT);
    EXPECT_TRUE(m_rig.Present(DEM_APP));
}

TEST_F(DemXmlTest, NoKeyedRecordLeavesTheFlagClearAndTheCapacityHolds) {
    std::string xml = "<Test><Measurement><Demagnetisation>";
    // Five records more than fit are offered, none with a winding (A01) or phase (A02). The
    // surplus is dropped, and the flag stays down in spite of a full store.
    for (int i = 0; i < DEM_CAPACITY + 5; ++i) {
        xml += R"(<R A00="2018-11-16 10:12:44" A03="1"/>)";
    }
    xml += "</Demagnetisation></Measurement></Test>";
    Import(xml);
    EXPECT_EQ(m_dem.GetCount(), DEM_CAPACITY);
    EXPECT_FALSE(m_rig.Present(DEM_APP));
    // The helper supplies an empty Measurement child when there is none. Importing that empties
    // the store instead of keeping the earlier records.
    Import("<Test/>");
    EXPECT_EQ(m_dem.GetCount(), 0);
}

TEST_F(DemTest, ExportLinesFieldByField) {
    std::vector<std::wstring> lines;
    const CStoreContext context{m_dut, m_setup};
    m_dem.ExportCsv(lines, context);
    // An empty store writes its banner and the closing blank line but no column headings.
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"***** Demagnetisation *****\t", L""}));

    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, exported as 01:02:05.
    ASSERT_TRUE(Add(0, 1, 12, 3725));
    const int64_t time = m_dem.GetRecord(0).m_time;
    lines.clear();
    m_dem.ExportCsv(lines, context);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], L"Timer\tInjection\tCycles\tDuration\t");
    EXPECT_EQ(lines[2], FormatDateTime(time) + L"\t" +
                            m_dut.FormatTerminalPair(0, 1, false, false) + L"\t12\t01:02:05\t");
    EXPECT_EQ(lines[3], L"");
}

class DemPrintTest : public dut_test::PrintTest<DemTest> {
protected:
    // The section's fixed opening, title and tab stop included, which is sent even when the store
    // is empty.
    static std::string Head() {
        return Bytes({0x1B, '!', 0, 0x1B, 'G', 0x1B, '-', 1}) + "DEMAGNETISATION\r" +
               Bytes({0x1B, 'H', 0x1B, '-', 0, 0x1B, 'J', 8, 0x1B, '!', 2, 0x1B, 'D', 12});
    }
};

TEST_F(DemPrintTest, EmptyStorePrintsTitleAndFeed) {
    m_dem.Print(m_printer, false, CStoreContext{m_dut, m_setup});
    EXPECT_EQ(Captured(), Head() + Bytes({0x1B, 'J', 16}));
}

TEST_F(DemPrintTest, LastRecordOnly) {
    ASSERT_TRUE(Add(0, 0, 1, 1));
    ASSERT_TRUE(Add(0, 1, 22, 61));
    // With false here just the newest run is printed. That is slot 1, whose time is therefore
    // 1001, and its 61 seconds appear as 00:01:01.
    m_dem.Print(m_printer, false, CStoreContext{m_dut, m_setup});
    std::string terminals;
    for (const wchar_t c : m_dut.FormatTerminalPair(0, 1, true, false)) {
        terminals.push_back(static_cast<char>(c));
    }
    const std::wstring wideTime = FormatDateTime(1001);
    const std::string time(wideTime.begin(), wideTime.end());
    EXPECT_EQ(Captured(), Head() + time + "\r Injection:\t" + terminals +
                              "\r Cycles:\t22\r Duration:\t00:01:01\r" + Bytes({0x1B, 'J', 8}) +
                              Bytes({0x1B, 'J', 16}));
}

}  // namespace
