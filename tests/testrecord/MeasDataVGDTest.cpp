/*
 * Drives the vector group store from three measured phase shifts to a saved record, then checks
 * how records are written and read. A clock number is worked out from the shifts, a 5 by 5 grid of
 * primary and secondary connections is narrowed by clock parity and neutrals, and the result is
 * filed under the present winding pair. The fixture's Run helper keeps the order these steps need,
 * and the global g_nSecondWinding picks the pair. The file, XML, CSV and printer tests then
 * compare whole outputs, so a change in field order, padding or spacing shows up as a failure.
 */
#include "testrecord/MeasDataVGD.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/FoundationGlobals.h"
#include "foundation/NoValue.h"
#include "foundation/SerialPrinter.h"
#include "foundation/XmlRead.h"
#include "testkit/StatusRig.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "tests/resources/ProgramTexts.h"
#include "tests/testrecord/DutTestSupport.h"
#include "tests/testrecord/TapVectorTestSupport.h"

namespace {

using dut_test::Bytes;
using dut_test::RecordBytes;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class VgdStoreTest : public ::testing::Test {
protected:
    // g_nSecondWinding is a global that outlives the fixture, so without this reset a test that
    // switched to another pair would leave the next one filing under HV:TV instead of HV:LV.
    void TearDown() override { g_nSecondWinding = 0; }

    // The pending slot after a measurement with these shifts.
    void Measure(std::array<float, 3> shifts, bool primary = false, bool secondary = true) {
        // The last two values are 10 V and a frequency of 55, which the export and the printout
        // show as "50/60".
        m_store.TakeLiveValues({shifts, primary, secondary, 10.0f, 55.0f});
    }
    // A finished run of the present winding pair: clock, candidates, record.
    int Run(std::array<float, 3> shifts, bool primary, bool secondary) {
        // The grid has to be full before the exclusions below, since they take cells away from
        // what is there.
        m_store.SetAllCandidates();
        Measure(shifts, primary, secondary);
        const int clock = m_store.Evaluate();
        // With no fitting clock there is no parity to go by, so the grid is emptied and the
        // exclusions that follow have nothing left to remove.
        if (clock == VGD_CLOCK_ARBITRARY) {
            m_store.ClearCandidates();
        }
        m_store.ExcludeByClockParity(CMeasDataVGD::IsEvenClock(clock));
        m_store.ExcludeBySecondaryNeutral(m_store.HasSecondaryNeutral());
        m_store.ExcludeByPrimaryNeutral(m_store.HasPrimaryNeutral());
        // Runs after the exclusions, so that the cells still standing are the ones split into
        // common and uncommon.
        m_store.MarkUncommonGroups();
        // The time comes before AddRecord because GetCount leaves out records without one.
        m_store.StampTime();
        int index = -1;
        EXPECT_TRUE(m_store.AddRecord(&index));
        return index;
    }

    resources_test::ProgramTexts m_texts;
    store_test::StatusRig m_rig;
    CDutData m_dut;
    CSetupData m_setup;
    // Built from the members above, so it must stay declared after them: members are constructed
    // in declaration order and destroyed in reverse.
    CMeasDataVGD m_store{CStoreContext{m_dut, m_setup}, &m_rig.status};
};

struct ClockCase {
    std::array<float, 3> shifts;
    float threshold;
    int clock;
};

// A clock number is a multiple of 30 degrees, and all three shifts must lie within the threshold
// of it, measured around the circle. So 359.5, 0.4 and 1.0 are at most 1 degree from 0 and give
// clock 0, while 28, 31 and 60 fail because 60 is 30 degrees away from clock 1. With a threshold
// of 20, a shift of 15 fits both 0 and 30, and 45 fits both 30 and 60.
TEST_F(VgdStoreTest, ClockNumberFromPhaseShifts) {
    const ClockCase cases[] = {
        {{359.5f, 0.4f, 1.0f}, 2.0f, 0},
        {{29.0f, 31.0f, 30.0f}, 2.0f, 1},
        {{28.0f, 31.0f, 60.0f}, 2.0f, VGD_CLOCK_ARBITRARY},
        {{330.0f, 331.0f, 329.5f}, 2.0f, 11},
        {{180.0f, 181.0f, 179.0f}, 2.0f, 6},
        // Overlapping windows: the highest matching clock wins, and any clock wins over 0.
        {{15.0f, 15.0f, 15.0f}, 20.0f, 1},
        {{45.0f, 45.0f, 45.0f}, 20.0f, 2},
        // A shift without value, or not finite, lets no clock fit.
        {{NO_VALUE_FLOAT, 0.0f, 0.0f}, 2.0f, VGD_CLOCK_ARBITRARY},
        {{0.0f, kNaN, 0.0f}, 2.0f, VGD_CLOCK_ARBITRARY},
        {{0.0f, 0.0f, kInf}, 2.0f, VGD_CLOCK_ARBITRARY},
        {{-kInf, 30.0f, 30.0f}, 2.0f, VGD_CLOCK_ARBITRARY},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shifts[0] << " " << c.shifts[1] << " " << c.shifts[2]
                                        << " t=" << c.threshold);
        // Set after the store was built, and still seen by it: Evaluate works with the threshold
        // in force at the time of the call.
        m_setup.SetPhaseAngleThreshold(c.threshold);
        Measure(c.shifts);
        EXPECT_EQ(m_store.Evaluate(), c.clock);
        // Evaluate also keeps its result in the pending slot, which is what GetClock and the later
        // AddRecord read.
        EXPECT_EQ(m_store.GetClock(), c.clock);
    }
}

