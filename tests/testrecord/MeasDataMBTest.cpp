/*
 * Exercises the magnetic-balance store from live readings to records and their text, binary, XML
 * and CSV forms. Readings enter through BuildNames, which fills a pending record; Evaluate updates
 * step times and a displayed record, and AddRecord puts the pending record into a slot. The stores
 * share one context over the fixture's setup, so a setting changed there reaches them. A slot
 * counts as used once its Time is not zero, which several tests rely on when they write to slots
 * directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/XmlRead.h"
#include "testkit/StatusRig.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataMB.h"
#include "testrecord/SetupData.h"
#include "tests/resources/ProgramTexts.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

using dut_test::DutFiles;

class MBStoreTest : public testing::Test {
protected:
    // Injection j applies 100 V and reads 100, 45.6 and 50 V, drawing (j + 1) mA.
    static MbLiveValues Live() {
        // Position 0 is the applied pair and the other first values are divided by it: 45.6 / 100
        // = 0.456 and 50 / 100 = 0.5.
        MbLiveValues live;
        for (size_t j = 0; j < 3; ++j) {
            live.Pairs[j] = {{{100.0f, 1.0f}, {45.6f, 2.0f}, {50.0f, 3.0f}}};
            live.PhaseCurrent[j] = 0.001f * static_cast<float>(j + 1);
        }
        live.Frequency = 55.0f;
        live.Voltage = 200.0f;
        return live;
    }

    resources_test::ProgramTexts m_texts;
    CDutData m_dut;
    CSetupData m_setup;
    // Members are built in declaration order, so m_dut and m_setup must stay above the context
    // made from them.
    CStoreContext m_context{m_dut, m_setup};
};

TEST_F(MBStoreTest, RatiosComputedByHand) {
    struct Case {
        float applied, second, third;
        float ratio1, ratio2;
    };
    // The first two rows divide normally, such as 10 / 200 = 0.05. A zero, negative or undefined
    // applied voltage is refused as divisor, so both ratios are undefined.
    const Case cases[] = {{100.0f, 45.6f, 50.0f, 0.456f, 0.5f},
                          {200.0f, 200.0f, 10.0f, 1.0f, 0.05f},
                          {0.0f, 1.0f, 1.0f, NO_VALUE_FLOAT, NO_VALUE_FLOAT},
                          {-1.0f, 1.0f, 1.0f, NO_VALUE_FLOAT, NO_VALUE_FLOAT},
                          {NO_VALUE_FLOAT, 1.0f, 1.0f, NO_VALUE_FLOAT, NO_VALUE_FLOAT}};
    CMeasDataMB store(m_context, nullptr);
    for (const Case& c : cases) {
        MbLiveValues live = Live();
        // Injection 0 keeps the readings of Live, so its 0.456 below shows that a refused divisor
        // in injection 1 does not spill over.
        live.Pairs[1] = {{{c.applied, 0.0f}, {c.second, 0.0f}, {c.third, 0.0f}}};
        store.BuildNames(live);
        const CMBRecord& p = store.GetPending();
        EXPECT_NEAR(p.Ratio[1][1], c.ratio1, 1e-6) << c.applied;
        EXPECT_NEAR(p.Ratio[1][2], c.ratio2, 1e-6) << c.applied;
        EXPECT_EQ(p.Ratio[1][0], IsDefinedFloat(c.ratio1) ? 1.0f : NO_VALUE_FLOAT);
        EXPECT_NEAR(p.Ratio[0][1], 0.456f, 1e-6);
    }
}

TEST_F(MBStoreTest, EvaluateMarksTheStepsMeasuredSoFar) {
    CMeasDataMB store(m_context, nullptr);
    store.BuildNames(Live());
    CMBRecord shown;
    // The 7 is a marker: cells that Evaluate does not touch still hold it afterwards.
    for (auto& row : shown.StepTime) {
        row.fill(7);
    }
    // Step 11 reaches injection 1, position 1. The shown record also gets the earlier [0][0],
    // while the pending record gets a time for [1][1] and keeps 0 in [0][0].
    store.Evaluate(shown, 11);
    EXPECT_NE(shown.StepTime[0][0], 7);
    EXPECT_NE(shown.StepTime[1][1], 7);
    EXPECT_EQ(shown.StepTime[1][2], 7);
    EXPECT_EQ(shown.StepTime[2][0], 7);
    EXPECT_NE(store.GetPending().StepTime[1][1], 0);
    EXPECT_EQ(store.GetPending().StepTime[0][0], 0);
    store.Evaluate(shown, 25);
    EXPECT_NE(store.GetPending().StepTime[2][2], 0);
    EXPECT_NE(shown.StepTime[2][2], 7);
    // A step of -1 clears the times set by steps 11 and 25, in both records.
    store.Evaluate(shown, -1);
    EXPECT_EQ(shown.StepTime[2][2], 0);
    EXPECT_EQ(store.GetPending().StepTime[1][1], 0);
    // The live evaluation only refuses an applied voltage of 0 after the first injection.
    MbLiveValues live = Live();
    live.Pairs[0][0][0] = -1.0f;
    live.Pairs[1] = {{{-1.0f, 0.0f}, {2.0f, 0.0f}, {3.0f, 0.0f}}};
    store.BuildNames(live);
    store.Evaluate(shown, 0);
    EXPECT_EQ(shown.Ratio[0][1], NO_VALUE_FLOAT);
    // Injection 1 divides by the negative voltage here, 2 / -1 = -2, whereas BuildNames leaves
    // such a ratio undefined. Injection 0 refuses the same -1.
    EXPECT_EQ(shown.Ratio[1][1], -2.0f);
    EXPECT_EQ(shown.Ratio[1][2], -3.0f);
}

TEST_F(MBStoreTest, OverwriteReplacesTheLastRecordOfTheTap) {
    for (const uint8_t overwrite : {uint8_t{1}, uint8_t{0}}) {
        m_setup.SetOverwriteMB(overwrite);
        CMeasDataMB store(m_context, nullptr);
        for (const int tap : {3, 5, 3}) {
            // Clearing the first free slot leaves its Time at 0, so the count is unchanged and the
            // next line gets the same slot. Setting Time then makes it used, so the loop fills
            // slots 0, 1 and 2.
            store.GetRecord(store.GetCount()) = CMBRecord{};
            CMBRecord& r = store.GetRecord(store.GetCount());
            r.Time = 10 + tap;
            r.TapIndex = tap;
        }
        // The pending tap is -1 without a live status: give the records that tap instead.
        store.GetRecord(0).TapIndex = -1;
        store.GetRecord(2).TapIndex = -1;
        store.BuildNames(Live());
        store.StampTime();
        int slot = -1;
        ASSERT_TRUE(store.AddRecord(slot));
        // Slots 0 and 2 both hold tap -1. Overwriting replaces the later one, 2; otherwise the
        // record goes to the free slot 3. FindRecord also returns the last match, hence the new
        // slot in both passes.
        EXPECT_EQ(slot, overwrite ? 2 : 3);
        EXPECT_EQ(store.GetRecord(0).Time, 13);
        EXPECT_EQ(store.FindRecord(-1), slot);
        EXPECT_EQ(store.FindRecord(9), -1);
        for (const auto& row : store.GetRecord(slot).StepTime) {
            for (const int64_t t : row) {
                EXPECT_EQ(t, store.GetRecord(slot).Time);
            }
        }
    }
}

TEST_F(MBStoreTest, AFullStoreRefusesAndGivesSlot100) {
    m_setup.SetOverwriteMB(0);
    CMeasDataMB store(m_context, nullptr);
    for (int i = 0; i < MB_RECORD_COUNT; ++i) {
        store.GetRecord(i).Time = 1;
    }
    int slot = -1;
    // A refusal sets the slot to the capacity, one past the last valid index, so check the result
    // before using the slot.
    EXPECT_FALSE(store.AddRecord(slot));
    EXPECT_EQ(slot, MB_RECORD_COUNT);
}

TEST_F(MBStoreTest, ColumnTextsAndTexts) {
    CMeasDataMB store(m_context, nullptr);
    // The second argument picks where the cycle of three names starts. Mode 1 runs C-A, A-B, B-C,
    // so start 2 gives B-C and wraps round.
    EXPECT_EQ(store.BuildTableText(3, 0), L"A-N | B-N | C-N");
    EXPECT_EQ(store.BuildTableText(2, 0), L"A-B | B-C | C-A");
    EXPECT_EQ(store.BuildTableText(1, 0), L"C-A | A-B | B-C");
    EXPECT_EQ(store.BuildTableText(1, 2), L"B-C | C-A | A-B");
    store.SetMode(1, 1);
    EXPECT_EQ(store.GetName(0), L"A-B");
    store.SetMode(1, 7);
    EXPECT_EQ(store.GetName(0), L"A-B");
    EXPECT_EQ(store.GetName(3), L"");
    EXPECT_EQ(store.GetTerminalText(3), L"");

    CMBRecord r;
    EXPECT_EQ(store.FormatPercent(r, true, 0, 1), L"--.-");
    r.Time = 1;
    // Ratios are kept as fractions and shown as percent, with fewer decimals as the value grows:
    // 0.05 gives 5.00, 0.456 gives 45.6 and 1 gives 100. Passing true leaves the unit off.
    r.Ratio[0] = {1.0f, 0.456f, 0.05f};
    EXPECT_EQ(store.FormatPercent(r, true, 0, 0), L"100");
    EXPECT_EQ(store.FormatPercent(r, true, 0, 1), L"45.6");
    EXPECT_EQ(store.FormatPercent(r, false, 0, 2), L"5.00%");
    EXPECT_EQ(store.FormatVoltage(r, true, 0, 0, 0), L"--.-");
    r.StepTime[0][0] = 1;
    r.Reading[0][0][0] = 45.67f;
    r.Current[0][0] = 0.0123f;
    EXPECT_EQ(store.FormatVoltage(r, true, 0, 0, 0), L"45.7");
    EXPECT_EQ(store.FormatCurrent(r, true, 0, 0), L"12.3");
    EXPECT_EQ(store.FormatCurrent(r, false, 0, 0), L"12.3mA");
    EXPECT_EQ(store.FormatVoltage(r, true, 3, 0, 0), L"--.-");
    // 55 Hz stands for "50 or 60" and is not printed as a number.
    r.Frequency = 55.0f;
    EXPECT_EQ(store.FormatFrequency(r), L"50/60");
    r.Frequency = 16.7f;
    EXPECT_EQ(store.FormatFrequency(r), L"16.7");
    r.Frequency = 50.0f;
    EXPECT_EQ(store.FormatFrequency(r), L"50");
}

CMBRecord Full(int tap) {
    CMBRecord r;
    r.Time = 1700000000 + tap;
    r.TapText = L"HV:" + std::to_wstring(tap);
    r.ColumnText = {L"A-B", L"B-C", L"C-A"};
    r.WindingName = L"HV";
    r.TapName = std::to_wstring(tap);
    r.Frequency = 55.0f;
    r.AppliedVoltage = 200.0f;
    r.MiddlePhase = 1;
    r.TapIndex = tap;
    for (size_t j = 0; j < 3; ++j) {
        for (size_t k = 0; k < 3; ++k) {
            r.StepTime[j][k] = r.Time;
            r.Ratio[j][k] = k == 0 ? 1.0f : 0.1f * static_cast<float>(j + k);
            r.Reading[j][k] = {10.0f * static_cast<float>(j + k + 1), NO_VALUE_FLOAT};
            r.Current[j][k] = 0.001f * static_cast<float>(j + 1);
        }
    }
    return r;
}

TEST_F(MBStoreTest, BlockLayoutAndRoundTrip) {
    DutFiles files;
    CMeasDataMB store(m_context, nullptr);
    EXPECT_EQ(dut_test::StoredBlock(files, store), dut_test::kEmptyBlock);
    store.GetRecord(0) = Full(3);
    store.GetRecord(1) = Full(5);
    const std::string bytes = dut_test::StoredBlock(files, store);
    // 240 bytes a record plus its six texts (each two bytes a unit and the terminator).
    const size_t texts = 2 * (4 + 2 + 1 + 3 * 3);
    // The 240 bytes are 24 for time, tap, middle phase, frequency and voltage, plus nine cells of
    // 24. With 32 bytes of text and 12 of terminators the block has 6 + 2 * 284 = 574.
    EXPECT_EQ(bytes.size(), 6 + 2 * (240 + texts + 6 * 2));
    dut_test::RecordBytes head;
    // Fixed bytes catch a layout change that a round trip would miss if Store and Load changed
    // together. The 64-bit time is written as two halves, low one first.
    head.Word(1).Dword(2).Dword(1700000003).Dword(0).Text(L"HV:3").Text(L"HV").Text(L"3");
    head.Dword(3).Dword(1).Float(55.0f).Float(200.0f).Text(L"A-B").Dword(1700000003).Dword(0);
    head.Float(1.0f).Float(10.0f).Dword(0x7F7FC99E).Float(0.001f);
    EXPECT_EQ(bytes.substr(0, head.Get().size()), head.Get());

    CMeasDataMB loaded(m_context, nullptr);
    ASSERT_TRUE(files.Read(bytes, [&](CMyBinFile& f) { return loaded.Load(f); }));
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.GetRecord(0), Full(3));
    EXPECT_EQ(loaded.GetRecord(1), Full(5));

    // The blocks are a last record cut 3 bytes short, a count above the capacity, and a leading
    // word of 2 where Store writes 1.
    dut_test::ExpectDamagedBlocksKeepTheStore<CMeasDataMB>(
        files, m_context,
        {bytes.substr(0, bytes.size() - 3), dut_test::TooManyRecords(MB_RECORD_COUNT),
         dut_test::Bytes({2, 0, 0, 0, 0, 0})},
        Full(9));
}

TEST_F(MBStoreTest, XmlImportAndDataPresent) {
    store_test::StatusRig rig;
    ASSERT_TRUE(XmlInit());
    // An injection takes 16 attributes: its column text and three cells of five. Injection 0
    // starts at A08, so the text of injection 1 is A24 and the current of [2][2] is 8 + 2 * 16 + 1
    // + 2 * 5 + 4 = A55.
    ASSERT_TRUE(g_pXmlDoc->LoadBytes(
        "<Measurement><MagneticBalance>"
        "<R A00=\"2020-01-02 03:04:05\" A01=\"\" A04=\"2\" A06=\"55\" A07=\"200\" A08=\"A-B\" "
        "A09=\"2020-01-02 03:04:05\" A10=\"1\" A11=\"100\" A12=\"7\" A13=\"0.002\" A24=\"B-C\" "
        "A55=\"0.5\"/>"
        "</MagneticBalance></Measurement>"));
    CMeasDataMB store(m_context, &rig.status);
    store.ReadXml(g_pXmlDoc->GetDocumentElement());
    EXPECT_FALSE(rig.Present(6));
    ASSERT_TRUE(g_pXmlDoc->LoadBytes(
        "<Measurement><MagneticBalance><R A00=\"2020-01-02 03:04:05\" A01=\"HV\"/>"
        "</MagneticBalance></Measurement>"));
    CMeasDataMB other(m_context, &rig.status);
    other.ReadXml(g_pXmlDoc->GetDocumentElement());
    EXPECT_TRUE(rig.Present(6));
    XmlUninit();
    // The XML document is already released here, so the record must hold its own copies of the
    // texts.
    const CMBRecord& r = store.GetRecord(0);
    EXPECT_TRUE(r.IsUsed());
    EXPECT_EQ(r.TapIndex, 2);
    EXPECT_EQ(r.MiddlePhase, NO_VALUE_INT);
    EXPECT_EQ(r.ColumnText[0], L"A-B");
    EXPECT_EQ(r.ColumnText[1], L"B-C");
    EXPECT_EQ(r.Ratio[0][0], 1.0f);
    EXPECT_EQ(r.Reading[0][0][0], 100.0f);
    EXPECT_EQ(r.Reading[0][0][1], 7.0f);
    EXPECT_EQ(r.Current[0][0], 0.002f);
    EXPECT_EQ(r.Current[2][2], 0.5f);
    EXPECT_EQ(r.StepTime[0][1], 0);
}

TEST_F(MBStoreTest, ExportRowsByColumn) {
    CMeasDataMB store(m_context, nullptr);
    std::vector<std::wstring> lines;
    store.ExportCsv(lines);
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"***** Magnetic Balance *****\t", L""}));
    CMBRecord r = Full(3);
    r.Reading[0] = {{{100.0f, 0.0f}, {45.6f, 0.0f}, {50.0f, 0.0f}}};
    r.Ratio[0] = {1.0f, 0.456f, 0.5f};
    store.GetRecord(0) = r;
    lines.clear();
    store.ExportCsv(lines);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1],
              L"Time\tVoltage [V]\tFrequency [Hz]\tTap\tVoltage Applied\tA-B [V]\tB-C [V]\tC-A "
              L"[V]\tA-B [%]\tB-C [%]\tC-A [%]\tCurrent [mA]\t");
    // Injection 0 applies the pair of column 1: its columns show positions 1, 0, 2.
    EXPECT_EQ(lines[2], FormatDateTime(r.Time) +
                            L"\t200\t50/60\tHV:3\tB-C\t45.6\t100\t50\t45.6\t100\t50.0\t1.0\t");
    // The shared fields stand in the first row alone. Injection 2 applies the third column, so the
    // row after this one shows positions 1, 2, 0 and turns 30, 40, 50 into 40, 50, 30.
    EXPECT_EQ(lines[3], L"\t\t\t\tA-B\t20\t30\t40\t100\t20.0\t30.0\t2.0\t");
    EXPECT_EQ(lines[4], L"\t\t\t\tC-A\t40\t50\t30\t30.0\t40.0\t100\t3.0\t");
    EXPECT_EQ(lines[5], L"");
}

}  // namespace