// The result lies in 0 up to but not including 360, at the two decimals shown to the user. Adding
// 360 to -1e-9 rounds to exactly 360 in float, and 359.996 would print as 360.00, so both must
// become 0, whereas 359.99 stays. Infinite and NaN inputs become NO_VALUE_FLOAT, which can be
// compared with EXPECT_EQ where NaN could not.
TEST_F(VgdStoreTest, ShiftsFoldIntoOneTurnOnAnyInput) {
    const std::pair<float, float> cases[] = {
        {-10.0f, 350.0f},
        {725.0f, 5.0f},
        {360.0f, 0.0f},
        {-360.0f, 0.0f},
        {-1e-9f, 0.0f},
        {359.996f, 0.0f},
        {-0.004f, 0.0f},
        {359.99f, 359.99f},
        {1e30f, std::fmod(1e30f, 360.0f)},
        {-3e38f, 360.0f + std::fmod(-3e38f, 360.0f)},
        {NO_VALUE_FLOAT, NO_VALUE_FLOAT},
        {kInf, NO_VALUE_FLOAT},
        {-kInf, NO_VALUE_FLOAT},
        {kNaN, NO_VALUE_FLOAT},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        const float folded = CMeasDataVGD::FoldShift(in);
        EXPECT_EQ(folded, out);
        // The no-value marker is not an angle, so the range check leaves it out.
        if (IsDefinedFloat(folded)) {
            EXPECT_GE(folded, 0.0f);
            EXPECT_LT(folded, 360.0f);
        }
    }
}

TEST_F(VgdStoreTest, CandidatesNarrowStepByStep) {
    m_store.SetAllCandidates();
    // Five primary rows (Y, YN, D, Z, ZN) times five secondary columns (y, yn, d, z, zn).
    EXPECT_EQ(m_store.CountCandidates(), 25);
    // Clock 11 (odd), a neutral on the secondary side only: Yzn, Dyn and Zyn stay, Zyn
    // uncommon.
    m_store.ExcludeByClockParity(false);
    // Odd parity leaves 12 of the 25 cells. The secondary neutral cuts them to Yzn, YNzn, Dyn, Zyn
    // and ZNyn, and the missing primary neutral then drops YNzn and ZNyn.
    m_store.ExcludeBySecondaryNeutral(true);
    m_store.ExcludeByPrimaryNeutral(false);
    m_store.MarkUncommonGroups();
    EXPECT_EQ(m_store.CountCandidates(), 3);
    EXPECT_EQ(m_store.GetCandidate(0, 4), VGD_COMMON);
    EXPECT_EQ(m_store.GetCandidate(2, 1), VGD_COMMON);
    EXPECT_EQ(m_store.GetCandidate(3, 1), VGD_UNCOMMON);
    // Row 5 and row -1 are outside the grid; such a query answers excluded rather than reading
    // past the cells.
    EXPECT_EQ(m_store.GetCandidate(5, 1), VGD_EXCLUDED);
    EXPECT_EQ(m_store.GetCandidate(-1, 0), VGD_EXCLUDED);
    m_store.ClearCandidates();
    EXPECT_EQ(m_store.CountCandidates(), 0);
}

// Records are keyed by winding pair, not by run. The third run goes back to the first pair, so it
// returns index 0 again and the count stays at 2, with clock 1 in place of the earlier 11.
TEST_F(VgdStoreTest, RecordOfAPairIsReplacedByItsNextRun) {
    const int first = Run({330.0f, 330.0f, 330.0f}, false, true);
    EXPECT_EQ(first, 0);
    g_nSecondWinding = 1;
    EXPECT_EQ(Run({0.0f, 0.0f, 0.0f}, true, true), 1);
    g_nSecondWinding = 0;
    EXPECT_EQ(Run({30.0f, 30.0f, 30.0f}, false, false), 0);
    EXPECT_EQ(m_store.GetCount(), 2);
    const CVGDRecord& r = m_store.GetRecord(0);
    EXPECT_EQ(r.clock, 1);
    EXPECT_EQ(r.text, L"HV:LV");
    EXPECT_EQ(m_store.GetRecord(1).text, L"HV:TV");
    EXPECT_EQ(m_store.FormatVectorGroups(r, true), L"Yd Yz Dy ");
    EXPECT_EQ(m_store.FormatVectorGroups(r, false), L"Zy ");
    // Run stamps once at the end, so the steps share the time of the record itself.
    for (const int64_t t : r.stepTime) {
        EXPECT_EQ(t, r.time);
    }
}

// Each id takes a new slot until VGD_RECORDS are in use. The refused call still writes VGD_RECORDS
// to the index, one past the last slot, so callers must check the returned bool before using it.
TEST_F(VgdStoreTest, AFullStoreRefusesANewPair) {
    for (int id = 0; id < VGD_RECORDS; ++id) {
        m_store.SetId(id);
        m_store.StampTime();
        int index = -1;
        ASSERT_TRUE(m_store.AddRecord(&index));
        EXPECT_EQ(index, id);
    }
    m_store.SetId(VGD_RECORDS);
    int index = -1;
    EXPECT_FALSE(m_store.AddRecord(&index));
    EXPECT_EQ(index, VGD_RECORDS);
    EXPECT_EQ(m_store.GetCount(), VGD_RECORDS);
}

TEST_F(VgdStoreTest, PendingCopyHasTheStepTimesOfItsCodeAndChangesNothing) {
    Measure({30.0f, 30.0f, 30.0f});
    m_store.Evaluate();
    m_store.SetProgressCode(11);
    // Maps a progress code to the steps that count as done. The codes are not a plain count: 10
    // covers steps one to three, 11 adds the fifth without the fourth, and 22 covers all five.
    const struct {
        int code;
        std::array<bool, VGD_STEPS> stamped;
    } cases[] = {
        {0, {false, false, false, false, false}}, {1, {true, false, false, false, false}},
        {2, {true, true, false, false, false}},   {10, {true, true, true, false, false}},
        {11, {true, true, true, false, true}},    {22, {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CVGDRecord out;
        // The code passed in decides the stamps, whatever the store's own progress is; that one
        // was set to 11 and must still be 11 after the loop.
        m_store.GetPendingRecord(out, c.code);
        EXPECT_NE(out.time, 0);
        for (int s = 0; s < VGD_STEPS; ++s) {
            EXPECT_EQ(out.stepTime[s] != 0, c.stamped[s]) << "step " << s + 1;
        }
        EXPECT_EQ(out.shift[0], 30.0f);
        EXPECT_EQ(out.cells, VgdCells{});
    }
    // The remote queries read the pending slot; a run in progress keeps its state.
    EXPECT_EQ(m_store.GetProgressCode(), 11);
    EXPECT_EQ(m_store.GetClock(), 1);
    m_store.StampTime();
    // The index is optional; null is accepted when the caller does not need the slot.
    ASSERT_TRUE(m_store.AddRecord(nullptr));
    EXPECT_EQ(m_store.FormatClockNumber(m_store.GetRecord(0)), L"1");
}

TEST_F(VgdStoreTest, Formatters) {
    CVGDRecord r;
    // A fresh record has no time, so each of these fields reads as dashes rather than as a zero.
    EXPECT_EQ(m_store.FormatClockNumber(r), L"--");
    EXPECT_EQ(m_store.FormatFrequency(r), L"--.-");
    EXPECT_EQ(m_store.FormatVoltage(r, true), L"--.-");
    EXPECT_EQ(m_store.FormatPrimaryNeutral(r), L"--");
    EXPECT_EQ(m_store.FormatPhaseShift(r, true, 0), L"--.-");
    r.time = 1;
    // Four steps are stamped and the fifth is not: the primary neutral then reads "Yes" while the
    // secondary one still shows dashes.
    r.stepTime = {1, 1, 1, 1, 0};
    r.clock = VGD_CLOCK_ARBITRARY;
    r.frequency = 16.7f;
    r.voltage = 12.5f;
    r.shift = {359.25f, NO_VALUE_FLOAT, 1.0f};
    r.primaryNeutral = 1;
    EXPECT_EQ(m_store.FormatClockNumber(r), L"Arbitrary");
    EXPECT_EQ(m_store.FormatFrequency(r), L"16.7");
    EXPECT_EQ(m_store.FormatVoltage(r, true), L"12.5");
    EXPECT_EQ(m_store.FormatVoltage(r, false), L"12.5 V");
    EXPECT_EQ(m_store.FormatPhaseShift(r, true, 0), L"359.25");
    EXPECT_EQ(m_store.FormatPhaseShift(r, false, 2), L"1.00\u00B0");
    EXPECT_EQ(m_store.FormatPhaseShift(r, true, 1), L"--.-");
    // There are three shifts, so index 3 is out of range and reads as dashes, just like a shift
    // without value.
    EXPECT_EQ(m_store.FormatPhaseShift(r, true, 3), L"--.-");
    r.shift[1] = 359.996f;
    EXPECT_EQ(m_store.FormatPhaseShift(r, true, 1), L"0.00") << "a full turn reads as none";
    EXPECT_EQ(m_store.FormatPrimaryNeutral(r), L"Yes");
    EXPECT_EQ(m_store.FormatSecondaryNeutral(r), L"--");
    r.cells[2][1] = VGD_COMMON;
    r.cells[3][2] = VGD_COMMON;
    r.cells[4][4] = VGD_UNCOMMON;
    // Groups are listed row by row, each followed by a space, so a filled list ends in one. The
    // flag picks the common groups (true) or the uncommon ones (false).
    EXPECT_EQ(m_store.FormatVectorGroups(r, true), L"Dyn Zd ");
    EXPECT_EQ(m_store.FormatVectorGroups(r, false), L"ZNzn ");
}

// One record as the block lays it out.
std::string RecordBlock() {
    RecordBytes b;
    // A two-byte version, then a four-byte record count. AFailedLoadLeavesTheStoreAsItWas patches
    // these by offset, so byte 0 is the version and byte 2 the low byte of the count.
    b.Word(1).Dword(1);
    b.Dword(1000).Dword(0).Text(L"HV:LV").Dword(0).Dword(1);
    // The three shifts come first, then frequency and voltage, the reverse of the order in which
    // Measure passes the last two.
    b.Float(30.0f).Float(31.0f).Float(29.5f).Float(55.0f).Float(10.0f);
    for (int step = 0; step < VGD_STEPS; ++step) {
        b.Dword(1000).Dword(0);
    }
    b.Dword(1);
    for (int cell = 0; cell < 25; ++cell) {
        // Column y, then yn: (D, yn) is the 8th word, (Z, yn) the 9th.
        b.Word(cell == 7 ? 2 : cell == 8 ? 1 : 0);
    }
    return b.Word(0).Get();
}

class VgdFileTest : public VgdStoreTest {
protected:
    tapvector_test::StoreFiles m_files;
};

TEST_F(VgdFileTest, BlockIsByteForByteAndRoundTrips) {
    // An empty store still writes its header: version 1 and a count of 0, six bytes in all.
    EXPECT_EQ(m_files.Write(L"empty.dat", [&](CMyBinFile& f) { return m_store.Store(f); }),
              Bytes({1, 0, 0, 0, 0, 0}));
    m_files.Put(L"in.dat", RecordBlock());
    ASSERT_TRUE(m_files.Read(L"in.dat", [&](CMyBinFile& f) { return m_store.Load(f); }));
    ASSERT_EQ(m_store.GetCount(), 1);
    const CVGDRecord& r = m_store.GetRecord(0);
    EXPECT_EQ(r.text, L"HV:LV");
    EXPECT_EQ(r.secondaryNeutral, 1);
    EXPECT_EQ(r.clock, 1);
    EXPECT_EQ(m_store.FormatVectorGroups(r, true), L"Dyn ");
    EXPECT_EQ(m_store.FormatVectorGroups(r, false), L"Zyn ");
    // Writing back what was loaded must give the same bytes, which ties Store and Load to one
    // field order and width.
    EXPECT_EQ(m_files.Write(L"out.dat", [&](CMyBinFile& f) { return m_store.Store(f); }),
              RecordBlock());
}

TEST_F(VgdFileTest, AFailedLoadLeavesTheStoreAsItWas) {
    m_files.Put(L"in.dat", RecordBlock());
    // A good block goes in first, so that there is a record a failed load could destroy.
    ASSERT_TRUE(m_files.Read(L"in.dat", [&](CMyBinFile& f) { return m_store.Load(f); }));
    std::string wrongVersion = RecordBlock();
    wrongVersion[0] = 2;
    std::string tooMany = RecordBlock();
    // The count now claims 101 records while the block holds one.
    tooMany[2] = 101;
    // The 25 cell words alone take 50 bytes, so 40 bytes end inside the record.
    const std::string cut = RecordBlock().substr(0, 40);
    for (const std::string& bytes : {wrongVersion, tooMany, cut}) {
        m_files.Put(L"bad.dat", bytes);
        EXPECT_FALSE(m_files.Read(L"bad.dat", [&](CMyBinFile& f) { return m_store.Load(f); }));
        ASSERT_EQ(m_store.GetCount(), 1);
        EXPECT_EQ(m_store.GetRecord(0).text, L"HV:LV");
    }
}

class VgdXmlTest : public VgdStoreTest {
protected:
    void Import(std::string_view xml) {
        dut_test::ReadXmlDocument(xml, [this](XmlNode root) { m_store.ReadXml(root); });
    }
};

TEST_F(VgdXmlTest, RecordsAndCells) {
    Import(R"(<Measurement><VectorGroupDetection>
      <R A00="2019-03-04 05:06:07" A01="HV:LV" A02="0" A03="1" A04="330.5" A05="331"
         A06="329.5" A07="55" A08="10" A09="2019-03-04 05:06:08" A11="2019-03-04 05:06:09"
         A14="11" A20="2" A21="3" A22="-1" A23="1" A40="1"/>
      <R A01="" A14="5"/>
    </VectorGroupDetection></Measurement>)");
    const CVGDRecord& r = m_store.GetRecord(0);
    EXPECT_EQ(r.text, L"HV:LV");
    EXPECT_EQ(r.secondaryNeutral, 1);
    EXPECT_EQ(r.shift[0], 330.5f);
    EXPECT_EQ(r.clock, 11);
    EXPECT_NE(r.stepTime[3], 0);
    EXPECT_EQ(r.stepTime[4], 0);
    EXPECT_NE(r.stepTime[0], 0);
    // The cells follow the clock (A14), from A15 on and in the same column order as the file
    // block, so A20 is 15 + 5, row 0 of column 1. The 3 in A21 and the -1 in A22 are no valid cell
    // values and read as excluded.
    EXPECT_EQ(m_store.GetRecordCandidate(0, 0, 1), VGD_COMMON);
    EXPECT_EQ(m_store.GetRecordCandidate(0, 1, 1), VGD_EXCLUDED);
    EXPECT_EQ(m_store.GetRecordCandidate(0, 2, 1), VGD_EXCLUDED);
    EXPECT_EQ(m_store.GetRecordCandidate(0, 3, 1), VGD_UNCOMMON);
    EXPECT_EQ(m_store.CountRecordCandidates(0), 2);
    EXPECT_EQ(r.id, 1);
    // A record without time is read but is not a used record.
    EXPECT_EQ(m_store.GetCount(), 1);
    EXPECT_EQ(m_store.GetRecord(1).clock, 5);
    // An attribute that is absent leaves the field without value, not at zero.
    EXPECT_EQ(m_store.GetRecord(1).frequency, NO_VALUE_FLOAT);
}

TEST_F(VgdXmlTest, PairIdIsMappedLikeACellAndAMissingElementGivesNoRecord) {
    Import(R"(<Measurement><VectorGroupDetection>
      <R A00="2019-03-04 05:06:07" A14="1" A40="7"/></VectorGroupDetection></Measurement>)");
    EXPECT_EQ(m_store.GetCount(), 1);
    // A40 holds 7, which is not a valid pair id, so it falls back to 0.
    EXPECT_EQ(m_store.GetRecord(0).id, 0);
    // The store still holds the record from the first import, so a count of 0 shows that an import
    // clears old records even when the element is absent.
    Import("<Measurement/>");
    EXPECT_EQ(m_store.GetCount(), 0);
}

TEST_F(VgdStoreTest, ExportLines) {
    std::vector<std::wstring> lines;
    m_store.ExportCsv(lines);
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"***** Vector Group Detection *****\t", L""}));
    m_store.SetAllCandidates();
    Measure({330.0f, 330.0f, 330.0f}, false, true);
    m_store.Evaluate();
    // Only the parity step is run here, without the neutral exclusions, so all 12 odd groups reach
    // the export: eight common and four uncommon.
    m_store.ExcludeByClockParity(false);
    m_store.MarkUncommonGroups();
    m_store.StampTime();
    ASSERT_TRUE(m_store.AddRecord(nullptr));
    lines.clear();
    m_store.ExportCsv(lines);
    // Title, column headings, one record and a closing blank line.
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[1],
              L"Time\tDescription\tVoltage [V]\tFrequency [Hz]\tPhase Shift 1\tPhase Shift 2\t"
              L"Phase Shift 3\tPrimary Neutral\tSecondary Neutral\tCommon Vector Group(s)\t"
              L"Uncommon Vector Group(s)\tClock No\t");
    // The time comes from the clock at the moment of the run, so it is taken from the output and
    // only the rest of the line is compared with fixed text.
    const std::wstring time = lines[2].substr(0, lines[2].find(L'\t'));
    EXPECT_EQ(lines[2], time +
                            L"\tHV:LV\t10\t50/60\t330.00\t330.00\t330.00\tNo\tYes\t"
                            L"Yd Yz Yzn YNd YNz YNzn Dy Dyn \tZy Zyn ZNy ZNyn \t11\t");
    EXPECT_EQ(lines[3], L"");
}

using VgdPrintTest = dut_test::PrintTest<VgdStoreTest>;

std::string TitleBlock() {
    // Control sequences hold zero bytes, which would end a plain string literal early, so they go
    // through Bytes. The 'G' and underline switched on before the title are switched off again
    // after it.
    return Bytes({0x1B, '!', 0, 0x1B, 'G', 0x1B, '-', 1}) + "DETECTION\r" +
           Bytes({0x1B, 'H', 0x1B, '-', 0, 0x1B, 'J', 8, 0x1B, '!', 2, 0x1B, 'D', 24});
}

TEST_F(VgdPrintTest, PairWithoutRecordPrintsTheTitleAlone) {
    m_store.Print(m_printer, false);
    // Without a record for the present pair there are no dashed lines, just the title and the
    // closing feed.
    EXPECT_EQ(Captured(), TitleBlock() + Bytes({0x1B, 'J', 16}));
}

TEST_F(VgdPrintTest, RecordLines) {
    Run({330.0f, 330.0f, 330.0f}, false, true);
    m_store.Print(m_printer, false);
    EXPECT_EQ(Captured(), TitleBlock() + Bytes({0x1B, 'J', 16}) +
                              "Voltage: 10 V    \rFreq: 50/60 Hz\rDesc: HV:LV\r"
                              "Phase Shift 1: 330.00\xF8 \rPhase Shift 2: 330.00\xF8 \r"
                              "Phase Shift 3: 330.00\xF8 \rHV Neutral: No  \rLV Neutral: Yes \r"
                              "Common Config: Yzn Dyn        \rUncommon Config: Zyn          \r"
                              "Clock No: 11        \r" +
                              Bytes({0x1B, 'J', 16}));
}

}  // namespace
